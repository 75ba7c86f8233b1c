#include "runtime/qt/PaintingThreads.h"

#include "runtime/ProcessLimits.h"
#include "runtime/TimeLimits.h"

#include <QObject>
#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {
// QtGui paints with a pool of its own, which QT_NO_GUI_THREADPOOL turns off (Qt 6.8 and later; the
// build says which).
constexpr bool PaintsWithAPoolOfItsOwn = BRIGHTCOLOURS_QT_HAS_GUI_POOL;

// The descriptors left free beside the kept threads, each of which holds one for its wake-ups: a
// screen reader that comes later brings the accessibility bus's connection, its thread and their
// wake-ups (about six), and fonts are opened as they are first drawn.
constexpr int DescriptorsForLater = 8;
}  // namespace

void PaintWithoutLaterThreads() {
    if (PaintsWithAPoolOfItsOwn && !qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL")) qputenv("QT_NO_GUI_THREADPOOL", "1");
}

namespace {
// The global pool's threads made now, while the process has room, and kept. Waits at most a second
// for them (PaintingThreadsLimit); threads that the system refuses even now are left to the pool
// as before.
void KeepPaintingThreads() {
    // The global pool serves no other work in this program; it is limited as Qt limits its own
    // painting pool, to 4 to 8 threads, and to the descriptors and processes that the process can
    // spare: under a low limit a stock window makes no thread until a large paint needs one, and
    // the program keeps no more than the limit leaves room for. With no room, the pool makes its
    // one thread when a paint needs it, as a stock window's does.
    QThreadPool* Pool = QThreadPool::globalInstance();
    if (!Pool) return;
    int Wanted = Pool->maxThreadCount() > 4 ? std::clamp(Pool->maxThreadCount() / 2, 4, 8) : Pool->maxThreadCount();
    if (const auto Free = FreeFileDescriptors()) Wanted = std::min(Wanted, *Free - DescriptorsForLater);
    // Nor threads that the window system may need later, under a low limit of processes.
    if (!RoomForThreads(Wanted)) Wanted = 0;
    Pool->setMaxThreadCount(std::max(Wanted, 1));
    Pool->setExpiryTimeout(-1);
    // A painting task needs a few kilobytes of stack; the default of the system (8 MB of address
    // space a thread) counts against a limit of the process's memory for nothing.
    Pool->setStackSize(1 << 20);
    if (Wanted < 1) return;
    // Each task waits until every task has started, so the pool makes a thread for each.
    const int Count = Pool->maxThreadCount();
    const auto Running = std::make_shared<QSemaphore>();
    const auto Release = std::make_shared<QSemaphore>();
    for (int I = 0; I < Count; ++I)
        Pool->start([Running, Release] {
            Running->release();
            Release->acquire();
        });
    (void)Running->tryAcquire(Count, static_cast<int>(std::chrono::milliseconds(PaintingThreadsLimit).count()));
    // Tasks still waiting for a thread that the system refuses go: the application's end waits
    // for every task of the pool, and would wait for ever for them.
    Pool->clear();
    Release->release(Count);
}
}  // namespace

void KeepPaintingThreadsAsTheLoopStarts(QObject& Application) {
    if (PaintsWithAPoolOfItsOwn) return;
    // A posted call, not a timer: no timer runs while nobody acts.
    QMetaObject::invokeMethod(&Application, &KeepPaintingThreads, Qt::QueuedConnection);
}
