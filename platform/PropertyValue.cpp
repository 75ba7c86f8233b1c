/*
 * Turns a parsed value into the type that a property's setter takes, or raises EPropertyError with
 * what was expected and what was found. Each reader checks Kind before it uses Integer or Text,
 * then checks the range, length or name. Kinds are not converted: a quoted 'True' is no Boolean.
 */
#include "PropertyValue.h"

#include "Color.h"
#include "Errors.h"

#include <limits>
#include <utility>

namespace {
const char* KindName(TPropertyValue::TKind Kind) {
    switch (Kind) {
        case TPropertyValue::TKind::Integer: return "an integer";
        case TPropertyValue::TKind::String: return "a string";
        case TPropertyValue::TKind::Identifier: return "an identifier";
        case TPropertyValue::TKind::Set: return "a set";
    }
    return "a value";
}

[[noreturn]] void RaiseExpected(const char* Expected, const TPropertyValue& Value) {
    throw EPropertyError(std::string("expected ") + Expected + ", found " + KindName(Value.Kind));
}
}  // namespace

// Takes 64 bits so that the comparison comes before the narrowing. Both ends are allowed: with a
// Max of 8192, 8192 passes and 8193 raises.
int CheckRange(std::int64_t Value, int Min, int Max) {
    if (Value < Min || Value > Max)
        throw EPropertyError(std::to_string(Value) + " lies outside the range " + std::to_string(Min) + " to " +
                             std::to_string(Max));
    return static_cast<int>(Value);
}

int ReadInteger(const TPropertyValue& Value) {
    if (Value.Kind != TPropertyValue::TKind::Integer) RaiseExpected("an integer", Value);
    // 3000000000 raises an error here instead of wrapping to a negative int.
    return CheckRange(Value.Integer, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::string ReadString(const TPropertyValue& Value) {
    if (Value.Kind != TPropertyValue::TKind::String) RaiseExpected("a string", Value);
    // Counts bytes, not characters; the message gives the size rather than quoting the long text.
    if (Value.Text.size() > MaxTextLength)
        throw EPropertyError("a text of " + std::to_string(Value.Text.size()) + " bytes, longer than the " +
                             std::to_string(MaxTextLength) + " that it may have");
    return Value.Text;
}

// The names are compared with case, so the identifier true is an error.
bool ReadBoolean(const TPropertyValue& Value) {
    if (Value.Kind == TPropertyValue::TKind::Identifier) {
        if (Value.Text == "True") return true;
        if (Value.Text == "False") return false;
        throw EPropertyError("expected True or False, found " + Quoted(Value.Text));
    }
    RaiseExpected("True or False", Value);
}

std::string ReadIdentifier(const TPropertyValue& Value, const char* Expected) {
    if (Value.Kind != TPropertyValue::TKind::Identifier) RaiseExpected(Expected, Value);
    return Value.Text;
}

std::int32_t ReadColor(const TPropertyValue& Value) {
    if (Value.Kind == TPropertyValue::TKind::Integer) {
        // Accepts both the signed and the unsigned way of writing 32 bits.
        if (std::cmp_less(Value.Integer, std::numeric_limits<std::int32_t>::min()) ||
            std::cmp_greater(Value.Integer, std::numeric_limits<std::uint32_t>::max()))
            throw EPropertyError("colour out of range: " + std::to_string(Value.Integer));
        // Keeps the low 32 bits as they are: $80000005, which is 2147483653, becomes -2147483643,
        // the same colour as that negative number written directly.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value.Integer));
    }
    if (Value.Kind != TPropertyValue::TKind::Identifier) RaiseExpected("a colour", Value);
    if (const auto Color = FindIdentColor(Value.Text)) return *Color;
    throw EPropertyError("unknown colour " + Quoted(Value.Text));
}
