/*
 * These tests drive the fight-group manager with the Key=Value words a level script would send,
 * then read the group and manager fields directly to check the result. GoogleTest builds a new
 * fixture object for each test, and the tests work on its manager, m_. Steps that take no manager
 * argument go through gFightGroupManager, so tests using them point that global at m_ first.
 * Spawning and kills are mostly stood in for by placing members by hand and writing the counters,
 * so no test here runs the per-frame update.
 */
#include "game/levels/FightGroups.h"
#include "game/levels/FightGroupLevelTestSupport_test.h"
#include "game/levels/FightGroupsTestSupport_test.h"

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/levels/LevelSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The groups' commands on the running game's level, characters and messages.
class FightGroups : public FightGroupLevel {};

// Members are tied to a group only by the byte number + 1. Giving the re-created group a new
// number is what keeps survivors of the old wave out of the new wave's live count.
TEST_F(FightGroups, ReCreatingAGroupReArmsItWithANewNumberAndDropsOldMembers)
{
    FightGroup* g = Create({"GroupName=Wave", "MaxSpawn=4", "Activate"});
    ASSERT_NE(g, nullptr);
    // Must be read before the second create: it returns the same slot, so g->number is overwritten
    // by then.
    const uint8_t oldByte = uint8_t(g->number + 1);
    CharacterInstance* members[2] = {Member(oldByte), Member(oldByte)};
    ASSERT_NE(members[1], nullptr);
    EXPECT_EQ(FightGroup_LiveMembers(oldByte), 2);
    g->spawned = 2;
    g->killed = 1;

    FightGroup* again = Create({"GroupName=Wave"});
    EXPECT_EQ(again, g);
    EXPECT_NE(again->number + 1, oldByte);
    EXPECT_EQ(again->spawned, 0);
    EXPECT_EQ(again->killed, 0);
    EXPECT_FALSE(again->flags & kFightGroupActive);
    EXPECT_EQ(FightGroup_LiveMembers(uint8_t(again->number + 1)), 0);
    EXPECT_EQ(members[0]->ai.spawnGroup, oldByte); // the old members keep their old byte
}

TEST_F(FightGroups, FinishingClampsCountsTimesAndIcons)
{
    // Finishing settles values that conflict: a kill target of 5 cannot exceed the 3 creatures to
    // spawn, so it becomes 3, and a MaxTime of 2 is raised to the MinTime of 4. With both icon
    // keys given, the take-over icon wins.
    FightGroup* g = Create({"GroupName=A", "MaxSpawn=3", "KillTarget=5", "MinTime=4", "MaxTime=2", "DrawIcon",
                            "DrawTakeOverIcon=true"});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->killTarget, 3);
    EXPECT_FLOAT_EQ(g->minTime, 4.0f);
    EXPECT_FLOAT_EQ(g->maxTime, 4.0f);
    EXPECT_FALSE(g->flags & kFightGroupDrawIcon);
    EXPECT_TRUE(g->flags & kFightGroupDrawTakeOverIcon);
    EXPECT_FLOAT_EQ(g->iconFade, 1.0f);
    EXPECT_TRUE(g->flags & kFightGroupDefined);

    // Negative times end at 0, and a group that spawns the player is held to one active member
    // whatever MaxActive asks for.
    FightGroup* h = Create({"GroupName=B", "MinTime=-2", "MaxTime=-5", "SpawnPlayer", "MaxActive=6"});
    EXPECT_FLOAT_EQ(h->minTime, 0.0f);
    EXPECT_FLOAT_EQ(h->maxTime, 0.0f);
    EXPECT_EQ(h->maxActive, 1);
}

TEST_F(FightGroups, FlagKeysReadFalseInAnyCaseAndAloneAsTrue)
{
    const struct {
        const char* word;
        bool set;
    } cases[] = {{"Activate", true},        {"Activate=false", false}, {"activate=FALSE", false},
                 {"ACTIVATE=FaLsE", false}, {"Activate=yes", true},     {"Activate=", true}};
    for (const auto& c : cases) {
        // The name is the same each round, so one slot is re-armed with Activate set; the "false"
        // rows then have a set flag to clear.
        FightGroup* g = Create({"GroupName=F", "Activate"});
        FightGroup_Command(&m_, g, c.word, 0);
        EXPECT_EQ((g->flags & kFightGroupActive) != 0, c.set) << c.word;
    }
    FightGroup* g = Create({"GroupName=G", "HUB", "InstantSpawn=false", "CheckLocatorHeight"});
    EXPECT_TRUE(g->flags & kFightGroupHub);
    EXPECT_FALSE(g->flags & kFightGroupInstantSpawn);
    EXPECT_TRUE(g->flags2 & kFightGroup2CheckLocatorHeight);
}

TEST_F(FightGroups, DecEventCounterRunsTheCounterCommandsOnceAtZero)
{
    // The list holds spaces and further '=' signs, yet it arrives as one word: the key ends at the
    // first '=' and the rest is kept for later.
    FightGroup* g = Create({"GroupName=C", "OnCounterEvent=SetAIMessage=Done GroupName=C KillTarget=7"});
    ASSERT_NE(g, nullptr);
    Message("Done") = 0.0f;
    // The counter is already 0, so the decrement must neither run the list nor wrap the uint8_t to
    // 255.
    Change({"GroupName=C", "DecEventCounter"});
    EXPECT_EQ(Message("Done"), 0.0f);
    EXPECT_EQ(g->eventCounter, 0);

    // Going from 1 to 0 is what fires the list, and its words then act on the group like ordinary
    // changes, here setting KillTarget to 7.
    Change({"GroupName=C", "EventCounter=1", "DecEventCounter"});
    EXPECT_FLOAT_EQ(Message("Done"), 1.0f);
    EXPECT_EQ(g->killTarget, 7);
    Message("Done") = 0.0f;
    Change({"GroupName=C", "DecEventCounter"});
    EXPECT_EQ(Message("Done"), 0.0f);
}

TEST_F(FightGroups, StoredCommandsAreCopiesAndDoNotReEnterThemselves)
{
    // The list would trigger itself: the outer decrement takes 1 to 0 and starts it, it sets the
    // counter to 1 and decrements again, and that second start is refused. The outer run then goes
    // on to its last word, so the message is still set.
    std::string text = "OnCounterEvent=GroupName=R EventCounter=1 DecEventCounter SetAIMessage=Ran";
    FightGroup* g = Create({"GroupName=R", text.c_str()});
    text.assign(text.size(), 'x'); // the script's text goes away
    Message("Ran") = 0.0f;
    Change({"GroupName=R", "EventCounter=1", "DecEventCounter"});
    EXPECT_FLOAT_EQ(Message("Ran"), 1.0f);
    EXPECT_EQ(g->eventCounter, 0); // the inner run was refused, its counter spent
}

TEST_F(FightGroups, ThirtyTwoGroupsFillTheManager)
{
    for (int32_t i = 0; i < kFightGroupCount; ++i) {
        const std::string name = "GroupName=G" + std::to_string(i);
        ASSERT_NE(Create({name.c_str()}), nullptr) << i;
    }
    FightGroup* stopped = nullptr;
    // All 32 slots belong to the current area, so nothing can be reclaimed and the create returns
    // null.
    EXPECT_EQ(FightGroup_Command(&m_, nullptr, "GroupName=Extra", 3), nullptr);
    stopped = Create({"GroupName=Extra", "Activate"});
    EXPECT_EQ(stopped, nullptr);
    // Another area's non-hub groups give their slots up.
    levelWorld_.areaIndex = 4;
    EXPECT_NE(Create({"GroupName=Extra"}), nullptr);
}

TEST_F(FightGroups, BadInputIsCutOrIgnored)
{
    // Names hold 31 characters, so the 60 given here are cut. An unknown key is skipped, a
    // non-numeric count reads as 0, and an unknown creature name leaves 0xFFFF.
    const std::string longName(60, 'n');
    const std::string word = "GroupName=" + longName;
    FightGroup* g = Create({word.c_str(), "Nonsense=4", "MaxSpawn=abc", "KillTarget", "CreatureName=Nobody"});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::string(g->name), longName.substr(0, kFightGroupNameLength));
    EXPECT_EQ(g->maxSpawn, 0);
    EXPECT_EQ(g->creature, kFightGroupNone);
    EXPECT_EQ(g->enterSet, nullptr);
    // The offset 10 skips "GroupName=", so the lookup gets all 60 characters and does not match
    // the 31 stored.
    EXPECT_EQ(FightGroup_FindByName(&m_, word.c_str() + 10), nullptr); // lookups compare the whole name
    // Without a loaded level every command does nothing.
    levelWorld_.level = nullptr;
    EXPECT_EQ(FightGroup_Command(&m_, nullptr, "GroupName=New", 3), nullptr);
}

TEST_F(FightGroups, FindByNumberWantsAnActiveGroupOfTheArea)
{
    FightGroup* g = Create({"GroupName=N"});
    // Lookup takes the members' byte, number + 1, which leaves 0 free to mean no group.
    EXPECT_EQ(FightGroup_FindByNumber(&m_, g->number + 1), nullptr);
    FightGroup_SetActive(g, true);
    EXPECT_EQ(FightGroup_FindByNumber(&m_, g->number + 1), g);
    EXPECT_EQ(FightGroup_FindByNumber(&m_, 0), nullptr);
    levelWorld_.areaIndex = 9;
    EXPECT_EQ(FightGroup_FindByNumber(&m_, g->number + 1), nullptr);
}

TEST_F(FightGroups, HubGroupsKeepTheirDefinitionAcrossAKeepHubReset)
{
    FightGroup* hub = Create({"GroupName=H", "HUB", "MaxSpawn=2", "OnKillEvent=SetAIMessage=K"});
    FightGroup* other = Create({"GroupName=O"});
    // Spawned is still 0 at this point, so the 2 expected below is written by the reset, not by
    // any spawn.
    hub->killed = 2;
    FightGroupManager_ResetKeepHub(&m_);
    EXPECT_TRUE(m_.paused & 1);
    EXPECT_TRUE(hub->flags & kFightGroupUsed);
    EXPECT_EQ(hub->spawned, 2);
    EXPECT_FALSE(other->flags & kFightGroupUsed);
    // A defined hub group takes only event keys from a create.
    Create({"GroupName=H", "MaxSpawn=9"});
    EXPECT_EQ(hub->maxSpawn, 2);
    // The reset set this bit, which stops the update; the create just above cleared it.
    EXPECT_FALSE(m_.paused & 1);
    Message("K") = 0.0f;
    FightGroup_RunEvent(&m_, hub, kFightGroupOnKillEvent);
    EXPECT_FLOAT_EQ(Message("K"), 1.0f);
}

TEST_F(FightGroups, TheLevelChangeStepsResetTheRunsManager)
{
    // The level steps take no manager and find it through this global.
    gFightGroupManager = &m_;
    FightGroup* hub = Create({"GroupName=H", "HUB"});
    FightGroup* other = Create({"GroupName=O"});
    SpawnGroups_Reset(); // the next level of the same area
    EXPECT_TRUE(hub->flags & kFightGroupUsed);
    EXPECT_FALSE(other->flags & kFightGroupUsed);
    // An area change drops hub groups too, unlike the reset between levels of one area.
    SpawnGroups_AreaChange();
    EXPECT_FALSE(hub->flags & kFightGroupUsed);
    // With no manager both steps must simply return. Clearing the global also keeps it from
    // pointing at m_ once this fixture is gone.
    gFightGroupManager = nullptr;
    SpawnGroups_Reset();
    SpawnGroups_AreaChange();
}

TEST_F(FightGroups, MergeAndKillActOnLiveMembers)
{
    FightGroup* a = Create({"GroupName=A"});
    FightGroup* b = Create({"GroupName=B"});
    CharacterInstance* made[3] = {Member(uint8_t(b->number + 1)), Member(uint8_t(b->number + 1)),
                                  Member(uint8_t(a->number + 1))};
    ASSERT_NE(made[2], nullptr);
    // Merging rewrites the group byte of B's two members to A's and adds them to A's spawned
    // count. A's own member was placed by hand and never counted, hence 2 spawned but 3 alive.
    Change({"GroupName=B", "MergeInTo=A"});
    EXPECT_FALSE(b->flags & kFightGroupUsed);
    EXPECT_EQ(a->spawned, 2);
    EXPECT_EQ(FightGroup_LiveMembers(uint8_t(a->number + 1)), 3);
    EXPECT_EQ(made[0]->ai.spawnGroup, a->number + 1);
    Change({"GroupName=A", "KillAllWithParts"});
    for (CharacterInstance* c : made)
        EXPECT_TRUE(Dying(c));
    // Members that are dying no longer count as live.
    EXPECT_EQ(FightGroup_LiveMembers(uint8_t(a->number + 1)), 0);
    // Destroying kills what is left alive and frees the group.
    for (CharacterInstance* c : made)
        c->stateFlags &= ~kCharActive;
    CharacterInstance* late = Member(uint8_t(a->number + 1));
    ASSERT_NE(late, nullptr);
    FightGroupManager_Destroy(&m_, "A", 1);
    EXPECT_TRUE(Dying(late));
    EXPECT_FALSE(a->flags & kFightGroupUsed);
}

TEST_F(FightGroups, CueKeepsOrderAndEightAtMost)
{
    uint8_t chars[10] = {};
    // These are bare addresses, not real characters, so the cue may only store and compare the
    // pointers, never read through them.
    auto C = [&](int i) { return reinterpret_cast<CharacterInstance*>(&chars[i]); };
    for (int i = 0; i < 10; ++i)
        FightGroupManager_CueAdd(&m_, C(i));
    FightGroupManager_CueAdd(&m_, C(0));
    EXPECT_EQ(m_.cueCount, 8u);
    // Removing the front entry moves the others down one place and nulls the freed last slot.
    FightGroupManager_CueRemove(&m_, C(0));
    EXPECT_EQ(m_.cueCount, 7u);
    EXPECT_EQ(m_.cue[0], C(1));
    EXPECT_EQ(m_.cue[7], nullptr);
}

TEST_F(FightGroups, StartNumberSetsTheNextGroupsNumber)
{
    // The start number is the members' byte, so 5 gives number 4; 0 stays at 0 rather than
    // wrapping to 255.
    FightGroupManager_SetStartNumber(&m_, 5);
    EXPECT_EQ(Create({"GroupName=S"})->number, 4);
    FightGroupManager_SetStartNumber(&m_, 0);
    EXPECT_EQ(Create({"GroupName=T"})->number, 0);
}

TEST_F(FightGroups, ScriptRowsReachTheLevelsManager)
{
    gFightGroupManager = &m_;
    EXPECT_EQ(AIGameTest_RunRow("CreateFightGroup", {"GroupName=Script", "MaxSpawn=2", "Activate"}, nullptr, nullptr, 1),
              1);
    FightGroup* made = FightGroup_FindByName(&m_, "Script");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->maxSpawn, 2);
    // Found by number only because the row's "Activate" word took effect.
    EXPECT_EQ(FightGroup_FindByNumber(&m_, made->number + 1), made);
    EXPECT_EQ(AIGameTest_RunRow("SetFightGroupPauseTimer", {"3"}, nullptr, nullptr, 1), 1);
    EXPECT_FLOAT_EQ(m_.pauseTimer, 3.0f);
}

} // namespace
