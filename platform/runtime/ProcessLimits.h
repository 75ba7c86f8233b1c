#pragma once

#include <optional>
#include <string>

// The limits of the process that the window system needs room in, checked before it starts.

// Raises the process's soft limit of open files to its hard limit, as desktop programs do: a
// session may start programs with a soft limit too low for the window system, which then aborts
// or freezes when it cannot make a descriptor. Whether the limit leaves room enough is found by
// trying: the window system's start fails where it does not (DescriptorsUsedUp).
void MakeRoomForFileDescriptors();

// The file descriptors that the process can still open under its soft limit, or nothing when
// that limit is infinite or cannot be read.
std::optional<int> FreeFileDescriptors();

// Under a limit that leaves fewer than eight descriptors free, before the window system starts:
// the window drawn through the display's connection, without shared-memory images
// (QT_XCB_NO_MITSHM), unless the user has said otherwise. Each shared-memory image comes to the
// process as a descriptor of its own; when it can take none, the display's connection breaks and
// the window freezes. The window system's start holds five (its wake-up, the display's connection,
// its event thread's wake-up, the session bus's connection and its thread's wake-up).
void DrawWithoutSharedMemoryUnderFewDescriptors();

// Whether the process has too few file descriptors left for the window system: a failure is then
// for want of them. Its start opens the display's connection and the wake-ups of two threads at
// once, and closes what it opened when it fails; with fewer than four free, that failure is taken
// as for want of descriptors.
bool DescriptorsRunLow();

// The error for a start that failed for want of file descriptors.
std::string TooFewDescriptors();

// The threads that the window system makes of its own, with room to spare: its event thread, its
// D-Bus thread, Qt 6.4's painting pool (up to eight), and the accessibility bus's.
inline constexpr int WindowSystemThreads = 16;

// Whether the limit of the user's processes (ulimit -u, which counts threads) surely leaves room
// for THREADS more beside the window system's own (WindowSystemThreads): a thread of the program's
// own must never take the one that the window system then cannot make. Every task of the system
// counts against the limit at most once, so their number bounds the user's.
bool RoomForThreads(int Threads);

// The error for a thread that the window system could not make: for want of processes, or, where
// their limit leaves room and the address space is limited, for want of address space for the
// thread's stack.
std::string TooFewThreads();

// Whether the address space of the process is limited (ulimit -v).
bool AddressSpaceLimited();

// Under a limit of the address space (ulimit -v), lets every thread but the main one allocate from
// one shared arena of the C library's allocator. By default the allocator gives each new thread
// that allocates an arena of its own, reserving 64 MB of address space each, up to eight a
// processor: the window system's threads, the start's helper and the painting threads take
// hundreds of megabytes of address space for a few kilobytes of memory, and under such a limit the
// window's own memory (its backing store, the display's shared memory) is then refused. Without a
// limit nothing is changed, nor where the user has set the arenas (MALLOC_ARENA_MAX, or
// glibc.malloc.arena_max in GLIBC_TUNABLES).
void ShareMemoryArenasUnderALimit();
