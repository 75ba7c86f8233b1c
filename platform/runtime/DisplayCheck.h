#pragma once

// Whether the window system will find a display, checked before it starts: a window system that
// starts without one aborts, and its messages would not say what to set.

#include <chrono>
#include <string>
#include <vector>

struct xcb_connection_t;

// The platforms that the window system will try, in its order. QT_QPA_PLATFORM, when it names
// any, gives them: a list separated by ";", each entry a name in any letter case with arguments
// after ":". Otherwise Wayland and then X11 where WAYLAND_DISPLAY is set or the session is a
// Wayland one (XDG_SESSION_TYPE=wayland), on GNOME as elsewhere, and X11 alone in any other
// session: the order in which Debian's Qt 6.4, 6.8 and 6.11 try them, each falling back to X11
// when Wayland does not connect.
std::vector<std::string> PlatformsToTry();

// Raises EDisplayError when the window system will find no display. The X11 and Wayland platforms
// are checked as the window system tries them, in the order of the platform list; at the first
// other platform the window system is left to try it. When every entry fails, the error names
// each failure once. Without Open a display that the settings name counts as one that opens: the
// window system's start opens it anyway, and only when that start fails is the display opened
// to tell why (a second connection to the display at every start would cost about half a
// millisecond).
void CheckDisplay(bool Open);

// The displays that the window system tries, as their settings name them: "DISPLAY=:0", or "no
// display named".
std::string DisplaysTried();

struct xcb_screen_t;  // NOLINT(readability-identifier-naming): xcb's own name

// The screen of Connection's display that DISPLAY names (":0.1"), by default the first: the window
// system's own, whose root holds its windows and whose window manager frames them; nullptr when the
// display has no such screen.
const xcb_screen_t* ScreenOfDisplay(xcb_connection_t* Connection);

// The accessibility bus that the X11 display names on the root window of the screen that DISPLAY
// names (the property AT_SPI_BUS, which the desktop's accessibility bus launcher sets), or empty;
// asked on Connection, the window system's own.
std::string AccessibilityBusOfX11Display(xcb_connection_t* Connection);

// Whether the X11 display that DISPLAY names, when it is one of this machine's, answers a
// connection's first words within Limit. Asked only once the start has failed, to tell a display
// that does not answer from something else that the window system waits for.
bool X11DisplayAnswersWithin(std::chrono::milliseconds Limit);
