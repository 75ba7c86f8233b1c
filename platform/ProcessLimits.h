#pragma once

// The limits of the process that the window system needs room in, checked before it starts.

// The file descriptors that the program keeps open at once: measured, up to 17 (the display, the
// session and accessibility buses, a wake-up descriptor for each thread of the window system and
// of its painting) on a machine of 15 processors; with room for more processors, a theme's and
// the fonts' files.
inline constexpr int NeededFileDescriptors = 64;

// Raises the process's soft limit of open files to its hard limit, as desktop programs do: a
// session may start programs with a soft limit too low for the window system, which then aborts
// or freezes when it cannot make a descriptor. Raises EOutOfResources when even the hard limit
// leaves fewer than NeededFileDescriptors free.
void MakeRoomForFileDescriptors();
