// Any 32-bit colour: its text has one of the two shapes and reads back to the same colour.

#include "Color.h"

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
    for (std::size_t I = 1; I < 9; ++I)
        if (!((Text[I] >= '0' && Text[I] <= '9') || (Text[I] >= 'A' && Text[I] <= 'F'))) return false;
    return true;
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
