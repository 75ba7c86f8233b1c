// The program's start-up and shut-down, each test in a process of its own: inside RunProgram, or
// the real program started with the environment of the test.

#include "Gui.h"
#include "Program.h"
#include "Unit1.h"
#include "qt/WidgetOf.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

TEST(Startup, ClosingTheMainWindowEndsWithExitCode0WhateverTheListHolds) {
    bool Closed = false;
    const int ExitCode = RunProgram(BrightColoursProgram(), [&] {
        Application->Initialize();
        Application->CreateForm(Form1);
        QTimer::singleShot(0, [&] {
            Form1->Button1->Click();
            Form1->Button1->Click();
            Form1->ListBox1->SetItemIndex(5);
            Closed = WidgetOf(*Form1)->close();
        });
        Application->Run();
    });
    EXPECT_TRUE(Closed);
    EXPECT_EQ(ExitCode, 0);
}

// The names of the threads of this process, as the system shows them.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> Names;
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string Name;
        std::getline(std::ifstream(Task.path() / "comm"), Name);
        Names.push_back(Name);
    }
    return Names;
}

TEST(Startup, TheStartupHelperIsGoneOnceTheMessageLoopRuns) {
    std::vector<std::string> InLoop;
    const int ExitCode = RunProgram(BrightColoursProgram(), [&] {
        Application->Initialize();
        Application->CreateForm(Form1);
        QTimer::singleShot(0, [&] {
            InLoop = ThreadNames();
            WidgetOf(*Form1)->close();
        });
        Application->Run();
    });
    EXPECT_EQ(ExitCode, 0);
    ASSERT_FALSE(InLoop.empty());
    for (const std::string& Name : InLoop) EXPECT_NE(Name.rfind("startup", 0), 0U) << "still running: " << Name;
}

// Runs the real program with Environment set before it, and gives its exit status and output.
struct TRun {
    int Status;
    std::string Output;
};

// The program run with Environment, a list of env's arguments, in place of the desktop session's
// own kind, which picks the window system's platform when QT_QPA_PLATFORM names none.
TRun RunProgramWith(const std::string& Environment, const std::string& Prefix = "") {
    const std::string Command =
        "env -u XDG_SESSION_TYPE -u WAYLAND_SOCKET " + Environment + " " + Prefix + " '" BRIGHTCOLOURS_PROGRAM "' 2>&1";
    FILE* Pipe = popen(Command.c_str(), "r");
    std::string Output;
    char Buffer[256];
    while (std::fgets(Buffer, sizeof Buffer, Pipe)) Output += Buffer;
    return {pclose(Pipe), Output};
}

TEST(Startup, WithoutADisplayTheErrorGoesToStandardErrorWithExitCode1) {
    const struct {
        const char* Name;
        std::string Environment;
        std::string Output;
    } Rows[] = {
        {"DISPLAY not set", "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
         "Application Error: EDisplayError: There is no display to open: DISPLAY is not set.\n"},
        {"no server on the display", "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711",
         "Application Error: EDisplayError: Cannot open display \":4711\"\n"},
        {"the X11 platform named", "-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:4711",
         "Application Error: EDisplayError: Cannot open display \":4711\"\n"},
        {"named in capitals", "-u WAYLAND_DISPLAY QT_QPA_PLATFORM=XCB DISPLAY=:4711",
         "Application Error: EDisplayError: Cannot open display \":4711\"\n"},
        {"a list of X11 entries, one with arguments", "-u WAYLAND_DISPLAY 'QT_QPA_PLATFORM=xcb:nograb;;Xcb' DISPLAY=:4711",
         "Application Error: EDisplayError: Cannot open display \":4711\"\n"},
        {"a Wayland display named outside a Wayland session, tried first all the same",
         "-u QT_QPA_PLATFORM -u DISPLAY -u XDG_SESSION_TYPE WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=/nonexistent",
         "Application Error: EDisplayError: No display could be opened: Cannot connect to the Wayland display \"wayland-0\": "
         "there is no socket /nonexistent/wayland-0; There is no display to open: DISPLAY is not set.\n"},
        {"no compositor at the Wayland display named",
         "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=missing XDG_RUNTIME_DIR=/nonexistent",
         "Application Error: EDisplayError: Cannot connect to the Wayland display \"missing\": there is no socket "
         "/nonexistent/missing.\n"},
        {"no compositor at a Wayland display's own path", "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=/nonexistent/socket",
         "Application Error: EDisplayError: Cannot connect to the Wayland display \"/nonexistent/socket\": there is no socket "
         "/nonexistent/socket.\n"},
        {"Wayland without a runtime folder", "-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=wayland",
         "Application Error: EDisplayError: Cannot connect to the Wayland display \"wayland-0\": XDG_RUNTIME_DIR is not set.\n"},
        {"a Wayland session with neither display",
         "-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/nonexistent",
         "Application Error: EDisplayError: No display could be opened: Cannot connect to the Wayland display \"wayland-0\": "
         "there is no socket /nonexistent/wayland-0; There is no display to open: DISPLAY is not set.\n"},
        {"a Wayland session on GNOME, where Wayland is tried first as elsewhere",
         "-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=ubuntu:GNOME "
         "XDG_RUNTIME_DIR=/nonexistent",
         "Application Error: EDisplayError: No display could be opened: Cannot connect to the Wayland display \"wayland-0\": "
         "there is no socket /nonexistent/wayland-0; There is no display to open: DISPLAY is not set.\n"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TRun Run = RunProgramWith(Row.Environment);
        ASSERT_TRUE(WIFEXITED(Run.Status)) << "ended by a signal: " << Run.Output;
        EXPECT_EQ(WEXITSTATUS(Run.Status), 1);
        EXPECT_EQ(Run.Output, Row.Output);
    }
}

// The program still runs after two seconds, ended then by the test: "timeout" gives 124.
constexpr int StillRunning = 124;

TEST(Startup, AFallBackAfterTheX11PlatformIsLeftToTheWindowSystem) {
    const TRun Run = RunProgramWith("-u WAYLAND_DISPLAY 'QT_QPA_PLATFORM=xcb;offscreen' DISPLAY=:4711", "timeout 2");
    ASSERT_TRUE(WIFEXITED(Run.Status)) << Run.Output;
    EXPECT_EQ(WEXITSTATUS(Run.Status), StillRunning) << Run.Output;
    EXPECT_EQ(Run.Output.find("Application Error"), std::string::npos) << Run.Output;
    // The window system's own words on the platform that it could not start, held while it
    // started, still reach standard error.
    EXPECT_NE(Run.Output.find("could not connect to display :4711"), std::string::npos) << Run.Output;
}

// Which settings are impossible is checked in the run-time's own tests; here the warnings reach
// standard error before the window system starts, and the program runs on at the screen's scale.
TEST(Startup, ScaleSettingsNoScreenCanHaveAreIgnoredWithAWarningOnStandardError) {
    const TRun Run = RunProgramWith(
        "QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=0 'QT_SCREEN_SCALE_FACTORS=a=1;b=1.5' QT_FONT_DPI=0", "timeout 2");
    ASSERT_TRUE(WIFEXITED(Run.Status)) << Run.Output;
    EXPECT_EQ(WEXITSTATUS(Run.Status), StillRunning) << Run.Output;
    // A notice of what the program goes on without, never worded as an error that ended it.
    EXPECT_NE(Run.Output.find("brightcolours: warning: QT_SCALE_FACTOR=0 is ignored: a screen's scale lies between 0.5 and 4.\n"),
              std::string::npos)
        << Run.Output;
    EXPECT_NE(Run.Output.find("brightcolours: warning: QT_FONT_DPI=0 is ignored: a screen's font resolution lies between 48 and "
                              "384 dots per inch.\n"),
              std::string::npos)
        << Run.Output;
    EXPECT_EQ(Run.Output.find("QT_SCREEN_SCALE_FACTORS"), std::string::npos) << Run.Output;
    EXPECT_EQ(Run.Output.find("Application Error"), std::string::npos) << Run.Output;
}

// The window system's own words on why, and one error line that names what was tried; never its
// advice to reinstall the program.
TEST(Startup, AWindowSystemThatCannotStartEndsWithExitCode1NotAnAbort) {
    const TRun Run = RunProgramWith("QT_QPA_PLATFORM=nosuchplatform");
    ASSERT_TRUE(WIFEXITED(Run.Status)) << "ended by a signal: " << Run.Output;
    EXPECT_EQ(WEXITSTATUS(Run.Status), 1);
    EXPECT_NE(Run.Output.find("\"nosuchplatform\""), std::string::npos) << Run.Output;
    EXPECT_TRUE(Run.Output.ends_with(
        "Application Error: EDisplayError: The window system could not start on any platform tried: nosuchplatform.\n"))
        << Run.Output;
    EXPECT_EQ(Run.Output.find("einstall"), std::string::npos) << Run.Output;
}

}  // namespace
