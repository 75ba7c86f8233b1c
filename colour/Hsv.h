#pragma once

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

// True exactly when the Value that RgbToHsv gives for the colour is at least 70 percent.
bool IsBrightColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept;
