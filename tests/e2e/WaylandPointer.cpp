// A pointer for the tests on Wayland, through the virtual-pointer protocol that wlroots
// compositors offer (zwlr_virtual_pointer_manager_v1 and zwlr_virtual_pointer_v1). It keeps one
// pointer device for the whole run, so that no event is lost while a new device is being set up,
// and reads commands from standard input, one a line:
//   move X Y W H   puts the pointer at X,Y of an output W by H pixels
//   click          presses and releases the left button
// and answers each with "ok" on standard output once the compositor has had it. Usage:
// WaylandPointer (WAYLAND_DISPLAY names the compositor, as for any client).

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The protocol's two interfaces as libwayland-client describes an interface: each request by its
// name and its argument signature, in the protocol's order, so that a request's index is its
// opcode. Neither interface has events.
extern const wl_interface VirtualPointerInterface;

const wl_interface* NoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* CreateTypes[] = {&wl_seat_interface, &VirtualPointerInterface};

const wl_message ManagerRequests[] = {
    {"create_virtual_pointer", "?on", CreateTypes},
    {"destroy", "", NoTypes},
};
const wl_interface ManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, ManagerRequests, 0, nullptr};

enum TPointerRequest : std::uint32_t { Motion, MotionAbsolute, Button, Axis, Frame, AxisSource, AxisStop, AxisDiscrete, Destroy };
const wl_message PointerRequests[] = {
    {"motion", "uff", NoTypes},      {"motion_absolute", "uuuuu", NoTypes}, {"button", "uuu", NoTypes},
    {"axis", "uuf", NoTypes},        {"frame", "", NoTypes},                {"axis_source", "u", NoTypes},
    {"axis_stop", "uu", NoTypes},    {"axis_discrete", "uufi", NoTypes},    {"destroy", "", NoTypes},
};
const wl_interface VirtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, PointerRequests, 0, nullptr};

constexpr std::uint32_t LeftButton = 0x110;  // BTN_LEFT of Linux's input event codes
constexpr std::uint32_t Released = 0;
constexpr std::uint32_t Pressed = 1;

struct TGlobals {
    wl_seat* Seat = nullptr;
    wl_proxy* Manager = nullptr;
};

void Global(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface, std::uint32_t /*Version*/) {
    auto* Globals = static_cast<TGlobals*>(Data);
    if (std::strcmp(Interface, wl_seat_interface.name) == 0 && !Globals->Seat)
        Globals->Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
    else if (std::strcmp(Interface, ManagerInterface.name) == 0)
        Globals->Manager = static_cast<wl_proxy*>(wl_registry_bind(Registry, Name, &ManagerInterface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

std::uint32_t Milliseconds() {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<std::uint32_t>(Now.tv_sec * 1000 + Now.tv_nsec / 1000000);
}

int Fail(const char* Why) {
    std::fprintf(stderr, "WaylandPointer: %s\n", Why);
    return 1;
}

}  // namespace

int main() {
    wl_display* Display = wl_display_connect(nullptr);
    if (!Display) return Fail("cannot connect to the compositor");
    TGlobals Globals;
    wl_registry* Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, &Globals);
    wl_display_roundtrip(Display);
    if (!Globals.Manager) return Fail("the compositor offers no virtual pointer");
    auto* Pointer = wl_proxy_marshal_flags(Globals.Manager, 0, &VirtualPointerInterface, 1, 0, Globals.Seat, nullptr);
    wl_display_roundtrip(Display);

    std::string Line;
    while (std::getline(std::cin, Line)) {
        std::istringstream Words(Line);
        std::string Command;
        Words >> Command;
        if (Command == "move") {
            std::uint32_t X = 0, Y = 0, W = 0, H = 0;
            if (!(Words >> X >> Y >> W >> H)) return Fail("move takes X Y W H");
            wl_proxy_marshal_flags(Pointer, MotionAbsolute, nullptr, 1, 0, Milliseconds(), X, Y, W, H);
            wl_proxy_marshal_flags(Pointer, Frame, nullptr, 1, 0);
        } else if (Command == "click") {
            for (const std::uint32_t State : {Pressed, Released}) {
                wl_proxy_marshal_flags(Pointer, Button, nullptr, 1, 0, Milliseconds(), LeftButton, State);
                wl_proxy_marshal_flags(Pointer, Frame, nullptr, 1, 0);
            }
        } else if (!Command.empty()) {
            return Fail("unknown command");
        }
        if (wl_display_roundtrip(Display) < 0) return Fail("the compositor closed the connection");
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal_flags(Pointer, Destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(Display);
    wl_display_disconnect(Display);
    return 0;
}
