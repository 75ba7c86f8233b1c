// The main of the tests that need the window system: the component library's run-time around all
// tests.

#include "Offscreen.h"
#include "TestProgram.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    UseOffscreenPlatformUnlessChosen();
    ::testing::InitGoogleTest(&argc, argv);
    TRuntime Runtime(TestProgram());
    return RUN_ALL_TESTS();
}
