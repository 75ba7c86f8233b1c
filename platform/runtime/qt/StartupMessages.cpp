/*
 * Stands between Qt and the message handler that was there before. HoldStartupMessages puts
 * HandleQtMessage in place and starts the queue, PassOnStartupMessages empties it into the earlier
 * handler, and ReleaseMessages puts that handler back, so they belong in that order. A fatal
 * message is never queued: it ends the process, with an error text that depends on whether
 * messages are still being held. The flag, the starting thread and the queue are shared between
 * threads under one mutex.
 */
#include "runtime/qt/StartupMessages.h"

#include "ErrorDisplay.h"
#include "Errors.h"
#include "runtime/DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QtMessageHandler PreviousHandler = nullptr;

struct THeldMessage {
    QtMsgType Type;
    // Copied as text, since the context's pointers need not outlive the handler's call.
    std::optional<std::string> File, Function, Category;  // nothing where the context had none
    int Line;
    QString Message;
};
std::mutex HeldMessagesMutex;
bool HoldingMessages = false;
std::thread::id StartingThread;
std::vector<THeldMessage> HeldMessages;

std::optional<std::string> Held(const char* Text) { return Text ? std::optional<std::string>(Text) : std::nullopt; }

void HandleQtMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    if (Type == QtFatalMsg) {
        bool Starting = false;
        {
            // The lock covers the read of the flag alone: PassOnStartupMessages below takes the
            // same mutex, which is not recursive.
            const std::scoped_lock Lock(HeldMessagesMutex);
            Starting = HoldingMessages;
        }
        if (Starting) {
            try {
                CheckDisplay(true);
            } catch (const EDisplayError& Error) {
                PrintStartupError(Error);
                // _exit runs no destructors or exit handlers, which could stall in a half-started
                // window system.
                _exit(1);
            }
            // A display is there and the window system still could not start on it: its own words
            // say why, and the one error line what was tried, never the advice to reinstall.
            PassOnStartupMessages();
            std::string Tried;
            for (const std::string& Name : PlatformsToTry()) Tried += (Tried.empty() ? "" : ", ") + Name;
            PrintStartupError(EDisplayError("The window system could not start on any platform tried: " + Tried));
            _exit(1);
        }
        PrintStartupError(Exception(Message.toStdString()));
        _exit(1);
    }
    {
        const std::scoped_lock Lock(HeldMessagesMutex);
        if (HoldingMessages && std::this_thread::get_id() == StartingThread) {
            HeldMessages.push_back(
                {Type, Held(Context.file), Held(Context.function), Held(Context.category), Context.line, Message});
            return;
        }
    }
    // Called with the mutex free, so a handler that logs through Qt itself does not deadlock here.
    if (PreviousHandler) PreviousHandler(Type, Context, Message);
}

}  // namespace

void HoldStartupMessages() {
    PreviousHandler = qInstallMessageHandler(HandleQtMessage);
    const std::scoped_lock Lock(HeldMessagesMutex);
    HoldingMessages = true;
    StartingThread = std::this_thread::get_id();
}

void PassOnStartupMessages() {
    std::vector<THeldMessage> Messages;
    {
        const std::scoped_lock Lock(HeldMessagesMutex);
        HoldingMessages = false;
        // The swap takes the queue out under the lock, and the earlier handler then runs without
        // it.
        Messages.swap(HeldMessages);
    }
    if (!PreviousHandler) return;
    for (const THeldMessage& Held : Messages) {
        const auto Text = [](const std::optional<std::string>& Value) { return Value ? Value->c_str() : nullptr; };
        const QMessageLogContext Context(Text(Held.File), Held.Line, Text(Held.Function), Text(Held.Category));
        PreviousHandler(Held.Type, Context, Held.Message);
    }
}

void ReleaseMessages() { qInstallMessageHandler(PreviousHandler); }
