#pragma once

#include <algorithm>
#include <cstdint>

// Hue in degrees [0, 360), saturation and value in percent [0, 100].
struct THsv {
    double Hue;
    double Saturation;
    double Value;
};

// Converts 8-bit red, green and blue into hue, saturation and value. Every field is the exact value
// of its formula over the stored quantities it reads, rounded once to the nearest double, so the
// result is the same bit for bit whatever floating-point formats the compiler offers beyond double.
THsv RgbToHsv(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept;

namespace HsvDetail {
// Value: (CMax * 100) / 255. Both operands are exact, so one IEEE division rounds it once.
inline double ValueOf(int CMax) noexcept { return CMax * 100.0 / 255.0; }
}  // namespace HsvDetail

// True exactly when the Value that RgbToHsv gives for the colour is at least 70 percent. Value
// depends on the largest component alone, and this is the same computation that RgbToHsv makes.
inline bool IsBrightColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    return HsvDetail::ValueOf(std::max({R, G, B})) >= 70.0;
}
