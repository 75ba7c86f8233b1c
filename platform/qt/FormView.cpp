#include "FormView.h"

#include "qt/AccessibleRole.h"
#include "qt/ColorMap.h"
#include "runtime/qt/WindowGone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <memory>

TFormView::TFormView(TFormModel& Form) : FForm(Form), FPlacement(*this, Form) {
    InstallAccessibleRole<TFormView, QAccessible::Window>();
    // The program ends when its main form is closed, not when Qt's last window is.
    setAttribute(Qt::WA_QuitOnClose, false);
    FForm.AddObserver(*this);
    // A window that another client destroys is closed as by the user.
    WhenDestroyedFromOutside(*this, [this] { FForm.WindowClosed(); });
}

TFormView::~TFormView() { FForm.RemoveObserver(*this); }

void TFormView::CaptionChanged() { setWindowTitle(QString::fromStdString(FForm.Caption())); }

void TFormView::ColorChanged() { update(); }

void TFormView::BoundsChanged() { FPlacement.Place(); }

void TFormView::Showing() {
    FPlacement.BeforeShow();
    MarkFocusFromTheStart();
}

void TFormView::Shown() { FPlacement.AfterShow(); }

void TFormView::paintEvent(QPaintEvent* Event) {
    QPainter(this).fillRect(Event->rect(), ToQColor(FForm.Color(), palette(), TSurface::Face));
}

bool TFormView::event(QEvent* Event) {
    const bool Handled = QWidget::event(Event);
    FPlacement.WindowEvent(*Event);
    return Handled;
}

// The control that has the focus shows its mark from the start, not only once Tab has moved it:
// the user is told where Enter and Space go before pressing a key.
void TFormView::MarkFocusFromTheStart() {
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Qt clears the attribute as the focus arrives with the window's first activation (Qt 6.11 on
    // X11, every Qt on the offscreen platform); it is set again once that focus has arrived.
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
    FForm.WindowClosed();
}
