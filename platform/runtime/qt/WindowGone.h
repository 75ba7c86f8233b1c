#pragma once

#include <functional>

class QWidget;

// Calls Gone, from the message loop, once Window's native window has been destroyed by another
// client of the X11 display (xdotool windowclose, a session manager that kills windows): the
// window system itself goes on as if the window were there, and the process would run on for ever
// without one. Nothing happens on other window systems, where no other client can destroy a
// program's window. The watch ends with Window.
void WhenDestroyedFromOutside(QWidget& Window, std::function<void()> Gone);
