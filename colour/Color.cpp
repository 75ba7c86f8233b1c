#include "Color.h"

#include "Exception.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// ---- Finding rows quickly -------------------------------------------------------------------
// Values and names are unique, so the first matching row is the only one, and any way of finding
// it gives the result of a search from the first row to the last. Both searches go through small
// open-addressed tables built at compile time, because texts are written and read once per list
// entry and a linear search over 49 rows costs several times the rest of the work.

// Big-endian hosts only: words are always handled with the first byte lowest.
[[maybe_unused]] constexpr std::uint64_t ByteSwap(std::uint64_t Word) noexcept {
    std::uint64_t Swapped = 0;
    for (int I = 0; I < 8; ++I, Word >>= 8) Swapped = (Swapped << 8) | (Word & 0xFF);
    return Swapped;
}

constexpr std::size_t SlotCount = 512;  // a power of two, ten times the 49 rows: few probes
using TSlots = std::array<std::int8_t, SlotCount>;

template <class THash>
constexpr TSlots BuildSlots(THash Hash) {
    TSlots Slots{};
    Slots.fill(-1);
    for (std::size_t Row = 0; Row < ColorIdentTable.size(); ++Row) {
        std::size_t Slot = Hash(Row);
        while (Slots[Slot] >= 0) Slot = (Slot + 1) % SlotCount;
        Slots[Slot] = static_cast<std::int8_t>(Row);
    }
    return Slots;
}

constexpr std::size_t SlotOfValue(TColor Value) noexcept { return (static_cast<std::uint32_t>(Value) * 0x9E3779B1u) >> 23; }

constexpr TSlots ValueSlots = BuildSlots([](std::size_t Row) { return SlotOfValue(ColorIdentTable[Row].Value); });

constexpr std::size_t LongestName = [] {
    std::size_t Longest = 0;
    for (const TIdentMapEntry& Entry : ColorIdentTable) Longest = std::max(Longest, Entry.Name.size());
    return Longest;
}();

// A text of at most LongestName bytes with its ASCII letters upper-cased, packed into 64-bit words
// and padded with zero bytes, so that comparing two names ignoring letter case is comparing words.
struct TFoldedName {
    std::array<std::uint64_t, (LongestName + 7) / 8> Words{};
    std::size_t Size = 0;
    friend constexpr bool operator==(const TFoldedName&, const TFoldedName&) = default;
};

// Subtracts 0x20 from every byte from 'a' to 'z'; every other byte stays. Each byte is handled on
// its own: no carry crosses from one byte into the next.
constexpr std::uint64_t UpperAsciiLetters(std::uint64_t Word) noexcept {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    const std::uint64_t Low7 = Word & (0x7F * Ones);
    const std::uint64_t Ascii = ~Word & (0x80 * Ones);
    const std::uint64_t AtLeastA = Low7 + (0x80 - 'a') * Ones;    // high bit set where Low7 >= 'a'
    const std::uint64_t AboveZ = Low7 + (0x80 - 'z' - 1) * Ones;  // high bit set where Low7 > 'z'
    const std::uint64_t Lower = Ascii & AtLeastA & ~AboveZ;
    return Word - (Lower >> 2);
}

// N <= 8 bytes of Text from Offset, the first in the lowest byte, the rest zero.
constexpr std::uint64_t LoadBytes(std::string_view Text, std::size_t Offset, std::size_t N) noexcept {
    std::uint64_t Word = 0;
    for (std::size_t I = 0; I < N; ++I) Word |= std::uint64_t{static_cast<unsigned char>(Text[Offset + I])} << (8 * I);
    return Word;
}

// Eight bytes of Text from Offset, as LoadBytes gives them, in one load at run time.
constexpr std::uint64_t LoadWord(std::string_view Text, std::size_t Offset) noexcept {
    if (std::is_constant_evaluated()) return LoadBytes(Text, Offset, 8);
    std::uint64_t Word;
    std::memcpy(&Word, Text.data() + Offset, sizeof Word);
    if constexpr (std::endian::native == std::endian::big) Word = ByteSwap(Word);
    return Word;
}

constexpr TFoldedName Fold(std::string_view Text) noexcept {  // Text.size() <= LongestName
    TFoldedName Name;
    Name.Size = Text.size();
    const std::size_t Full = Text.size() / 8;
    const std::size_t Tail = Text.size() % 8;
    // Each word is folded as it is loaded: a second pass over the words in memory would read them
    // back wider than they were written, which stalls.
    for (std::size_t W = 0; W < Full; ++W) Name.Words[W] = UpperAsciiLetters(LoadWord(Text, 8 * W));
    // The last few bytes: from the word that ends with the text, where the text is long enough.
    if (Tail != 0)
        Name.Words[Full] =
            UpperAsciiLetters(Full > 0 ? LoadWord(Text, Text.size() - 8) >> (8 * (8 - Tail)) : LoadBytes(Text, 0, Tail));
    return Name;
}

constexpr std::size_t SlotOfName(const TFoldedName& Name) noexcept {
    std::uint64_t Hash = Name.Size;
    int Rotation = 0;
    for (const std::uint64_t Word : Name.Words) Hash ^= std::rotl(Word, Rotation += 17);
    return static_cast<std::size_t>((Hash * 0x9E3779B97F4A7C15u) >> 55);
}

constexpr auto FoldedNames = [] {
    std::array<TFoldedName, ColorIdentTable.size()> Names{};
    for (std::size_t Row = 0; Row < Names.size(); ++Row) Names[Row] = Fold(ColorIdentTable[Row].Name);
    return Names;
}();

constexpr TSlots NameSlots = BuildSlots([](std::size_t Row) { return SlotOfName(FoldedNames[Row]); });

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

// The row whose value is Color, or -1. (The lookups return plain integers: an optional returned
// through memory costs more than the rest of a lookup.)
int RowOfValue(TColor Color) noexcept {
    for (std::size_t Slot = SlotOfValue(Color); ValueSlots[Slot] >= 0; Slot = (Slot + 1) % SlotCount)
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): the slots hold row numbers, -1 for none
        if (ColorIdentTable[static_cast<std::size_t>(ValueSlots[Slot])].Value == Color) return ValueSlots[Slot];
    return -1;
}

// The row whose name matches Text ignoring ASCII letter case, or -1.
int RowOfName(std::string_view Text) noexcept {
    // Every identifier begins with "cl"; the hexadecimal texts of the list leave here.
    if (Text.size() < 2 || Text.size() > LongestName || (Text[0] | 0x20) != 'c' || (Text[1] | 0x20) != 'l') return -1;
    const TFoldedName Name = Fold(Text);
    for (std::size_t Slot = SlotOfName(Name); NameSlots[Slot] >= 0; Slot = (Slot + 1) % SlotCount)
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): the slots hold row numbers, -1 for none
        if (FoldedNames[static_cast<std::size_t>(NameSlots[Slot])] == Name) return NameSlots[Slot];
    return -1;
}

// ---- Writing -------------------------------------------------------------------------------

// "$" and the 32 bits as eight upper-case hexadecimal digits. The digits are formed together in
// one 64-bit word, the most significant digit in its lowest byte: the byte order reversed, then
// each byte's two nibbles spread into two bytes, then each nibble turned into its digit.
std::string HexText(std::uint32_t Bits) {
    std::uint64_t Word = (Bits >> 24) | ((Bits >> 8) & 0xFF00u) | ((Bits << 8) & 0xFF0000u) | (Bits << 24);
    Word = ((Word & 0xFFFF0000u) << 16) | (Word & 0xFFFFu);
    Word = ((Word & 0x0000FF000000FF00u) << 8) | (Word & 0x000000FF000000FFu);
    Word = ((Word & 0x000F000F000F000Fu) << 8) | ((Word & 0x00F000F000F000F0u) >> 4);
    // '0' + n, and 7 more for 10 to 15, the nibbles that carry into the 0x10 bit once 6 is added.
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    const std::uint64_t Letters = ((Word + 6 * Ones) >> 4) & Ones;
    Word += '0' * Ones + 7 * Letters;
    if constexpr (std::endian::native == std::endian::big) Word = ByteSwap(Word);

    std::string Text(9, '$');
    std::memcpy(Text.data() + 1, &Word, sizeof Word);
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
