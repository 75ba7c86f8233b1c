/*
 * Sends all 2^32 colour values through ColorToText and TextToColor, split among threads that share
 * only two atomics, a failure count and the smallest failing value.
 */
#include "Color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ColorText, EveryValueReadsBackToItself) {
    // hardware_concurrency may return 0, which would leave no threads and a division by zero.
    const unsigned Workers = std::max(2u, std::thread::hardware_concurrency());
    constexpr std::uint64_t Values = std::uint64_t{1} << 32;
    std::atomic<std::uint64_t> Failures{0};
    std::atomic<std::uint64_t> FirstFailure{Values};
    std::vector<std::thread> Threads;
    Threads.reserve(Workers);
    for (unsigned W = 0; W < Workers; ++W)
        Threads.emplace_back([&, W] {
            // Neighbouring slices share a bound, so no value is skipped or repeated.
            for (std::uint64_t V = W * Values / Workers, End = (W + 1) * Values / Workers; V < End; ++V) {
                const auto Color = static_cast<TColor>(static_cast<std::uint32_t>(V));
                if (TextToColor(ColorToText(Color)) == Color) continue;
                ++Failures;
                std::uint64_t Seen = FirstFailure.load();
                // A failed exchange reloads Seen, so the loop ends once V is stored or a smaller
                // failure is there.
                while (V < Seen && !FirstFailure.compare_exchange_weak(Seen, V)) {}
            }
        });
    for (auto& T : Threads) T.join();
    EXPECT_EQ(Failures.load(), 0u) << "first failing value: " << FirstFailure.load();
}

}  // namespace
