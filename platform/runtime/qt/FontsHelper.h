#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// The one helper thread of the start: the fonts, made ready beside the main thread while it starts
// the window system and reads the form.
//
// Fontconfig reads its configuration and caches (FcInit) while the window system starts; once it
// has started, Qt fills its font database from fontconfig. Fontconfig's initialisation is
// thread-safe: the current configuration is published with an atomic compare-and-swap, so a second
// caller either finds it or builds its own, scanning every font again (seconds, with thousands of
// fonts and no cache that can be written): the main thread waits for the helper's FcInit before
// its first use of a font (WaitForConfiguration). Every function of QFontDatabase is thread-safe:
// each holds the database's mutex, under which the database is filled once.
//
// Where the system gives no thread, the limit of processes leaves none to spare beside the window
// system's own (RoomForThreads), or the address space is limited, nothing is done beside the main
// thread, which then does all of it itself, later: the helper's failure costs time only. The
// helper touches nothing else, and Finish ends it before the message loop runs.
class TFontsHelper {
public:
    TFontsHelper();
    ~TFontsHelper();
    TFontsHelper(const TFontsHelper&) = delete;
    TFontsHelper& operator=(const TFontsHelper&) = delete;

    // The window system has started (or its start has failed): the font database may be filled.
    void WindowSystemStarted();
    // Waits until fontconfig's configuration is read, so that the main thread's first font finds
    // it instead of building a second one.
    void WaitForConfiguration();
    // Waits for the helper; from then on the program has its one user-interface thread.
    void Finish();

private:
    void Run();

    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FConfigured = false, FStarted = false;
    std::thread FThread;
};
