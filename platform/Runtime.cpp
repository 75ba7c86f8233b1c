#include "Runtime.h"

#include "Application.h"
#include "ErrorDisplay.h"
#include "Errors.h"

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
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void PrintStartupError(const std::exception& Error) {
    std::fprintf(stderr, "Application Error: %s\n", StartupErrorText(Error).c_str());
    std::fflush(stderr);
}

// The platforms that the window system will try, in order, as it reads QT_QPA_PLATFORM: a list
// separated by ";", each entry a name in any letter case with arguments after ":". When the
// variable is unset or names none, X11, this build's default; and nothing in a Wayland session,
// where the window system chooses.
std::vector<std::string> PlatformsToTry() {
    std::vector<std::string> Names;
    const char* Variable = std::getenv("QT_QPA_PLATFORM");
    std::string_view Rest = Variable ? Variable : "";
    while (!Rest.empty()) {
        const std::string_view Entry = Rest.substr(0, Rest.find(';'));
        Rest.remove_prefix(std::min(Rest.size(), Entry.size() + 1));
        std::string Name(Entry.substr(0, Entry.find(':')));
        if (Name.empty()) continue;
        for (char& C : Name) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        Names.push_back(std::move(Name));
    }
    if (Names.empty()) {
        const char* Wayland = std::getenv("WAYLAND_DISPLAY");
        if (!Wayland || !*Wayland) Names = {"xcb"};
    }
    return Names;
}

// Raises EDisplayError when DISPLAY names no X11 display, or, with Open, when the display that it
// names cannot be opened (opened and closed again to see).
void CheckX11Display(bool Open) {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) throw EDisplayError("There is no display to open: DISPLAY is not set");
    if (!Open) return;
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    const bool Opened = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    if (!Opened) throw EDisplayError(std::string("Cannot open display \"") + Display + "\"");
}

// Checks that the window system will find a display: raises EDisplayError when it cannot. The
// X11 platform, this build's default, is checked as the window system would try it, in the order
// of the platform list; at the first other platform the window system is left to try it, and a
// failure there ends in the last-resort handler below. Without OpenX11Display a display that
// DISPLAY names counts as one that opens: the window system's start opens it anyway, and only
// when that start fails is the display opened here to tell why (a second connection to the
// display at every start would cost about half a millisecond).
void CheckDisplay(bool OpenX11Display) {
    const std::vector<std::string> Names = PlatformsToTry();
    if (Names.empty()) return;  // a Wayland session: the window system chooses
    // The first entry's error is the one to tell.
    std::exception_ptr First;
    for (const std::string& Name : Names) {
        if (Name != "xcb") return;
        try {
            CheckX11Display(OpenX11Display);
            return;
        } catch (const EDisplayError&) {
            if (!First) First = std::current_exception();
        }
    }
    std::rethrow_exception(First);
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
        PrintStartupError(EDisplayError(std::string(Setting.Variable) + "=" + Value + " is ignored: " + Setting.Range));
        unsetenv(Setting.Variable);
    }
}

QtMessageHandler PreviousHandler = nullptr;

// The window system's messages while it starts, held back: when it cannot start for want of a
// display, the one start-up error stands for them, as when the display check before the start
// finds the fault. Otherwise they go on in their order once the start has ended.
struct THeldMessage {
    QtMsgType Type;
    std::string File, Function, Category;
    int Line;
    QString Message;
};
std::mutex HeldMessagesMutex;
bool HoldingMessages = false;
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
        const QMessageLogContext Context(Held.File.c_str(), Held.Line, Held.Function.c_str(), Held.Category.c_str());
        PreviousHandler(Held.Type, Context, Held.Message);
    }
}

std::string OrEmpty(const char* Text) { return Text ? Text : ""; }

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
            PassOnHeldMessages();
        }
        PrintStartupError(Exception(Message.toStdString()));
        _exit(1);
    }
    {
        const std::lock_guard Lock(HeldMessagesMutex);
        if (HoldingMessages) {
            HeldMessages.push_back(
                {Type, OrEmpty(Context.file), OrEmpty(Context.function), OrEmpty(Context.category), Context.line, Message});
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
    }
    try {
        FQtApplication = std::make_unique<QApplication>(FArgc, FArgv);
    } catch (...) {
        PassOnHeldMessages();
        WindowSystemStarted.set_value();
        FinishStartup();
        throw;
    }
    PassOnHeldMessages();
    WindowSystemStarted.set_value();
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

TRuntime::~TRuntime() {
    FinishStartup();
    delete Application;
    FQtApplication.reset();
    qInstallMessageHandler(PreviousHandler);
}

int RunProgram(const std::function<void()>& Program) {
    IgnoreImpossibleScaleSettings();
    try {
        CheckDisplay(false);
    } catch (const std::exception& Error) {
        PrintStartupError(Error);
        return 1;
    }
    TRuntime Runtime;
    try {
        Program();
    } catch (const std::exception& Error) {
        ShowErrorBox("Application Error", StartupErrorText(Error));
        return 1;
    }
    return 0;
}
