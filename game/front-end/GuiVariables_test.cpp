/*
 * Checks the variable list on its own, then the game's flags published into it. The list is shared
 * by the whole program, so the fixture empties it around each test and the counts start from zero.
 * The last test also changes the menu stack and the level start state, and puts both back itself.
 */
#include "game/front-end/GuiVariables.h"
#include "gameapi/framework/MenuStack.h"

#include "game/levels/LevelStart.h"
#include "game/app/NeighbourSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GuiVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { GuiVariables_Clear(); }
    void TearDown() override { GuiVariables_Clear(); }
};

TEST_F(GuiVariablesTest, ANameGivesOneRecordThatKeepsItsValue)
{
    GuiVariable* v = GuiVariable_FindOrCreate("FreePlay");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value, 0.0f);
    EXPECT_EQ(v->flags, 0u);
    v->value = 1.0f;
    // The second call must return the same address: a new record would have lost the 1.0 just
    // stored.
    EXPECT_EQ(GuiVariable_FindOrCreate("freeplay"), v); // the pages' names ignore case
    EXPECT_EQ(GuiVariable_Find("FREEPLAY")->value, 1.0f);
    EXPECT_NE(GuiVariable_FindOrCreate("MenuActive"), v);
    EXPECT_EQ(GuiVariable_Count(), 2);
    EXPECT_EQ(GuiVariable_Find("Player2Active"), nullptr);
    EXPECT_EQ(GuiVariable_Count(), 2); // a look-up makes nothing
}

TEST_F(GuiVariablesTest, NoNameOrAFullListGivesNull)
{
    EXPECT_EQ(GuiVariable_FindOrCreate(nullptr), nullptr);
    EXPECT_EQ(GuiVariable_FindOrCreate(""), nullptr);
    // The names v0 to v63 fill all 64 slots. v1 and v10 stay apart because the comparison runs
    // through the terminator.
    for (int32_t i = 0; i < kGuiVariableCapacity; ++i)
        ASSERT_NE(GuiVariable_FindOrCreate(("v" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(GuiVariable_FindOrCreate("OneMore"), nullptr);
    // A full list refuses only new names, since the search comes before the capacity check.
    EXPECT_NE(GuiVariable_FindOrCreate("v7"), nullptr); // the ones made are still found
    // A long name is kept cut, and found by its kept part.
    GuiVariables_Clear();
    // Of the 80 characters 31 are stored, and the second call compares just those 31.
    const std::string longName(80, 'a');
    GuiVariable* v = GuiVariable_FindOrCreate(longName.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(GuiVariable_FindOrCreate(longName.c_str()), v);
}

TEST_F(GuiVariablesTest, TheGameFlagsArePublishedIntoTheList)
{
    // The level start state holds pointers to records, as kept[2] shows below, so it is restored
    // before the fixture clears the list.
    const LevelStartState savedState = gLevelStart;
    const MenuStack savedMenus = gMenuSystem.stack;
    gMenuSystem.stack.current = 0;
    gMenuSystem.stack.levels[0].menuIndex = 0; // one menu open
    GameFlags_Publish();
    for (const char* name : {"FreePlay", "Player2Active", "ChallengeMode", "YearUnlocked", "MenuActive"}) {
        ASSERT_NE(GuiVariable_Find(name), nullptr) << name;
        EXPECT_EQ(GuiVariable_Find(name)->flags, 0x30000u) << name;
    }
    EXPECT_EQ(GuiVariable_Find("MenuActive")->value, 1.0f);
    EXPECT_EQ(gLevelStart.kept[2], GuiVariable_Find("MenuActive"));
    EXPECT_EQ(GuiVariable_Find("YearUnlocked")->value, 1.0f) << "the first year is always open";
    gMenuSystem.stack = savedMenus;
    gLevelStart = savedState;
}

} // namespace
