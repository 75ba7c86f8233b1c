#include "Application.h"

#include "Form.h"

#include <QApplication>
#include <QMessageBox>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

TApplication* Application = nullptr;

namespace {
std::string ExecutablePath() {
    std::error_code Error;
    const auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (!Error) return Path.string();
    return QCoreApplication::applicationFilePath().toStdString();
}

QString ToQString(const std::string& Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }
}  // namespace

std::string ApplicationTitleFrom(const std::string& Path) {
    std::string Name = std::filesystem::path(Path).filename().string();
    Name = Name.substr(0, Name.find('.'));
    for (std::size_t I = 1; I < Name.size(); ++I)
        if (Name[I] >= 'A' && Name[I] <= 'Z') Name[I] = static_cast<char>(Name[I] - 'A' + 'a');
    return Name;
}

std::string DisplayMessage(std::string Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > static_cast<unsigned char>('.')) Message += '.';
    return Message;
}

std::string ErrorMessage(const std::exception& Error) {
    if (const auto* Ours = dynamic_cast<const Exception*>(&Error)) return Ours->Message();
    return Error.what();
}

std::string ErrorClassName(const std::exception& Error) {
    const char* Mangled = typeid(Error).name();
    int Status = 0;
    const std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
    return Status == 0 && Demangled ? Demangled.get() : Mangled;
}

TApplication::TApplication() : TComponent(nullptr), FTitle(ApplicationTitleFrom(ExecutablePath())) {}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::FormDestroyed(TForm* Form) {
    if (FMainForm == Form) FMainForm = nullptr;
}

void TApplication::Run() {
    if (!FMainForm) return;
    FMainForm->Show();
    QApplication::exec();
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::Dispatch(const std::function<void()>& Handler) {
    // No exception may cross the window system's event loop: every one ends here.
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowException(Error);
    } catch (...) {
        ShowException(Exception("An error of unknown kind"));
    }
}

void TApplication::ShowException(const std::exception& Error) {
    QMessageBox Box(QMessageBox::Critical, ToQString(FTitle), ToQString(DisplayMessage(ErrorMessage(Error))), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.exec();
}
