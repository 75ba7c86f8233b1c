#pragma once

#include "Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TControl;

// A form class's member that holds one of its controls.
template <class TFormClass, class TControlClass>
using TControlMember = TControlClass* TFormClass::*;

// The members of a form class that its stored description may name: its controls and its
// handlers. C++ keeps no list of members at run time, so each form class writes this table once,
// beside the declarations.
class TPublished {
public:
    explicit TPublished(std::string ClassName) : FClassName(std::move(ClassName)) {}

    // A control member: the reader stores the control of that name in it.
    template <class TFormClass, class TControlClass>
    TPublished& Field(std::string Name, TControlMember<TFormClass, TControlClass> Member) {
        FFields.push_back({std::move(Name), [Member](TControl& Form, TComponent* Component) {
                               auto* Control = dynamic_cast<TControlClass*>(Component);
                               if (Control) static_cast<TFormClass&>(Form).*Member = Control;
                               return Control != nullptr;
                           }});
        return *this;
    }

    // A handler: the reader binds events that name it.
    template <class TFormClass>
    TPublished& Method(std::string Name, void (TFormClass::*Member)(TObject*)) {
        FMethods.push_back({std::move(Name), [Member](TControl& Form) -> TNotifyEvent {
                                auto* Self = &static_cast<TFormClass&>(Form);
                                return [Self, Member](TObject* Sender) { (Self->*Member)(Sender); };
                            }});
        return *this;
    }

    const std::string& ClassName() const { return FClassName; }

    // The names of the control members, in the order of the table.
    std::vector<std::string> FieldNames() const;

    // Stores Component in the field Name of Form.
    enum class TStore { Stored, NoField, WrongClass };
    TStore Store(TControl& Form, std::string_view Name, TComponent* Component) const;

    // The handler Name bound to Form, or an empty event when the class has none of that name.
    TNotifyEvent Handler(TControl& Form, std::string_view Name) const;

private:
    struct TField {
        std::string Name;
        std::function<bool(TControl&, TComponent*)> Store;
    };
    struct TMethod {
        std::string Name;
        std::function<TNotifyEvent(TControl&)> Bind;
    };
    std::string FClassName;
    std::vector<TField> FFields;
    std::vector<TMethod> FMethods;
};
