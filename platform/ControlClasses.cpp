#include "ControlClasses.h"

#include "Button.h"
#include "ListBox.h"
#include "Panel.h"

#include <utility>

namespace {
template <class TControlClass>
TControl* Create(TComponent* Owner) {
    return new TControlClass(Owner);
}

// The one list of the classes of controls that form descriptions may name.
constexpr std::pair<std::string_view, TControlFactory> ControlClasses[] = {
    {"TButton", &Create<TButton>},
    {"TListBox", &Create<TListBox>},
    {"TPanel", &Create<TPanel>},
};
}  // namespace

TControlFactory FindControlClass(std::string_view ClassName) {
    for (const auto& [Name, Factory] : ControlClasses)
        if (Name == ClassName) return Factory;
    return nullptr;
}
