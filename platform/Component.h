#pragma once

#include "Exception.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// An event with no data beyond the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raised when a control cannot take more: no room left, or no memory for it.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Raised for an index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A value as a form description writes it.
struct TPropertyValue {
    enum class TKind { Integer, String, Identifier, Set };
    TKind Kind = TKind::Integer;
    std::int64_t Integer = 0;
    std::string Text;                // a string, or an identifier
    std::vector<std::string> Items;  // the identifiers of a set
};

// Raised by a property while it takes a value that it cannot use; the form reader adds the place.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// What a property may ask of the reader that gives it its value.
class TPropertyContext {
public:
    // The form's handler of that name; raises EPropertyError when the form has none.
    virtual TNotifyEvent Handler(std::string_view Name) const = 0;

protected:
    ~TPropertyContext() = default;
};

using TPropertySetter = std::function<void(const TPropertyValue&, const TPropertyContext&)>;

// Readers of property values; each raises EPropertyError for a value of another kind.
int ReadInteger(const TPropertyValue& Value);
std::string ReadString(const TPropertyValue& Value);
bool ReadBoolean(const TPropertyValue& Value);
std::int32_t ReadColor(const TPropertyValue& Value);  // a colour identifier or an integer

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
        Property(std::move(Name), [Self, Setter, Read](const TPropertyValue& Value, const TPropertyContext&) {
            (Self->*Setter)(Read(Value));
        });
    }

    // An event property: its value names one of the form's handlers.
    void Event(std::string Name, TNotifyEvent& Target);

    const std::vector<TComponent*>& OwnedComponents() const { return FComponents; }

    // Destroys the owned components, the last created first.
    void DestroyComponents();

private:
    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<std::pair<std::string, TPropertySetter>> FProperties;
};
