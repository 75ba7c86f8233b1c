#pragma once

// Qt's raster painting splits each large fill and line drawing among the threads of a pool, and
// waits for them. The pool ends a thread after 30 s idle and makes a new one for the
// next large paint; when the system then refuses a thread (no memory left, as when the list has
// taken it all), the paint waits for ever for work that no thread will do
// (QRasterPaintEngine::fillRect and drawLines, in QSemaphore::acquire; Qt 6.4 and 6.8 alike),
// and the window freezes for good.
//
// Makes the pool's threads once, now, while the process has room, and keeps them for the
// process's life, so that no paint ever depends on a thread made later. Waits at most a second
// for them; threads that the system refuses even now are left to the pool as before. Called on
// the main thread as the message loop starts.
void KeepPaintingThreads();
