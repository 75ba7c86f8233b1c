#pragma once

#include "Object.h"
#include "PropertyValue.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A component owns the components created with it as their owner and destroys them with itself.
// Each kind of component says, once, which properties a form description may set on it.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(std::string Name) { FName = std::move(Name); }

    // The setter of the property of that name, or nullptr.
    const TPropertySetter* FindProperty(std::string_view Name) const;

protected:
    void Property(std::string Name, TPropertySetter Setter);

    // Property("Caption", &TPanel::SetCaption, ReadString): the value read and passed to the setter.
    template <class TSelf, class TArgument, class TRead>
    void Property(std::string Name, void (TSelf::*Setter)(TArgument), TRead Read) {
        auto* Self = static_cast<TSelf*>(this);
        Property(std::move(Name),
                 [Self, Setter, Read](const TPropertyValue& Value, const TPropertyContext&) { (Self->*Setter)(Read(Value)); });
    }

    // An event property: its value names one of the form's handlers.
    void Event(std::string Name, TNotifyEvent& Target);

    const std::vector<TComponent*>& OwnedComponents() const { return FComponents; }

    // Destroys the owned components, the last created first; they go without a word to this one.
    void DestroyComponents();

    // Component, which this one owns, is being destroyed by someone else: only its TComponent part
    // is left.
    virtual void ComponentDestroyed(const TComponent& /*Component*/) {}

    // Runs a handler of an event of this component or of one that it owns, as its owner runs it:
    // so the owner at the top (the application object) runs every handler through its one dispatch
    // point. Without an owner, the handler runs as it is.
    virtual void RunHandler(const std::function<void()>& Handler);

private:
    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<std::pair<std::string, TPropertySetter>> FProperties;
};
