// Which entries of a list keep their object for assistive technology, on a clock of the test's own.

#include "qt/AccessibleEntries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using namespace std::chrono_literals;

// Entries kept as the list keeps them, but three kept and five retired at most, retired ones going
// after ten seconds of quiet; the objects that were forgotten, and the time, are the test's.
struct TEntriesOnAClock {
    TAccessibleEntries::TClock::time_point Now;
    std::set<TAccessibleEntries::TId> Forgotten;
    TAccessibleEntries Entries{{3, 5, 10s}, [this](TAccessibleEntries::TId Id) { Forgotten.insert(Id); }, [this] { return Now; }};

    // Rows First to Last, each found or else made with the identity 100 + its row.
    void Use(int First, int Last) {
        for (int Row = First; Row <= Last; ++Row)
            if (!Entries.Find(Row)) Entries.Add(Row, static_cast<TAccessibleEntries::TId>(100 + Row));
    }
};

TEST(AccessibleEntries, ARetiredEntryIsTheSameObjectWhenAskedForAgain) {
    TEntriesOnAClock Clock;
    Clock.Use(0, 5);  // 0, 1 and 2 retire
    EXPECT_EQ(Clock.Entries.Count(), 6U);
    EXPECT_TRUE(Clock.Forgotten.empty());
    EXPECT_EQ(Clock.Entries.Find(0), 100U);  // back among the kept, and 3 retires in its place
    EXPECT_EQ(Clock.Entries.Count(), 6U);
    EXPECT_EQ(Clock.Entries.Find(3), 103U);
}

TEST(AccessibleEntries, RetiredEntriesGoAfterAQuietWhileAndNotBefore) {
    TEntriesOnAClock Clock;
    Clock.Use(0, 5);
    // Asked about every few seconds, as a screen reader that is behind asks: all stay.
    for (int Step = 0; Step < 10; ++Step) {
        Clock.Now += 9s;
        Clock.Entries.Used();
    }
    EXPECT_EQ(Clock.Entries.Count(), 6U);
    // Quiet for longer than the while: the retired go at the next question, the kept stay.
    Clock.Now += 11s;
    Clock.Entries.Used();
    EXPECT_EQ(Clock.Forgotten, (std::set<TAccessibleEntries::TId>{100, 101, 102}));
    EXPECT_EQ(Clock.Entries.Count(), 3U);
    EXPECT_EQ(Clock.Entries.Find(5), 105U);
    EXPECT_EQ(Clock.Entries.Find(0), std::nullopt);
}

TEST(AccessibleEntries, TooManyRetiredEntriesGoTheFirstRetiredFirst) {
    TEntriesOnAClock Clock;
    Clock.Use(0, 9);  // 0 to 6 retire; the bound of five keeps 2 to 6
    EXPECT_EQ(Clock.Entries.Count(), 3U + 5U);
    EXPECT_EQ(Clock.Forgotten, (std::set<TAccessibleEntries::TId>{100, 101}));
    EXPECT_EQ(Clock.Entries.Find(2), 102U);
}

TEST(AccessibleEntries, EveryObjectGoesWithTheEntries) {
    std::set<TAccessibleEntries::TId> Forgotten;
    {
        TAccessibleEntries Entries({3, 5, 10s}, [&](TAccessibleEntries::TId Id) { Forgotten.insert(Id); });
        for (int Row = 0; Row < 6; ++Row) Entries.Add(Row, static_cast<TAccessibleEntries::TId>(Row));
    }
    EXPECT_EQ(Forgotten.size(), 6U);
}

}  // namespace
