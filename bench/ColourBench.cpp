// Speed of the colour logic. Run: build/default/bench/colour_bench

#include "BrightColors.h"
#include "Color.h"
#include "Hsv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The conversion written as plain double arithmetic, rounding after every operation. Its last bits
// are wrong for some colours; it is here only as the speed floor that the exact conversion is
// measured against. Kept out of line, as RgbToHsv is, so that both loops pay for one call a colour.
[[gnu::noinline]] THsv RgbToHsvRoundedEveryStep(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    const double CMin = std::min({R, G, B});
    const double CMax = std::max({R, G, B});
    const double Delta = CMax - CMin;
    // Black has CMax 0, so the test avoids 0 / 0 and gives saturation 0.
    const double S255 = CMax == 0 ? 0.0 : 255 * Delta / CMax;
    double HS;
    // Greys have Delta 0 and must not reach the divisions below. Their -1 becomes -60 degrees,
    // then 300 after the wrap, so a grey reports hue 300 rather than 0.
    if (S255 == 0)
        HS = -1;
    else if (R == CMax)
        HS = (G - B) / Delta;
    else if (G == CMax)
        HS = (B - R) / Delta + 2;
    else
        HS = (R - G) / Delta + 4;
    // HS counts sixths of the hue circle. For R=255, G=0, B=32 it is (0 - 32) / 255, about -0.125,
    // which gives -7.53 degrees and, after adding 360, 352.47.
    double HueDeg = HS * 60;
    if (HueDeg < 0) HueDeg += 360;
    return {HueDeg, S255 * 100 / 255, CMax * 100 / 255};
}

template <THsv (*Convert)(std::uint8_t, std::uint8_t, std::uint8_t) noexcept>
void EveryRgbInput(benchmark::State& State) {
    for (auto _ : State) {
        // The counters are int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int R = 0; R < 256; ++R)
            for (int G = 0; G < 256; ++G)
                for (int B = 0; B < 256; ++B) {
                    THsv Hsv = Convert(static_cast<std::uint8_t>(R), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(B));
                    benchmark::DoNotOptimize(Hsv);
                }
    }
    // One iteration converts 256 * 256 * 256 = 1 << 24 colours, so the reported rate is per
    // colour, not per pass.
    State.SetItemsProcessed(State.iterations() * (1 << 24));
}
BENCHMARK(EveryRgbInput<RgbToHsv>)->Name("RgbToHsv/every input")->Unit(benchmark::kMillisecond);
BENCHMARK(EveryRgbInput<RgbToHsvRoundedEveryStep>)
    ->Name("RgbToHsv rounded every step (floor)/every input")
    ->Unit(benchmark::kMillisecond);

void WholeCatalogueWalk(benchmark::State& State) {
    for (auto _ : State) ListBrightColors([](const TBrightColorEntry& Entry) { benchmark::DoNotOptimize(&Entry); });
}
BENCHMARK(WholeCatalogueWalk)->Name("ListBrightColors/whole walk")->Unit(benchmark::kMicrosecond);

// The catalogue's colours, the texts of which the list shows.
std::vector<TColor> CatalogueColors() {
    std::vector<TColor> Colors;
    ListBrightColors([&](const TBrightColorEntry& Entry) { Colors.push_back(Entry.Color); });
    return Colors;
}

void WriteText(benchmark::State& State, std::vector<TColor> Colors) {
    std::size_t I = 0;
    for (auto _ : State) {
        std::string Text = ColorToText(Colors[I]);
        benchmark::DoNotOptimize(Text);
        // The index wraps by comparison, which keeps a division out of the timed loop. Colors must
        // not be empty, since an element is read before the size is looked at.
        if (++I == Colors.size()) I = 0;
    }
}
BENCHMARK_CAPTURE(WriteText, "ColorToText/catalogue colours", CatalogueColors());
BENCHMARK_CAPTURE(WriteText, "ColorToText/last identifier", std::vector<TColor>{static_cast<TColor>(0x80000008)});
BENCHMARK_CAPTURE(WriteText, "ColorToText/spread values", [] {
    std::vector<TColor> Colors;
    Colors.reserve(4096);
    // The unsigned product wraps modulo 2^32, and the odd multiplier keeps all 4096 values
    // distinct. A value without a table row costs a full search and then HexText.
    for (std::uint32_t I = 0; I < 4096; ++I) Colors.push_back(static_cast<TColor>(I * 0x9E3779B9u));
    return Colors;
}());

void ReadText(benchmark::State& State, std::vector<std::string> Texts) {
    std::size_t I = 0;
    for (auto _ : State) {
        TColor Color = TextToColor(Texts[I]);
        benchmark::DoNotOptimize(Color);
        if (++I == Texts.size()) I = 0;
    }
}
BENCHMARK_CAPTURE(ReadText, "TextToColor/hexadecimal", [] {
    std::vector<std::string> Texts;
    for (const TColor C : CatalogueColors())
        if (C != 0x00C0C0C0) Texts.push_back(ColorToText(C));
    return Texts;
}());
BENCHMARK_CAPTURE(ReadText, "TextToColor/every identifier", [] {
    std::vector<std::string> Texts;
    Texts.reserve(ColorIdentTable.size());
    // The search runs from the first row, so cycling through all names averages the cost of early
    // and late matches.
    for (const auto& Row : ColorIdentTable) Texts.emplace_back(Row.Name);
    return Texts;
}());
BENCHMARK_CAPTURE(ReadText, "TextToColor/last identifier", std::vector<std::string>{"clWindowText"});

}  // namespace
