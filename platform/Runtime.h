#pragma once

#include <memory>

class QApplication;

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
    char FArgv0[16] = "brightcolours";
    char* FArgv[2] = {FArgv0, nullptr};
    std::unique_ptr<QApplication> FQtApplication;
};
