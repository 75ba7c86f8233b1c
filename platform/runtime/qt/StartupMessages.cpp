#include "runtime/qt/StartupMessages.h"

#include "ErrorDisplay.h"
#include "Errors.h"
#include "runtime/DisplayCheck.h"
#include "runtime/ProcessLimits.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>

namespace {
// The object that takes the window system's messages, for the message handler, which Qt calls as
// a plain function.
TStartupMessages* Taker = nullptr;

std::optional<std::string> Held(const char* Text) { return Text ? std::optional<std::string>(Text) : std::nullopt; }

// GLib's own errors, which abort after their handler: those of its event loops and their wake-ups.
constexpr auto GLibErrors = static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
}  // namespace

namespace {
// How many TThreadFailuresHandled live on this thread.
thread_local int ThreadFailuresHandled = 0;
}  // namespace

TThreadFailuresHandled::TThreadFailuresHandled() { ++ThreadFailuresHandled; }
TThreadFailuresHandled::~TThreadFailuresHandled() { --ThreadFailuresHandled; }

struct TGLibErrors {
    static void Handle(const gchar* /*Domain*/, GLogLevelFlags /*Level*/, const gchar* Message, gpointer /*Data*/) {
        // A wake-up or a loop that could not be made says why in the system's words, which name
        // the used-up descriptors even where another thread has closed one since.
        Taker->Fatal(QString::fromUtf8(Message), g_str_has_suffix(Message, g_strerror(EMFILE))
                                                     ? TStartupMessages::TWant::Descriptors
                                                     : TStartupMessages::TWant::Unknown);
    }
};

TStartupMessages::TStartupMessages() {
    Taker = this;
    FPrevious = qInstallMessageHandler(&TStartupMessages::Handle);
    FGLibHandler = g_log_set_handler("GLib", GLibErrors, &TGLibErrors::Handle, nullptr);
}

TStartupMessages::~TStartupMessages() {
    PassOn();
    g_log_remove_handler("GLib", FGLibHandler);
    qInstallMessageHandler(FPrevious);
    Taker = nullptr;
}

void TStartupMessages::Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    TStartupMessages& Self = *Taker;
    if (Type == QtFatalMsg) Self.Fatal(Message, TWant::Unknown);
    // QThread's own words when the system refuses it a thread.
    if (Type == QtCriticalMsg && ThreadFailuresHandled == 0 &&
        Message.startsWith(QLatin1String("QThread::start: Thread creation error")))
        Self.Fatal(Message, TWant::Threads);
    {
        const std::scoped_lock Lock(Self.FMutex);
        if (Self.FHolding && std::this_thread::get_id() == Self.FStarting) {
            Self.FHeld.push_back(
                {Type, Held(Context.file), Held(Context.function), Held(Context.category), Context.line, Message});
            return;
        }
    }
    if (Self.FPrevious) Self.FPrevious(Type, Context, Message);
}

void TStartupMessages::Fatal(const QString& Message, TWant Want) {
    // Whatever it says, a window system that has all but used up the descriptors failed for want of
    // them.
    if (Want == TWant::Descriptors || DescriptorsRunLow()) {
        PrintStartupError(EOutOfResources(TooFewDescriptors()));
        _exit(1);
    }
    if (Want == TWant::Threads) {
        PrintStartupError(EOutOfResources(TooFewThreads()));
        _exit(1);
    }
    bool Starting = false;
    {
        const std::scoped_lock Lock(FMutex);
        Starting = FHolding;
    }
    if (!Starting) {
        PrintStartupError(Exception(Message.toStdString()));
        _exit(1);
    }
    try {
        CheckDisplay(true);
    } catch (const EDisplayError& Error) {
        PrintStartupError(Error);
        _exit(1);
    }
    // A display is there and the window system still could not start on it: its own words say why,
    // and the one error line what was tried, never the advice to reinstall.
    PassOn();
    std::string Tried;
    for (const std::string& Name : PlatformsToTry()) Tried += (Tried.empty() ? "" : ", ") + Name;
    PrintStartupError(EDisplayError("The window system could not start on any platform tried: " + Tried));
    _exit(1);
}

void TStartupMessages::PassOn() {
    std::vector<THeld> Messages;
    {
        const std::scoped_lock Lock(FMutex);
        FHolding = false;
        Messages.swap(FHeld);
    }
    if (!FPrevious) return;
    for (const THeld& Message : Messages) {
        const auto Text = [](const std::optional<std::string>& Value) { return Value ? Value->c_str() : nullptr; };
        const QMessageLogContext Context(Text(Message.File), Message.Line, Text(Message.Function), Text(Message.Category));
        FPrevious(Message.Type, Context, Message.Message);
    }
}
