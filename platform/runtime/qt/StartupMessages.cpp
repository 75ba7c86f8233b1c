#include "runtime/qt/StartupMessages.h"

#include "ErrorDisplay.h"
#include "Errors.h"
#include "runtime/DisplayCheck.h"

#include <unistd.h>

namespace {
// The object that takes the window system's messages, for the message handler, which Qt calls as
// a plain function.
TStartupMessages* Taker = nullptr;

std::optional<std::string> Held(const char* Text) { return Text ? std::optional<std::string>(Text) : std::nullopt; }
}  // namespace

TStartupMessages::TStartupMessages() {
    Taker = this;
    FPrevious = qInstallMessageHandler(&TStartupMessages::Handle);
}

TStartupMessages::~TStartupMessages() {
    PassOn();
    qInstallMessageHandler(FPrevious);
    Taker = nullptr;
}

void TStartupMessages::Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    TStartupMessages& Self = *Taker;
    if (Type == QtFatalMsg) Self.Fatal(Message);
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

void TStartupMessages::Fatal(const QString& Message) {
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
