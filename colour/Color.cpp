#include "Color.h"

#include "Exception.h"

#include <algorithm>
#include <limits>

namespace {

// ---- Finding rows --------------------------------------------------------------------------
// Values and names are unique, so the first matching row is the only one. The 49 rows are searched
// from first to last: faster tables save no time that a person notices (colour_bench and
// window_bench; the developers' document gives the figures).

char UpperAscii(char C) noexcept { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

bool SameIgnoringAsciiCase(std::string_view A, std::string_view B) noexcept {
    return A.size() == B.size() && std::ranges::equal(A, B, [](char X, char Y) { return UpperAscii(X) == UpperAscii(Y); });
}

// Each byte's value as a hexadecimal digit, or -1.
constexpr auto HexDigits = [] {
    std::array<std::int8_t, 256> Digits{};
    Digits.fill(-1);
    for (char C = '0'; C <= '9'; ++C) Digits[static_cast<unsigned char>(C)] = static_cast<std::int8_t>(C - '0');
    for (char C = 'A'; C <= 'F'; ++C) {
        Digits[static_cast<unsigned char>(C)] = static_cast<std::int8_t>(C - 'A' + 10);
        Digits[static_cast<unsigned char>(C - 'A' + 'a')] = static_cast<std::int8_t>(C - 'A' + 10);
    }
    return Digits;
}();

// The row whose value is Color, or -1.
int RowOfValue(TColor Color) noexcept {
    for (std::size_t Row = 0; Row < ColorIdentTable.size(); ++Row)
        if (ColorIdentTable[Row].Value == Color) return static_cast<int>(Row);
    return -1;
}

// The row whose name matches Text ignoring ASCII letter case, or -1.
int RowOfName(std::string_view Text) noexcept {
    for (std::size_t Row = 0; Row < ColorIdentTable.size(); ++Row)
        if (SameIgnoringAsciiCase(Text, ColorIdentTable[Row].Name)) return static_cast<int>(Row);
    return -1;
}

// ---- Writing -------------------------------------------------------------------------------

// "$" and the 32 bits as eight upper-case hexadecimal digits, the most significant first.
std::string HexText(std::uint32_t Bits) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string Text(9, '$');
    for (std::size_t I = 8; I >= 1; --I, Bits >>= 4) Text[I] = Digits[Bits & 0xFu];
    return Text;
}

// ---- Reading integers -----------------------------------------------------------------------

[[noreturn]] void RaiseNotAnInteger(std::string_view Text) {
    std::string Message;
    Message.reserve(Text.size() + 32);
    Message += '\'';
    Message += Text;
    Message += "' is not a valid integer value";
    throw EConvertError(std::move(Message));
}

// The digits after a hexadecimal prefix, up to the end of the text; nothing on a non-digit, on no
// digit at all, or on more than eight significant digits.
bool ReadHex(std::string_view Digits, std::int32_t& Value) noexcept {
    if (Digits.empty()) return false;
    std::size_t Zeros = 0;
    while (Zeros < Digits.size() && Digits[Zeros] == '0') ++Zeros;
    Digits.remove_prefix(Zeros);
    if (Digits.size() > 8) return false;
    std::uint32_t Bits = 0;
    int Invalid = 0;
    for (const char C : Digits) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): the table holds digit values, -1 for none
        const int D = HexDigits[static_cast<unsigned char>(C)];
        Invalid |= D;  // negative once any byte is no digit
        Bits = (Bits << 4) | static_cast<std::uint32_t>(D & 15);
    }
    if (Invalid < 0) return false;
    Value = static_cast<std::int32_t>(Bits);
    return true;
}

// An optional sign followed by decimal digits up to the end of the text, within the 32-bit range.
bool ReadDecimal(std::string_view Text, std::int32_t& Value) noexcept {
    bool Negative = false;
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+')) {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty()) return false;
    const std::int64_t Limit = Negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t Magnitude = 0;
    for (const char C : Text) {
        if (C < '0' || C > '9') return false;
        Magnitude = Magnitude * 10 + (C - '0');
        if (Magnitude > Limit) return false;
    }
    Value = static_cast<std::int32_t>(Negative ? -Magnitude : Magnitude);
    return true;
}

bool ReadInteger(std::string_view Text, std::int32_t& Value) noexcept {
    std::size_t Blanks = 0;
    while (Blanks < Text.size() && Text[Blanks] == ' ') ++Blanks;
    Text.remove_prefix(Blanks);
    if (Text.starts_with('$') || Text.starts_with('x') || Text.starts_with('X')) return ReadHex(Text.substr(1), Value);
    if (Text.starts_with("0x") || Text.starts_with("0X")) return ReadHex(Text.substr(2), Value);
    return ReadDecimal(Text, Value);
}

}  // namespace

std::optional<std::string_view> FindColorIdent(TColor Color) noexcept {
    if (const int Row = RowOfValue(Color); Row >= 0) return ColorIdentTable[static_cast<std::size_t>(Row)].Name;
    return std::nullopt;
}

std::optional<TColor> FindIdentColor(std::string_view Text) noexcept {
    if (const int Row = RowOfName(Text); Row >= 0) return ColorIdentTable[static_cast<std::size_t>(Row)].Value;
    return std::nullopt;
}

std::int32_t TextToInteger(std::string_view Text) {
    std::int32_t Value;
    if (!ReadInteger(Text, Value)) RaiseNotAnInteger(Text);
    return Value;
}

std::string ColorToText(TColor Color) {
    if (const int Row = RowOfValue(Color); Row >= 0) return std::string(ColorIdentTable[static_cast<std::size_t>(Row)].Name);
    return HexText(static_cast<std::uint32_t>(Color));
}

TColor TextToColor(std::string_view Text) {
    if (const int Row = RowOfName(Text); Row >= 0) return ColorIdentTable[static_cast<std::size_t>(Row)].Value;
    return TextToInteger(Text);
}
