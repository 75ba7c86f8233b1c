#include "runtime/qt/FontsHelper.h"

#include "runtime/ProcessLimits.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <pthread.h>
#include <system_error>

TFontsHelper::TFontsHelper() {
    // No thread to be had, or none to spare beside the window system's: the main thread reads the
    // fonts when it first needs them. Nor under a limit of the address space: the helper's stack
    // and the allocator's arena that its first allocation makes (8 and 64 MB of address space)
    // would take what the window system's own threads and images need, which a stock window has.
    if (!RoomForThreads(1) || AddressSpaceLimited()) {
        FConfigured = true;
        return;
    }
    try {
        FThread = std::thread(&TFontsHelper::Run, this);
    } catch (const std::system_error&) {
        FConfigured = true;
    }
}

TFontsHelper::~TFontsHelper() {
    WindowSystemStarted();
    Finish();
}

void TFontsHelper::Run() {
    pthread_setname_np(pthread_self(), "startup fonts");  // as tools and tests see it
    FcInit();
    std::unique_lock Lock(FMutex);
    FConfigured = true;
    FChanged.notify_all();
    FChanged.wait(Lock, [this] { return FStarted; });
    Lock.unlock();
    (void)QFontDatabase::families();
}

void TFontsHelper::WindowSystemStarted() {
    const std::scoped_lock Lock(FMutex);
    FStarted = true;
    FChanged.notify_all();
}

void TFontsHelper::WaitForConfiguration() {
    std::unique_lock Lock(FMutex);
    FChanged.wait(Lock, [this] { return FConfigured; });
}

void TFontsHelper::Finish() {
    if (FThread.joinable()) FThread.join();
}
