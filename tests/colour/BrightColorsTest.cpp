/*
 * Checks the catalogue that ListBrightColors hands out entry by entry: its content, texts, order
 * and repeatability, and what happens when the consumer throws. Most tests gather a whole walk
 * through Catalogue and compare it with fixed rows or with a list built here by an independent
 * rule. The channel helpers split a colour again where a test looks at its levels.
 */
#include "BrightColors.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::vector<TBrightColorEntry> Catalogue() {
    std::vector<TBrightColorEntry> Entries;
    ListBrightColors([&](const TBrightColorEntry& Entry) { Entries.push_back(Entry); });
    return Entries;
}

// Red is the lowest byte and blue the third, the reverse of reading order: $00C02000 gives red 0,
// green 32 and blue 192.
int Red(TColor C) { return C & 0xFF; }
int Green(TColor C) { return (C >> 8) & 0xFF; }
int Blue(TColor C) { return (C >> 16) & 0xFF; }

TEST(ListBrightColors, KnownPositions) {
    const auto Entries = Catalogue();
    ASSERT_EQ(Entries.size(), 296u);
    // The positions follow from the grid order. With red 0, the six greens below 192 have two
    // bright blues each, which fill 1 to 12, so green 192 with blue 0 is at 13. Six red blocks of
    // 28 end at 168, so red 192 begins at 169.
    const struct {
        std::size_t Position;  // from 1
        int R, G, B;
        const char* Text;
    } Rows[] = {
        {1, 0, 0, 192, "$00C00000"},       {2, 0, 0, 224, "$00E00000"},   {3, 0, 32, 192, "$00C02000"},
        {4, 0, 32, 224, "$00E02000"},      {13, 0, 192, 0, "$0000C000"},  {169, 192, 0, 0, "$000000C0"},
        {223, 192, 192, 192, "clSilver"},  {233, 224, 0, 0, "$000000E0"}, {295, 224, 224, 192, "$00C0E0E0"},
        {296, 224, 224, 224, "$00E0E0E0"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE("position " + std::to_string(Row.Position));
        const auto& Entry = Entries[Row.Position - 1];
        EXPECT_EQ(Entry.Color, MakeColor(static_cast<std::uint8_t>(Row.R), static_cast<std::uint8_t>(Row.G),
                                         static_cast<std::uint8_t>(Row.B)));
        EXPECT_EQ(Entry.Text, Row.Text);
    }
}

TEST(ListBrightColors, IsEveryGridColourWithAComponentAt192Or224InGridOrder) {
    std::vector<TColor> Expected;
    for (int R = 0; R < 256; R += 32)
        for (int G = 0; G < 256; G += 32)
            for (int B = 0; B < 256; B += 32)
                if (R >= 192 || G >= 192 || B >= 192) Expected.push_back(R | G << 8 | B << 16);

    const auto Entries = Catalogue();
    std::vector<TColor> Colors;
    std::set<TColor> UniqueColors;
    std::set<std::string> UniqueTexts;
    int Identifiers = 0;
    for (const auto& Entry : Entries) {
        Colors.push_back(Entry.Color);
        UniqueColors.insert(Entry.Color);
        UniqueTexts.insert(Entry.Text);
        EXPECT_EQ(Entry.Text, ColorToText(Entry.Color));
        // A text that does not begin with a dollar sign is a colour's name.
        if (Entry.Text[0] != '$') ++Identifiers;
    }
    EXPECT_EQ(Colors, Expected);
    EXPECT_EQ(UniqueColors.size(), 296u);
    EXPECT_EQ(UniqueTexts.size(), 296u);
    EXPECT_EQ(Identifiers, 1);  // clSilver
    for (const char* Dark : {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray"})
        EXPECT_EQ(UniqueTexts.count(Dark), 0u) << Dark;
    // 160 is the last level below 192, so this grey is the nearest miss.
    for (const TColor Dark : {MakeColor(160, 160, 160), MakeColor(128, 128, 128), MakeColor(0, 0, 0)})
        EXPECT_EQ(UniqueColors.count(Dark), 0u) << Dark;
}

TEST(ListBrightColors, ComesInBlocksByRedLevel) {
    std::vector<int> PerRedLevel(8);
    for (const auto& Entry : Catalogue()) ++PerRedLevel[static_cast<std::size_t>(Red(Entry.Color) / 32)];
    // Below red 192, the 36 pairs of dark green and blue drop out of 64, leaving 28; from 192 on
    // all 64 stay. Together 6 * 28 + 2 * 64 = 296.
    EXPECT_EQ(PerRedLevel, (std::vector<int>{28, 28, 28, 28, 28, 28, 64, 64}));
    const auto Entries = Catalogue();
    for (std::size_t I = 1; I < Entries.size(); ++I) {
        const auto Before = std::make_tuple(Red(Entries[I - 1].Color), Green(Entries[I - 1].Color), Blue(Entries[I - 1].Color));
        const auto After = std::make_tuple(Red(Entries[I].Color), Green(Entries[I].Color), Blue(Entries[I].Color));
        // Strictly less, so this rules out duplicates as well as a wrong order, with red weighing
        // most and blue least.
        EXPECT_LT(Before, After) << "at position " << I + 1;
    }
}

TEST(ListBrightColors, TwoWalksHandOverTheSameSequence) {
    const auto First = Catalogue();
    const auto Second = Catalogue();
    ASSERT_EQ(First.size(), Second.size());
    for (std::size_t I = 0; I < First.size(); ++I) {
        EXPECT_EQ(First[I].Color, Second[I].Color);
        EXPECT_EQ(First[I].Text, Second[I].Text);
    }
}

TEST(ListBrightColors, AnErrorFromTheConsumerEndsTheWalkAndReachesTheCaller) {
    // A type of this test's own, so the handler below cannot catch an error from elsewhere.
    struct TStop {
        int Entry;
    };
    // The first and last entries are the edges; 223 is the one with a name for its text.
    for (const int StopAt : {1, 2, 223, 296}) {
        SCOPED_TRACE("stop at entry " + std::to_string(StopAt));
        std::vector<std::string> Seen;
        try {
            ListBrightColors([&](const TBrightColorEntry& Entry) {
                Seen.push_back(Entry.Text);
                if (std::cmp_equal(Seen.size(), StopAt)) throw TStop{StopAt};
            });
            ADD_FAILURE() << "the error did not reach the caller";
        } catch (const TStop& Stop) {
            EXPECT_EQ(Stop.Entry, StopAt);
        }
        // Nothing was handed over after the throw.
        EXPECT_EQ(Seen.size(), static_cast<std::size_t>(StopAt));
    }
}

}  // namespace
