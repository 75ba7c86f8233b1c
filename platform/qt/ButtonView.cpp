/*
 * Joins a Qt push button to its button model in both directions: the model's notice sets the text,
 * and Qt's clicked signal calls the model's Click.
 */
#include "ButtonView.h"

#include <QKeyEvent>

TButtonView::TButtonView(TButtonModel& Button) : FButton(Button) {
    FButton.AddObserver(*this);
    connect(this, &QPushButton::clicked, [this] { FButton.Click(); });
}

TButtonView::~TButtonView() { FButton.RemoveObserver(*this); }

void TButtonView::CaptionChanged() { setText(QString::fromStdString(FButton.Caption())); }

void TButtonView::keyPressEvent(QKeyEvent* Event) {
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter still goes
    // to the base class.
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(Event);
}
