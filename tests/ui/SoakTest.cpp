// A long run of seeded random user input on the main window: clicks and keys on the button, Tab,
// the navigation keys, type-ahead, mouse clicks, drags and the wheel on the list, and resizes of
// the window. After every step the list holds the catalogue once per click of the button, the
// panel shows the colour of the selected entry, and no error box has opened.
//
// SOAK_STEPS sets the number of steps (default 1500), SOAK_SEED the seed (default: from the clock);
// a failure names the seed, so that the same run can be made again.

#include "BrightColors.h"
#include "Gui.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Catalogue() {
    std::vector<std::string> Texts;
    ListBrightColors([&](const TBrightColorEntry& Entry) { Texts.push_back(Entry.Text); });
    return Texts;
}

unsigned long EnvironmentNumber(const char* Name, unsigned long Default) {
    const char* Value = std::getenv(Name);
    return Value && *Value ? std::strtoul(Value, nullptr, 10) : Default;
}

class TSoak {
public:
    explicit TSoak(unsigned long Seed) : FRandom(Seed) {}

    // One user action, chosen at random; says what it did.
    std::string Step() {
        switch (Pick(12)) {
            case 0: return ClickTheButton();
            case 1: return PressOnTheFocused(Pick(2) == 0 ? Qt::Key_Return : Qt::Key_Space);
            case 2: return PressOnTheFocused(Pick(2) == 0 ? Qt::Key_Tab : Qt::Key_Backtab);
            case 3:
            case 4: {
                static const Qt::Key Keys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                               Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
                return PressOnTheFocused(Keys[Pick(8)]);
            }
            case 5: return TypeOnTheList();
            case 6:
            case 7: return ClickTheList();
            case 8: return DragOnTheList();
            case 9: return TurnTheWheel();
            case 10: return Resize();
            default: return ClickTheButton();
        }
    }

    // What the window must show after any step; with Painted, the panel's pixels too.
    void Check(const std::string& Done, bool Painted) {
        SCOPED_TRACE(Done);
        const TListBox& List = *FWindow->ListBox1;
        ASSERT_EQ(List.Items->Count(), static_cast<int>(FCatalogue.size()) * FClicks);
        // The entries appended since the last check, and one more entry anywhere.
        for (int I = FChecked; I < List.Items->Count(); ++I)
            ASSERT_EQ(List.Items->Get(I), FCatalogue[static_cast<std::size_t>(I) % FCatalogue.size()]) << I;
        FChecked = List.Items->Count();
        if (FChecked > 0) {
            const int Any = Pick(FChecked);
            ASSERT_EQ(List.Items->Get(Any), FCatalogue[static_cast<std::size_t>(Any) % FCatalogue.size()]) << Any;
        }
        const int Selected = List.ItemIndex();
        const TColor Expected = Selected < 0 ? clBtnFace : TextToColor(List.Items->Get(Selected));
        ASSERT_EQ(FWindow->Panel1->Color(), Expected) << "selected " << Selected;
        if (Painted) {
            const QColor Face = PixelOf(*FWindow->Panel1, QPoint(8, 8));
            const QColor Rgb = Selected < 0 ? QApplication::palette().color(QPalette::Window)
                                            : QColor(Expected & 0xFF, (Expected >> 8) & 0xFF, (Expected >> 16) & 0xFF);
            ASSERT_EQ(Face, Rgb) << "selected " << Selected;
        }
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "an error box opened";
    }

    int Clicks() const { return FClicks; }

private:
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    QPoint InTheList() {
        const QWidget* Viewport = ::Viewport(*FWindow->ListBox1);
        return {Pick(Viewport->width()), Pick(Viewport->height())};
    }

    std::string ClickTheButton() {
        ClickButton(*FWindow->Button1);
        ++FClicks;
        return "click on the button";
    }

    std::string PressOnTheFocused(Qt::Key Key) {
        QWidget* Focused = QApplication::focusWidget();
        if (!Focused) return "no focus for a key";
        const bool OnTheButton = Focused == WidgetOf(*FWindow->Button1);
        QTest::keyClick(Focused, Key);
        if (OnTheButton && (Key == Qt::Key_Return || Key == Qt::Key_Space)) ++FClicks;
        return "key " + std::to_string(Key) + (OnTheButton ? " on the button" : " elsewhere");
    }

    std::string TypeOnTheList() {
        static const char Keys[] = "$0123456789ABCDEFcClLsS";
        const char Key = Keys[Pick(static_cast<int>(sizeof Keys) - 1)];
        QTest::keyClick(WidgetOf(*FWindow->ListBox1), Key);
        return std::string("typed ") + Key;
    }

    std::string ClickTheList() {
        const QPoint At = InTheList();
        QTest::mouseClick(Viewport(*FWindow->ListBox1), Pick(4) == 0 ? Qt::RightButton : Qt::LeftButton, {}, At);
        return "click on the list at " + std::to_string(At.x()) + "," + std::to_string(At.y());
    }

    std::string DragOnTheList() {
        QWidget* Viewport = ::Viewport(*FWindow->ListBox1);
        const QPoint From = InTheList();
        const QPoint To(From.x(), Pick(Viewport->height() * 2) - Viewport->height() / 2);  // may leave the list
        QTest::mousePress(Viewport, Qt::LeftButton, {}, From);
        QMouseEvent Move(QEvent::MouseMove, QPointF(To), Viewport->mapToGlobal(QPointF(To)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport, &Move);
        QTest::mouseRelease(Viewport, Qt::LeftButton, {}, To);
        return "drag on the list to " + std::to_string(To.y());
    }

    std::string TurnTheWheel() {
        QWidget* Viewport = ::Viewport(*FWindow->ListBox1);
        const int Delta = (Pick(2) == 0 ? 120 : -120) * (1 + Pick(3));
        QWheelEvent Wheel(QPointF(10, 10), Viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport, &Wheel);
        return "wheel " + std::to_string(Delta);
    }

    std::string Resize() {
        const QSize Size(200 + Pick(800), 150 + Pick(600));
        WidgetOf(*FWindow.Form)->resize(Size);
        return "resize to " + std::to_string(Size.width()) + "x" + std::to_string(Size.height());
    }

    std::mt19937_64 FRandom;
    TShownForm<TForm1> FWindow;
    const std::vector<std::string> FCatalogue = Catalogue();
    int FClicks = 0;
    int FChecked = 0;
};

TEST(Soak, SeededRandomUserInputKeepsTheListThePanelAndNoErrorBox) {
    const unsigned long Seed =
        EnvironmentNumber("SOAK_SEED", static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const unsigned long Steps = EnvironmentNumber("SOAK_STEPS", 1500);
    std::cout << "soak: SOAK_SEED=" << Seed << " SOAK_STEPS=" << Steps << '\n' << std::flush;
    SCOPED_TRACE("SOAK_SEED=" + std::to_string(Seed));
    TSoak Soak(Seed);
    for (unsigned long Step = 1; Step <= Steps; ++Step) {
        const std::string Done = "step " + std::to_string(Step) + ": " + Soak.Step();
        QApplication::processEvents();  // what the event loop does between two actions: paints, queued updates
        Soak.Check(Done, Step % 100 == 0);
        if (HasFatalFailure()) return;
    }
    std::cout << "soak: " << Steps << " steps, " << Soak.Clicks() << " clicks of the button, " << Soak.Clicks() * 296
              << " entries\n";
}

}  // namespace
