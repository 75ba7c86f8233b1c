// The program's start-up and shut-down, each test in a process of its own: inside RunProgram, or
// the real program started with the environment of the test.

#include "Gui.h"
#include "Runtime.h"
#include "Unit1.h"
#include "qt/WidgetOf.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(Startup, ClosingTheMainWindowEndsWithExitCode0WhateverTheListHolds) {
    bool Closed = false;
    const int ExitCode = RunProgram([&] {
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

// Runs the real program with Environment set before it, and gives its exit status and output.
struct TRun {
    int Status;
    std::string Output;
};

TRun RunProgramWith(const std::string& Environment) {
    const std::string Command = "env " + Environment + " '" BRIGHTCOLOURS_PROGRAM "' 2>&1";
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
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TRun Run = RunProgramWith(Row.Environment);
        ASSERT_TRUE(WIFEXITED(Run.Status)) << "ended by a signal: " << Run.Output;
        EXPECT_EQ(WEXITSTATUS(Run.Status), 1);
        EXPECT_EQ(Run.Output, Row.Output);
    }
}

TEST(Startup, AWindowSystemThatCannotStartEndsWithExitCode1NotAnAbort) {
    const TRun Run = RunProgramWith("QT_QPA_PLATFORM=nosuchplatform");
    ASSERT_TRUE(WIFEXITED(Run.Status)) << "ended by a signal: " << Run.Output;
    EXPECT_EQ(WEXITSTATUS(Run.Status), 1);
    EXPECT_NE(Run.Output.find("Application Error: Exception: "), std::string::npos) << Run.Output;
}

}  // namespace
