#pragma once

#include "ProgramIdentity.h"
#include "runtime/SilentBuses.h"

#include <functional>
#include <memory>
#include <string>

class QApplication;
class TApplication;
class TFontsHelper;
class TStartupMessages;

// The run-time's start-up and shut-down, and what it holds while the program runs: the window
// system's messages while it starts, the start's helper, the window system's application and the
// application object, made in that order and ended in the reverse one.
class TRuntime {
public:
    // Buses says what the question of the session's buses before the start found.
    explicit TRuntime(const TProgramIdentity& Program, const TSessionBuses& Buses = {});
    ~TRuntime();
    TRuntime(const TRuntime&) = delete;
    TRuntime& operator=(const TRuntime&) = delete;

private:
    int FArgc = 1;
    std::string FArgv0;  // the process name, as the window system's argv[0]
    char* FArgv[2] = {nullptr, nullptr};
    std::unique_ptr<TStartupMessages> FMessages;
    std::unique_ptr<TFontsHelper> FFonts;
    std::unique_ptr<QApplication> FQtApplication;
    std::unique_ptr<TApplication> FApplication;
};

// The program's start-up, run and shut-down: checks the process's limits, the scale settings,
// that there is a display to open and that the session's buses answer, starts the run-time, runs
// Run, and finishes in the reverse order. Returns the process's exit code: 0, or 1 when the
// start-up failed; the failure is shown in a box captioned "Application Error", or on standard
// error when no display can be opened.
int RunProgram(const TProgramIdentity& Program, const std::function<void()>& Run);
