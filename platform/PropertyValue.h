#pragma once

// The values that a form description gives to properties, and how properties read them.

#include "Errors.h"
#include "FormParser.h"
#include "Limits.h"
#include "Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a property may ask of the reader that gives it its value.
class TPropertyContext {
public:
    // The form's handler of that name; raises EPropertyError when the form has none.
    virtual TNotifyEvent Handler(std::string_view Name) const = 0;
    // Where the value stands in the description.
    virtual TTextPlace Place() const = 0;

protected:
    ~TPropertyContext() = default;
};

// Takes a value into a property; raises EPropertyError for a value that the property cannot use.
using TPropertySetter = std::function<void(const TPropertyValue&, const TPropertyContext&)>;

// Value when it lies in Min to Max; raises EPropertyError "<Value> lies outside the range <Min>
// to <Max>" otherwise.
int CheckRange(std::int64_t Value, int Min, int Max);

// Readers of property values; each raises EPropertyError for a value of another kind.
int ReadInteger(const TPropertyValue& Value);
// An integer in Min to Max.
template <int Min, int Max>
int ReadIntegerIn(const TPropertyValue& Value) {
    return CheckRange(ReadInteger(Value), Min, Max);
}
std::string ReadString(const TPropertyValue& Value);  // of at most MaxTextLength bytes
bool ReadBoolean(const TPropertyValue& Value);
// An identifier; Expected says what it stands for in the error, such as "a handler name".
std::string ReadIdentifier(const TPropertyValue& Value, const char* Expected);
std::int32_t ReadColor(const TPropertyValue& Value);  // a colour identifier or an integer
