#pragma once

// The window system's messages while it starts, and its fatal errors.
//
// While the window system starts on the main thread its messages are held back: when it cannot
// start for want of a display, the one start-up error stands for them, as when the display check
// before the start finds the fault. Otherwise they go on in their order once the start has ended.
// Messages of other threads go on at once: the Wayland platform's event thread, for one, ends
// the process itself right after its last word when the compositor breaks the connection.
//
// The last resort: a fatal error of the window system ends the process with exit code 1 and the
// start-up error text, instead of an abort. A failed start for want of a display says so, in the
// words of the display check.

// Takes the window system's messages from here on, and holds back those of the calling thread.
void HoldStartupMessages();
// Passes on what was held, in its order, and holds nothing more.
void PassOnStartupMessages();
// Gives the window system's messages back to the handler that had them before.
void ReleaseMessages();
