#include "Runtime.h"

#include "Application.h"
#include "ErrorDisplay.h"
#include "Errors.h"

#include <QApplication>
#include <QIcon>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Checks, before the window system starts, that the display it will open is there: the window
// system ends the process when it cannot open one. Only the X11 platform, the default here, is
// checked; others are left to the last-resort handler below.
void CheckDisplay() {
    const char* Platform = std::getenv("QT_QPA_PLATFORM");
    std::string First = Platform ? Platform : "";
    First = First.substr(0, First.find_first_of(";:"));
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    if (!First.empty() && First != "xcb") return;
    if (First.empty() && Wayland && *Wayland) return;
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) throw EDisplayError("There is no display to open: DISPLAY is not set");
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    const bool Opened = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    if (!Opened) throw EDisplayError(std::string("Cannot open display \"") + Display + "\"");
}

void PrintStartupError(const std::exception& Error) {
    std::fprintf(stderr, "Application Error: %s\n", StartupErrorText(Error).c_str());
    std::fflush(stderr);
}

QtMessageHandler PreviousHandler = nullptr;

// The last resort: the window system's fatal errors end the process with exit code 1 and the
// start-up error text, instead of an abort.
void HandleQtMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Type == QtFatalMsg) {
        PrintStartupError(Exception(Message.toStdString()));
        _exit(1);
    }
    if (PreviousHandler) PreviousHandler(Type, Context, Message);
}

}  // namespace

TRuntime::TRuntime() {
    PreviousHandler = qInstallMessageHandler(HandleQtMessage);
    FQtApplication = std::make_unique<QApplication>(FArgc, FArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON")));
    Application = new TApplication;
}

TRuntime::~TRuntime() {
    delete Application;
    FQtApplication.reset();
    qInstallMessageHandler(PreviousHandler);
}

int RunProgram(const std::function<void()>& Program) {
    try {
        CheckDisplay();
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
