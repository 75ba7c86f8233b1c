#include "runtime/qt/PaintingThreads.h"

#include "runtime/ProcessLimits.h"
#include "runtime/TimeLimits.h"
#include "runtime/qt/StartupMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSemaphore>
#include <QThreadPool>
#include <QWindow>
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
// The global pool limited as Qt limits its own painting pool, to 4 to 8 threads, and to the
// descriptors and processes that the process can spare: under a low limit a stock window makes no
// thread until a large paint needs one, and the program keeps no more than the limit leaves room
// for. A thread that the pool makes is kept for the process's life. Returns the threads to make.
int LimitThePool(QThreadPool& Pool) {
    int Wanted = Pool.maxThreadCount() > 4 ? std::clamp(Pool.maxThreadCount() / 2, 4, 8) : Pool.maxThreadCount();
    if (const auto Free = FreeFileDescriptors()) Wanted = std::min(Wanted, *Free - DescriptorsForLater);
    // Nor threads that the window system may need later, under a low limit of processes.
    if (!RoomForThreads(Wanted)) Wanted = 0;
    Pool.setMaxThreadCount(std::max(Wanted, 1));
    Pool.setExpiryTimeout(-1);
    // A painting task needs a few kilobytes of stack; the default of the system (8 MB of address
    // space a thread) counts against a limit of the process's memory for nothing.
    Pool.setStackSize(1 << 20);
    return Wanted;
}

// The pool's threads made now, while the process has room. Waits at most a second for them
// (PaintingThreadsLimit). A thread that the system refuses even now is no fatal error: the pool
// keeps it as one at work for good, so the pool is allowed one more for each.
void MakeThreads(QThreadPool& Pool, int Count) {
    // Each task waits until every task has started, so the pool makes a thread for each.
    const auto Running = std::make_shared<QSemaphore>();
    const auto Release = std::make_shared<QSemaphore>();
    const TThreadFailuresHandled Handled;
    for (int I = 0; I < Count; ++I)
        Pool.start([Running, Release] {
            Running->release();
            Release->acquire();
        });
    if (!Running->tryAcquire(Count, static_cast<int>(std::chrono::milliseconds(PaintingThreadsLimit).count())))
        Pool.setMaxThreadCount(Count + (Count - Running->available()));
    // Tasks still waiting for a thread that the system refuses go: the application's end waits
    // for every task of the pool, and would wait for ever for them.
    Pool.clear();
    Release->release(Count);
}

// Watches the application's events until a window is first exposed, and then, once that event's
// paint is done, makes the pool's threads: the first frame waits for none of them, and other
// programs that start at the same time share the processors with none of them.
class TAfterTheFirstFrame final : public QObject {
public:
    TAfterTheFirstFrame(QThreadPool& Pool, int Count) : FPool(Pool), FCount(Count) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && Watched->isWindowType() && static_cast<QWindow*>(Watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &TAfterTheFirstFrame::MakeThreadsAndGo, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void MakeThreadsAndGo() {
        MakeThreads(FPool, FCount);
        deleteLater();
    }

    QThreadPool& FPool;
    const int FCount;
};
}  // namespace

void KeepPaintingThreadsAfterTheFirstFrame(QObject& Application) {
    if (PaintsWithAPoolOfItsOwn) return;
    QThreadPool* Pool = QThreadPool::globalInstance();
    if (!Pool) return;
    const int Count = LimitThePool(*Pool);
    if (Count < 1) return;
    auto* Watch = new TAfterTheFirstFrame(*Pool, Count);
    Watch->setParent(&Application);
    Application.installEventFilter(Watch);
}
