#include "runtime/qt/StartupHelpers.h"

#include "runtime/DisplayCheck.h"

#include <QDBusConnection>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::thread StartupFonts;
std::thread StartupBus;
std::future<void> FontConfigurationRead;

// Whether the window system will be X11, whose accessibility bridge connects to the session bus
// as it starts, and a session bus is there to connect to. Without an address the bridge is left
// to find or launch a bus itself, as it would.
bool OpensSessionBusAtStart() {
    const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!Address || !*Address) return false;
    const std::vector<std::string> Names = PlatformsToTry();
    return !Names.empty() && Names.front() == "xcb";
}

// Starts a helper thread named Name that runs Work beside the main thread, on another processor.
// A new thread starts on the processor of the thread that creates it, where it takes turns with
// the main thread until the scheduler moves one of them, and the window system's start waits
// meanwhile (startup_bench shows it). So the helper first moves off the processor that the main
// thread was on when the helper was created, if the process may use another, and then allows
// itself every processor again: the threads that its work starts (the bus connection's, which
// lives on) get the process's own choice.
template <typename TWork>
std::thread StartHelper(const char* Name, TWork Work) {
    return std::thread([Name, Work = std::move(Work), MainProcessor = sched_getcpu()]() mutable {
        pthread_setname_np(pthread_self(), Name);  // as tools and tests see it
        cpu_set_t Allowed;
        CPU_ZERO(&Allowed);
        if (MainProcessor >= 0 && sched_getaffinity(0, sizeof Allowed, &Allowed) == 0 && CPU_COUNT(&Allowed) > 1 &&
            CPU_ISSET(static_cast<unsigned>(MainProcessor), &Allowed)) {
            cpu_set_t Elsewhere = Allowed;
            CPU_CLR(static_cast<unsigned>(MainProcessor), &Elsewhere);
            // Of this thread only; the scheduler moves it at once and does not move it back.
            if (sched_setaffinity(0, sizeof Elsewhere, &Elsewhere) == 0) (void)sched_setaffinity(0, sizeof Allowed, &Allowed);
        }
        Work();
    });
}

}  // namespace

void StartStartupHelpers(std::shared_future<void> WindowSystemStarted) {
    std::promise<void> Read;
    FontConfigurationRead = Read.get_future();
    StartupFonts = StartHelper("startup fonts", [Started = WindowSystemStarted, Read = std::move(Read)]() mutable {
        FcInit();
        Read.set_value();
        Started.wait();
        (void)QFontDatabase::families();
    });
    if (OpensSessionBusAtStart())
        StartupBus = StartHelper("startup bus", [Started = std::move(WindowSystemStarted)] {
            Started.wait();
            (void)QDBusConnection::sessionBus().isConnected();
        });
}

void WaitForFontConfiguration() {
    if (FontConfigurationRead.valid()) FontConfigurationRead.wait();
}

void FinishStartup() {
    if (StartupFonts.joinable()) StartupFonts.join();
    if (StartupBus.joinable()) StartupBus.join();
}

int StartupHelpersNotJoined() { return static_cast<int>(StartupFonts.joinable()) + static_cast<int>(StartupBus.joinable()); }
