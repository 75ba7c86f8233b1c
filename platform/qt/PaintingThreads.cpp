#include "qt/PaintingThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

void KeepPaintingThreads() {
    // Qt 6.4 and 6.8 split their painting among the threads of the application's global pool;
    // this program gives that pool no other work. It is limited to 4 to 8 threads, as later Qt
    // limits a pool of painting threads of its own. (Should a later Qt paint with another pool,
    // the fault test of the surroundings, which looks for the kept threads, says so.)
    QThreadPool* Pool = QThreadPool::globalInstance();
    if (!Pool) return;
    if (Pool->maxThreadCount() > 4) Pool->setMaxThreadCount(std::clamp(Pool->maxThreadCount() / 2, 4, 8));
    Pool->setExpiryTimeout(-1);
    // A painting task needs a few kilobytes of stack; the default of the system (8 MB of address
    // space a thread) counts against a limit of the process's memory for nothing.
    Pool->setStackSize(1 << 20);
    // Each task waits until every task has started, so the pool makes a thread for each.
    const int Count = Pool->maxThreadCount();
    const auto Running = std::make_shared<QSemaphore>();
    const auto Release = std::make_shared<QSemaphore>();
    for (int I = 0; I < Count; ++I)
        Pool->start([Running, Release] {
            Running->release();
            Release->acquire();
        });
    (void)Running->tryAcquire(Count, 1000);
    Release->release(Count);
}
