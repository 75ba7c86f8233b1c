// The run-time's checks of the process and its settings, in the test's process: which platforms
// the window system will try, the descriptors and threads that the limits leave, and the bounds of
// a wait. A limit is changed only in a child process, which reports what it found in its exit code.

#include "runtime/Bounded.h"
#include "runtime/DisplayCheck.h"
#include "runtime/ProcessLimits.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The environment variables named, set as given (nullopt: unset) for the test's time.
class TEnvironment {
public:
    explicit TEnvironment(const std::vector<std::pair<std::string, std::optional<std::string>>>& Settings) {
        for (const auto& [Name, Value] : Settings) {
            const char* Old = std::getenv(Name.c_str());
            FSaved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
            Set(Name, Value);
        }
    }
    ~TEnvironment() {
        for (const auto& [Name, Value] : FSaved) Set(Name, Value);
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

private:
    static void Set(const std::string& Name, const std::optional<std::string>& Value) {
        if (Value)
            setenv(Name.c_str(), Value->c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// Runs Check in a child process and gives its exit code, or -1 when it did not end within ten
// seconds or ended by a signal. A failed expectation in the child is its exit code 1.
int InAChild(const std::function<int()>& Check) {
    const pid_t Child = fork();
    if (Child == 0) _exit(Check());
    for (int Turn = 0; Turn < 1000; ++Turn) {
        int Status = 0;
        if (waitpid(Child, &Status, WNOHANG) == Child) return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    return -1;
}

void SetLimit(int Resource, rlim_t Soft, rlim_t Hard) {
    const rlimit Limit{Soft, Hard};
    if (setrlimit(Resource, &Limit) != 0) _exit(100);
}

struct TPlatformCase {
    const char* Platform;
    const char* WaylandDisplay;
    const char* SessionType;
    std::vector<std::string> Tried;
};

const auto OrNothing = [](const char* Value) { return Value ? std::optional<std::string>(Value) : std::nullopt; };

TEST(PlatformsToTry, FollowTheSettingsAsTheWindowSystemDoes) {
    const std::vector<TPlatformCase> Cases = {
        {nullptr, nullptr, nullptr, {"xcb"}},
        {nullptr, nullptr, "x11", {"xcb"}},
        {nullptr, "wayland-0", nullptr, {"wayland", "xcb"}},
        {nullptr, nullptr, "wayland", {"wayland", "xcb"}},
        {"", "wayland-0", nullptr, {"wayland", "xcb"}},
        {"XCB", "wayland-0", nullptr, {"xcb"}},
        {"wayland;xcb", nullptr, nullptr, {"wayland", "xcb"}},
        {"offscreen:fontengine=freetype", nullptr, nullptr, {"offscreen"}},
        {"wayland-egl;;xcb:nomitshm", nullptr, nullptr, {"wayland-egl", "xcb"}},
        {";:x;", nullptr, nullptr, {"xcb"}},
    };
    for (const TPlatformCase& Case : Cases) {
        const TEnvironment Settings({{"QT_QPA_PLATFORM", OrNothing(Case.Platform)},
                                     {"WAYLAND_DISPLAY", OrNothing(Case.WaylandDisplay)},
                                     {"XDG_SESSION_TYPE", OrNothing(Case.SessionType)}});
        EXPECT_EQ(PlatformsToTry(), Case.Tried) << "QT_QPA_PLATFORM=" << (Case.Platform ? Case.Platform : "(unset)")
                                                << " WAYLAND_DISPLAY=" << (Case.WaylandDisplay ? Case.WaylandDisplay : "(unset)")
                                                << " XDG_SESSION_TYPE=" << (Case.SessionType ? Case.SessionType : "(unset)");
    }
}

TEST(Descriptors, TheFreeOnesAreTheLimitLessTheOpenOnesDownToNone) {
    EXPECT_EQ(InAChild([] {
                  // One descriptor numbered above the limit, kept from before it was lowered.
                  if (dup2(0, 100) != 100) return 7;
                  SetLimit(RLIMIT_NOFILE, 64, 64);
                  const auto Free = FreeFileDescriptors();
                  if (!Free || *Free <= 0 || *Free > 61) return 1;
                  // Exactly that many more open, in the gaps below the highest one as well.
                  const int Gap = open("/dev/null", O_RDONLY);
                  if (open("/dev/null", O_RDONLY) < 0 || close(Gap) != 0) return 2;
                  if (FreeFileDescriptors() != *Free - 1) return 3;
                  for (int I = 0; I < *Free - 1; ++I)
                      if (open("/dev/null", O_RDONLY) < 0) return 4;
                  if (open("/dev/null", O_RDONLY) >= 0) return 5;
                  if (FreeFileDescriptors() != 0 || !DescriptorsRunLow()) return 6;
                  return 0;
              }),
              0);
}

TEST(Descriptors, TheSoftLimitIsRaisedToTheHardOneAndNeverAbove) {
    EXPECT_EQ(InAChild([] {
                  SetLimit(RLIMIT_NOFILE, 20, 40);
                  MakeRoomForFileDescriptors();
                  rlimit Limit{};
                  getrlimit(RLIMIT_NOFILE, &Limit);
                  if (Limit.rlim_cur != 40 || Limit.rlim_max != 40) return 1;
                  MakeRoomForFileDescriptors();
                  getrlimit(RLIMIT_NOFILE, &Limit);
                  return Limit.rlim_cur == 40 && Limit.rlim_max == 40 ? 0 : 2;
              }),
              0);
}

TEST(Descriptors, FewLeftDrawWithoutSharedMemoryUnlessTheUserSaidOtherwise) {
    struct TCase {
        rlim_t Limit;
        const char* Before;
        const char* After;
    };
    const TCase Cases[] = {{1024, nullptr, nullptr}, {1024, "0", "0"}, {10, nullptr, "1"}, {10, "0", "0"}};
    for (const TCase& Case : Cases) {
        EXPECT_EQ(InAChild([&Case] {
                      if (Case.Before)
                          setenv("QT_XCB_NO_MITSHM", Case.Before, 1);
                      else
                          unsetenv("QT_XCB_NO_MITSHM");
                      // The test's own descriptors beyond the first three are closed first.
                      for (int Fd = 3; Fd < 1024; ++Fd) close(Fd);
                      SetLimit(RLIMIT_NOFILE, Case.Limit, Case.Limit);
                      DrawWithoutSharedMemoryUnderFewDescriptors();
                      const char* After = std::getenv("QT_XCB_NO_MITSHM");
                      if (!Case.After) return After ? 1 : 0;
                      return After && std::string(After) == Case.After ? 0 : 1;
                  }),
                  0)
            << "limit " << Case.Limit << ", QT_XCB_NO_MITSHM " << (Case.Before ? Case.Before : "(unset)");
    }
}

TEST(Threads, RoomOnlyUnderALimitThatLeavesTheWindowSystemsOwnAndMore) {
    EXPECT_EQ(
        InAChild([] {
            rlimit Limit{};
            getrlimit(RLIMIT_NPROC, &Limit);
            // No limit: always room.
            if (Limit.rlim_max == RLIM_INFINITY) {
                SetLimit(RLIMIT_NPROC, RLIM_INFINITY, RLIM_INFINITY);
                if (!RoomForThreads(100000)) return 1;
            }
            // The system's tasks, the window system's threads and a hundred more: room for ninety,
            // unless ten tasks start meanwhile, and never for a hundred and ten.
            struct sysinfo System = {};
            sysinfo(&System);
            const rlim_t Roomy = System.procs + WindowSystemThreads + 100;
            if (Limit.rlim_max >= Roomy) {
                SetLimit(RLIMIT_NPROC, Roomy, Limit.rlim_max);
                if (!RoomForThreads(90) || RoomForThreads(110)) return 2;
            }
            // Room for threads, but not for their stacks.
            SetLimit(RLIMIT_AS, rlim_t{1} << 40, RLIM_INFINITY);
            if (RoomForThreads(0) && TooFewThreads() !=
                                         "Too little memory: a limit of 1073741824 kB of address space (ulimit -v) leaves the "
                                         "window system too little.")
                return 5;
            SetLimit(RLIMIT_AS, RLIM_INFINITY, RLIM_INFINITY);
            SetLimit(RLIMIT_NPROC, 1, 1);
            if (RoomForThreads(0)) return 3;
            return TooFewThreads() == "Too few threads: a limit of 1 processes (ulimit -u) leaves the window system too few." ? 0
                                                                                                                              : 4;
        }),
        0);
}

// The thread that called, and the one that a late call came on.
struct TCalls {
    std::thread::id Work;
    std::thread::id Late;
    std::atomic<int> LateCalls{0};
};

TEST(RunWithin, WorkThatEndsInTimeRunsOnTheCallersThreadAndNothingIsLate) {
    TCalls Calls;
    const auto Work = [&] { Calls.Work = std::this_thread::get_id(); };
    const auto Late = [&] { ++Calls.LateCalls; };
    RunWithin(2s, Work, Late);
    EXPECT_EQ(Calls.Work, std::this_thread::get_id());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Calls.LateCalls, 0);
}

TEST(RunWithin, WorkThatOverrunsIsToldLateOnAnotherThreadWhileItStillRuns) {
    TCalls Calls;
    std::atomic<bool> Released{false};
    const auto Started = std::chrono::steady_clock::now();
    // Work that waits for ever but for the late call, as a peer that never answers.
    const auto Work = [&] {
        while (!Released) std::this_thread::sleep_for(1ms);
    };
    const auto Late = [&] {
        Calls.Late = std::this_thread::get_id();
        ++Calls.LateCalls;
        Released = true;
    };
    RunWithin(100ms, Work, Late);
    const auto Took = std::chrono::steady_clock::now() - Started;
    EXPECT_EQ(Calls.LateCalls, 1);
    EXPECT_NE(Calls.Late, std::this_thread::get_id());
    EXPECT_GE(Took, 100ms);
    EXPECT_LT(Took, 5s);
}

TEST(RunWithin, TheWorksErrorReachesTheCallerAndEndsTheWatch) {
    std::atomic<int> LateCalls{0};
    const auto Work = [] { throw std::runtime_error("failed"); };
    const auto Late = [&] { ++LateCalls; };
    EXPECT_THROW(RunWithin(100ms, Work, Late), std::runtime_error);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(LateCalls, 0);
}

// The address space of this process in bytes, as /proc tells it.
rlim_t AddressSpaceInUse() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.starts_with("VmSize:")) return static_cast<rlim_t>(std::stoull(Line.substr(7))) * 1024;
    return 0;
}

TEST(RunWithin, WithNoThreadToBeHadTheWorkRunsUnbounded) {
    // A thread's stack is refused under an address space a little above what is in use, once the
    // stacks that the C library keeps from ended threads are taken by threads that wait.
    EXPECT_EQ(InAChild([] {
                  std::atomic<bool> Release{false};
                  std::vector<std::thread> Waiting;
                  Waiting.reserve(16);
                  for (int I = 0; I < 16; ++I)
                      Waiting.emplace_back([&Release] {
                          while (!Release) std::this_thread::sleep_for(1ms);
                      });
                  SetLimit(RLIMIT_AS, AddressSpaceInUse() + (1 << 20), RLIM_INFINITY);
                  bool Worked = false;
                  const auto Work = [&] { Worked = true; };
                  const auto Late = [] { _exit(2); };
                  RunWithin(10ms, Work, Late);
                  Release = true;
                  for (std::thread& Thread : Waiting) Thread.join();
                  return Worked ? 0 : 1;
              }),
              0);
}

TEST(EndWithin, AnEndThatHangsIsCutOffWithTheExitCodeAndOneThatReturnsIsNot) {
    const auto Started = std::chrono::steady_clock::now();
    EXPECT_EQ(InAChild([] {
                  EndWithin(300ms, 7, [] {
                      for (;;) pause();
                  });
                  return 1;
              }),
              7);
    EXPECT_GE(std::chrono::steady_clock::now() - Started, 300ms);
    EXPECT_EQ(InAChild([] {
                  EndWithin(300ms, 7, [] {});
                  return 0;
              }),
              0);
}

}  // namespace
