#pragma once

// Qt's raster painting splits each large fill and line drawing among the threads of a pool, and
// waits for them. The pool ends a thread after 30 s idle and makes a new one for the next large
// paint; when the system then refuses a thread (no memory left, as when the list has taken it
// all), the paint waits for ever for work that no thread will do (QRasterPaintEngine::fillRect
// and drawLines, in QSemaphore::acquire), and the window freezes for good.
//
// Qt 6.8 and later paint with a pool of QtGui's own and paint without it, on the main thread
// alone, when the environment holds QT_NO_GUI_THREADPOOL (with any value): the program sets it,
// and no paint then waits for a thread. Qt 6.4 paints with the application's global pool; the
// program makes that pool's threads once and keeps them for the process's life, so that no paint
// depends on a thread made later.

// Before the application object exists: on Qt 6.8 and later, QT_NO_GUI_THREADPOOL for the process,
// unless the user has set it.
void PaintWithoutLaterThreads();

class QObject;

// On Qt 6.4, as the message loop starts, on the main thread: the global pool's threads made while
// the process has room, and kept; posted to Application now. Nothing on Qt 6.8 and later.
void KeepPaintingThreadsAsTheLoopStarts(QObject& Application);
