// Start-up until the window is drawn: the program against the same window written directly in Qt
// (tests/e2e/PlainWindow.cpp) and against a bare Qt Widgets window of the same size, each a
// program of its own, started one after the other round by round on the same X display with a
// session bus, as a desktop session has. This program links nothing of the three: it watches the
// display.
//
// Each start is timed from the moment it is spawned to its window mapped and to its first paint:
// the first moment at which the places of the list and of the button in its window show the pixels
// that they show once the window has come to rest (a window that paints its face first and its
// controls later is painted only then). The window has come to rest when nothing has been drawn
// into it for half a second; the process is then ended.
//
// Run: bench/startup-in-xvfb build/default/bench/startup_bench [ROUNDS [PROGRAM PLAIN BARE]]

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcb_aux.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The places, in the client area, whose final pixels make the first paint: the list and the button
// of the window's layout.
struct TArea {
    std::int16_t X, Y;
    std::uint16_t Width, Height;
};
constexpr TArea List{40, 32, 193, 265};
constexpr TArea Button{384, 80, 75, 25};

constexpr std::chrono::milliseconds Rest(500);       // no drawing for this long: the window is final
constexpr std::chrono::milliseconds Longest(10000);  // a start that takes longer is not seen

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

[[noreturn]] void Fail(const char* Why) {
    std::fprintf(stderr, "startup_bench: %s\n", Why);
    std::exit(1);
}

// What one start showed, in milliseconds from its spawn.
struct TTimes {
    double FirstPaint = -1, Mapped = -1;
};

class TWindowWatch {
public:
    TWindowWatch() : FConnection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(FConnection)) Fail("cannot open the display");
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const xcb_query_extension_reply_t* Damage = xcb_get_extension_data(FConnection, &xcb_damage_id);
        if (!Damage || !Damage->present) Fail("the X server has no DAMAGE extension");
        FDamageEvent = Damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(FConnection, xcb_damage_query_version(FConnection, 1, 1), nullptr));
        const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &Mask);
        xcb_flush(FConnection);
    }
    ~TWindowWatch() { xcb_disconnect(FConnection); }
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    // Starts Program and times it until its window has come to rest; then ends it.
    TTimes Time(const char* Program) {
        xcb_aux_sync(FConnection);
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) std::free(Event);
        FWindows.clear();
        FWindow = 0;
        FSeen.clear();
        TTimes Times;
        const TClock::time_point Start = TClock::now();
        pid_t Child = 0;
        char* Args[] = {const_cast<char*>(Program), nullptr};
        if (posix_spawn(&Child, Program, nullptr, nullptr, Args, environ) != 0) Fail("cannot start a program");
        TClock::time_point LastDrawn = Start;
        pollfd Display{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        while (MillisecondsSince(Start) < static_cast<double>(Longest.count()) &&
               (FWindow == 0 || TClock::now() - LastDrawn < Rest)) {
            (void)poll(&Display, 1, 20);
            while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
                const auto Type = static_cast<std::uint8_t>(Event->response_type & 0x7F);
                if (Type == XCB_CREATE_NOTIFY) {
                    const auto* Created = reinterpret_cast<const xcb_create_notify_event_t*>(Event);
                    if (Created->parent == FRoot && !Created->override_redirect) Watch(Created->window);
                } else if (Type == XCB_MAP_NOTIFY) {
                    const auto* Mapped = reinterpret_cast<const xcb_map_notify_event_t*>(Event);
                    if (FWindow == 0 && Mapped->event == Mapped->window && Watched(Mapped->window)) {
                        Times.Mapped = MillisecondsSince(Start);
                        FWindow = Mapped->window;
                        xcb_damage_create(FConnection, FDamage = xcb_generate_id(FConnection), FWindow,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(FConnection);
                    }
                } else if (Type == FDamageEvent && FWindow != 0) {
                    // What the two places show now, as the drawing that was reported has left them.
                    xcb_damage_subtract(FConnection, FDamage, XCB_NONE, XCB_NONE);
                    FSeen.emplace_back(MillisecondsSince(Start), Pixels());
                    LastDrawn = TClock::now();
                }
                std::free(Event);
            }
        }
        const std::string Final = FWindow != 0 ? Pixels() : std::string();
        kill(Child, SIGTERM);
        int Status = 0;
        waitpid(Child, &Status, 0);
        for (const auto& [At, Seen] : FSeen)
            if (Seen == Final) {
                Times.FirstPaint = At;
                break;
            }
        if (FWindow == 0 || Times.FirstPaint < 0) std::fprintf(stderr, "%s: no window came to rest\n", Program);
        return Times;
    }

private:
    void Watch(xcb_window_t Window) {
        FWindows.push_back(Window);
        const std::uint32_t Mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, Window, XCB_CW_EVENT_MASK, &Mask);
        xcb_flush(FConnection);
    }

    bool Watched(xcb_window_t Window) const { return std::ranges::find(FWindows, Window) != FWindows.end(); }

    // The pixels of the list's and the button's places in the window, as bytes.
    std::string Pixels() {
        std::string Bytes;
        for (const TArea& Area : {List, Button}) {
            xcb_get_image_reply_t* Image = xcb_get_image_reply(
                FConnection,
                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, Area.X, Area.Y, Area.Width, Area.Height, ~0u),
                nullptr);
            if (!Image) return {};
            Bytes.append(reinterpret_cast<const char*>(xcb_get_image_data(Image)),
                         static_cast<std::size_t>(xcb_get_image_data_length(Image)));
            std::free(Image);
        }
        return Bytes;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    std::uint8_t FDamageEvent = 0;
    std::vector<xcb_window_t> FWindows;
    xcb_window_t FWindow = 0;
    xcb_damage_damage_t FDamage = 0;
    std::vector<std::pair<double, std::string>> FSeen;  // each drawing's time and what it left
};

// The median and the quartiles of Values.
struct TSpread {
    double Low, Median, High;
};
TSpread SpreadOf(std::vector<double> Values) {
    std::ranges::sort(Values);
    const std::size_t N = Values.size();
    return {Values[N / 4], Values[N / 2], Values[(3 * N) / 4]};
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        Fail(
            "needs an X display with a window manager and a session bus, as a desktop session has (bench/startup-in-xvfb "
            "starts them)");
    if (argc != 1 && argc != 2 && argc != 5) Fail("usage: startup_bench [ROUNDS [PROGRAM PLAIN BARE]]");
    unsetenv("QT_QPA_PLATFORM");
    const int Rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 40;
    const char* const Programs[] = {argc == 5 ? argv[2] : BRIGHTCOLOURS_PROGRAM, argc == 5 ? argv[3] : BRIGHTCOLOURS_PLAIN_WINDOW,
                                    argc == 5 ? argv[4] : BRIGHTCOLOURS_BARE_WINDOW};
    const char* const Names[] = {"the program", "the same window in plain Qt", "a bare Qt window"};
    TWindowWatch Watch;
    for (const char* Program : Programs) (void)Watch.Time(Program);  // once each to warm the caches
    std::vector<TTimes> Times[3];
    for (int I = 0; I < Rounds; ++I)
        for (int P = 0; P < 3; ++P) Times[P].push_back(Watch.Time(Programs[P]));

    std::printf("%d interleaved rounds on %s with a session bus; medians [quartiles] in ms:\n", Rounds, std::getenv("DISPLAY"));
    using TField = double TTimes::*;
    const std::pair<const char*, TField> Fields[] = {{"first paint", &TTimes::FirstPaint}, {"mapped", &TTimes::Mapped}};
    for (int P = 0; P < 3; ++P) {
        std::printf("  %-30s", Names[P]);
        for (const auto& [Name, Field] : Fields) {
            std::vector<double> Values;
            for (const TTimes& T : Times[P]) Values.push_back(T.*Field);
            const TSpread S = SpreadOf(Values);
            std::printf("  %s %6.2f [%6.2f %6.2f]", Name, S.Median, S.Low, S.High);
        }
        std::printf("\n");
    }
    std::printf("ratios of the program, round by round, median [quartiles]:\n");
    for (int Other = 1; Other < 3; ++Other)
        for (const auto& [Name, Field] : Fields) {
            std::vector<double> Ratios;
            Ratios.reserve(static_cast<std::size_t>(Rounds));
            for (int I = 0; I < Rounds; ++I)
                Ratios.push_back(Times[0][static_cast<std::size_t>(I)].*Field / Times[Other][static_cast<std::size_t>(I)].*Field);
            const TSpread S = SpreadOf(Ratios);
            std::printf("  %-12s to %-30s %5.3f [%5.3f %5.3f]\n", Name, Names[Other], S.Median, S.Low, S.High);
        }
}
