/*
 * Drives the main window with simulated clicks and keys and compares its controls, painted pixels,
 * message boxes and accessibility texts with fixed expectations. Apart from the icon check, each
 * test builds its own window, so no entries or selection carry over between tests. A typical test
 * clicks Button1 to fill the list, selects an entry by mouse or key, and then reads the panel's
 * colour, either as the stored TColor or as a pixel. The order inside a test matters: the list has
 * nothing to select until the button has been clicked or an entry added by code.
 */
#include "Gui.h"
#include "Program.h"
#include "Unit1.h"

#include "Application.h"
#include "BrightColors.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QSet>

#include <string>
#include <vector>

namespace {

using TMainWindow = TShownForm<TForm1>;

// Positions and sizes follow the font's text height against the stored 13.
int Scaled(const TMainWindow& Window, int Stored) {
    // Adding 13 / 2, which is 6 in integer arithmetic, rounds to the nearest pixel instead of
    // down. With a measured height of 16, a stored 25 gives 406 / 13 = 31, where plain division
    // would give 30. With a measured height of 13 every stored value comes back unchanged.
    const int Measured = QFontMetrics(WidgetOf(*Window.Form)->font()).height();
    return (Stored * Measured + 13 / 2) / 13;
}

QColor Rgb(int R, int G, int B) { return {R, G, B}; }

// The scheme's button face, on a window or a panel: the palette's Window colour.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Window); }

// The middle of the panel, beside its caption.
QColor PanelFace(const TMainWindow& Window) { return PixelOf(*Window->Panel1, QPoint(8, 8)); }

// Copies the texts in list order, so that a whole list can be compared with Catalogue() in one
// expectation.
std::vector<std::string> Entries(const TListBox& ListBox) {
    std::vector<std::string> Texts;
    Texts.reserve(static_cast<std::size_t>(ListBox.Items->Count()));
    for (int I = 0; I < ListBox.Items->Count(); ++I) Texts.emplace_back(ListBox.Items->Get(I));
    return Texts;
}

// Collects the texts in the order ListBrightColors hands them to the callback. Since this asks the
// catalogue itself, it cannot show a change in the catalogue's content; the literal texts and
// positions in the tests, such as clSilver at 222, pin that down.
std::vector<std::string> Catalogue() {
    std::vector<std::string> Texts;
    ListBrightColors([&](const TBrightColorEntry& Entry) { Texts.push_back(Entry.Text); });
    return Texts;
}

// ---- The stored layout ----------------------------------------------------------------------

TEST(Layout, WindowAndControlsStandWhereTheDescriptionPutsThem) {
    TMainWindow Window;
    QWidget* Form = WidgetOf(*Window.Form);
    EXPECT_EQ(Form->windowTitle(), "Form1");
    // The stored size is that of the window with its frame, hence frameGeometry and not geometry.
    // The position 192, 114 is compared unscaled; only the size follows the font.
    EXPECT_EQ(Form->frameGeometry(), QRect(192, 114, Scaled(Window, 696), Scaled(Window, 480)));
    const struct {
        const char* Name;
        const TControl* Control;
        QRect Stored;
    } Rows[] = {
        {"Button1", Window->Button1, {384, 80, 75, 25}},
        {"ListBox1", Window->ListBox1, {40, 32, 193, 265}},
        {"Panel1", Window->Panel1, {256, 216, 225, 81}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const QRect& S = Row.Stored;
        // geometry() is relative to the parent widget, so these positions mean what the
        // description says only together with the parent check that follows.
        EXPECT_EQ(WidgetOf(*Row.Control)->geometry(),
                  QRect(Scaled(Window, S.x()), Scaled(Window, S.y()), Scaled(Window, S.width()), Scaled(Window, S.height())));
        EXPECT_EQ(WidgetOf(*Row.Control)->parentWidget(), Form);
        EXPECT_EQ(WidgetOf(*Row.Control)->font(), Form->font());
    }
    // Scaling 13 gives back the measured text height itself: at 16, (208 + 6) / 13 = 16. A row is
    // therefore exactly one line of text high.
    EXPECT_EQ(Window->ListBox1->ItemHeight(), Scaled(Window, 13));
}

TEST(Layout, FontAndColoursAreTheStoredOnes) {
    TMainWindow Window;
    QWidget* Form = WidgetOf(*Window.Form);
    EXPECT_EQ(Form->font().family(), "MS Sans Serif");
    EXPECT_EQ(Form->font().pixelSize(), 11);
    EXPECT_FALSE(Form->font().bold() || Form->font().italic() || Form->font().underline() || Form->font().strikeOut());
    EXPECT_EQ(Window->Font().Color, clWindowText);
    EXPECT_EQ(Window->Color(), clBtnFace);
    EXPECT_EQ(Window->PixelsPerInch(), 96);
    // The form's background, away from every control, is the button face.
    EXPECT_EQ(PixelOf(*Window.Form, QPoint(5, 5)), ButtonFace());
    // The list's background is the window colour.
    EXPECT_EQ(PixelOf(*Window->ListBox1, QPoint(100, 100)), QApplication::palette().color(QPalette::Base));
}

TEST(Layout, GrabsHaveTheDevicePixelsOfTheScreen) {
    TMainWindow Window;
    QWidget* Panel = WidgetOf(*Window->Panel1);
    // size() is in logical pixels and the grab in device pixels: a panel of 200 by 80 at a ratio
    // of 1.5 must give a grab of 300 by 120.
    EXPECT_EQ(Panel->grab().size(), Panel->size() * Panel->devicePixelRatio());
    // The ratio has a known value only when the environment sets it; otherwise it is whatever the
    // screen has, and only the grab's size can be checked against it.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_EQ(Panel->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    EXPECT_EQ(PanelFace(Window), ButtonFace());
}

// The icon stored with the program, which the run-time gives its windows.
TEST(Layout, WindowIconIsTheProgramsOwn32By32In16Colours) {
    ASSERT_NE(BrightColoursProgram().Icon, nullptr);
    // The icon is XPM text, which this QImage constructor parses.
    const QImage Image(BrightColoursProgram().Icon);
    EXPECT_EQ(Image.size(), QSize(32, 32));
    QSet<QRgb> Colours;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) Colours.insert(Image.pixel(X, Y));
    // Pixels are compared with their alpha, so a transparent area counts as one colour more. The
    // lower bound makes a blank or two-coloured picture fail.
    EXPECT_LE(Colours.size(), 16);
    EXPECT_GT(Colours.size(), 2);
}

// ---- At start ---------------------------------------------------------------------------------

TEST(AtStart, TheListIsEmptyTheButtonHasTheFocusAndThePanelIsButtonFace) {
    TMainWindow Window;
    EXPECT_EQ(Window->ListBox1->Items->Count(), 0);
    EXPECT_EQ(Window->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(FocusWidget(), WidgetOf(*Window->Button1));
    EXPECT_EQ(Window->Button1->Caption(), "Button1");
    EXPECT_EQ(Window->Panel1->Caption(), "Panel1");
    EXPECT_EQ(Window->Panel1->Color(), clBtnFace);
    EXPECT_EQ(PanelFace(Window), ButtonFace());
}

TEST(AtStart, AClickInTheEmptyListChangesNothing) {
    TMainWindow Window;
    ClickEntry(*Window->ListBox1, 0);
    // In a filled list Down with nothing selected picks the first entry; here there is none to
    // pick, so the index must stay at -1.
    PressKey(*Window->ListBox1, Qt::Key_Down);
    EXPECT_EQ(Window->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(Window->Panel1->Color(), clBtnFace);
}

// ---- The button ---------------------------------------------------------------------------------

TEST(Button1Click, EachClickAppendsTheCatalogueBehindWhatTheListHolds) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    EXPECT_EQ(Entries(*Window->ListBox1), Catalogue());
    ClickButton(*Window->Button1);
    std::vector<std::string> Twice = Catalogue();
    // A separate copy is needed because a vector must not be given its own range to insert:
    // growing it would invalidate the iterators being read.
    const std::vector<std::string> Once = Twice;
    Twice.insert(Twice.end(), Once.begin(), Once.end());
    EXPECT_EQ(Entries(*Window->ListBox1), Twice);
    EXPECT_EQ(Window->ListBox1->Items->Get(0), "$00C00000");
    EXPECT_EQ(Window->ListBox1->Items->Get(1), "$00E00000");
    EXPECT_EQ(Window->ListBox1->Items->Get(222), "clSilver");
    // One catalogue has 296 entries, at 0 to 295, so 296 is the first entry of the second copy.
    EXPECT_EQ(Window->ListBox1->Items->Get(295), "$00E0E0E0");
    EXPECT_EQ(Window->ListBox1->Items->Get(296), "$00C00000");
    // Nothing else changes: no selection, the panel as it was, the focus where the click put it.
    EXPECT_EQ(Window->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(Window->Panel1->Color(), clBtnFace);
    EXPECT_EQ(FocusWidget(), WidgetOf(*Window->Button1));
}

TEST(Button1Click, EnterAndSpaceOnTheFocusedButtonClickIt) {
    TMainWindow Window;
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } Keys[] = {
        {"Return", Qt::Key_Return, {}}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}, {"Space", Qt::Key_Space, {}}};
    int Expected = 0;
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Name);
        PressKey(*Window->Button1, Key.Key, Key.Modifiers);
        // The count runs on over the rows, 296, 592, 888, so a key that clicked twice, or not at
        // all, fails at its own row.
        Expected += 296;
        EXPECT_EQ(Window->ListBox1->Items->Count(), Expected);
    }
}

TEST(Button1Click, KeepsTheSelectionTheEntryAndThePanel) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 2);
    const TColor Painted = Window->Panel1->Color();
    // Stops here if the selection did not paint the panel, since the rest could not then tell a
    // handler that stayed quiet from one that never works.
    ASSERT_EQ(Painted, MakeColor(0, 32, 192));
    // The panel is set aside by code, so that a handler running on the append would show.
    Window->Panel1->SetColor(MakeColor(1, 2, 3));
    ClickButton(*Window->Button1);
    EXPECT_EQ(Window->ListBox1->Items->Count(), 592);
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(Window->Panel1->Color(), MakeColor(1, 2, 3));
}

// ---- Selecting entries ------------------------------------------------------------------------

TEST(ListBox1Click, AMouseClickPaintsThePanelInTheEntrysColour) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickButton(*Window->Button1);
    // The cast is unchecked and holds only as long as the list's widget derives from
    // QAbstractScrollArea. Two copies, 592 entries, leave more than a page below each row tested,
    // so each can be scrolled to the top.
    QScrollBar* Scroll = static_cast<QAbstractScrollArea*>(WidgetOf(*Window->ListBox1))->verticalScrollBar();
    const struct {
        const char* Name;
        int Row;
        QColor Colour;
    } Rows[] = {
        {"first entry, blue 192", 0, Rgb(0, 0, 192)},
        {"second entry, blue 224", 1, Rgb(0, 0, 224)},
        {"silver", 222, Rgb(192, 192, 192)},
        {"last entry of the first catalogue", 295, Rgb(224, 224, 224)},
        {"first entry again, second copy", 296, Rgb(0, 0, 192)},
        {"silver, second copy", 296 + 222, Rgb(192, 192, 192)},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Scroll->setValue(Row.Row);  // the user scrolls the entry to the top of the list
        // The scroll bar limits what it is set to, so the value read back, not the row asked for,
        // is passed on as the position of the list.
        ClickEntry(*Window->ListBox1, Row.Row, Scroll->value());
        EXPECT_EQ(Window->ListBox1->ItemIndex(), Row.Row);
        // The texts carry blue in the highest of the three colour bytes and red in the lowest:
        // $00C00000 is red 0, green 0 and blue C0, which is 192.
        EXPECT_EQ(PanelFace(Window), Row.Colour);
        EXPECT_EQ(Window->Panel1->Caption(), "Panel1");
    }
}

TEST(ListBox1Click, RunsOnlyWhenTheUserChangesTheSelection) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 3);
    ASSERT_EQ(Window->Panel1->Color(), MakeColor(0, 32, 224));
    // From here a run of the handler would show as the panel going back to the entry's colour.
    Window->Panel1->SetColor(MakeColor(1, 2, 3));
    ClickEntry(*Window->ListBox1, 3);  // the entry already selected
    // The point lies in the top row, not in row 3, so a right click that selected would change
    // both the index and the panel.
    QTest::mouseClick(Viewport(*Window->ListBox1), Qt::RightButton, {}, QPoint(20, 6));
    PressKey(*Window->ListBox1, Qt::Key_Tab);  // the focus moves on
    ClickButton(*Window->Button1);             // appends
    EXPECT_EQ(Window->Panel1->Color(), MakeColor(1, 2, 3));
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 3);
}

TEST(ListBox1Click, NavigationKeysMoveTheSelectionAndRepaintAtEveryStep) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    const std::vector<std::string> Texts = Catalogue();
    // A page is the number of whole rows in view less one. A viewport 261 high with rows of 13
    // holds 20, so Page is 19 and Page Down goes from 1 to 20.
    const int Page = Viewport(*Window->ListBox1)->height() / Window->ListBox1->ItemHeight() - 1;
    const struct {
        const char* Name;
        Qt::Key Key;
        int Expected;
    } Steps[] = {
        {"Down with nothing selected selects the first", Qt::Key_Down, 0},
        {"Down", Qt::Key_Down, 1},
        {"Down again", Qt::Key_Down, 2},
        {"Up", Qt::Key_Up, 1},
        {"Right, as Down in a list of one column", Qt::Key_Right, 2},
        {"Left, as Up", Qt::Key_Left, 1},
        {"Page Down", Qt::Key_PageDown, 1 + Page},
        {"Page Up", Qt::Key_PageUp, 1},
        {"End", Qt::Key_End, 295},
        {"Down at the end stays", Qt::Key_Down, 295},
        {"Home", Qt::Key_Home, 0},
        {"Up at the start stays", Qt::Key_Up, 0},
        {"Left at the start stays", Qt::Key_Left, 0},
    };
    ClickEntry(*Window->ListBox1, 5);  // gives the list the focus
    PressKey(*Window->ListBox1, Qt::Key_Home);
    // Clears the selection by code after Home has gone to the top, so that the first step starts
    // with nothing selected while the list keeps the focus.
    Window->ListBox1->SetItemIndex(-1);
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        PressKey(*Window->ListBox1, Step.Key);
        // Each step starts where the one before ended, so a wrong index stops the test instead of
        // failing all later rows too.
        ASSERT_EQ(Window->ListBox1->ItemIndex(), Step.Expected);
        EXPECT_EQ(Window->Panel1->Color(), TextToColor(Texts[static_cast<std::size_t>(Step.Expected)]));
    }
}

TEST(ListBox1Click, TypingTheBeginningOfATextSelectsIt) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 0);
    TypeText(*Window->ListBox1, "cl");
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 222);
    EXPECT_EQ(PanelFace(Window), Rgb(192, 192, 192));
    // Without the pause the next characters would extend the search for "cl" and match no entry.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a pause starts a new search
    TypeText(*Window->ListBox1, "$00E0E0E0");
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 295);
    EXPECT_EQ(PanelFace(Window), Rgb(224, 224, 224));
}

TEST(ListBox1Click, ThePanelRepaintsOnTheScreen) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 0);
    QTest::qWait(50);
    QWidget* Form = WidgetOf(*Window.Form);
    const QPoint Inside = WidgetOf(*Window->Panel1)->geometry().topLeft() + QPoint(8, 8);
    // Reads what the window shows on the screen, where a widget's grab() would paint it afresh and
    // hide a missing repaint. The wait before it gives the paint time to arrive.
    const QImage Screen = Form->screen()->grabWindow(Form->winId()).toImage();
    const qreal Ratio = Screen.devicePixelRatio();
    // The screen image is in device pixels, so the logical point is multiplied by the ratio: 264,
    // 224 at 1.5 becomes 396, 336.
    EXPECT_EQ(Screen.pixelColor((QPointF(Inside) * Ratio).toPoint()), Rgb(0, 0, 192));
}

// ---- Focus ------------------------------------------------------------------------------------

TEST(Focus, TabMovesBetweenTheButtonAndTheListNeverToThePanel) {
    TMainWindow Window;
    ASSERT_EQ(FocusWidget(), WidgetOf(*Window->Button1));
    QWidget* Expected[] = {WidgetOf(*Window->ListBox1), WidgetOf(*Window->Button1), WidgetOf(*Window->ListBox1)};
    for (QWidget* Next : Expected) {
        // The key goes to whichever widget has the focus at that moment, so each round continues
        // from the result of the last.
        QTest::keyClick(FocusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusWidget(), Next);
    }
    QTest::keyClick(FocusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(FocusWidget(), WidgetOf(*Window->Button1));
    EXPECT_EQ(WidgetOf(*Window->Panel1)->focusPolicy(), Qt::NoFocus);
}

// ---- Errors -----------------------------------------------------------------------------------

TEST(Errors, AFullListRefusesTheAppendAndTheNextClickStartsAgain) {
    TMainWindow Window;
    // The first click fits with 296 entries; the second has room for four more, at 296 to 299, and
    // fails on the fifth.
    Window->ListBox1->Items->SetMaxCount(300);
    {
        // Must exist before the clicks, as a modal box holds up the click that opened it until it
        // is answered. The block ends it before the last click, which is expected to succeed.
        TMessageBoxAnswerer Answerer;
        ClickButton(*Window->Button1);
        ClickButton(*Window->Button1);
        const TMessageBoxSeen& Box = Answerer.Seen();
        ASSERT_TRUE(Box.Seen);
        EXPECT_EQ(Box.Text, "Unable to insert a line.");
        EXPECT_EQ(Box.Title, QString::fromStdString(Application->Title()));
        EXPECT_EQ(Box.Icon, QMessageBox::Critical);
        EXPECT_EQ(Box.Buttons, QMessageBox::Ok);
    }
    // The four entries added before the failure stay; the append is not undone.
    EXPECT_EQ(Window->ListBox1->Items->Count(), 300);
    EXPECT_EQ(Window->ListBox1->Items->Get(296), "$00C00000");
    EXPECT_EQ(Window->ListBox1->Items->Get(299), Catalogue()[3]);
    // The program goes on: with room again, a click appends the whole catalogue from its start.
    Window->ListBox1->Items->SetMaxCount(1000);
    ClickButton(*Window->Button1);
    // 300 + 296: the new copy starts at 300 with the catalogue's first entry and does not resume
    // at the fifth, where the failed one broke off.
    EXPECT_EQ(Window->ListBox1->Items->Count(), 596);
    EXPECT_EQ(Window->ListBox1->Items->Get(300), "$00C00000");
}

TEST(Errors, AnEntryThatIsNoColourShowsTheConversionErrorAndKeepsThePanel) {
    TMainWindow Window;
    Window->ListBox1->Items->Add("nonsense");
    // A colour set by code, different from the button face, shows that the failed conversion
    // neither repaints nor resets the panel.
    Window->Panel1->SetColor(MakeColor(9, 8, 7));
    TMessageBoxAnswerer Answerer;
    ClickEntry(*Window->ListBox1, 0);
    ASSERT_TRUE(Answerer.Seen().Seen);
    EXPECT_EQ(Answerer.Seen().Text, "'nonsense' is not a valid integer value.");
    EXPECT_EQ(Window->Panel1->Color(), MakeColor(9, 8, 7));
    // The entry stays selected although its handler failed.
    EXPECT_EQ(Window->ListBox1->ItemIndex(), 0);
}

TEST(Errors, AMessageThatLooksLikeMarkupIsShownAsItStands) {
    TMainWindow Window;
    Window->ListBox1->Items->Add("<b>x</b>");
    TMessageBoxAnswerer Answerer;
    ClickEntry(*Window->ListBox1, 0);
    ASSERT_TRUE(Answerer.Seen().Seen);
    EXPECT_EQ(Answerer.Seen().Text, "'<b>x</b>' is not a valid integer value.");
    // By default a Qt message box guesses the format and would show this text as a bold x without
    // its tags; plain text has to be set explicitly.
    EXPECT_EQ(Answerer.Seen().Format, Qt::PlainText);
}

// ---- Assistive technology ---------------------------------------------------------------------

// The list's own accessibility is the component library's, and tested with it.

TEST(Accessibility, TheWindowAndThePanelAreNamedByTheirCaptionsAndThePanelDescribedByItsColour) {
    TMainWindow Window;
    QAccessibleInterface* Form = QAccessible::queryAccessibleInterface(WidgetOf(*Window.Form));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->role(), QAccessible::Window);  // a frame that a screen reader announces
    EXPECT_EQ(Form->text(QAccessible::Name), "Form1");
    QAccessibleInterface* Panel = QAccessible::queryAccessibleInterface(WidgetOf(*Window->Panel1));
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->role(), QAccessible::Pane);
    EXPECT_EQ(Panel->text(QAccessible::Name), "Panel1");
    EXPECT_EQ(Panel->text(QAccessible::Description), "clBtnFace");
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 0);
    // Asked of the same interface as before the click, so the description has to follow the
    // panel's present colour and not the one it had when the interface was obtained.
    EXPECT_EQ(Panel->text(QAccessible::Description), "$00C00000");
}

// ---- Idle -------------------------------------------------------------------------------------

TEST(Idle, NoTimerRunsWhileNobodyActs) {
    TMainWindow Window;
    ClickButton(*Window->Button1);
    ClickEntry(*Window->ListBox1, 4);
    // Lets single timers set off by the click run out before counting starts.
    QTest::qWait(50);
    TEventCounter Timers(QEvent::Timer);
    // A filter on the application object sees the events of all objects in the main thread, so a
    // timer in any control or in the library's own widgets is counted.
    qApp->installEventFilter(&Timers);
    QTest::qWait(500);
    qApp->removeEventFilter(&Timers);
    EXPECT_EQ(Timers.Count, 0);
}

}  // namespace
