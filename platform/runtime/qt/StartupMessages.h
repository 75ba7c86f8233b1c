#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The window system's messages while it starts, and its fatal errors.
//
// While the window system starts on the main thread its messages are held back: when it cannot
// start for want of a display, the one start-up error stands for them, as when the display check
// before the start finds the fault. Otherwise they go on in their order once the start has ended.
// Messages of other threads go on at once: the Wayland platform's event thread, for one, ends
// the process itself right after its last word when the compositor breaks the connection.
//
// The last resort: a fatal error of the window system, or of GLib under its event loops, ends the
// process with exit code 1 and the start-up error text, instead of an abort. A failed start for
// want of a display says so, in the words of the display check; a fatal error once no file
// descriptor is left says that. A thread that Qt cannot make is fatal too: Qt waits for each of
// its own for ever (its event thread for the display's events, its D-Bus thread for the buses, a
// painting thread for its share of a paint), and the process would freeze.
//
// A caller that makes threads and handles their failure itself (the painting threads kept after
// the first frame) says so for the time it makes them (TThreadFailuresHandled): a thread refused
// then is no fatal error.
//
// One object takes the window system's messages at a time, from its making to its end, and gives
// them back to the handler that had them before.
class TStartupMessages {
public:
    // Takes the messages from here on, and holds back those of the calling thread.
    TStartupMessages();
    ~TStartupMessages();
    TStartupMessages(const TStartupMessages&) = delete;
    TStartupMessages& operator=(const TStartupMessages&) = delete;

    // Passes on what was held, in its order, and holds nothing more.
    void PassOn();

private:
    friend struct TGLibErrors;
    static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Message);
    // What a fatal error is known to be for want of, beside its message.
    enum class TWant { Unknown, Descriptors, Threads };
    [[noreturn]] void Fatal(const QString& Message, TWant Want);

    struct THeld {
        QtMsgType Type;
        std::optional<std::string> File, Function, Category;  // nothing where the context had none
        int Line;
        QString Message;
    };

    QtMessageHandler FPrevious = nullptr;
    unsigned FGLibHandler = 0;
    std::mutex FMutex;
    bool FHolding = true;
    std::thread::id FStarting = std::this_thread::get_id();
    std::vector<THeld> FHeld;
};

// While one lives on a thread, a thread that Qt cannot make there is left to that thread's code,
// which handles it, and is no fatal error.
class TThreadFailuresHandled {
public:
    TThreadFailuresHandled();
    ~TThreadFailuresHandled();
    TThreadFailuresHandled(const TThreadFailuresHandled&) = delete;
    TThreadFailuresHandled& operator=(const TThreadFailuresHandled&) = delete;
};
