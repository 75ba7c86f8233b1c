// Watches an X display for the first top-level window that a window manager maps, and prints the
// place and size that it had when it was mapped, WIDTHxHEIGHT+X+Y, as the events told them: for
// a managed window, those of its frame. Prints "ready" first, once it watches. Ends after 30 s
// without such a window. Usage: FirstFrame (DISPLAY names the display).

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <poll.h>

namespace {
struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
}  // namespace

int main() {
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        std::fputs("FirstFrame: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(Connection, xcb_change_window_attributes_checked(Connection, Root, XCB_CW_EVENT_MASK, &Mask));
    std::puts("ready");
    std::fflush(stdout);
    // The root's children as their events have placed them.
    std::map<xcb_window_t, TGeometry> Children;
    pollfd Watch{xcb_get_file_descriptor(Connection), POLLIN, 0};
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> Event(xcb_poll_for_event(Connection), &std::free);
        if (!Event) {
            if (xcb_connection_has_error(Connection) || poll(&Watch, 1, 30000) <= 0) return 1;
            continue;
        }
        switch (Event->response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto* Created = reinterpret_cast<const xcb_create_notify_event_t*>(Event.get());
                if (Created->parent == Root)
                    Children[Created->window] = {Created->x, Created->y, Created->width, Created->height};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* Configured = reinterpret_cast<const xcb_configure_notify_event_t*>(Event.get());
                if (Configured->event == Root)
                    Children[Configured->window] = {Configured->x, Configured->y, Configured->width, Configured->height};
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* Mapped = reinterpret_cast<const xcb_map_notify_event_t*>(Event.get());
                const auto Known = Children.find(Mapped->window);
                if (Mapped->event != Root || Mapped->override_redirect || Known == Children.end()) break;
                const TGeometry& At = Known->second;
                std::printf("%dx%d+%d+%d\n", At.Width, At.Height, At.X, At.Y);
                xcb_disconnect(Connection);
                return 0;
            }
            default: break;
        }
    }
}
