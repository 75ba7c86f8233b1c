// Start-up until the window is on screen: the program's main window against a bare Qt Widgets
// window of the same size, and against the same window written directly in Qt (its controls, font
// and caption, no component library), on the same display. Each start is a process of its own,
// timed by this one from its start to its word that its window is exposed.
// Run: build/default/bench/startup_bench [ROUNDS]   (on $DISPLAY, or offscreen without one)

#include "Application.h"
#include "Runtime.h"
#include "Unit1.h"
#include "qt/WidgetOf.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void SayShown() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
}

int BareWindow(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle("Form1");
    Window.setGeometry(192, 114, 696, 480);
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) return 1;
    SayShown();
    return 0;
}

int PlainWindow(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle("Form1");
    Window.setGeometry(192, 114, 696, 480);
    QFont Font("MS Sans Serif");
    Font.setPixelSize(11);
    Window.setFont(Font);
    auto* Button = new QPushButton("Button1", &Window);
    Button->setGeometry(384, 80, 75, 25);
    auto* List = new QListWidget(&Window);
    List->setGeometry(40, 32, 193, 265);
    auto* Panel = new QLabel("Panel1", &Window);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setGeometry(256, 216, 225, 81);
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window)) return 1;
    SayShown();
    return 0;
}

int MainWindow() {
    TRuntime Runtime;
    Application->CreateForm(Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(WidgetOf(*Form1))) return 1;
    SayShown();
    return 0;
}

// Milliseconds from starting this program with Mode to its word that the window is shown.
double TimeStart(const char* Mode) {
    int Pipe[2];
    if (pipe(Pipe) != 0) std::abort();
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    char Self[] = "/proc/self/exe";
    std::string ModeText = Mode;
    char* Args[] = {Self, ModeText.data(), nullptr};
    const auto Start = std::chrono::steady_clock::now();
    pid_t Child;
    if (posix_spawn(&Child, Self, &Actions, nullptr, Args, environ) != 0) std::abort();
    close(Pipe[1]);
    char Buffer[16];
    const bool Shown = read(Pipe[0], Buffer, sizeof Buffer) > 0;
    const auto End = std::chrono::steady_clock::now();
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    posix_spawn_file_actions_destroy(&Actions);
    if (!Shown) std::fprintf(stderr, "%s: the window was never shown\n", Mode);
    return std::chrono::duration<double, std::milli>(End - Start).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) return BareWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--plain") == 0) return PlainWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--program") == 0) return MainWindow();

    const int Rounds = argc == 2 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> Bare;
    std::vector<double> Plain;
    std::vector<double> Program;
    TimeStart("--bare");  // once each to warm the caches
    TimeStart("--plain");
    TimeStart("--program");
    for (int I = 0; I < Rounds; ++I) {
        Bare.push_back(TimeStart("--bare"));
        Plain.push_back(TimeStart("--plain"));
        Program.push_back(TimeStart("--program"));
    }
    const double BareMs = Median(Bare);
    const double PlainMs = Median(Plain);
    const double ProgramMs = Median(Program);
    std::printf("platform %s, %d rounds, medians:\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM").constData(), Rounds);
    std::printf("  bare Qt Widgets window                 %7.2f ms\n", BareMs);
    std::printf("  the same window written in plain Qt    %7.2f ms\n", PlainMs);
    std::printf("  the main window                        %7.2f ms\n", ProgramMs);
    std::printf("  main window / bare window              %7.3f\n", ProgramMs / BareMs);
    std::printf("  main window / plain Qt window          %7.3f\n", ProgramMs / PlainMs);
}
