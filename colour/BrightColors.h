#pragma once

#include "Color.h"
#include "Hsv.h"

#include <array>
#include <concepts>
#include <string>

// One entry of the catalogue: a bright grid colour and its text.
struct TBrightColorEntry {
    TColor Color;
    std::string Text;
};

namespace BrightColors {
// The levels that each component takes on the grid: from 0 in steps of 32 while below 256.
inline constexpr std::array<std::uint8_t, 8> GridLevels = [] {
    std::array<std::uint8_t, 8> Levels{};
    for (int I = 0, Level = 0; Level < 256; ++I, Level += 32)
        Levels[static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(Level);
    return Levels;
}();
}  // namespace BrightColors

// Hands every bright colour of the grid to Consumer, one entry at a time, red outermost, then
// green, then blue, each in increasing order: 296 entries. The entry lives for the call only.
// An exception from Consumer ends the walk and reaches the caller unchanged.
template <std::invocable<const TBrightColorEntry&> TConsumer>
void ListBrightColors(TConsumer&& Consumer) {
    using BrightColors::GridLevels;
    for (const std::uint8_t R : GridLevels)
        for (const std::uint8_t G : GridLevels)
            for (const std::uint8_t B : GridLevels) {
                if (!IsBrightColor(R, G, B)) continue;
                const TColor Color = MakeColor(R, G, B);
                const TBrightColorEntry Entry{Color, ColorToText(Color)};
                Consumer(Entry);
            }
}
