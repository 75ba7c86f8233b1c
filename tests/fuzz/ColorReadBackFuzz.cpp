// Any 32-bit colour: its text has one of the two shapes and reads back to the same colour.

#include "Color.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool HasTextShape(const std::string& Text) {
    for (const TIdentMapEntry& Entry : ColorIdentTable)
        if (Text == Entry.Name) return true;
    if (Text.size() != 9 || Text[0] != '$') return false;
    const auto UpperHexDigit = [](char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); };
    return std::all_of(Text.begin() + 1, Text.end(), UpperHexDigit);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size != sizeof(std::uint32_t)) return -1;  // not worth keeping in the corpus
    std::uint32_t Bits = 0;
    std::memcpy(&Bits, Data, sizeof Bits);
    const auto Color = static_cast<TColor>(Bits);
    const std::string Text = ColorToText(Color);
    if (!HasTextShape(Text) || TextToColor(Text) != Color) std::abort();
    return 0;
}
