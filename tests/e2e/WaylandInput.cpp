// A pointer and a keyboard for the tests on Wayland, through the virtual-input protocols that
// wlroots compositors offer (zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1). It keeps one
// device of each for the whole run, so that no event is lost while a new device, or a new key
// map, is being set up; a tool started for each key (wtype) loses keys that way, and reads the
// text it types only to its end. It reads commands from standard input, one a line:
//   move X Y W H   puts the pointer at X,Y of an output W by H pixels
//   click          presses and releases the left button
//   key NAME       presses and releases a key: Return, Tab, Up, Down or End
// and answers each with "ok" on standard output once the compositor has had it. Usage:
// WaylandInput (WAYLAND_DISPLAY names the compositor, as for any client).

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The protocols' interfaces as libwayland-client describes an interface: each request by its
// name and its argument signature, in the protocol's order, so that a request's index is its
// opcode. None of them has events.
extern const wl_interface VirtualPointerInterface;
extern const wl_interface VirtualKeyboardInterface;

const wl_interface* NoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* CreatePointerTypes[] = {&wl_seat_interface, &VirtualPointerInterface};
const wl_interface* CreateKeyboardTypes[] = {&wl_seat_interface, &VirtualKeyboardInterface};

const wl_message PointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", CreatePointerTypes},
    {"destroy", "", NoTypes},
};
const wl_interface PointerManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, PointerManagerRequests, 0, nullptr};

enum TPointerRequest : std::uint32_t { MotionAbsolute = 1, Button = 2, Frame = 4, PointerDestroy = 8 };
const wl_message PointerRequests[] = {
    {"motion", "uff", NoTypes},   {"motion_absolute", "uuuuu", NoTypes},
    {"button", "uuu", NoTypes},   {"axis", "uuf", NoTypes},
    {"frame", "", NoTypes},       {"axis_source", "u", NoTypes},
    {"axis_stop", "uu", NoTypes}, {"axis_discrete", "uufi", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_interface VirtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, PointerRequests, 0, nullptr};

const wl_message KeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", CreateKeyboardTypes},
};
const wl_interface KeyboardManagerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, KeyboardManagerRequests, 0, nullptr};

enum TKeyboardRequest : std::uint32_t { Keymap = 0, Key = 1, KeyboardDestroy = 3 };
const wl_message KeyboardRequests[] = {
    {"keymap", "uhu", NoTypes},
    {"key", "uuu", NoTypes},
    {"modifiers", "uuuu", NoTypes},
    {"destroy", "", NoTypes},
};
const wl_interface VirtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, KeyboardRequests, 0, nullptr};

constexpr std::uint32_t LeftButton = 0x110;  // BTN_LEFT of Linux's input event codes
constexpr std::uint32_t Released = 0;
constexpr std::uint32_t Pressed = 1;
constexpr std::uint32_t XkbKeymapFormat = 1;  // WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
// Linux's input event codes of the keys that the tests press.
const std::map<std::string, std::uint32_t> KeyCodes = {{"Return", 28}, {"Tab", 15}, {"Up", 103}, {"Down", 108}, {"End", 107}};

struct TGlobals {
    wl_seat* Seat = nullptr;
    wl_proxy* PointerManager = nullptr;
    wl_proxy* KeyboardManager = nullptr;
};

void Global(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface, std::uint32_t /*Version*/) {
    auto* Globals = static_cast<TGlobals*>(Data);
    if (std::strcmp(Interface, wl_seat_interface.name) == 0 && !Globals->Seat)
        Globals->Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
    else if (std::strcmp(Interface, PointerManagerInterface.name) == 0)
        Globals->PointerManager = static_cast<wl_proxy*>(wl_registry_bind(Registry, Name, &PointerManagerInterface, 1));
    else if (std::strcmp(Interface, KeyboardManagerInterface.name) == 0)
        Globals->KeyboardManager = static_cast<wl_proxy*>(wl_registry_bind(Registry, Name, &KeyboardManagerInterface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

std::uint32_t Milliseconds() {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<std::uint32_t>(Now.tv_sec * 1000 + Now.tv_nsec / 1000000);
}

int Fail(const char* Why) {
    std::fprintf(stderr, "WaylandInput: %s\n", Why);
    return 1;
}

// Gives the keyboard the default key map of this machine's XKB data (evdev rules, a US layout),
// as a file that the compositor maps, ended by a NUL as the protocol wants it.
bool SendKeymap(wl_proxy* Keyboard) {
    xkb_context* Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* Map = Context ? xkb_keymap_new_from_names(Context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* Text = Map ? xkb_keymap_get_as_string(Map, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool Sent = false;
    if (Text) {
        const std::size_t Size = std::strlen(Text) + 1;
        const int File = memfd_create("keymap", MFD_CLOEXEC);
        if (File >= 0 && write(File, Text, Size) == static_cast<ssize_t>(Size)) {
            wl_proxy_marshal_flags(Keyboard, Keymap, nullptr, 1, 0, XkbKeymapFormat, File, static_cast<std::uint32_t>(Size));
            Sent = true;
        }
        if (File >= 0) close(File);
        std::free(Text);
    }
    xkb_keymap_unref(Map);
    xkb_context_unref(Context);
    return Sent;
}

}  // namespace

int main() {
    wl_display* Display = wl_display_connect(nullptr);
    if (!Display) return Fail("cannot connect to the compositor");
    TGlobals Globals;
    wl_registry* Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, &Globals);
    wl_display_roundtrip(Display);
    if (!Globals.Seat || !Globals.PointerManager || !Globals.KeyboardManager)
        return Fail("the compositor offers no seat, virtual pointer or virtual keyboard");
    auto* Pointer = wl_proxy_marshal_flags(Globals.PointerManager, 0, &VirtualPointerInterface, 1, 0, Globals.Seat, nullptr);
    auto* Keyboard = wl_proxy_marshal_flags(Globals.KeyboardManager, 0, &VirtualKeyboardInterface, 1, 0, Globals.Seat, nullptr);
    if (!SendKeymap(Keyboard)) return Fail("cannot make a key map");
    wl_display_roundtrip(Display);

    std::string Line;
    while (std::getline(std::cin, Line)) {
        std::istringstream Words(Line);
        std::string Command;
        Words >> Command;
        if (Command == "move") {
            std::uint32_t X = 0;
            std::uint32_t Y = 0;
            std::uint32_t W = 0;
            std::uint32_t H = 0;
            if (!(Words >> X >> Y >> W >> H)) return Fail("move takes X Y W H");
            wl_proxy_marshal_flags(Pointer, MotionAbsolute, nullptr, 1, 0, Milliseconds(), X, Y, W, H);
            wl_proxy_marshal_flags(Pointer, Frame, nullptr, 1, 0);
        } else if (Command == "click") {
            for (const std::uint32_t State : {Pressed, Released}) {
                wl_proxy_marshal_flags(Pointer, Button, nullptr, 1, 0, Milliseconds(), LeftButton, State);
                wl_proxy_marshal_flags(Pointer, Frame, nullptr, 1, 0);
            }
        } else if (Command == "key") {
            std::string Name;
            Words >> Name;
            const auto Code = KeyCodes.find(Name);
            if (Code == KeyCodes.end()) return Fail("key takes Return, Tab, Up, Down or End");
            for (const std::uint32_t State : {Pressed, Released})
                wl_proxy_marshal_flags(Keyboard, Key, nullptr, 1, 0, Milliseconds(), Code->second, State);
        } else if (!Command.empty()) {
            return Fail("unknown command");
        }
        if (wl_display_roundtrip(Display) < 0) return Fail("the compositor closed the connection");
        std::cout << "ok\n" << std::flush;
    }
    wl_proxy_marshal_flags(Pointer, PointerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_proxy_marshal_flags(Keyboard, KeyboardDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(Display);
    wl_display_disconnect(Display);
    return 0;
}
