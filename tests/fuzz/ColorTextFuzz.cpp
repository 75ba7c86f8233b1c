// Any bytes as a colour text: TextToColor gives what a small, plain reading of the rules gives,
// the value or the exact error message.

#include "Color.h"
#include "Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

bool SameIgnoringAsciiCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (Upper(A[I]) != Upper(B[I])) return false;
    return true;
}

int DigitValue(char C, int Base) {
    int D = 99;
    if (C >= '0' && C <= '9') D = C - '0';
    if (C >= 'A' && C <= 'F') D = C - 'A' + 10;
    if (C >= 'a' && C <= 'f') D = C - 'a' + 10;
    return D < Base ? D : -1;
}

// The digits of Text in Base, all of them, at least one, below Limit.
std::optional<std::uint64_t> Number(std::string_view Text, int Base, std::uint64_t Limit) {
    if (Text.empty()) return std::nullopt;
    std::uint64_t Value = 0;
    for (const char C : Text) {
        const int D = DigitValue(C, Base);
        if (D < 0) return std::nullopt;
        Value = Value * static_cast<std::uint64_t>(Base) + static_cast<std::uint64_t>(D);
        if (Value >= Limit) return std::nullopt;
    }
    return Value;
}

// The rules read plainly: a name of the table in any ASCII letter case; else blanks, then "$",
// "x", "X", "0x" or "0X" and hexadecimal digits for the 32 bits, or a sign and decimal digits
// within the signed 32-bit range.
std::optional<TColor> Oracle(std::string_view Text) {
    for (const TIdentMapEntry& Entry : ColorIdentTable)
        if (SameIgnoringAsciiCase(Text, Entry.Name)) return Entry.Value;
    while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
    std::string_view Hex;
    if (Text.starts_with("0x") || Text.starts_with("0X"))
        Hex = Text.substr(2);
    else if (Text.starts_with("$") || Text.starts_with("x") || Text.starts_with("X"))
        Hex = Text.substr(1);
    if (Hex.data() != nullptr) {
        const auto Bits = Number(Hex, 16, std::uint64_t{1} << 32);
        if (!Bits) return std::nullopt;
        return static_cast<TColor>(static_cast<std::uint32_t>(*Bits));
    }
    const bool Negative = Text.starts_with("-");
    if (Negative || Text.starts_with("+")) Text.remove_prefix(1);
    const auto Magnitude = Number(Text, 10, Negative ? (std::uint64_t{1} << 31) + 1 : std::uint64_t{1} << 31);
    if (!Magnitude) return std::nullopt;
    return static_cast<TColor>(Negative ? -static_cast<std::int64_t>(*Magnitude) : static_cast<std::int64_t>(*Magnitude));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const std::optional<TColor> Expected = Oracle(Text);
    try {
        const TColor Color = TextToColor(Text);
        if (!Expected || *Expected != Color) std::abort();
    } catch (const EConvertError& Error) {
        if (Expected || Error.Message() != "'" + std::string(Text) + "' is not a valid integer value") std::abort();
    }
    return 0;
}
