#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWidget;

// The frame that the X11 window manager will put around a window, asked for before the window is
// mapped (EWMH _NET_REQUEST_FRAME_EXTENTS, answered in the window's _NET_FRAME_EXTENTS), so that
// the window can be mapped at the client size that gives its outer size at once. The manager
// takes a millisecond or two to answer, so the window asks when it is made and reads the answer
// when it is shown.

// Creates Window's native window and asks the window manager for its frame. Returns whether it
// asked: not on another window system, nor without a window manager that offers the request.
bool RequestFrameExtents(QWidget& Window);

// The frame that the window manager announced for Window, once it has; nothing when no answer
// comes within Limit.
std::optional<QMargins> ReceiveFrameExtents(QWidget& Window, std::chrono::microseconds Limit);
