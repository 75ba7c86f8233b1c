// The main of the tests of start-up and shut-down: each test starts and ends the run-time itself,
// inside RunProgram, so CTest runs each in a process of its own.

#include "Offscreen.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    UseOffscreenPlatformUnlessChosen();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
