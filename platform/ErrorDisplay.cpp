#include "ErrorDisplay.h"

#include "Exception.h"

#include <QApplication>
#include <QMessageBox>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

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

void PrintStartupError(const std::exception& Error) {
    std::fprintf(stderr, "Application Error: %s\n", StartupErrorText(Error).c_str());
    std::fflush(stderr);
}

void PrintWarning(std::string_view ProcessName, std::string_view Text) {
    std::fprintf(stderr, "%.*s: warning: %.*s\n", static_cast<int>(ProcessName.size()), ProcessName.data(),
                 static_cast<int>(Text.size()), Text.data());
    std::fflush(stderr);
}
