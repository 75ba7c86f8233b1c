#include "Runtime.h"

#include "Application.h"
#include "Bounded.h"
#include "DisplayCheck.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "ProcessLimits.h"
#include "ScaleSettings.h"
#include "SilentBuses.h"
#include "qt/PaintingThreads.h"
#include "qt/ProgramIcon.h"
#include "qt/StartupHelpers.h"
#include "qt/StartupMessages.h"

#include <QApplication>
#include <QIcon>

#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <unistd.h>

namespace {

// How long the window system may take to start: a display whose socket takes the connection and
// never answers would hold the start for ever, in the X11 library's or the Wayland library's wait
// for the server's first words.
constexpr std::chrono::seconds StartLimit(5);

}  // namespace

TRuntime::TRuntime(const TProgramIdentity& Program) : FArgv0(Program.ProcessName) {
    FArgv[0] = FArgv0.data();
    // The fonts and the session bus are made ready beside the main thread while it connects to
    // the display and builds the window.
    std::promise<void> WindowSystemStarted;
    StartStartupHelpers(WindowSystemStarted.get_future().share());
    HoldStartupMessages();
    try {
        RunWithin(
            StartLimit, [this] { FQtApplication = std::make_unique<QApplication>(FArgc, FArgv); },
            [] {
                PrintStartupError(
                    EDisplayError("No display answered within " + std::to_string(StartLimit.count()) + " s: " + DisplaysTried()));
                _exit(1);
            });
    } catch (...) {
        PassOnStartupMessages();
        WindowSystemStarted.set_value();
        FinishStartup();
        throw;
    }
    PassOnStartupMessages();
    WindowSystemStarted.set_value();
    WaitForFontConfiguration();
    // The threads of Qt's painting are made for good as the message loop starts, while it waits
    // for the window manager to show the window: made by the start-up helper, which the main
    // thread joins before the loop, they delayed the start. A posted call, not a timer: no timer
    // runs while nobody acts.
    QMetaObject::invokeMethod(FQtApplication.get(), &KeepPaintingThreads, Qt::QueuedConnection);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromStdString(Program.ApplicationId));
    QApplication::setWindowIcon(ProgramIcon());
    // The message loop runs with the one user-interface thread only: the helpers are joined first.
    Application = new TApplication(&FinishStartup);
}

TRuntime::~TRuntime() {
    FinishStartup();
    delete Application;
    FQtApplication.reset();
    ReleaseMessages();
}

int RunProgram(const TProgramIdentity& Program, const std::function<void()>& Run) {
    ShareMemoryArenas();
    for (const std::string& Warning : IgnoreImpossibleScaleSettings()) PrintWarning(Program.ProcessName, Warning);
    try {
        MakeRoomForFileDescriptors();
        CheckDisplay(false);
        for (const std::string& Warning : GiveUpSilentBuses()) PrintWarning(Program.ProcessName, Warning);
    } catch (const std::exception& Error) {
        PrintStartupError(Error);
        return 1;
    }
    auto Runtime = std::make_unique<TRuntime>(Program);
    int ExitCode = 0;
    try {
        Run();
    } catch (const std::exception& Error) {
        ShowErrorBox("Application Error", StartupErrorText(Error));
        ExitCode = 1;
    }
    // The window is gone with the forms at the start of the run-time's end; the process ends a
    // few seconds later at the latest, whatever the window system's shut-down waits for.
    EndWithin(std::chrono::seconds(3), ExitCode, [&Runtime] { Runtime.reset(); });
    return ExitCode;
}
