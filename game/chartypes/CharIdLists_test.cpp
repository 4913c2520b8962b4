/*
 * Checks the reordering on a mixed list, then that a single entry and a null list come through.
 */
#include "game/chartypes/CharIdLists.h"

#include "game/levels/AreaText.h"

#include <gtest/gtest.h>

namespace {

TEST(CharIdLists, BossesComeFirstAndEachGroupKeepsItsOrder)
{
    CharIdEntry mixed[] = {{0, 1, 0}, {1, 1, kCharIdBoss}, {2, 1, 0}, {3, 1, kCharIdBoss}};
    CharIdList_BossesFirst(mixed, 4);
    EXPECT_EQ(mixed[0].character, 1);
    EXPECT_EQ(mixed[1].character, 3);
    EXPECT_EQ(mixed[2].character, 0);
    EXPECT_EQ(mixed[3].character, 2);

    // Fewer than two entries or no list: nothing to reorder.
    CharIdEntry one[] = {{5, 1, 0}};
    CharIdList_BossesFirst(one, 1);
    EXPECT_EQ(one[0].character, 5);
    // The count of 4 gets past the size check, so only the null check can stop it.
    CharIdList_BossesFirst(nullptr, 4);
}

} // namespace
