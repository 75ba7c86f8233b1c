#pragma once

#include <chrono>
#include <functional>

// Work of the window system that may wait for ever on a peer, run under a time limit.

// Runs Work on the calling thread; when it has not returned within Limit, runs Late on a thread
// of its own. Limit counts the time that the process ran: while it is stopped (SIGSTOP, a
// debugger, a machine asleep) the time is not counted. Late must end the process: Work still
// holds the calling thread. When the system gives no thread for the watch, Work runs without a
// bound.
void RunWithin(std::chrono::milliseconds Limit, const std::function<void()>& Work, const std::function<void()>& Late);

// Runs End, the last work of the process, and ends the process with ExitCode when End has not
// returned within Limit, so that a closed program always ends. The window system's own shut-down
// can wait for ever: Qt 6.4's Wayland platform, now and then, waits in its display's destructor
// for its event thread, which waits in libwayland for a read that the main thread had prepared
// and will never make, in a plain Qt window as well; and an X server that freezes as the
// connection closes holds it there. The bound needs no thread, which the system may refuse at
// the end: a timer of the process's own, whose signal ends it.
void EndWithin(std::chrono::milliseconds Limit, int ExitCode, const std::function<void()>& End);

// Makes each connect, send and receive on the socket Fd wait at most Limit (SO_SNDTIMEO and
// SO_RCVTIMEO), for a peer that may take a connection and never answer.
void LimitSocketWaits(int Fd, std::chrono::milliseconds Limit);
