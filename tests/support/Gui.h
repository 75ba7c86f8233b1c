#pragma once

// Acting on the window as a person would: mouse clicks and key presses on the real widgets.

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "ListBox.h"
#include "Panel.h"
#include "qt/WidgetOf.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

// A form made and shown for one test, and closed with it.
template <class TFormClass>
struct TShownForm {
    std::unique_ptr<TFormClass> Form;

    TShownForm() : Form(new TFormClass(Application)) {
        Form->Show();
        QWidget* Window = WidgetOf(*Form);
        if (!QTest::qWaitForWindowExposed(Window)) ADD_FAILURE() << "the window was never exposed";
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window)) ADD_FAILURE() << "the window never became active";
    }
    ~TShownForm() {
        if (Form) WidgetOf(*Form)->close();
    }
    TFormClass* operator->() const { return Form.get(); }
};

inline QWidget* Viewport(const TListBox& ListBox) { return static_cast<QAbstractScrollArea*>(WidgetOf(ListBox))->viewport(); }

inline void ClickButton(const TButton& Button) { QTest::mouseClick(WidgetOf(Button), Qt::LeftButton); }

// A click on the middle of the row that shows entry Row; the row must be in view.
inline void ClickEntry(const TListBox& ListBox, int Row, int TopIndex = 0) {
    const int Y = (Row - TopIndex) * ListBox.ItemHeight() + ListBox.ItemHeight() / 2;
    QTest::mouseClick(Viewport(ListBox), Qt::LeftButton, {}, QPoint(20, Y));
}

inline void PressKey(const TControl& Control, Qt::Key Key, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::keyClick(WidgetOf(Control), Key, Modifiers);
}

inline void TypeText(const TControl& Control, const char* Text) { QTest::keyClicks(WidgetOf(Control), Text); }

inline QWidget* FocusWidget() { return QApplication::focusWidget(); }

// Counts the events of one type that reach the objects it is installed on as an event filter.
class TEventCounter : public QObject {
public:
    explicit TEventCounter(QEvent::Type Type) : FType(Type) {}
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == FType) ++Count;
        return false;
    }

private:
    QEvent::Type FType;
};

// The colour painted at a point of a control, as a grab of it shows.
inline QColor PixelOf(const TControl& Control, QPoint Point) {
    const QImage Image = WidgetOf(Control)->grab().toImage();
    const qreal Ratio = Image.devicePixelRatio();
    return Image.pixelColor(QPoint(static_cast<int>(Point.x() * Ratio), static_cast<int>(Point.y() * Ratio)));
}

// What a modal message box showed.
struct TMessageBoxSeen {
    bool Seen = false;
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    Qt::TextFormat Format = Qt::AutoText;
};

// Watches for a modal message box from its construction on and answers the first with OK. A box
// that does not appear leaves Seen false; one still open at the deadline is closed and reported.
class TMessageBoxAnswerer {
public:
    explicit TMessageBoxAnswerer(int DeadlineMs = 10000) {
        QObject::connect(&FTimer, &QTimer::timeout, [this, DeadlineMs] {
            FWaited += Interval;
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Box && !FSeen.Seen) {
                FSeen = {true, Box->windowTitle(), Box->text(), Box->icon(), Box->standardButtons(), Box->textFormat()};
                if (QAbstractButton* Ok = Box->button(QMessageBox::Ok))
                    Ok->click();
                else
                    Box->reject();
            } else if (FWaited > DeadlineMs) {
                if (Box) Box->reject();
                FTimer.stop();
            }
        });
        FTimer.start(Interval);
    }
    const TMessageBoxSeen& Seen() const { return FSeen; }

private:
    static constexpr int Interval = 10;
    QTimer FTimer;
    int FWaited = 0;
    TMessageBoxSeen FSeen;
};
