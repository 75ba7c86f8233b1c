#pragma once

#include <functional>
#include <memory>
#include <string>

class QApplication;

// The name of the program's process, as the window system and its messages on standard error
// name it.
inline constexpr char ProcessName[] = "brightcolours";

// A line on standard error about something that the program goes on without:
// "brightcolours: warning: Text". "Application Error" is kept for what ends the start.
void PrintWarning(const std::string& Text);

// The run-time's start-up and shut-down: the window system's application, the program's icon and
// the application object, created in that order and destroyed in the reverse one.
class TRuntime {
public:
    TRuntime();
    ~TRuntime();
    TRuntime(const TRuntime&) = delete;
    TRuntime& operator=(const TRuntime&) = delete;

private:
    int FArgc = 1;
    char FArgv0[sizeof ProcessName];
    char* FArgv[2] = {FArgv0, nullptr};
    std::unique_ptr<QApplication> FQtApplication;
};

// Waits for the start-up work that the run-time does beside the main thread; from then on the
// program has its one user-interface thread. The message loop runs only after it.
void FinishStartup();

// How many of the start-up helpers have not been joined yet: a helper whose work has ended is
// still counted until FinishStartup has joined it.
int StartupHelpersNotJoined();

// The program's start-up, run and shut-down: checks that there is a display to open, starts the
// run-time, runs Program, and finishes in the reverse order. Returns the process's exit code: 0,
// or 1 when the start-up failed; the failure is shown in a box captioned "Application Error", or
// on standard error when no display can be opened.
int RunProgram(const std::function<void()>& Program);
