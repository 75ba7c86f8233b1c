#include "qt/BoundedEnd.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

void EndWithin(std::chrono::milliseconds Limit, int ExitCode, const std::function<void()>& End) {
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
    std::thread Watch([&] {
        std::unique_lock Lock(Mutex);
        if (Ended.wait_for(Lock, Limit, [&] { return Done; })) return;
        // What the program wrote is kept; nothing else of the process is worth waiting for.
        std::fflush(nullptr);
        _exit(ExitCode);
    });
    End();
    {
        const std::lock_guard Lock(Mutex);
        Done = true;
    }
    Ended.notify_one();
    Watch.join();
}
