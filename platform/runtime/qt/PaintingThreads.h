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
// program makes that pool's threads once, just after the first frame, and keeps them for the
// process's life, so that no paint depends on a thread made later. Made before the first frame,
// they cost every copy of the program that starts at the same time as others (50 at once on 15
// processors: 0.327 s to the window against 0.315 s).

// Before the application object exists: on Qt 6.8 and later, QT_NO_GUI_THREADPOOL for the process,
// unless the user has set it.
void PaintWithoutLaterThreads();

class QObject;

// On Qt 6.4, before the first window shows: the global pool limited to what the process can spare
// and its threads kept once made; the threads themselves made as soon as the first frame is out,
// on the main thread, by a watch that Application owns. Nothing on Qt 6.8 and later.
void KeepPaintingThreadsAfterTheFirstFrame(QObject& Application);
