// A bare Qt Widgets window of the program's title, place and size, nothing in it: the floor of the
// start-up benchmark, shown until it is closed.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle("Form1");
    Window.resize(696, 480);
    Window.move(192, 114);
    Window.show();
    return QApplication::exec();
}
