#include "runtime/Bounded.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <ctime>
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

namespace {

// The end's bound, kept where its signal handler finds it: the time left, counted slice by slice
// as the watch of RunWithin counts it, and the exit code to end with.
struct TEndBound {
    std::int64_t LeftNanoseconds = 0;
    std::int64_t LastNanoseconds = 0;
    int ExitCode = 0;
};
TEndBound EndBound;

std::int64_t MonotonicNanoseconds() {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return std::int64_t{Now.tv_sec} * 1000000000 + Now.tv_nsec;
}

// Each slice of the timer; a slice that came much later than asked counts twice at most.
void EndSlice(int) {
    const std::int64_t Now = MonotonicNanoseconds();
    const std::int64_t Twice = 2 * std::chrono::nanoseconds(Slice).count();
    EndBound.LeftNanoseconds -= std::min(Now - EndBound.LastNanoseconds, Twice);
    EndBound.LastNanoseconds = Now;
    // What the program wrote is on standard error, which keeps nothing back.
    if (EndBound.LeftNanoseconds <= 0) _exit(EndBound.ExitCode);
}

}  // namespace

void EndWithin(std::chrono::milliseconds Limit, int ExitCode, const std::function<void()>& End) {
    EndBound = {std::chrono::nanoseconds(Limit).count(), MonotonicNanoseconds(), ExitCode};
    struct sigaction Action = {};
    Action.sa_handler = EndSlice;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    timer_t Timer{};
    sigevent Event = {};
    Event.sigev_notify = SIGEV_SIGNAL;
    Event.sigev_signo = SIGALRM;
    const auto SliceSeconds = std::chrono::duration_cast<std::chrono::seconds>(Slice);
    const itimerspec Every{{SliceSeconds.count(), std::chrono::nanoseconds(Slice - SliceSeconds).count()},
                           {SliceSeconds.count(), std::chrono::nanoseconds(Slice - SliceSeconds).count()}};
    // Without a timer the end runs without its bound, as a stock program's does.
    if (sigaction(SIGALRM, &Action, nullptr) == 0 && timer_create(CLOCK_MONOTONIC, &Event, &Timer) == 0)
        (void)timer_settime(Timer, 0, &Every, nullptr);
    End();
}

void LimitSocketWaits(int Fd, std::chrono::milliseconds Limit) {
    const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Limit);
    const timeval Timeout{
        static_cast<time_t>(Seconds.count()),
        static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(Limit - Seconds).count())};
    (void)setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
    (void)setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
}
