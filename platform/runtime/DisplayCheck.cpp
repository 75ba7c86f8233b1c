#include "runtime/DisplayCheck.h"

#include "Errors.h"
#include "runtime/Bounded.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string OrEmpty(const char* Text) { return Text ? Text : ""; }

std::string LowerCase(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

// Raises EDisplayError when DISPLAY names no X11 display, or, with Open, when the display that it
// names cannot be opened or has no such screen (opened and closed again to see).
void CheckX11Display(bool Open) {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) throw EDisplayError("There is no display to open: DISPLAY is not set");
    if (!Open) return;
    int Screen = 0;
    xcb_connection_t* Connection = xcb_connect(nullptr, &Screen);
    const bool Opened = xcb_connection_has_error(Connection) == 0;
    const int Screens = Opened ? xcb_setup_roots_length(xcb_get_setup(Connection)) : 0;
    xcb_disconnect(Connection);
    if (!Opened) throw EDisplayError(std::string("Cannot open display \"") + Display + "\"");
    if (Screen >= Screens)
        throw EDisplayError(std::string("Cannot open display \"") + Display + "\": it has no screen " + std::to_string(Screen));
}

// Raises EDisplayError when there is no Wayland compositor to connect to where the window system
// looks for one: the connection that WAYLAND_SOCKET hands over, or else the socket that
// WAYLAND_DISPLAY names (by default "wayland-0"), a path of its own or a name in XDG_RUNTIME_DIR.
// With Open, a socket that is there must also take the connection.
void CheckWaylandDisplay(bool Open) {
    if (!OrEmpty(std::getenv("WAYLAND_SOCKET")).empty()) return;
    std::string Name = OrEmpty(std::getenv("WAYLAND_DISPLAY"));
    if (Name.empty()) Name = "wayland-0";
    std::string Path = Name;
    const std::string Cannot = "Cannot connect to the Wayland display \"" + Name + "\"";
    if (Name.front() != '/') {
        const std::string RuntimeFolder = OrEmpty(std::getenv("XDG_RUNTIME_DIR"));
        if (RuntimeFolder.empty()) throw EDisplayError(Cannot + ": XDG_RUNTIME_DIR is not set");
        Path = RuntimeFolder + "/" + Name;
    }
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Address.sun_path) throw EDisplayError(Cannot + ": its path is too long");
    struct stat Status = {};
    if (stat(Path.c_str(), &Status) != 0 || !S_ISSOCK(Status.st_mode))
        throw EDisplayError(Cannot + ": there is no socket " + Path);
    if (!Open) return;
    Path.copy(Address.sun_path, Path.size());
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool Connected = Socket >= 0 && connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
    if (Socket >= 0) close(Socket);
    if (!Connected) throw EDisplayError(Cannot + ": nothing answers at " + Path);
}

// The display of each platform that the check knows: how it is checked, and which setting names it.
struct TDisplayKind {
    void (*Check)(bool Open);
    std::string (*Setting)();
};
constexpr TDisplayKind X11Display{CheckX11Display, [] { return std::string("DISPLAY"); }};
constexpr TDisplayKind WaylandDisplay{
    CheckWaylandDisplay,
    [] { return std::string(OrEmpty(std::getenv("WAYLAND_SOCKET")).empty() ? "WAYLAND_DISPLAY" : "WAYLAND_SOCKET"); }};

// The display that the platform Name opens, or nullptr for a platform of no display that the
// check knows ("offscreen", "vnc", ...).
const TDisplayKind* DisplayKindOf(const std::string& Name) {
    if (Name == "xcb") return &X11Display;
    if (Name.starts_with("wayland")) return &WaylandDisplay;  // "wayland-egl" and the like too
    return nullptr;
}

}  // namespace

std::vector<std::string> PlatformsToTry() {
    std::vector<std::string> Names;
    const char* Variable = std::getenv("QT_QPA_PLATFORM");
    std::string_view Rest = Variable ? Variable : "";
    while (!Rest.empty()) {
        const std::string_view Entry = Rest.substr(0, Rest.find(';'));
        Rest.remove_prefix(std::min(Rest.size(), Entry.size() + 1));
        const std::string_view Name = Entry.substr(0, Entry.find(':'));
        if (!Name.empty()) Names.push_back(LowerCase(std::string(Name)));
    }
    if (!Names.empty()) return Names;
    if (std::getenv("WAYLAND_DISPLAY") || OrEmpty(std::getenv("XDG_SESSION_TYPE")) == "wayland") return {"wayland", "xcb"};
    return {"xcb"};
}

void CheckDisplay(bool Open) {
    std::vector<std::string> Failures;
    for (const std::string& Name : PlatformsToTry()) {
        try {
            if (const TDisplayKind* Kind = DisplayKindOf(Name)) Kind->Check(Open);
            return;
        } catch (const EDisplayError& Error) {
            if (std::ranges::find(Failures, Error.Message()) == Failures.end()) Failures.push_back(Error.Message());
        }
    }
    if (Failures.size() == 1) throw EDisplayError(Failures.front());
    std::string Message = "No display could be opened";
    for (const std::string& Failure : Failures) Message += (&Failure == &Failures.front() ? ": " : "; ") + Failure;
    throw EDisplayError(Message);
}

std::string DisplaysTried() {
    std::string Tried;
    for (const std::string& Name : PlatformsToTry()) {
        const TDisplayKind* Kind = DisplayKindOf(Name);
        if (!Kind) continue;
        const std::string Variable = Kind->Setting();
        const std::string Entry = Variable + "=" + OrEmpty(std::getenv(Variable.c_str()));
        if (Tried.find(Entry) == std::string::npos) Tried += (Tried.empty() ? "" : ", ") + Entry;
    }
    return Tried.empty() ? "no display named" : Tried;
}

const xcb_screen_t* ScreenOfDisplay(xcb_connection_t* Connection) {
    int Screen = 0;
    char* Host = nullptr;
    int Number = 0;
    if (xcb_parse_display(nullptr, &Host, &Number, &Screen) == 0) Screen = 0;
    std::free(Host);
    xcb_screen_iterator_t Roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int I = 0; I < Screen && Roots.rem > 0; ++I) xcb_screen_next(&Roots);
    return Roots.rem > 0 ? Roots.data : nullptr;
}

std::string AccessibilityBusOfX11Display(xcb_connection_t* Connection) {
    std::string Address;
    const xcb_screen_t* Screen = ScreenOfDisplay(Connection);
    constexpr std::string_view Name = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* Atom = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 1, static_cast<std::uint16_t>(Name.size()), Name.data()), nullptr);
    if (Screen && Atom && Atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* Property = xcb_get_property_reply(
            Connection, xcb_get_property(Connection, 0, Screen->root, Atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (Property && Property->format == 8)
            Address.assign(static_cast<const char*>(xcb_get_property_value(Property)),
                           static_cast<std::size_t>(xcb_get_property_value_length(Property)));
        std::free(Property);
    }
    std::free(Atom);
    return Address;
}

bool X11DisplayAnswersWithin(std::chrono::milliseconds Limit) {
    // A display of this machine, ":N", ":N.S" or "unix:N", at its socket in /tmp/.X11-unix.
    char* Host = nullptr;
    int Number = 0;
    int Screen = 0;
    if (xcb_parse_display(nullptr, &Host, &Number, &Screen) == 0) return false;
    const bool Local = *Host == '\0' || std::string_view(Host) == "unix";
    std::free(Host);
    if (!Local) return false;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
    Path.copy(Address.sun_path, sizeof Address.sun_path - 1);
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0) return false;
    LimitSocketWaits(Socket, Limit);
    // The connection setup of protocol 11.0, least significant byte first, with no authorisation:
    // a server answers it at once, if only to refuse it.
    constexpr char Setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    char Answer = 0;
    const bool Answered = connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 &&
                          send(Socket, Setup, sizeof Setup, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof Setup) &&
                          recv(Socket, &Answer, 1, 0) == 1;
    close(Socket);
    return Answered;
}
