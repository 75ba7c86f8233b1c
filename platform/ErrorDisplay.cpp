#include "ErrorDisplay.h"

#include "Exception.h"

#include <QApplication>
#include <QMessageBox>

#include <cxxabi.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

namespace {

// Writes one line to standard error, or as much of it as can be written. Standard error may
// be a pipe whose reader has gone: the write then fails instead of ending the program with
// SIGPIPE, which is blocked for this thread while it writes, and the one signal that the write
// raised is taken back, so that the program's handling of SIGPIPE stays as it was.
void WriteLine(const std::string& Line) {
    sigset_t Pipe;
    sigset_t Before;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Pipe, &Before);
    sigset_t Pending;
    sigpending(&Pending);
    const bool AlreadyPending = sigismember(&Pending, SIGPIPE) == 1;
    std::fprintf(stderr, "%s", Line.c_str());
    std::fflush(stderr);
    if (!AlreadyPending) {
        const timespec Now{};
        while (sigtimedwait(&Pipe, nullptr, &Now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &Before, nullptr);
}

}  // namespace

std::string ErrorMessage(const std::exception& Error) {
    if (const auto* Ours = dynamic_cast<const Exception*>(&Error)) return Ours->Message();
    return Error.what();
}

std::string DisplayMessage(std::string Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > static_cast<unsigned char>('.')) Message += '.';
    return Message;
}

std::string ErrorClassName(const std::exception& Error) {
    const char* Mangled = typeid(Error).name();
    int Status = 0;
    const std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
    return Status == 0 && Demangled ? Demangled.get() : Mangled;
}

std::string StartupErrorText(const std::exception& Error) {
    return ErrorClassName(Error) + ": " + DisplayMessage(ErrorMessage(Error));
}

void ShowErrorBox(const std::string& Title, const std::string& Text) {
    auto ToQString = [](const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); };
    QMessageBox Box(QMessageBox::Critical, ToQString(Title), ToQString(Text), QMessageBox::Ok, QApplication::activeWindow());
    // A message quotes what the user or a description gave; it is never read as markup.
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void PrintStartupError(const std::exception& Error) { WriteLine("Application Error: " + StartupErrorText(Error) + "\n"); }

void PrintWarning(std::string_view ProcessName, std::string_view Text) {
    WriteLine(std::string(ProcessName) + ": warning: " + std::string(Text) + "\n");
}
