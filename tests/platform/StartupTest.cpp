// Start-up of a program whose main form cannot be read. The window system starts and ends inside
// RunProgram.

#include "Application.h"
#include "Gui.h"
#include "TestForm.h"
#include "TestProgram.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Startup, AnErrorWhileTheMainFormIsCreatedIsShownAndEndsWithExitCode1) {
    std::unique_ptr<TMessageBoxAnswerer> Answerer;
    TMessageBoxSeen Seen;
    const int ExitCode = RunProgram(TestProgram(), [&] {
        Answerer = std::make_unique<TMessageBoxAnswerer>();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { Seen = Answerer->Seen(); });
        // This program stores Broken.form, which names a property that no panel has.
        TTestForm* Form = nullptr;
        Application->Initialize();
        Application->CreateForm(Form);
        Application->Run();
    });
    if (Answerer) Seen = Answerer->Seen();
    Answerer.reset();
    EXPECT_EQ(ExitCode, 1);
    ASSERT_TRUE(Seen.Seen);
    EXPECT_EQ(Seen.Title, "Application Error");
    EXPECT_EQ(Seen.Text, "EReadError: Broken.form:3:5: Panel1.Colour: unknown property.");
    EXPECT_EQ(Seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(Seen.Buttons, QMessageBox::Ok);
}

}  // namespace
