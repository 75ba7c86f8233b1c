#include "runtime/ProcessLimits.h"

#include "Errors.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// " of N" for the soft limit N of RESOURCE, or nothing when it has none.
std::string Of(int Resource) {
    rlimit Limit{};
    if (getrlimit(Resource, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return "";
    return " of " + std::to_string(Limit.rlim_cur);
}
}  // namespace

void MakeRoomForFileDescriptors() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur >= Limit.rlim_max) return;
    rlimit Raised = Limit;
    Raised.rlim_cur = Limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &Raised);
}

std::optional<int> FreeFileDescriptors() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    DIR* Folder = opendir("/proc/self/fd");
    // The folder takes a descriptor of its own: none is left when that is refused so.
    if (!Folder) return errno == EMFILE ? std::optional<int>(0) : std::nullopt;
    // New descriptors take the lowest free numbers below the limit: what limits them is how many
    // numbers below it are taken, not the highest (one at or above it, kept from before the limit
    // was lowered, takes none of them).
    const auto Below = static_cast<long long>(std::min<rlim_t>(Limit.rlim_cur, 1 << 30));
    int Open = -1;  // the folder's own descriptor is listed too
    while (const dirent* Entry = readdir(Folder))
        if (Entry->d_name[0] != '.' && std::strtoll(Entry->d_name, nullptr, 10) < Below) ++Open;
    closedir(Folder);
    return static_cast<int>(Below) - Open;
}

void DrawWithoutSharedMemoryUnderFewDescriptors() {
    const auto Free = FreeFileDescriptors();
    if (Free && *Free < 8) (void)setenv("QT_XCB_NO_MITSHM", "1", 0);
}

bool DescriptorsRunLow() {
    const auto Free = FreeFileDescriptors();
    return Free && *Free < 4;
}

std::string TooFewDescriptors() {
    return "Too few file descriptors: a limit" + Of(RLIMIT_NOFILE) + " (ulimit -n) leaves the window system too few.";
}

bool RoomForThreads(int Threads) {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NPROC, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return true;
    struct sysinfo System = {};
    if (sysinfo(&System) != 0) return false;
    return static_cast<rlim_t>(System.procs) + static_cast<rlim_t>(WindowSystemThreads + std::max(Threads, 0)) <= Limit.rlim_cur;
}

std::string TooFewThreads() {
    if (RoomForThreads(0) && AddressSpaceLimited()) {
        rlimit AddressSpace{};
        (void)getrlimit(RLIMIT_AS, &AddressSpace);
        return "Too little memory: a limit of " + std::to_string(AddressSpace.rlim_cur / 1024) +
               " kB of address space (ulimit -v) leaves the window system too little.";
    }
    return "Too few threads: a limit" + Of(RLIMIT_NPROC) + " processes (ulimit -u) leaves the window system too few.";
}

bool AddressSpaceLimited() {
    rlimit AddressSpace{};
    return getrlimit(RLIMIT_AS, &AddressSpace) == 0 && AddressSpace.rlim_cur != RLIM_INFINITY;
}

void ShareMemoryArenasUnderALimit() {
    if (!AddressSpaceLimited()) return;
    const char* Tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (Tunables && std::strstr(Tunables, "glibc.malloc.arena_max"))) return;
    // The main thread's arena and one more, which every other thread shares.
    (void)mallopt(M_ARENA_MAX, 2);
}
