#pragma once

#include "Component.h"
#include "FormModel.h"

#include <exception>
#include <functional>
#include <string>

class TForm;

// The application object: owns the forms, runs the message loop and shows the errors that
// handlers raise.
class TApplication : public TComponent, private TFormObserver {
public:
    // BeforeMessageLoop, when given, runs once Run has shown the main form, just before the
    // message loop starts: the run-time's last step of start-up.
    explicit TApplication(std::function<void()> BeforeMessageLoop = {});
    ~TApplication() override;

    // Nothing to prepare in this program.
    void Initialize() {}

    // Constructs a form of class TFormClass, owned by the application, and stores it in
    // Reference. The first form created becomes the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference) {
        Reference = new TFormClass(this);
        if (FMainForm) return;
        FMainForm = Reference;
        // The application outlives its forms: it destroys them itself as it goes.
        Reference->AddObserver(*this);
    }

    TForm* MainForm() const { return FMainForm; }

    // Shows the main form and handles messages until the application is told to terminate.
    void Run();
    void Terminate();

    // The executable's file name without directory and extension, first letter as it is and the
    // rest in lower case.
    const std::string& Title() const { return FTitle; }

    // The one dispatch point of handlers: runs Handler and shows whatever it raises.
    void Dispatch(const std::function<void()>& Handler);
    // Every handler of the application's forms and their controls runs through it.
    void RunHandler(const std::function<void()>& Handler) override { Dispatch(Handler); }

    // The default error display: a modal box with the message, an error icon and OK.
    void ShowException(const std::exception& Error);

private:
    void ComponentDestroyed(const TComponent& Component) override;
    // The main form's window was closed: the program ends.
    void Closed() override { Terminate(); }

    TForm* FMainForm = nullptr;
    std::string FTitle;
    std::function<void()> FBeforeMessageLoop;
};

// The program's application object: the first one made, for as long as it lives.
extern TApplication* Application;

// The application's title for an executable at Path: its file name without directory, without
// everything from its first "." on, and with every character after the first in lower case.
std::string ApplicationTitleFrom(const std::string& Path);
