/*
 * Runs the program around one main form and turns exceptions from handlers into error boxes. Run
 * shows the form, calls the start-up hook and then stays in Qt's event loop until Terminate, or
 * the closing of the main form, quits it. Handlers climb the owner chain to RunHandler, which
 * passes them to Dispatch.
 */
#include "Application.h"

#include "ErrorDisplay.h"
#include "Exception.h"
#include "Form.h"

#include <QApplication>

#include <filesystem>
#include <utility>

TApplication* Application = nullptr;

namespace {
std::string ExecutablePath() {
    std::error_code Error;
    const auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (!Error) return Path.string();
    return QCoreApplication::applicationFilePath().toStdString();
}
}  // namespace

std::string ApplicationTitleFrom(const std::string& Path) {
    // "/opt/MYTool.v2.bin" gives "MYTool.v2.bin", then "MYTool", then "Mytool". A name without a
    // dot stays whole, because find then returns npos.
    std::string Name = std::filesystem::path(Path).filename().string();
    Name = Name.substr(0, Name.find('.'));
    for (std::size_t I = 1; I < Name.size(); ++I)
        if (Name[I] >= 'A' && Name[I] <= 'Z') Name[I] = static_cast<char>(Name[I] - 'A' + 'a');
    return Name;
}

TApplication::TApplication(std::function<void()> BeforeMessageLoop)
    : TComponent(nullptr), FTitle(ApplicationTitleFrom(ExecutablePath())), FBeforeMessageLoop(std::move(BeforeMessageLoop)) {
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    // The forms go while this object's own members and overrides still exist; the base destructor
    // would run too late for that.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::ComponentDestroyed(const TComponent& Component) {
    // With the pointer cleared, a later Run returns at once instead of showing a destroyed form.
    if (FMainForm && &Component == static_cast<const TComponent*>(FMainForm)) FMainForm = nullptr;
}

void TApplication::Run() {
    if (!FMainForm) return;
    FMainForm->Show();
    if (FBeforeMessageLoop) FBeforeMessageLoop();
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

void TApplication::ShowException(const std::exception& Error) { ShowErrorBox(FTitle, DisplayMessage(ErrorMessage(Error))); }
