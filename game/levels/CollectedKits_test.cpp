/*
 * Checks the limits of the collected-kit list: ten pieces a level, the longest name and the full
 * list. The tests work on the game's global list, so the fixture saves and restores it around each
 * one.
 */
#include "game/levels/CollectedKits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts each test from an empty list and hands the previous globals back afterwards.
class CollectedKitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy lives on the heap because the 512 entries of 36 bytes take about 18 KB.
        saved_ = new CollectedKitList(gCollectedKits);
        savedLevel_ = gLevelKits;
        savedBonus_ = gBonusKits;
        CollectedKits_Reset();
    }
    void TearDown() override
    {
        gCollectedKits = *saved_;
        delete saved_;
        gLevelKits = savedLevel_;
        gBonusKits = savedBonus_;
    }
    CollectedKitList* saved_ = nullptr;
    LevelKitCount savedLevel_;
    BonusKitCounter savedBonus_;
};

// A level gives ten pieces at the most; the list keeps every level's, the
// loaded level's counted as they come; a name past 32 characters is kept empty.
TEST_F(CollectedKitsTest, EachLevelGivesTenPiecesAndTheLoadedLevelsAreCounted)
{
    CollectedKits_EnterLevel(3, 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(CollectedKits_Add(("kit" + std::to_string(i)).c_str(), 3)) << i;
    // Level 3 is the loaded level, so this refusal comes from the running count.
    EXPECT_FALSE(CollectedKits_Add("kit10", 3)) << "the eleventh piece of a level";
    EXPECT_EQ(gCollectedKits.levelPieces, 10);
    EXPECT_EQ(gCollectedKits.count, 10);
    // Level 4 is not loaded, so its pieces are counted by scanning. The name of 32 is stored
    // whole; the one of 33 loses its name but still takes an entry.
    EXPECT_TRUE(CollectedKits_Add(std::string(32, 'n').c_str(), 4));
    EXPECT_TRUE(CollectedKits_Add(std::string(33, 'n').c_str(), 4));
    EXPECT_STREQ(gCollectedKits.entries[10].name, std::string(32, 'n').c_str());
    EXPECT_STREQ(gCollectedKits.entries[11].name, "");
    EXPECT_EQ(gCollectedKits.entries[11].levelId, 4);
    EXPECT_EQ(gCollectedKits.levelPieces, 10) << "another level's pieces are not the loaded level's";
    EXPECT_TRUE(CollectedKits_Has("kit4", 3));
    EXPECT_FALSE(CollectedKits_Has("kit4", 4));
    EXPECT_FALSE(CollectedKits_Has(nullptr, 3));
    // Back in level 4 later: its two pieces count, and its kit count starts afresh.
    gLevelKits.count = 7;
    // Entering the level recounts its pieces from the list, including the one with the empty name.
    CollectedKits_EnterLevel(4, 10);
    EXPECT_EQ(gCollectedKits.levelPieces, 2);
    EXPECT_EQ(gLevelKits.count, 0);
    EXPECT_EQ(CollectedKits_OfLevel(3), 10);
}

TEST_F(CollectedKitsTest, AFullListTakesNoMoreAndWritesNothingPastItsEnd)
{
    // Fills levels 0 to 50 with ten pieces each and puts the last two in level 51, making 512. The
    // repeated name shows that duplicates are accepted.
    for (int16_t level = 0; gCollectedKits.count < kCollectedKitEntries; ++level)
        for (int32_t i = 0; i < kLevelKitPieces && gCollectedKits.count < kCollectedKitEntries; ++i)
            ASSERT_TRUE(CollectedKits_Add("piece", level));
    // Level 999 has no pieces yet, so only the full list can refuse this one.
    EXPECT_FALSE(CollectedKits_Add("piece", 999));
    EXPECT_EQ(gCollectedKits.count, kCollectedKitEntries);
    CollectedKits_Reset();
    EXPECT_EQ(gCollectedKits.count, 0);
    EXPECT_EQ(CollectedKits_OfLevel(0), 0);
}

} // namespace
