#include "qt/PaintingThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <memory>

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <QtGui/private/qguiapplication_p.h>
#endif

namespace {

// The pool that Qt's painting splits its work among: its own since Qt 6.6, which it limits to 4
// to 8 threads; before that the application's global pool, limited here in the same way, since
// this program gives it no other work.
QThreadPool* PaintingPool() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    return QGuiApplicationPrivate::qtGuiThreadPool();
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
