#include "Application.h"
#include "Program.h"
#include "Runtime.h"
#include "Unit1.h"

int main() {
    return RunProgram(BrightColoursProgram(), [] {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    });
}
