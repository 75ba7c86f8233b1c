/*
 * Calls a given function, once at most, when the X server reports that a widget's native window
 * has been destroyed, by filtering the application's raw xcb events.
 */
#include "qt/WindowGone.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <utility>

namespace {

class TDestroyWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    TDestroyWatch(QWidget& Window, std::function<void()> Gone) : QObject(&Window), FWindow(Window), FGone(std::move(Gone)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TDestroyWatch() override {
        if (QCoreApplication* App = QCoreApplication::instance()) App->removeNativeEventFilter(this);
    }
    TDestroyWatch(const TDestroyWatch&) = delete;
    TDestroyWatch& operator=(const TDestroyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (FSeen || Type != "xcb_generic_event_t" || !FWindow.testAttribute(Qt::WA_WState_Created)) return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        // The top bit marks an event sent by another client and is masked off: 0x91 counts as
        // 0x11, which is 17, XCB_DESTROY_NOTIFY.
        if ((Event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
        // Qt destroys the window itself only as the widget goes, and this watch goes with it.
        if (static_cast<const xcb_destroy_notify_event_t*>(Message)->window != static_cast<xcb_window_t>(FWindow.internalWinId()))
            return false;
        FSeen = true;
        const auto CallGone = [this] { FGone(); };
        // Queued, so that FGone runs from the message loop after this filter has returned; the
        // call is dropped if the watch is deleted first.
        QMetaObject::invokeMethod(this, CallGone, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget& FWindow;
    std::function<void()> FGone;
    bool FSeen = false;
};

}  // namespace

// Window owns the watch as its QObject parent and deletes it.
void WhenDestroyedFromOutside(QWidget& Window, std::function<void()> Gone) { new TDestroyWatch(Window, std::move(Gone)); }
