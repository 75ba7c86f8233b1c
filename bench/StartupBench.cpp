// Start-up until the window is on screen: the program's main window against a bare Qt Widgets
// window of the same size, and against the same window written directly in Qt (its controls, font
// and caption, no component library), on the same X display, with a session bus as a desktop
// session has. Each start is a process of its own, timed by this one from its start to its first
// drawing into its window (X DAMAGE), to its window mapped, and to its own word that the window is
// exposed; the three kinds of window take turns, round by round.
// Run: bench/startup-in-xvfb build/default/bench/startup_bench [ROUNDS]   (or on $DISPLAY)

#include "Application.h"
#include "PlainWindow.h"
#include "Program.h"
#include "Unit1.h"
#include "qt/WidgetOf.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcb_aux.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs the message loop of the process, as a program does, until a moment after the window
// has been exposed and drawn; says "shown" then on standard output. The loop is the program's
// own: a wait that looks for the exposure between sleeps would delay the first paint by its
// sleep whenever the window manager maps the window after the first look.
class TShownSignal final : public QObject {
public:
    explicit TShownSignal(const QWidget& Window) : FWindow(Window) {
        QCoreApplication::instance()->installEventFilter(this);
        // A window that is never exposed ends its process when the timing process stops looking.
        QTimer::singleShot(10000, QCoreApplication::instance(), &QCoreApplication::quit);
    }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (!FSaid && Event->type() == QEvent::Expose && Object == FWindow.windowHandle()) {
            FSaid = true;
            // Said once the exposure has been handled, that is, once the window is drawn.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                    QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QWidget& FWindow;
    bool FSaid = false;
};

int BareWindow(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    QWidget Window;
    Window.setWindowTitle("Form1");
    Window.setGeometry(192, 114, 696, 480);
    const TShownSignal Shown(Window);
    Window.show();
    return QApplication::exec();
}

int PlainWindow(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    QWidget Window;
    MakePlainWindow(Window);
    const TShownSignal Shown(Window);
    Window.show();
    return QApplication::exec();
}

// The program's start as its main function makes it.
int MainWindow() {
    return RunProgram(BrightColoursProgram(), [] {
        Application->Initialize();
        Application->CreateForm(Form1);
        const TShownSignal Shown(*WidgetOf(*Form1));
        Application->Run();
    });
}

// What one start of a window showed, in milliseconds from the start of its process: its first
// drawing into a window of its own (seen through the X DAMAGE extension), its window mapped, and
// its own word that the window is exposed.
struct TTimes {
    double FirstPaint = -1, Mapped = -1, Exposed = -1;
};

// Watches the X display for the windows that a new process creates: every top-level window is
// watched for being mapped, and from then on for drawing into it.
class TWindowWatch {
public:
    TWindowWatch() : FConnection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(FConnection)) Fail("cannot open the display");
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const xcb_query_extension_reply_t* Damage = xcb_get_extension_data(FConnection, &xcb_damage_id);
        if (!Damage || !Damage->present) Fail("the X server has no DAMAGE extension");
        FDamageEvent = Damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(FConnection, xcb_damage_query_version(FConnection, 1, 1), nullptr));
        const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &Mask);
        xcb_flush(FConnection);
    }
    ~TWindowWatch() { xcb_disconnect(FConnection); }
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    // Times the process that Start begins, until it says its window is exposed on Said.
    TTimes Time(const std::function<int()>& Start) {
        Drain();
        FWindows.clear();
        TTimes Times;
        const auto Begin = std::chrono::steady_clock::now();
        auto Now = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Begin).count(); };
        const int Said = Start();
        pollfd Fds[2] = {{xcb_get_file_descriptor(FConnection), POLLIN, 0}, {Said, POLLIN, 0}};
        while ((Times.FirstPaint < 0 || Times.Mapped < 0 || Times.Exposed < 0) && Now() < 10000) {
            if (poll(Fds, 2, 100) < 0) break;
            if (Fds[1].revents & (POLLIN | POLLHUP)) {
                char Buffer[16];
                if (read(Said, Buffer, sizeof Buffer) > 0 && Times.Exposed < 0) Times.Exposed = Now();
                Fds[1].fd = -1;
            }
            while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
                Handle(*Event, Now(), Times);
                free(Event);
            }
        }
        close(Said);
        return Times;
    }

private:
    [[noreturn]] static void Fail(const char* Why) {
        std::fprintf(stderr, "startup_bench: %s\n", Why);
        std::exit(1);
    }

    void Handle(const xcb_generic_event_t& Event, double At, TTimes& Times) {
        const auto Type = static_cast<std::uint8_t>(Event.response_type & 0x7F);
        if (Type == XCB_CREATE_NOTIFY) {
            const auto& Created = reinterpret_cast<const xcb_create_notify_event_t&>(Event);
            if (Created.parent != FRoot || Created.override_redirect) return;
            FWindows.push_back(Created.window);
            const std::uint32_t Mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(FConnection, Created.window, XCB_CW_EVENT_MASK, &Mask);
            xcb_flush(FConnection);
        } else if (Type == XCB_MAP_NOTIFY) {
            const auto& Mapped = reinterpret_cast<const xcb_map_notify_event_t&>(Event);
            if (!Watched(Mapped.window) || Mapped.event != Mapped.window || Times.Mapped >= 0) return;
            Times.Mapped = At;
            // Watched for drawing from here: the server reports a window's mapping as damage too,
            // and the program's first drawing needs an expose event that comes after this one.
            xcb_damage_create(FConnection, xcb_generate_id(FConnection), Mapped.window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            xcb_flush(FConnection);
        } else if (Type == FDamageEvent) {
            const auto& Damaged = reinterpret_cast<const xcb_damage_notify_event_t&>(Event);
            if (Watched(Damaged.drawable) && Times.FirstPaint < 0 && IsPainted(Damaged.drawable)) Times.FirstPaint = At;
        }
    }

    // Whether the middle of Window shows anything but the black that stands in an unpainted
    // window here: the server reports a window becoming viewable as damage too.
    bool IsPainted(xcb_window_t Window) {
        xcb_get_geometry_reply_t* Geometry = xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, Window), nullptr);
        if (!Geometry) return false;
        const auto X = static_cast<std::int16_t>(Geometry->width / 2);
        const auto Y = static_cast<std::int16_t>(Geometry->height / 2);
        free(Geometry);
        xcb_get_image_reply_t* Image = xcb_get_image_reply(
            FConnection, xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, Window, X, Y, 1, 1, ~0u), nullptr);
        if (!Image) return false;
        std::uint32_t Pixel = 0;
        std::memcpy(&Pixel, xcb_get_image_data(Image),
                    std::min<std::size_t>(sizeof Pixel, static_cast<std::size_t>(xcb_get_image_data_length(Image))));
        free(Image);
        return (Pixel & 0xFFFFFFu) != 0;
    }

    bool Watched(xcb_window_t Window) const { return std::ranges::find(FWindows, Window) != FWindows.end(); }

    // The events of the windows of earlier starts.
    void Drain() {
        xcb_aux_sync(FConnection);
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) free(Event);
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    std::uint8_t FDamageEvent = 0;
    std::vector<xcb_window_t> FWindows;
};

// Starts this program with Mode, its standard output on a pipe; gives the pipe's reading end.
int StartSelf(const char* Mode, pid_t& Child) {
    int Pipe[2];
    if (pipe(Pipe) != 0) std::abort();
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    char Self[] = "/proc/self/exe";
    std::string ModeText = Mode;
    char* Args[] = {Self, ModeText.data(), nullptr};
    if (posix_spawn(&Child, Self, &Actions, nullptr, Args, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    return Pipe[0];
}

TTimes TimeStart(TWindowWatch& Watch, const char* Mode) {
    pid_t Child = 0;
    const TTimes Times = Watch.Time([&] { return StartSelf(Mode, Child); });
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (Times.FirstPaint < 0 || Times.Mapped < 0 || Times.Exposed < 0)
        std::fprintf(stderr, "%s: not seen: first paint %.1f, mapped %.1f, exposed %.1f\n", Mode, Times.FirstPaint, Times.Mapped,
                     Times.Exposed);
    return Times;
}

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
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) return BareWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--plain") == 0) return PlainWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--program") == 0) return MainWindow();
    if (!qEnvironmentVariableIsSet("DISPLAY") || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr,
                     "startup_bench: needs an X display with a window manager and a session bus, as a desktop session has "
                     "(bench/startup-in-xvfb starts them)\n");
        return 1;
    }
    qunsetenv("QT_QPA_PLATFORM");

    const int Rounds = argc == 2 ? std::max(1, std::atoi(argv[1])) : 40;
    TWindowWatch Watch;
    const char* const Modes[] = {"--bare", "--plain", "--program"};
    for (const char* Mode : Modes) TimeStart(Watch, Mode);  // once each to warm the caches
    std::vector<TTimes> Times[3];
    for (int I = 0; I < Rounds; ++I)
        for (int M = 0; M < 3; ++M) Times[M].push_back(TimeStart(Watch, Modes[M]));

    std::printf("%d interleaved rounds on %s with a session bus; medians [quartiles] in ms:\n", Rounds,
                qgetenv("DISPLAY").constData());
    const char* const Names[] = {"the bare Qt Widgets window", "the same window in plain Qt", "the main window"};
    using TField = double TTimes::*;
    const std::pair<const char*, TField> Fields[] = {
        {"first paint", &TTimes::FirstPaint}, {"mapped", &TTimes::Mapped}, {"exposed", &TTimes::Exposed}};
    for (int M = 0; M < 3; ++M) {
        std::printf("  %-30s", Names[M]);
        for (const auto& [Name, Field] : Fields) {
            std::vector<double> Values;
            for (const TTimes& T : Times[M]) Values.push_back(T.*Field);
            const TSpread S = SpreadOf(Values);
            std::printf("  %s %6.2f [%6.2f %6.2f]", Name, S.Median, S.Low, S.High);
        }
        std::printf("\n");
    }
    std::printf("ratios of the main window, round by round, median [quartiles]:\n");
    for (int Other = 0; Other < 2; ++Other)
        for (const auto& [Name, Field] : Fields) {
            std::vector<double> Ratios;
            Ratios.reserve(static_cast<std::size_t>(Rounds));
            for (int I = 0; I < Rounds; ++I)
                Ratios.push_back(Times[2][static_cast<std::size_t>(I)].*Field / Times[Other][static_cast<std::size_t>(I)].*Field);
            const TSpread S = SpreadOf(Ratios);
            std::printf("  %-12s to %-30s %5.3f [%5.3f %5.3f]\n", Name, Names[Other], S.Median, S.Low, S.High);
        }
}
