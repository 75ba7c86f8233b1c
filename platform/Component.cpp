/*
 * Keeps the tree of owners and each component's table of settable properties. A constructor enters
 * the component in its owner's list, and whichever of the two is destroyed first undoes the link.
 * Handlers climb the same links to the top.
 */
#include "Component.h"

#include "Errors.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        std::erase(FOwner->FComponents, this);
        FOwner->ComponentDestroyed(*this);
    }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        // Without an owner, the child's destructor neither searches this list nor calls
        // ComponentDestroyed here.
        Last->FOwner = nullptr;
        delete Last;
    }
}

void TComponent::RunHandler(const std::function<void()>& Handler) {
    if (FOwner)
        FOwner->RunHandler(Handler);
    else
        Handler();
}

const TPropertySetter* TComponent::FindProperty(std::string_view Name) const {
    for (const auto& [PropertyName, Setter] : FProperties)
        if (PropertyName == Name) return &Setter;
    return nullptr;
}

void TComponent::Property(std::string Name, TPropertySetter Setter) {
    FProperties.emplace_back(std::move(Name), std::move(Setter));
}

void TComponent::Event(std::string Name, TNotifyEvent& Target) {
    // Target is captured by reference, so it must live as long as this component's property table.
    Property(std::move(Name), [&Target](const TPropertyValue& Value, const TPropertyContext& Context) {
        Target = Context.Handler(ReadIdentifier(Value, "a handler name"));
    });
}
