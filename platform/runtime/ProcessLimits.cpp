#include "runtime/ProcessLimits.h"

#include "Errors.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The descriptors that the process has open now, or -1 when that cannot be read.
int OpenFileDescriptors() {
    DIR* Folder = opendir("/proc/self/fd");
    if (!Folder) return -1;
    int Count = 0;
    while (const dirent* Entry = readdir(Folder))
        if (Entry->d_name[0] != '.') ++Count;
    closedir(Folder);
    return Count - 1;  // the folder's own
}

}  // namespace

void MakeRoomForFileDescriptors() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) != 0) return;
    if (Limit.rlim_cur < Limit.rlim_max) {
        rlimit Raised = Limit;
        Raised.rlim_cur = Limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &Raised) == 0) Limit = Raised;
    }
    const int Open = OpenFileDescriptors();
    // The limit is the highest descriptor number plus one; an open descriptor may lie above any
    // count, but the window system takes the lowest free ones, so the count is what matters.
    const auto Soft = static_cast<long long>(std::min<rlim_t>(Limit.rlim_cur, 1 << 30));
    if (Open < 0 || Soft - Open >= NeededFileDescriptors) return;
    throw EOutOfResources("Too few file descriptors: " + std::to_string(Soft - Open) + " free of a limit of " +
                          std::to_string(Soft) + ", and the program needs " + std::to_string(NeededFileDescriptors) +
                          " (ulimit -n).");
}

void ShareMemoryArenasUnderALimit() {
    rlimit AddressSpace{};
    if (getrlimit(RLIMIT_AS, &AddressSpace) != 0 || AddressSpace.rlim_cur == RLIM_INFINITY) return;
    const char* Tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (Tunables && std::strstr(Tunables, "glibc.malloc.arena_max"))) return;
    // The main thread's arena and one more, which every other thread shares.
    (void)mallopt(M_ARENA_MAX, 2);
}
