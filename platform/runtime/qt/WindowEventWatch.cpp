/*
 * Hooks each watch into the application's native event filters for its own lifetime and narrows
 * what arrives to X11 events.
 */
#include "runtime/qt/WindowEventWatch.h"

#include <QCoreApplication>
#include <QWidget>

TWindowEventWatch::TWindowEventWatch(QWidget& Window) : QObject(&Window), FWindow(Window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowEventWatch::~TWindowEventWatch() {
    // The application object may already be gone, and its list of filters with it.
    if (QCoreApplication* App = QCoreApplication::instance()) App->removeNativeEventFilter(this);
}

bool TWindowEventWatch::nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) {
    // Until the widget is created it has no window id to hand on.
    if (FStopped || Type != "xcb_generic_event_t" || !FWindow.testAttribute(Qt::WA_WState_Created)) return false;
    Seen(*static_cast<const xcb_generic_event_t*>(Message), static_cast<xcb_window_t>(FWindow.internalWinId()));
    return false;
}
