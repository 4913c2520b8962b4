/*
 * Checks that clearing and restoring counts stay within the given bounds and ignore unusable
 * input. Both tests use local counters, with one more than the count passed in, to show that the
 * extra one is left alone.
 */
#include "game/levels/SuperCounterCounts.h"

#include "game/levels/AreaTable.h"
#include "game/levels/SuperCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(SuperCounterCountsTest, ClearAreaOnlyTouchesThatAreasCounters)
{
    AreaRecord* savedAreas = gAreas;
    const int32_t savedCount = gAreaCount;
    SuperCounterRecord counters[3];
    for (SuperCounterRecord& c : counters)
        c.collected = 5;
    AreaRecord areas[2];
    areas[1].superCounters = counters;
    areas[1].superCounterCount = 2;
    gAreas = areas;
    gAreaCount = 2;
    // -1, 2 and 99 are outside the table of two, and area 0 has no counters.
    for (int32_t index : {-1, 0, 2, 99})
        SuperCounters_ClearArea(index);
    EXPECT_EQ(counters[0].collected, 5);
    SuperCounters_ClearArea(1);
    EXPECT_EQ(counters[0].collected, 0);
    EXPECT_EQ(counters[1].collected, 0);
    EXPECT_EQ(counters[2].collected, 5) << "beyond the area's count";
    // The table is a local array, so the global pointer must not outlive it.
    gAreas = savedAreas;
    gAreaCount = savedCount;
}

TEST(SuperCounterCountsTest, RestoreCopiesTheSavedCounts)
{
    // The fourth word is the count; the 1 in the second record is its complete bit.
    SuperCounterSaved saved[3] = {{{0, 0, 0, 4}}, {{0, 0, 1, 9}}, {{0, 0, 0, 7}}};
    SuperCounterRecord counters[3];
    SuperCounters_RestoreCounts(saved, counters, 0);
    SuperCounters_RestoreCounts(nullptr, counters, 3);
    SuperCounters_RestoreCounts(saved, nullptr, 3);
    EXPECT_EQ(counters[0].collected, 0);
    SuperCounters_RestoreCounts(saved, counters, 2);
    EXPECT_EQ(counters[0].collected, 4);
    EXPECT_EQ(counters[1].collected, 9);
    EXPECT_EQ(counters[2].collected, 0);
}

} // namespace
