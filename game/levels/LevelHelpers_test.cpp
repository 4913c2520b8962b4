/*
 * Exercises the menu stack queries, the alpha byte of a level title, and the store that keeps
 * level object words by name. The menu cases run on the global menu system, so their fixture
 * registers three menus of its own and puts the earlier state back afterwards. The other tests
 * call their helpers directly with local data and need no fixture.
 */
#include "game/levels/LevelHelpers.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

class MenuQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole global is copied before the registration changes it; TearDown assigns the copy
        // back and frees it.
        saved_ = new MenuSystem(gMenuSystem);
        const MenuRegistration menus[] = {{101, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {102, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {103, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(menus, 3, 0, 0, 0);
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gMenuSystem = *saved_;
        delete saved_;
    }
    MenuSystem* saved_ = nullptr;
};

TEST_F(MenuQueriesTest, TopCoveredAndInStack)
{
    EXPECT_EQ(Menu_GetCurrentId(), -1);
    EXPECT_EQ(Menu_GetCoveredId(), -1);
    EXPECT_EQ(Menu_IsInStack(101), 0);
    ASSERT_EQ(Menu_Push(101, 0), 1);
    EXPECT_EQ(Menu_GetCurrentId(), 101);
    EXPECT_EQ(Menu_GetCoveredId(), -1);
    ASSERT_EQ(Menu_Push(102, 0), 1);
    EXPECT_EQ(Menu_GetCurrentId(), 102);
    EXPECT_EQ(Menu_GetCoveredId(), 101);
    EXPECT_EQ(Menu_IsInStack(101), 0); // level 0 is not examined
    ASSERT_EQ(Menu_Push(103, 0), 1);
    EXPECT_EQ(Menu_IsInStack(102), 1);
    EXPECT_EQ(Menu_IsInStack(101), 0);
    EXPECT_EQ(Menu_IsInStack(103), 0); // the top is not examined
    EXPECT_EQ(Menu_GetCoveredId(), 102);
}

TEST(LevelTitle, AlphaFollowsTheTimerAndCovers)
{
    EXPECT_EQ(LevelTitle_AlphaByte(1.0f, 0.0f, 0.0f), 128);
    // Half the time gives about 90 and not 64, so the fade is not linear: 128 * sqrt(0.5) is 90.5,
    // and the tolerance of 1 leaves the rounding open.
    EXPECT_NEAR(LevelTitle_AlphaByte(0.5f, 0.0f, 0.0f), 90, 1);
    EXPECT_EQ(LevelTitle_AlphaByte(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(LevelTitle_AlphaByte(-1.0f, 0.0f, 0.0f), 0);
    // The other two arguments darken the title: 0.5 in the second halves 128 to 64, and 1 in the
    // third brings it to 0.
    EXPECT_EQ(LevelTitle_AlphaByte(1.0f, 0.5f, 0.0f), 64);
    EXPECT_EQ(LevelTitle_AlphaByte(1.0f, 0.0f, 1.0f), 0);
}

TEST(LevelObjects, StoreFillsThirtyTwoNamedSlots)
{
    static LevelObjectEntry entries[34];
    // The names run from Level to Level32, 33 in all and one more than there are slots.
    for (int i = 0; i < 33; ++i) {
        entries[i] = LevelObjectEntry{};
        if (i == 0)
            strcpy(entries[i].name, "Level");
        else
            snprintf(entries[i].name, sizeof entries[i].name, "Level%hd", short(i));
        entries[i].words[0] = uint32_t(i + 1);
        entries[i].words[3] = 7;
    }
    entries[33] = LevelObjectEntry{}; // unnamed: skipped
    LevelObjectProgress progress{};
    LevelObjects_StoreState(entries, 34, &progress);
    EXPECT_STREQ(progress.names[31], "Level31");
    EXPECT_EQ(progress.words[31][0], 32u);
    // Level32 is the 33rd name and found no slot, so restoring it must report 0 and leave the
    // words alone.
    LevelObjectEntry last = entries[32];
    last.words[0] = 0;
    EXPECT_EQ(LevelObjects_RestoreState(&progress, &last), 0);
    EXPECT_EQ(last.words[0], 0u);

    // A second store updates the slot of the same name.
    entries[5].words[0] = 99;
    // Level5 is entry 0 of this call, so the slot has to be found by name and not by position.
    LevelObjects_StoreState(&entries[5], 1, &progress);
    LevelObjectEntry again{};
    strcpy(again.name, "Level5");
    EXPECT_EQ(LevelObjects_RestoreState(&progress, &again), 1);
    EXPECT_EQ(again.words[0], 99u);
    EXPECT_EQ(again.words[3], 7u);
}

} // namespace
