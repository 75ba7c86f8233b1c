// The main window written directly in Qt Widgets, shown until it is closed. What it writes on
// standard error under a theme is what Qt and the theme's plugin write for any such window, so the
// theme test holds the program to writing nothing beyond that.
//
// Where PLAIN_WINDOW_ENTRIES names a file, a click of the button appends its lines to the list, as
// the program appends its colours, each row PLAIN_WINDOW_ROW_HEIGHT pixels high where that is
// given (a style's own rows may be higher than the program's): a stock list of the same entries
// to hold the program's list beside.

#include "PlainWindow.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    MakePlainWindow(Window);
    Window.setWindowTitle("Plain");
    if (const QString Entries = qEnvironmentVariable("PLAIN_WINDOW_ENTRIES"); !Entries.isEmpty()) {
        auto* List = Window.findChild<QListWidget*>();
        const int RowHeight = qEnvironmentVariableIntValue("PLAIN_WINDOW_ROW_HEIGHT");
        QObject::connect(Window.findChild<QPushButton*>(), &QPushButton::clicked, List, [=] {
            QFile File(Entries);
            if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("plain_window: cannot read %s", qPrintable(Entries));
            QTextStream Lines(&File);
            while (!Lines.atEnd()) {
                auto* Item = new QListWidgetItem(Lines.readLine(), List);
                if (RowHeight > 0) Item->setSizeHint(QSize(1, RowHeight));
            }
        });
    }
    Window.show();
    return QApplication::exec();
}
