// The main of the tests that need the window system: Qt's offscreen platform unless another is
// chosen, and the component library's run-time around all tests.

#include "Runtime.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    ::testing::InitGoogleTest(&argc, argv);
    TRuntime Runtime;
    return RUN_ALL_TESTS();
}
