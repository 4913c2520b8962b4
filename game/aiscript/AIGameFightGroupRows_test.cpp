// The fight-group rows of the AI scripts on the running game's fight-group
// manager: a loaded level with its locator set, real characters of the pool.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/levels/FightGroupLevelTestSupport_test.h"
#include "game/levels/FightGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the fight-group script rows by name and reads the result back from the manager m_ and the
// groups it holds. SetUp runs the level set-up first and then points gFightGroupManager at m_,
// which is the manager the rows act on. Run passes no character, so the rows work from their words
// alone. Groups are found again by name after each creation, and a null result is the sign that a
// row created nothing or removed the group.
class AIGameFightGroupRows : public FightGroupLevel {
protected:
    void SetUp() override
    {
        FightGroupLevel::SetUp();
        gFightGroupManager = &m_;
    }
    // Passes a null character and the fixture's one script instance. A first of 1 plays a line's
    // first call; 0 plays a later one, on which CreateFightGroup does nothing.
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, nullptr, first);
    }
    AIScriptInstance instance_;
};

TEST_F(AIGameFightGroupRows, CreatingAGroupStopsAtAWordThatNamesNoGroupAndFinishesItsDefinition)
{
    // MaxSpawn=3 arrives before any group is named, so the GroupName=A behind it is never reached.
    // The row still returns 1, so the script moves on.
    EXPECT_EQ(Run("CreateFightGroup", {"MaxSpawn=3", "GroupName=A"}), 1);
    EXPECT_EQ(FightGroup_FindByName(&m_, "A"), nullptr) << "the first word names no group";
    Run("CreateFightGroup", {"GroupName=A", "MaxSpawn=3", "EnterLocSet=Gate"});
    FightGroup* a = FightGroup_FindByName(&m_, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->maxSpawn, 3);
    EXPECT_TRUE(a->flags & kFightGroupDefined);
    EXPECT_EQ(a->enterSet, set_) << "the finished definition found its locator set";
    Run("CreateFightGroup", {"GroupName=B"}, 0);
    EXPECT_EQ(FightGroup_FindByName(&m_, "B"), nullptr) << "first call only";
    // A later change of a parameter.
    Run("ChangeFightGroupParam", {"GroupName=A", "MaxSpawn=5"});
    EXPECT_EQ(a->maxSpawn, 5);
}

TEST_F(AIGameFightGroupRows, StartSetPauseTimerAndOpponentTeamsReachTheManager)
{
    struct SetCase {
        const char* word;
        const char* group;
        int32_t number;
    };
    // 0 and 256 (a byte of 0) leave the numbering alone; 3 starts the next set at the third (number 1).
    FightGroupManager_SetStartNumber(&m_, 7);
    // The cases build on each other and must keep their order: a start number of 7 gives N0 number
    // 6, N1 goes on to 7 because 256 changed nothing, and the word 3 moves N2 to number 1.
    for (const SetCase& s : {SetCase{"0", "N0", 6}, SetCase{"256", "N1", 7}, SetCase{"3", "N2", 1}}) {
        Run("SetFightGroupStartSet", {s.word});
        Run("CreateFightGroup", {std::string("GroupName=") + s.group});
        FightGroup* g = FightGroup_FindByName(&m_, s.group);
        ASSERT_NE(g, nullptr) << s.word;
        EXPECT_EQ(g->number, s.number) << s.word;
    }

    m_.pauseTimer = 7.0f;
    // The value 7 set by hand shows which calls write: -1 leaves it, no words bring it to 0, and
    // with two words the later one, 2.5, stands.
    Run("SetFightGroupPauseTimer", {"-1"});
    EXPECT_EQ(m_.pauseTimer, 7.0f);
    Run("SetFightGroupPauseTimer", {});
    EXPECT_EQ(m_.pauseTimer, 0.0f);
    Run("SetFightGroupPauseTimer", {"1", "2.5"});
    EXPECT_EQ(m_.pauseTimer, 2.5f);

    for (const char* name : {"GroupName=A", "GroupName=B", "GroupName=C"})
        Run("CreateFightGroup", {name});
    FightGroup* a = FightGroup_FindByName(&m_, "A");
    FightGroup* b = FightGroup_FindByName(&m_, "B");
    // The unknown Nobody takes no slot, so A and B fill the two places and C is left over.
    Run("SetFightGroupOpponentTeams", {"GroupName=A", "GroupName=Nobody", "GroupName=B", "GroupName=C"});
    EXPECT_EQ(m_.opponentGroups[0], a);
    EXPECT_EQ(m_.opponentGroups[1], b);
    EXPECT_TRUE(a->flags & kFightGroupOpponentTeam);
    // One valid group is not enough for a pairing: both slots are emptied and A loses its team
    // flag.
    Run("SetFightGroupOpponentTeams", {"GroupName=C"});
    EXPECT_EQ(m_.opponentGroups[0], nullptr);
    EXPECT_EQ(m_.opponentGroups[1], nullptr);
    EXPECT_FALSE(a->flags & kFightGroupOpponentTeam);

    // Without the level's manager nothing changes.
    gFightGroupManager = nullptr;
    Run("SetFightGroupPauseTimer", {"4"});
    EXPECT_EQ(m_.pauseTimer, 2.5f);
}

TEST_F(AIGameFightGroupRows, ActivateMergeAndDestroyActOnTheNamedGroups)
{
    Run("CreateFightGroup", {"GroupName=A"});
    Run("CreateFightGroup", {"GroupName=B"});
    FightGroup* a = FightGroup_FindByName(&m_, "A");
    ASSERT_NE(a, nullptr);
    Run("ActivateFightGroup", {"GroupName=A"});
    EXPECT_TRUE(a->flags & kFightGroupActive);
    Run("ActivateFightGroup", {"GroupName=A", "FALSE"});
    EXPECT_FALSE(a->flags & kFightGroupActive);
    Run("DestroyFightGroup", {"GroupName=B"});
    EXPECT_EQ(FightGroup_FindByName(&m_, "B"), nullptr);
    EXPECT_NE(FightGroup_FindByName(&m_, "A"), nullptr);
    // A is the only group of the two left at this point, as B went by name above.
    Run("DestroyAllLevelFightGroups", {});
    EXPECT_EQ(FightGroup_FindByName(&m_, "A"), nullptr);
}

} // namespace
