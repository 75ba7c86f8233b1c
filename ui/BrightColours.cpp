/*
 * Everything runs inside RunProgram, whose result becomes the exit code; the form is created
 * before the loop starts.
 */
#include "Application.h"
#include "Program.h"
#include "Unit1.h"
#include "runtime/Runtime.h"

int main() {
    return RunProgram(BrightColoursProgram(), [] {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    });
}
