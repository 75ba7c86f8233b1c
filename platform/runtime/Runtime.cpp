#include "runtime/Runtime.h"

#include "Application.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "runtime/Bounded.h"
#include "runtime/DisplayCheck.h"
#include "runtime/ProcessLimits.h"
#include "runtime/ScaleSettings.h"
#include "runtime/SilentBuses.h"
#include "runtime/TimeLimits.h"
#include "runtime/qt/FontsHelper.h"
#include "runtime/qt/PaintingThreads.h"
#include "runtime/qt/StartupMessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Fails the start that did not end within the limit, naming what did not answer: the display, an
// authority file that never ends, or, when the display answers a connection of its own now, the
// session manager that the window system asks (or whatever else the window system waits for).
[[noreturn]] void StartTookTooLong() {
    const std::string Limit = std::to_string(StartLimit.count()) + " s";
    const char* SessionManager = std::getenv("SESSION_MANAGER");
    // The X11 library reads the authority file before the display can answer: one that never ends
    // (a device, a pipe) holds the connection as a display that never answers does.
    const char* Authority = std::getenv("XAUTHORITY");
    struct stat Status = {};
    if (Authority && *Authority && stat(Authority, &Status) == 0 && !S_ISREG(Status.st_mode))
        PrintStartupError(EDisplayError("No display answered within " + Limit + ": " + DisplaysTried() +
                                        ", XAUTHORITY=" + Authority + " is no file of authority"));
    else if (!X11DisplayAnswersWithin(DisplayProbeLimit))
        PrintStartupError(EDisplayError("No display answered within " + Limit + ": " + DisplaysTried()));
    else if (SessionManager && *SessionManager)
        PrintStartupError(EDisplayError("The window system did not start within " + Limit +
                                        ": the display answered, the session manager (SESSION_MANAGER=" + SessionManager +
                                        ") did not"));
    else
        PrintStartupError(EDisplayError("The window system did not start within " + Limit +
                                        ", though the display answered: " + DisplaysTried()));
    _exit(1);
}

// The accessibility bus that the X11 display names on its root window, asked on the window
// system's own connection, where no variable names the bus: the accessibility bridge connects to
// it as the form's first control is made, and a silent one would hold it there for ever.
std::string AccessibilityBusOfTheDisplay(QApplication& Application) {
    const char* Variable = std::getenv("AT_SPI_BUS_ADDRESS");
    if (Variable && *Variable) return "";
    // Only the X11 platform's own connection: another platform (offscreen) may answer for an X11
    // connection that it never made.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return "";
    auto* X11 = Application.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X11 ? X11->connection() : nullptr;
    return Connection ? AccessibilityBusOfX11Display(Connection) : "";
}

}  // namespace

TRuntime::TRuntime(const TProgramIdentity& Program, const TSessionBuses& Buses)
    : FArgv0(Program.ProcessName), FMessages(std::make_unique<TStartupMessages>()), FFonts(std::make_unique<TFontsHelper>()) {
    FArgv[0] = FArgv0.data();
    PaintWithoutLaterThreads();
    DrawWithoutSharedMemoryUnderFewDescriptors();
    const auto StartWindowSystem = [this] { FQtApplication = std::make_unique<QApplication>(FArgc, FArgv); };
    try {
        // A display whose socket takes the connection and never answers would hold the start for
        // ever, in the X11 library's or the Wayland library's wait for the server's first words.
        RunWithin(StartLimit, StartWindowSystem, StartTookTooLong);
    } catch (...) {
        FMessages->PassOn();
        FFonts->WindowSystemStarted();
        throw;
    }
    FMessages->PassOn();
    FFonts->WindowSystemStarted();
    ShareMemoryArenasUnderALimit();
    // The helper reads the environment: it is ended before a silent bus's variable is changed.
    if (Buses.AccessibilityMayBeOn)
        if (const auto Warning =
                GiveUpSilentAccessibilityBus(AccessibilityBusOfTheDisplay(*FQtApplication), [this] { FFonts->Finish(); }))
            PrintWarning(Program.ProcessName, *Warning);
    FFonts->WaitForConfiguration();
    // The threads of Qt's painting are made for good once the first frame is out.
    KeepPaintingThreadsAfterTheFirstFrame(*FQtApplication);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromStdString(Program.ApplicationId));
    // The icon stored with the program, read by the window system's own reader of XPM images.
    if (Program.Icon) QApplication::setWindowIcon(QIcon(QPixmap(Program.Icon)));
    // The message loop runs with the one user-interface thread only: the helper is ended first.
    FApplication = std::make_unique<TApplication>([this] { FFonts->Finish(); });
}

TRuntime::~TRuntime() {
    FFonts->Finish();
    FApplication.reset();
    FQtApplication.reset();
}

int RunProgram(const TProgramIdentity& Program, const std::function<void()>& Run) {
    for (const std::string& Warning : IgnoreImpossibleScaleSettings()) PrintWarning(Program.ProcessName, Warning);
    try {
        MakeRoomForFileDescriptors();
        CheckDisplay(false);
    } catch (const std::exception& Error) {
        // A display that cannot be reached for want of a descriptor is no fault of the display.
        if (DescriptorsRunLow())
            PrintStartupError(EOutOfResources(TooFewDescriptors()));
        else
            PrintStartupError(Error);
        return 1;
    }
    const TSessionBuses Buses = GiveUpSilentBuses();
    for (const std::string& Warning : Buses.GivenUp) PrintWarning(Program.ProcessName, Warning);
    auto Runtime = std::make_unique<TRuntime>(Program, Buses);
    int ExitCode = 0;
    try {
        Run();
    } catch (const std::exception& Error) {
        ShowErrorBox("Application Error", StartupErrorText(Error));
        ExitCode = 1;
    }
    // The window is gone with the forms at the start of the run-time's end; the process ends a
    // few seconds later at the latest, whatever the window system's shut-down waits for.
    EndWithin(EndLimit, ExitCode, [&Runtime] { Runtime.reset(); });
    return ExitCode;
}
