#include "Hsv.h"

#include <algorithm>
#include <bit>
#include <cfloat>

// Every double operation below must round to double at once; an evaluation in a wider format
// (x87 without SSE) would round twice.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double");

namespace {

// 2^Exponent for exponents in the normal range.
double TwoToThe(int Exponent) noexcept { return std::bit_cast<double>(static_cast<std::uint64_t>(Exponent + 1023) << 52); }

// (S255 * 100) / 255 rounded once. Rounding the product and then the quotient, as two double
// operations would, is off by one unit in the last place for some colours (13, 3, 3 among them),
// so the quotient is formed in integers: S255 = Significand * 2^Exponent, and
// Significand * 1600 / 255 has 55 or 56 bits, at least two more than a double keeps. Its integer
// part, with the lowest bit set when the division leaves a remainder (rounding to odd), keeps
// enough of the discarded part for the one rounding to nearest that the conversion makes.
double SaturationOf(double S255) noexcept {
    if (S255 == 0) return 0;  // otherwise S255 >= 1, a normal number
    const auto Bits = std::bit_cast<std::uint64_t>(S255);
    const int Exponent = static_cast<int>(Bits >> 52) - 1075;
    const std::uint64_t Significand = (Bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const std::uint64_t Numerator = Significand * 1600;  // < 2^53 * 1600 < 2^64
    std::uint64_t Quotient = Numerator / 255;
    if (Numerator % 255 != 0) Quotient |= 1;
    // Quotient < 2^57 converts through the signed type; the power of two scales exactly.
    return static_cast<double>(static_cast<std::int64_t>(Quotient)) * TwoToThe(Exponent - 4);
}

}  // namespace

THsv RgbToHsv(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    const std::uint8_t CMin = std::min({R, G, B});
    const std::uint8_t CMax = std::max({R, G, B});
    const int Delta = CMax - CMin;

    const double S255 = CMax == 0 ? 0.0 : (255.0 * Delta) / CMax;

    // Hue in sextants. The offsets 2 and 4 are added to the integer numerator, so that each case
    // is a single division of exact integers and rounds once.
    double HS;
    if (S255 == 0)
        HS = -1;  // a grey: black and white included
    else if (R == CMax)
        HS = static_cast<double>(G - B) / Delta;
    else if (G == CMax)
        HS = static_cast<double>(B - R + 2 * Delta) / Delta;
    else
        HS = static_cast<double>(R - G + 4 * Delta) / Delta;

    double HueDeg = HS * 60;
    if (HueDeg < 0) HueDeg += 360;

    return {HueDeg, SaturationOf(S255), HsvDetail::ValueOf(CMax)};
}
