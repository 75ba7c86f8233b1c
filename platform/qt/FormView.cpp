#include "FormView.h"

#include "Application.h"
#include "Form.h"
#include "qt/ColorMap.h"
#include "qt/FrameExtents.h"
#include "qt/WindowGone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <memory>

TFormView::TFormView(TForm& Form) : FForm(Form) {
    // A window that another client destroys ends the program as a close by the user does.
    WhenDestroyedFromOutside(*this, [this] { EndIfMain(); });
}

void TFormView::paintEvent(QPaintEvent* Event) {
    QPainter(this).fillRect(Event->rect(), ToQColor(FForm.Color(), palette(), TSurface::Face));
}

bool TFormView::event(QEvent* Event) {
    const bool Handled = QWidget::event(Event);
    switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // On X11 the frame is read from the window manager's own word (WhenFramed).
            if (!FForm.FFramePlaced && !OnX11()) FForm.PlaceFrameKnownToQt();
            break;
        default: break;
    }
    return Handled;
}

void TFormView::MarkFocusFromTheStart() {
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Qt 6.11 clears the attribute as the focus arrives with the window's first activation; it is
    // set again once that focus has arrived.
    const auto Once = std::make_shared<QMetaObject::Connection>();
    *Once = connect(qApp, &QApplication::focusChanged, this, [this, Once](QWidget*, QWidget* Now) {
        if (!Now || Now->window() != this) return;
        disconnect(*Once);
        setAttribute(Qt::WA_KeyboardFocusChange);
        Now->update();
    });
}

void TFormView::closeEvent(QCloseEvent* Event) {
    Event->accept();
    EndIfMain();
}

void TFormView::EndIfMain() {
    if (Application && Application->MainForm() == &FForm) Application->Terminate();
}
