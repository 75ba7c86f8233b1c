#pragma once

// The main window written directly in Qt Widgets: its title, place, font and three controls with
// their captions, and none of the component library. What it costs or prints is what Qt itself
// costs or prints for such a window, the measure the program is held to.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

inline void MakePlainWindow(QWidget& Window) {
    Window.setWindowTitle("Form1");
    // Its outer frame goes to 192,114 as stock Qt places a window: moved and sized before it is shown.
    Window.resize(696, 480);
    Window.move(192, 114);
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
}
