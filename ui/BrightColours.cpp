#include "Application.h"
#include "Runtime.h"
#include "Unit1.h"

int main() {
    return RunProgram([] {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    });
}
