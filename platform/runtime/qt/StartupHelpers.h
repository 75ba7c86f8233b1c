#pragma once

// The helper threads of start-up: work that needs no main thread, done beside it from the window
// system's start to the message loop's, a thread for each piece of work that the main thread
// needs at about the same time.
//
// - Fonts. Fontconfig reads its configuration and caches (FcInit) while the window system
//   starts; Qt fills its font database from fontconfig once the window system has started.
//   Fontconfig's initialisation is thread-safe: the current configuration is published with an
//   atomic compare-and-swap, so a second caller either finds it or builds its own, scanning every
//   font again (seconds, with thousands of fonts and no cache that can be written). So the main
//   thread waits for the helper's FcInit before its first use of a font
//   (WaitForFontConfiguration). Every function of QFontDatabase is thread-safe: each holds the
//   database's mutex, under which the database is filled once; the main thread waits on that
//   mutex at its first use of a font only while the fill has not ended.
// - The session bus, on X11, whose accessibility bridge connects to it as the first control of
//   the form starts: opened once the window system has started, while the main thread reads the
//   form, so that the bridge finds it open or being opened. QDBusConnection hands out its shared
//   connections under a mutex and opens them in its own thread, for callers of any thread; the
//   main thread waits on that mutex only while the connection is being made.
//
// The helpers touch nothing else, and FinishStartup joins them before the message loop runs.

#include <future>

// Starts the helpers; WindowSystemStarted is ready once the window system's application exists
// (or its start has failed).
void StartStartupHelpers(std::shared_future<void> WindowSystemStarted);

// Waits until fontconfig's configuration is read, so that the main thread's first font finds it
// instead of building a second one. Returns at once when the fonts' helper was not started.
void WaitForFontConfiguration();

// Waits for the helpers; from then on the program has its one user-interface thread.
void FinishStartup();

// How many of the helpers have not been joined yet: a helper whose work has ended is still
// counted until FinishStartup has joined it.
int StartupHelpersNotJoined();
