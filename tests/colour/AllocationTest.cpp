// Counts every allocation through the global operator new, to show which operations make none.

#include "BrightColors.h"
#include "Hsv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

namespace {
// Atomic, because allocations of every thread are counted here.
std::atomic<long> Allocations{0};
}  // namespace

void OnAllocate(std::size_t) { ++Allocations; }

#include "ReplacedNew.h"

namespace {

// The allocations that Action makes.
template <class TAction>
long AllocationsOf(TAction&& Action) {
    // Only the difference counts, so earlier allocations do not matter: 7 before and 8 after give
    // 1. Allocations that other threads make meanwhile are included.
    const long Before = Allocations.load();
    Action();
    return Allocations.load() - Before;
}

int* volatile Escaped;  // an allocation stored here cannot be optimised away

// Guards the tests below: with a counter that never moved, their expected zeros would prove
// nothing.
TEST(Allocations, CountingReallySeesAnAllocation) {
    EXPECT_EQ(AllocationsOf([] { Escaped = new int(1); }), 1);
    delete Escaped;
}

TEST(Allocations, AWholeCatalogueWalkMakesNone) {
    long Entries = 0;
    EXPECT_EQ(AllocationsOf([&] { ListBrightColors([&](const TBrightColorEntry&) { ++Entries; }); }), 0);
    // Shows that the walk really ran, since an empty one would allocate nothing either.
    EXPECT_EQ(Entries, 296);
}

TEST(Allocations, ConversionAndBrightnessTestMakeNone) {
    double Sum = 0;
    int Bright = 0;
    EXPECT_EQ(AllocationsOf([&] {
                  // 52 reds, 86 greens and 256 blues make 1,144,832 colours, so even a rare
                  // allocation has many chances to show.
                  for (int R = 0; R < 256; R += 5)
                      for (int G = 0; G < 256; G += 3)
                          for (int B = 0; B < 256; ++B) {
                              const auto R8 = static_cast<std::uint8_t>(R);
                              const auto G8 = static_cast<std::uint8_t>(G);
                              const auto B8 = static_cast<std::uint8_t>(B);
                              const THsv Hsv = RgbToHsv(R8, G8, B8);
                              Sum += Hsv.Hue + Hsv.Saturation + Hsv.Value;
                              Bright += IsBrightColor(R8, G8, B8);
                          }
              }),
              0);
    // Using both totals keeps the conversions from being dropped as unused work.
    EXPECT_GT(Sum, 0);
    EXPECT_GT(Bright, 0);
}

}  // namespace
