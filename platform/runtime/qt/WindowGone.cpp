/*
 * Turns the X11 notice that a window was destroyed into one queued call of a callback.
 */
#include "runtime/qt/WindowGone.h"

#include "runtime/qt/WindowEventWatch.h"

#include <QWidget>

#include <utility>

namespace {

class TDestroyWatch final : public TWindowEventWatch {
public:
    TDestroyWatch(QWidget& Window, std::function<void()> Gone) : TWindowEventWatch(Window), FGone(std::move(Gone)) {}

protected:
    void Seen(const xcb_generic_event_t& Event, xcb_window_t Window) override {
        // The top bit marks an event sent by a client, so 17 and 145 both count as the notice.
        if ((Event.response_type & 0x7F) != XCB_DESTROY_NOTIFY) return;
        // Qt destroys the window itself only as the widget goes, and this watch goes with it.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(&Event)->window != Window) return;
        // Stopped before the call is queued, so Gone is called at most once.
        Stop();
        const auto CallGone = [this] { FGone(); };
        QMetaObject::invokeMethod(this, CallGone, Qt::QueuedConnection);
    }

private:
    std::function<void()> FGone;
};

}  // namespace

// Window owns the watch as its QObject parent and deletes it.
void WhenDestroyedFromOutside(QWidget& Window, std::function<void()> Gone) { new TDestroyWatch(Window, std::move(Gone)); }
