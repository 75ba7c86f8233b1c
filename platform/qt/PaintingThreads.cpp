#include "qt/PaintingThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <memory>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QtCore/private/qthreadpool_p.h>
#endif

namespace {

// The pool that Qt's painting splits its work among. Qt 6.8 paints with a pool of its own, which
// it limits to 4 to 8 threads and which only QtCore's private interface reaches (its libQt6Gui
// asks QThreadPoolPrivate::qtGuiInstance for it); Qt 6.4 with the application's global pool,
// which this program gives no other work and limits here in the same way.
QThreadPool* PaintingPool() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return QThreadPoolPrivate::qtGuiInstance();
#else
    QThreadPool* Pool = QThreadPool::globalInstance();
    if (Pool && Pool->maxThreadCount() > 4) Pool->setMaxThreadCount(std::clamp(Pool->maxThreadCount() / 2, 4, 8));
    return Pool;
#endif
}

}  // namespace

void KeepPaintingThreads() {
    QThreadPool* Pool = PaintingPool();
    if (!Pool) return;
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
