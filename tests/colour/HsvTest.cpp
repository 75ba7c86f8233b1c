/*
 * Checks the conversion from RGB to hue, saturation and value, and the brightness decision, down
 * to the last bit. Hand-picked rows come first, then sweeps over all 16,777,216 inputs. The main
 * sweep compares against TExactHsv, which computes each quantity with the rationals of
 * ExactRational.h and rounds where the definition stores a double. The other sweeps check the
 * ranges and that IsBrightColor agrees with a Value of at least 70.
 */
#include "ExactRational.h"
#include "Hsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Rows are filled by position, so the field order must match the initialisers: components from 0
// to 255, hue in degrees, saturation and value in percent, then the expected brightness.
struct THsvRow {
    std::string Name;
    int R, G, B;
    double Hue, Saturation, Value;
    bool Bright;
};

// Taking int lets the sweeps count up to 256; a std::uint8_t counter would wrap from 255 to 0 and
// never end. Arguments must lie in 0 to 255, since the casts drop higher bits.
THsv Hsv(int R, int G, int B) {
    return RgbToHsv(static_cast<std::uint8_t>(R), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(B));
}

bool Bright(int R, int G, int B) {
    return IsBrightColor(static_cast<std::uint8_t>(R), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(B));
}

TEST(RgbToHsv, KnownColours) {
    // Violet shows the arithmetic: for 100, 50, 200 the maximum is 200 and the spread 150. Hue is
    // ((100 - 50) / 150 + 4) * 60 = 260, saturation 150 / 200 = 75 % and value 200 / 255 = 78.43
    // %.
    const THsvRow Rows[] = {
        {"black is a grey of hue 300", 0, 0, 0, 300, 0, 0, false},
        {"mid grey", 128, 128, 128, 300, 0, 50.19607843137255, false},
        {"silver", 192, 192, 192, 300, 0, 75.29411764705883, true},
        {"white", 255, 255, 255, 300, 0, 100, true},
        {"largest dark red", 178, 0, 0, 0, 100, 69.80392156862744, false},
        {"smallest bright red", 179, 0, 0, 0, 100, 70.19607843137256, true},
        {"pure red", 255, 0, 0, 0, 100, 100, true},
        {"pure green", 0, 255, 0, 120, 100, 100, true},
        {"pure blue", 0, 0, 255, 240, 100, 100, true},
        {"red and green share the maximum", 255, 255, 0, 60, 100, 100, true},
        {"green and blue share the maximum", 0, 255, 255, 180, 100, 100, true},
        {"red and blue share the maximum", 255, 0, 255, 300, 100, 100, true},
        {"red with more blue than green wraps below 360", 192, 0, 32, 350, 100, 75.29411764705883, true},
        {"pink", 224, 96, 160, 330, 57.142857142857146, 87.84313725490196, true},
        {"orange", 255, 128, 0, 30.11764705882353, 100, 100, true},
        {"largest reachable hue", 255, 0, 1, 359.7647058823529, 100, 100, true},
        {"violet", 100, 50, 200, 260, 75, 78.43137254901961, true},
        // Rounding after every operation would give 80.00000000000001, 69.99999999999999 and
        // 76.92307692307693 for these three.
        {"last bit: green sextant hue 80", 128, 192, 0, 80, 100, 75.29411764705883, true},
        {"last bit: green sextant hue 70", 160, 192, 0, 70, 100, 75.29411764705883, true},
        {"last bit: saturation of a dark red", 13, 3, 3, 0, 76.92307692307692, 5.098039215686274, false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const THsv Result = Hsv(Row.R, Row.G, Row.B);
        // The comparison is exact on purpose: a tolerance would hide the last-bit differences that
        // the final rows look for.
        EXPECT_EQ(Result.Hue, Row.Hue);
        EXPECT_EQ(Result.Saturation, Row.Saturation);
        EXPECT_EQ(Result.Value, Row.Value);
        EXPECT_EQ(Bright(Row.R, Row.G, Row.B), Row.Bright);
    }
}

// The exact value of each stored quantity, from rational arithmetic on the definitions, rounded
// once; each rounded result is read back exactly as the next formula reads it.
class TExactHsv {
public:
    // Values and saturations are computed up front. Hues start as NaN, meaning not yet computed,
    // with room for three offsets, 511 differences from -255 to 255 and 256 spreads.
    TExactHsv()
        : FSaturation(std::size_t{256} * 256), FHue(std::size_t{3} * 511 * 256, std::numeric_limits<double>::quiet_NaN()) {
        for (int CMax = 0; CMax < 256; ++CMax) {
            FValue[static_cast<std::size_t>(CMax)] =
                RoundToNearestDouble(Exact(std::int64_t{CMax}) * Exact(std::int64_t{100}) / Exact(std::int64_t{255}));
            for (int Delta = 0; Delta <= CMax; ++Delta) {
                // Black has a maximum of 0, so its saturation is set to 0 instead of dividing by
                // zero. For 13, 3, 3 this step gives 255 * 10 / 13, about 196.15, and the next
                // scales it to about 76.92.
                const double S255 =
                    CMax == 0
                        ? 0.0
                        : RoundToNearestDouble(Exact(std::int64_t{255}) * Exact(std::int64_t{Delta}) / Exact(std::int64_t{CMax}));
                FSaturation[Index(Delta, CMax)] =
                    RoundToNearestDouble(Exact(S255) * Exact(std::int64_t{100}) / Exact(std::int64_t{255}));
            }
        }
    }

    double Value(int CMax) const { return FValue[static_cast<std::size_t>(CMax)]; }
    double Saturation(int Delta, int CMax) const { return FSaturation[Index(Delta, CMax)]; }

    // Hue for the sextant whose offset is Offset (0 when red is largest, 2 for green, 4 for blue)
    // and the difference of the other two components; Delta 0 is a grey.
    double Hue(int Offset, int Difference, int Delta) {
        // A reference, so that the assignment below fills the cache. For 128, 192, 0 the offset is
        // 2, the difference -128 and the spread 192, giving slot (511 + 127) * 256 + 192 = 163520.
        double& Cached =
            FHue[static_cast<std::size_t>((Offset / 2) * 511 + Difference + 255) * 256 + static_cast<std::size_t>(Delta)];
        // Only NaN differs from itself, so this is true just until the slot has been filled.
        if (Cached != Cached) {
            // A grey has no spread to divide by. Its -1 becomes -60 degrees and then wraps to 300,
            // the hue that the table above expects for greys.
            const double HS = Delta == 0 ? -1.0
                                         : RoundToNearestDouble(Exact(std::int64_t{Difference}) / Exact(std::int64_t{Delta}) +
                                                                Exact(std::int64_t{Offset}));
            double HueDeg = RoundToNearestDouble(Exact(HS) * Exact(std::int64_t{60}));
            // Only red with more blue than green goes negative, apart from greys: 192, 0, 32 gives
            // -32 / 192 * 60 = -10, which wraps to 350.
            if (HueDeg < 0) HueDeg = RoundToNearestDouble(Exact(HueDeg) + Exact(std::int64_t{360}));
            Cached = HueDeg;
        }
        return Cached;
    }

private:
    static std::size_t Index(int Delta, int CMax) {
        return static_cast<std::size_t>(Delta) * 256 + static_cast<std::size_t>(CMax);
    }
    double FValue[256];
    std::vector<double> FSaturation;
    std::vector<double> FHue;
};

// Stricter than ==, which would accept -0.0 for 0.0.
bool SameBits(double A, double B) { return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B); }

TEST(RgbToHsv, EveryInputIsBitEqualToTheExactlyRoundedReference) {
    // Hue depends only on offset, difference and spread, so the cache needs at most 392,448 exact
    // computations for the whole sweep.
    TExactHsv Reference;
    long Mismatches = 0;
    for (int R = 0; R < 256; ++R)
        for (int G = 0; G < 256; ++G)
            for (int B = 0; B < 256; ++B) {
                const int CMax = std::max({R, G, B});
                const int Delta = CMax - std::min({R, G, B});
                // The first of red, green, blue that holds the maximum picks the sextant.
                const int Offset = R == CMax ? 0 : G == CMax ? 2 : 4;
                // The other two components are subtracted in cyclic order, which keeps the hue
                // rising from red through green to blue.
                const int Difference = Offset == 0 ? G - B : Offset == 2 ? B - R : R - G;
                const THsv Result = Hsv(R, G, B);
                const double Hue = Reference.Hue(Offset, Difference, Delta);
                const double Saturation = Reference.Saturation(Delta, CMax);
                const double Value = Reference.Value(CMax);
                if (SameBits(Result.Hue, Hue) && SameBits(Result.Saturation, Saturation) && SameBits(Result.Value, Value))
                    continue;
                // Every mismatch is counted, but only the first ten are printed.
                if (++Mismatches <= 10)
                    ADD_FAILURE() << "RGB " << R << ", " << G << ", " << B << ": got " << Result.Hue << ", " << Result.Saturation
                                  << ", " << Result.Value << "; exact " << Hue << ", " << Saturation << ", " << Value;
            }
    EXPECT_EQ(Mismatches, 0);
}

TEST(RgbToHsv, FieldsStayInTheirRanges) {
    double LargestHue = 0;
    for (int R = 0; R < 256; ++R)
        for (int G = 0; G < 256; ++G)
            for (int B = 0; B < 256; ++B) {
                const THsv Result = Hsv(R, G, B);
                // A NaN would fail here too, as its comparisons are false.
                ASSERT_TRUE(Result.Hue >= 0 && Result.Hue < 360) << R << ", " << G << ", " << B;
                ASSERT_TRUE(Result.Saturation >= 0 && Result.Saturation <= 100) << R << ", " << G << ", " << B;
                ASSERT_TRUE(Result.Value >= 0 && Result.Value <= 100) << R << ", " << G << ", " << B;
                LargestHue = std::max(LargestHue, Result.Hue);
            }
    // Reached by 255, 0, 1, where -1 / 255 * 60 wraps to just under 360.
    EXPECT_EQ(LargestHue, 359.7647058823529);
}

TEST(IsBrightColor, HoldsExactlyWhenTheLargestComponentIsAtLeast179) {
    for (int R = 0; R < 256; ++R)
        for (int G = 0; G < 256; ++G)
            for (int B = 0; B < 256; ++B) {
                // 70 % of 255 is 178.5, so 178 gives about 69.80 and 179 about 70.20; no component
                // lands on the threshold itself.
                const bool Expected = std::max({R, G, B}) >= 179;
                ASSERT_EQ(Bright(R, G, B), Expected) << R << ", " << G << ", " << B;
                ASSERT_EQ(Hsv(R, G, B).Value >= 70.0, Expected) << R << ", " << G << ", " << B;
            }
}

#ifdef BRIGHTCOLOURS_EXPECT_DOUBLE_LONG_DOUBLE
// This build exists to show that the results above do not lean on a wider long double.
TEST(Build, LongDoubleIsPlainDouble) { EXPECT_EQ(std::numeric_limits<long double>::digits, 53); }
#endif

}  // namespace
