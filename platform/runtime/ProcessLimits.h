#pragma once

// The limits of the process that the window system needs room in, checked before it starts.

// The file descriptors that the program keeps open at once, with room to spare: the display, the
// session and accessibility buses, a wake-up descriptor for each thread of the window system and
// of its painting, which grow with the processors, a theme's and the fonts' files.
inline constexpr int NeededFileDescriptors = 64;

// Raises the process's soft limit of open files to its hard limit, as desktop programs do: a
// session may start programs with a soft limit too low for the window system, which then aborts
// or freezes when it cannot make a descriptor. Raises EOutOfResources when even the hard limit
// leaves fewer than NeededFileDescriptors free.
void MakeRoomForFileDescriptors();

// Under a limit of the address space (ulimit -v), lets every thread but the main one allocate from
// one shared arena of the C library's allocator. By default the allocator gives each new thread
// that allocates an arena of its own, reserving 64 MB of address space each, up to eight a
// processor: the window system's threads, the start's helper and the painting threads take
// hundreds of megabytes of address space for a few kilobytes of memory, and under such a limit the
// window's own memory (its backing store, the display's shared memory) is then refused. Without a
// limit nothing is changed, nor where the user has set the arenas (MALLOC_ARENA_MAX, or
// glibc.malloc.arena_max in GLIBC_TUNABLES).
void ShareMemoryArenasUnderALimit();
