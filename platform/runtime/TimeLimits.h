#pragma once

// Every wait of the run-time on the system around it, bounded: how long each may take before the
// program goes on without what it waited for, or ends with a clear message. Each is counted in the
// time that the process runs (Bounded.h), so that a process stopped by SIGSTOP or a debugger is
// not failed for the time it stood still.

#include <chrono>

// The display's first words and the window system's start. A display that another client has
// grabbed (XGrabServer: a screenshot tool, a window manager at work) answers nobody else until it
// lets go, and that is waited for, as a stock Qt program waits for it, up to this limit.
inline constexpr std::chrono::seconds StartLimit(30);

// Once the start has failed: whether the X11 display answers a connection of the program's own,
// which tells a display that does not answer from a session manager that does not.
inline constexpr std::chrono::seconds DisplayProbeLimit(1);

// A bus of the session (the session bus, the accessibility bus): its first words and its answer
// to the Hello. A bus that answers at all does so within milliseconds.
inline constexpr std::chrono::seconds BusAnswerLimit(1);

// The threads of Qt's painting, made as the message loop starts (Qt 6.4): a thread that the system
// has not given by then is left to the pool.
inline constexpr std::chrono::seconds PaintingThreadsLimit(1);

// The process's end once the window is closed, whatever the window system's shut-down waits for.
inline constexpr std::chrono::seconds EndLimit(3);
