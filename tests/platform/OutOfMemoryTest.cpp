// A list that cannot get memory for another entry: the global operator new is replaced so that
// a test can make every large allocation fail.

#include "Application.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {
std::atomic<std::size_t> FailFrom{0};  // allocations of at least this size fail; 0: none does
}  // namespace

void OnAllocate(std::size_t Size) {
    const std::size_t Limit = FailFrom.load();
    if (Limit != 0 && Size >= Limit) throw std::bad_alloc();
}

#include "ReplacedNew.h"

namespace {

TEST(ListBoxStrings, WithoutMemoryForTheEntryTheListRefusesAndKeepsWhatItHolds) {
    // The texts and the ends grow in blocks; once a block of 64 KiB is needed, none can be had.
    // Long texts need a larger block of texts first, one-letter texts a larger block of ends.
    for (const char* Text : {"$00C00000", "x"}) {
        SCOPED_TRACE(Text);
        TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\nend\n"));
        TListBoxStrings& Items = *Form.ListBox1->Items;
        FailFrom = std::size_t{64} * 1024;
        int Added = 0;
        try {
            for (; Added < 1'000'000; ++Added) Items.Add(Text);
            FailFrom = 0;
            FAIL() << "every entry was added";
        } catch (const EOutOfResources& Error) {
            FailFrom = 0;
            EXPECT_EQ(Error.Message(), "Unable to insert a line");
        }
        ASSERT_GT(Added, 0);
        ASSERT_EQ(Items.Count(), Added);
        for (int I = 0; I < Added; ++I) ASSERT_EQ(Items.Get(I), Text) << I;
        // With memory again, the list goes on.
        Items.Add("clSilver");
        EXPECT_EQ(Items.Count(), Added + 1);
        EXPECT_EQ(Items.Get(Added), "clSilver");
    }
}

}  // namespace
