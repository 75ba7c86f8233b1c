#include "Runtime.h"

#include "Application.h"
#include "Bounded.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "ProcessLimits.h"
#include "SilentBuses.h"
#include "qt/PaintingThreads.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void PrintStartupError(const std::exception& Error) {
    std::fprintf(stderr, "Application Error: %s\n", StartupErrorText(Error).c_str());
    std::fflush(stderr);
}

std::string OrEmpty(const char* Text) { return Text ? Text : ""; }

std::string LowerCase(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

// The platforms that the window system will try, in its order. QT_QPA_PLATFORM, when it names
// any, gives them: a list separated by ";", each entry a name in any letter case with arguments
// after ":". Otherwise the kind of the desktop session decides, as it does for the window system:
// a Wayland session (XDG_SESSION_TYPE=wayland) tries Wayland and then X11, this build's default,
// but on GNOME, where the window system keeps to X11; any other session X11 alone.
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
    const auto Lower = [](const char* Name) { return LowerCase(OrEmpty(std::getenv(Name))); };
    const bool OnGnome = Lower("XDG_CURRENT_DESKTOP").find("gnome") != std::string::npos ||
                         Lower("XDG_SESSION_DESKTOP").find("gnome") != std::string::npos;
    if (OrEmpty(std::getenv("XDG_SESSION_TYPE")) == "wayland" && !OnGnome) return {"wayland", "xcb"};
    return {"xcb"};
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

// The displays that the window system tries, as their settings name them: "DISPLAY=:0".
std::string DisplaysTried() {
    std::string Tried;
    const auto Add = [&Tried](const char* Variable) {
        const std::string Entry = std::string(Variable) + "=" + OrEmpty(std::getenv(Variable));
        if (Tried.find(Entry) == std::string::npos) Tried += (Tried.empty() ? "" : ", ") + Entry;
    };
    for (const std::string& Name : PlatformsToTry()) {
        if (Name == "xcb")
            Add("DISPLAY");
        else if (Name.starts_with("wayland"))
            Add(OrEmpty(std::getenv("WAYLAND_SOCKET")).empty() ? "WAYLAND_DISPLAY" : "WAYLAND_SOCKET");
    }
    return Tried.empty() ? "no display named" : Tried;
}

// How long the window system may take to start: a display whose socket takes the connection and
// never answers would hold the start for ever, in the X11 library's or the Wayland library's wait
// for the server's first words.
constexpr std::chrono::seconds StartLimit(5);

// Checks that the window system will find a display: raises EDisplayError when it cannot. The
// X11 and Wayland platforms are checked as the window system tries them, in the order of the
// platform list; at the first other platform the window system is left to try it, and a failure
// there ends in the last-resort handler below. When every entry fails, the error names each
// failure once. Without Open a display that the settings name counts as one that opens: the
// window system's start opens it anyway, and only when that start fails is the display opened
// here to tell why (a second connection to the display at every start would cost about half a
// millisecond).
void CheckDisplay(bool Open) {
    std::vector<std::string> Failures;
    for (const std::string& Name : PlatformsToTry()) {
        try {
            if (Name == "xcb")
                CheckX11Display(Open);
            else if (Name.starts_with("wayland"))
                CheckWaylandDisplay(Open);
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

// Whether the window system will be X11, whose accessibility bridge connects to the session bus
// as it starts, and a session bus is there to connect to. Without an address the bridge is left
// to find or launch a bus itself, as it would.
bool OpensSessionBusAtStart() {
    const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!Address || !*Address) return false;
    const std::vector<std::string> Names = PlatformsToTry();
    return !Names.empty() && Names.front() == "xcb";
}

// The window system's scale settings that a user may give, and what a screen can have.
struct TScaleSetting {
    const char* Variable;
    double Min, Max;
    const char* Range;
};
constexpr TScaleSetting ScaleSettings[] = {
    {"QT_SCALE_FACTOR", 0.5, 4.0, "a screen's scale lies between 0.5 and 4"},
    {"QT_SCREEN_SCALE_FACTORS", 0.5, 4.0, "a screen's scale lies between 0.5 and 4"},
    {"QT_FONT_DPI", 48.0, 384.0, "a screen's font resolution lies between 48 and 384 dots per inch"},
};

// Every number of Value, a list separated by ";" whose entries may name their screen before "=",
// lies in Min to Max.
bool ScaleSettingIsPossible(std::string_view Value, double Min, double Max) {
    for (;;) {
        const std::size_t End = Value.find(';');
        std::string_view Entry = Value.substr(0, End);
        if (const std::size_t Equals = Entry.find('='); Equals != std::string_view::npos) Entry.remove_prefix(Equals + 1);
        const std::string Number(Entry);
        char* NumberEnd = nullptr;
        const double Scale = std::strtod(Number.c_str(), &NumberEnd);
        // Written so that NaN, which fails every comparison, lies outside the range too; the
        // simplification that clang-tidy offers would let it through.
        // NOLINTNEXTLINE(readability-simplify-boolean-expr)
        if (Number.empty() || NumberEnd != Number.c_str() + Number.size() || !(Scale >= Min && Scale <= Max)) return false;
        if (End == std::string_view::npos) return true;
        Value.remove_prefix(End + 1);
    }
}

// A scale setting that no screen can have would make the window system compute sizes that
// overflow or allocate without bound; such a setting is ignored, with a line on standard error.
void IgnoreImpossibleScaleSettings() {
    for (const TScaleSetting& Setting : ScaleSettings) {
        const char* Value = std::getenv(Setting.Variable);
        if (!Value || !*Value || ScaleSettingIsPossible(Value, Setting.Min, Setting.Max)) continue;
        PrintWarning(std::string(Setting.Variable) + "=" + Value + " is ignored: " + Setting.Range + ".");
        unsetenv(Setting.Variable);
    }
}

QtMessageHandler PreviousHandler = nullptr;

// The window system's messages while it starts on the main thread, held back: when it cannot
// start for want of a display, the one start-up error stands for them, as when the display check
// before the start finds the fault. Otherwise they go on in their order once the start has ended.
// Messages of other threads go on at once: the Wayland platform's event thread, for one, ends
// the process itself right after its last word when the compositor breaks the connection.
struct THeldMessage {
    QtMsgType Type;
    std::optional<std::string> File, Function, Category;  // nothing where the context had none
    int Line;
    QString Message;
};
std::mutex HeldMessagesMutex;
bool HoldingMessages = false;
std::thread::id StartingThread;
std::vector<THeldMessage> HeldMessages;

void PassOnHeldMessages() {
    std::vector<THeldMessage> Messages;
    {
        const std::lock_guard Lock(HeldMessagesMutex);
        HoldingMessages = false;
        Messages.swap(HeldMessages);
    }
    if (!PreviousHandler) return;
    for (const THeldMessage& Held : Messages) {
        const auto Text = [](const std::optional<std::string>& Value) { return Value ? Value->c_str() : nullptr; };
        const QMessageLogContext Context(Text(Held.File), Held.Line, Text(Held.Function), Text(Held.Category));
        PreviousHandler(Held.Type, Context, Held.Message);
    }
}

std::optional<std::string> Held(const char* Text) { return Text ? std::optional<std::string>(Text) : std::nullopt; }

// The last resort: the window system's fatal errors end the process with exit code 1 and the
// start-up error text, instead of an abort. A failed start for want of a display says so, in the
// words of the display check.
void HandleQtMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Type == QtFatalMsg) {
        bool Starting = false;
        {
            const std::lock_guard Lock(HeldMessagesMutex);
            Starting = HoldingMessages;
        }
        if (Starting) {
            try {
                CheckDisplay(true);
            } catch (const EDisplayError& Error) {
                PrintStartupError(Error);
                _exit(1);
            }
            // A display is there and the window system still could not start on it: its own words
            // say why, and the one error line what was tried, never the advice to reinstall.
            PassOnHeldMessages();
            std::string Tried;
            for (const std::string& Name : PlatformsToTry()) Tried += (Tried.empty() ? "" : ", ") + Name;
            PrintStartupError(EDisplayError("The window system could not start on any platform tried: " + Tried));
            _exit(1);
        }
        PrintStartupError(Exception(Message.toStdString()));
        _exit(1);
    }
    {
        const std::lock_guard Lock(HeldMessagesMutex);
        if (HoldingMessages && std::this_thread::get_id() == StartingThread) {
            HeldMessages.push_back(
                {Type, Held(Context.file), Held(Context.function), Held(Context.category), Context.line, Message});
            return;
        }
    }
    if (PreviousHandler) PreviousHandler(Type, Context, Message);
}

// The helper threads of the program: start-up work that needs no main thread, from the window
// system's start to the message loop's, a thread for each piece of work that the main thread
// needs at about the same time.
std::thread StartupFonts;
std::thread StartupBus;

// Starts a helper thread named Name that runs Work beside the main thread, on another processor.
// A new thread starts on the processor of the thread that creates it, where it takes turns with
// the main thread until the scheduler moves one of them; measured, that cost the window system's
// start nearly 2 ms of its 15. So the helper first moves off the processor that the main thread
// was on when the helper was created, if the process may use another, and then allows itself
// every processor again: the threads that its work starts (the bus connection's, which lives on)
// get the process's own choice.
template <typename TWork>
std::thread StartHelper(const char* Name, TWork Work) {
    return std::thread([Name, Work = std::move(Work), MainProcessor = sched_getcpu()] {
        pthread_setname_np(pthread_self(), Name);  // as tools and tests see it
        cpu_set_t Allowed;
        CPU_ZERO(&Allowed);
        if (MainProcessor >= 0 && sched_getaffinity(0, sizeof Allowed, &Allowed) == 0 && CPU_COUNT(&Allowed) > 1 &&
            CPU_ISSET(static_cast<unsigned>(MainProcessor), &Allowed)) {
            cpu_set_t Elsewhere = Allowed;
            CPU_CLR(static_cast<unsigned>(MainProcessor), &Elsewhere);
            // Of this thread only; the scheduler moves it at once and does not move it back.
            if (sched_setaffinity(0, sizeof Elsewhere, &Elsewhere) == 0) (void)sched_setaffinity(0, sizeof Allowed, &Allowed);
        }
        Work();
    });
}

// The program's icon, MAINICON, stored with the program as XPM text: its strings are taken from
// the text and decoded by Qt's built-in XPM reader, with no guessing of the format, no MIME
// look-up and no image plugin. Nothing when the text is not a whole XPM image.
QIcon ProgramIcon() {
    QFile Stored(QStringLiteral(":/icons/MAINICON"));
    if (!Stored.open(QIODevice::ReadOnly)) return {};
    const QByteArray Text = Stored.readAll();
    std::vector<QByteArray> Strings;
    for (qsizetype Open = Text.indexOf('"'); Open >= 0;) {
        const qsizetype Close = Text.indexOf('"', Open + 1);
        if (Close < 0) break;
        Strings.push_back(Text.mid(Open + 1, Close - Open - 1));
        Open = Text.indexOf('"', Close + 1);
    }
    // The reader trusts the header: "width height colours characters-per-pixel", then the
    // colours, then the rows.
    int Width = 0;
    int Height = 0;
    int Colours = 0;
    int PerPixel = 0;
    if (Strings.empty() || std::sscanf(Strings.front().constData(), "%d %d %d %d", &Width, &Height, &Colours, &PerPixel) != 4 ||
        Width <= 0 || Height <= 0 || Colours <= 0 || PerPixel <= 0 ||
        Strings.size() < static_cast<std::size_t>(1) + static_cast<std::size_t>(Colours) + static_cast<std::size_t>(Height))
        return {};
    const std::size_t FirstRow = 1 + static_cast<std::size_t>(Colours);
    for (std::size_t Row = FirstRow; Row < FirstRow + static_cast<std::size_t>(Height); ++Row)
        if (Strings[Row].size() < static_cast<qsizetype>(Width) * PerPixel) return {};
    std::vector<const char*> Lines;
    Lines.reserve(Strings.size());
    for (const QByteArray& String : Strings) Lines.push_back(String.constData());
    return {QPixmap::fromImage(QImage(Lines.data()))};
}

}  // namespace

TRuntime::TRuntime() {
    std::ranges::copy(ProcessName, FArgv0);
    PreviousHandler = qInstallMessageHandler(HandleQtMessage);
    // The fonts are the largest part of start-up that needs no main thread, so a helper does it
    // while the main thread connects to the display and builds the window:
    // - Fontconfig reads its configuration and caches (FcInit), while the window system starts.
    //   Fontconfig's initialisation is thread-safe: the current configuration is published with
    //   an atomic compare-and-swap, so a second caller either finds it or builds its own.
    // - Qt fills its font database from fontconfig, once the application object exists. Every
    //   function of QFontDatabase is thread-safe: each holds the database's mutex, under which the
    //   database is filled once; the main thread waits on that mutex at its first use of a font
    //   only while the fill has not ended.
    // A second helper opens the connection to the session bus, once the application object
    // exists, while the main thread reads the form: the accessibility bridge of the X11 window
    // system, which the first control of the form starts, asks for that connection and finds it
    // open or being opened.
    // QDBusConnection hands out its shared connections under a mutex and opens them in its own
    // thread, for callers of any thread; the main thread waits on that mutex only while the
    // connection is being made.
    // The helpers touch nothing else, and FinishStartup joins them before the message loop runs.
    std::promise<void> WindowSystemStarted;
    std::shared_future<void> Started = WindowSystemStarted.get_future().share();
    StartupFonts = StartHelper("startup fonts", [Started] {
        FcInit();
        Started.wait();
        (void)QFontDatabase::families();
    });
    if (OpensSessionBusAtStart())
        StartupBus = StartHelper("startup bus", [Started] {
            Started.wait();
            (void)QDBusConnection::sessionBus().isConnected();
        });
    {
        const std::lock_guard Lock(HeldMessagesMutex);
        HoldingMessages = true;
        StartingThread = std::this_thread::get_id();
    }
    try {
        RunWithin(
            StartLimit, [this] { FQtApplication = std::make_unique<QApplication>(FArgc, FArgv); },
            [] {
                PrintStartupError(
                    EDisplayError("No display answered within " + std::to_string(StartLimit.count()) + " s: " + DisplaysTried()));
                _exit(1);
            });
    } catch (...) {
        PassOnHeldMessages();
        WindowSystemStarted.set_value();
        FinishStartup();
        throw;
    }
    PassOnHeldMessages();
    WindowSystemStarted.set_value();
    // The threads of Qt's painting are made for good as the message loop starts, while it waits
    // for the window manager to show the window: made by the start-up helper, which the main
    // thread joins before the loop, they delayed the start. A posted call, not a timer: no timer
    // runs while nobody acts.
    QMetaObject::invokeMethod(FQtApplication.get(), &KeepPaintingThreads, Qt::QueuedConnection);
    QApplication::setQuitOnLastWindowClosed(false);
    // The name under which the desktop finds the program's entry and icon for its windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRIGHTCOLOURS_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    Application = new TApplication;
}

void FinishStartup() {
    if (StartupFonts.joinable()) StartupFonts.join();
    if (StartupBus.joinable()) StartupBus.join();
}

void PrintWarning(const std::string& Text) {
    std::fprintf(stderr, "%s: warning: %s\n", ProcessName, Text.c_str());
    std::fflush(stderr);
}

int StartupHelpersNotJoined() { return static_cast<int>(StartupFonts.joinable()) + static_cast<int>(StartupBus.joinable()); }

TRuntime::~TRuntime() {
    FinishStartup();
    delete Application;
    FQtApplication.reset();
    qInstallMessageHandler(PreviousHandler);
}

int RunProgram(const std::function<void()>& Program) {
    IgnoreImpossibleScaleSettings();
    try {
        MakeRoomForFileDescriptors();
        CheckDisplay(false);
        GiveUpSilentBuses();
    } catch (const std::exception& Error) {
        PrintStartupError(Error);
        return 1;
    }
    auto Runtime = std::make_unique<TRuntime>();
    int ExitCode = 0;
    try {
        Program();
    } catch (const std::exception& Error) {
        ShowErrorBox("Application Error", StartupErrorText(Error));
        ExitCode = 1;
    }
    // The window is gone with the forms at the start of the run-time's end; the process ends a
    // few seconds later at the latest, whatever the window system's shut-down waits for.
    EndWithin(std::chrono::seconds(3), ExitCode, [&Runtime] { Runtime.reset(); });
    return ExitCode;
}
