#include "runtime/Bounded.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The watch waits in slices this long, and counts each at most twice over: a slice that ends much
// later than asked means that the process did not run in between (stopped by SIGSTOP, Ctrl+Z or a
// debugger, or the machine asleep), and that time is no peer's failure to answer.
constexpr std::chrono::milliseconds Slice(100);

}  // namespace

void RunWithin(std::chrono::milliseconds Limit, const std::function<void()>& Work, const std::function<void()>& Late) {
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
    std::thread Watch;
    try {
        Watch = std::thread([&] {
            std::unique_lock Lock(Mutex);
            std::chrono::steady_clock::duration Waited{};
            while (!Done) {
                if (Waited >= Limit) {
                    Late();
                    return;
                }
                const auto Start = std::chrono::steady_clock::now();
                Ended.wait_for(Lock, std::min<std::chrono::steady_clock::duration>(Slice, Limit - Waited), [&] { return Done; });
                Waited += std::min<std::chrono::steady_clock::duration>(std::chrono::steady_clock::now() - Start, 2 * Slice);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had (memory or threads used up): the work runs without its bound.
        Work();
        return;
    }
    // Work's exception, if it raises one, goes on to the caller once the watch has ended.
    struct TEnd {
        std::mutex& Mutex;
        std::condition_variable& Ended;
        bool& Done;
        std::thread& Watch;
        ~TEnd() {
            {
                const std::scoped_lock Lock(Mutex);
                Done = true;
            }
            Ended.notify_one();
            Watch.join();
        }
    } End{Mutex, Ended, Done, Watch};
    Work();
}

void EndWithin(std::chrono::milliseconds Limit, int ExitCode, const std::function<void()>& End) {
    RunWithin(Limit, End, [ExitCode] {
        // What the program wrote is kept; nothing else of the process is worth waiting for.
        std::fflush(nullptr);
        _exit(ExitCode);
    });
}

void LimitSocketWaits(int Fd, std::chrono::milliseconds Limit) {
    const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Limit);
    const timeval Timeout{
        static_cast<time_t>(Seconds.count()),
        static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(Limit - Seconds).count())};
    (void)setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
    (void)setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
}
