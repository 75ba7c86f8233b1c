// The main window written directly in Qt Widgets, shown until it is closed. What it writes on
// standard error under a theme is what Qt and the theme's plugin write for any such window, so the
// theme test holds the program to writing nothing beyond that.

#include "PlainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    MakePlainWindow(Window);
    Window.setWindowTitle("Plain");
    Window.show();
    return QApplication::exec();
}
