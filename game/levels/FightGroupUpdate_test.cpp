// The per-frame step of the fight groups on the running game's level: waves of
// real characters at the free locators of the "Gate" set, kills counted from
// the live members, a player's AI area, the kill icons and the activation
// message.

#include "game/levels/FightGroups.h"
#include "game/levels/FightGroupLevelTestSupport_test.h"

#include "game/characters/CharacterBody.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Game_FrameTime is 0.1 here, so ten updates make one second on the spawn timers.
class FightGroupUpdate : public FightGroupLevel {
protected:
    void SetUp() override
    {
        FightGroupLevel::SetUp();
        AddLocator(); // four locators: 0, 10, 20, 30
    }
    // Where each live member of the group stands along x, in pool order.
    std::vector<float> Places(const FightGroup* g)
    {
        std::vector<float> out;
        for (CharacterInstance* c : Members(g))
            out.push_back(c->position[0]);
        return out;
    }
};

// Each odd round kills one living member if there is one, giving up to 20 chances, while MaxSpawn
// lets only 4 be made. Ending with 4 kills and nobody alive shows that the limit holds over the
// whole run, not per wave.
TEST_F(FightGroupUpdate, MaxSpawnBoundsTheTotalAndMaxActiveTheLiving)
{
    FightGroup* g = Create({"GroupName=W", "CreatureName=type1", "EnterLocSet=Gate", "MaxSpawn=4", "MaxActive=3",
                            "MinTime=0", "MaxTime=0", "Activate"});
    ASSERT_NE(g, nullptr);
    size_t most = 0;
    int32_t kills = 0;
    for (int32_t round = 0; round < 40; ++round) {
        Frames(3);
        most = std::max(most, Members(g).size());
        if (round % 2 && !Members(g).empty()) {
            KillOne(g);
            ++kills;
        }
    }
    EXPECT_EQ(g->spawned, 4);
    EXPECT_EQ(kills, 4) << "every one made was there to be killed";
    EXPECT_LE(most, 3u);
    EXPECT_TRUE(Members(g).empty());
}

// AreaName=Yard finds the area stored as aYard. It was appended second, so its index is 1 and the
// player's areaMask must have bit 1 set; the first mask sets only bit 0.
TEST_F(FightGroupUpdate, AnAreaGroupWaitsForAPlayerInsideIt)
{
    for (const char* name : {"aField", "aYard"}) {
        auto* area = new AIConvexArea;
        area->name = ShortString_Create(name);
        data_.areas.Append(area);
    }
    FightGroup* g = Create({"GroupName=A", "CreatureName=type1", "EnterLocSet=Gate", "AreaName=Yard", "MaxActive=2",
                            "MinTime=0", "MaxTime=0", "Activate"});
    EXPECT_EQ(g->aiArea, 1);
    CharacterInstance* hero = Make(2, 50.0f, 50.0f);
    hero->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = hero;
    hero->areaMask = 1u << 0; // in the other area
    Frames(10);
    EXPECT_TRUE(Members(g).empty());
    hero->areaMask = 1u << 1;
    Frames(5);
    EXPECT_FALSE(Members(g).empty());
}

// All four locators are blocked, so the first try scans the whole set, leaves enterIndex at 0 and
// sets the half-second timer. Once the third locator is free, the next try passes 0 and 10 and
// takes 20.
TEST_F(FightGroupUpdate, NoFreeLocatorRetriesEveryHalfSecond)
{
    FightGroup* g = Create({"GroupName=B", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1", "MinTime=0",
                            "MaxTime=0", "Activate"});
    std::vector<CharacterInstance*> blockers;
    for (int32_t i = 0; i < 4; ++i)
        blockers.push_back(Make(0, 10.0f * float(i), 0.0f)); // one standing on each locator
    Frames(3); // idle, wave start, the failed try
    EXPECT_EQ(g->state, 2);
    EXPECT_FLOAT_EQ(g->spawnTimer, 0.5f);
    EXPECT_TRUE(Members(g).empty());
    const float away[3] = {200.0f, 0.0f, 0.0f};
    Character_SetPosition(blockers[2], away);
    Frames(4); // 0.4 s: still waiting
    EXPECT_TRUE(Members(g).empty());
    // Two updates, since five subtractions of 0.1 from 0.5 may leave a rounding remainder just
    // above zero.
    Frames(2);
    EXPECT_EQ(Places(g), std::vector<float>{20.0f});
}

// The three kills fall between two updates, so killed goes from 0 to 3 and is never equal to 2.
TEST_F(FightGroupUpdate, AKillJumpPastTheEventCountFiresOnce)
{
    FightGroup* g = Create({"GroupName=K", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=4", "InstantSpawn",
                            "KillEventCount=2", "OnKillEvent=SetAIMessage=Fired", "Activate"});
    Message("Fired") = 0.0f;
    Frames(3);
    ASSERT_EQ(Members(g).size(), 4u); // the whole first wave in one go
    for (int32_t i = 0; i < 3; ++i)
        KillOne(g);
    Frames(1);
    EXPECT_EQ(g->killed, 3);
    EXPECT_FLOAT_EQ(Message("Fired"), 1.0f);
    // Cleared so that a second firing, with killed at 4, would show.
    Message("Fired") = 0.0f;
    KillOne(g);
    Frames(3);
    EXPECT_FLOAT_EQ(Message("Fired"), 0.0f);
}

// The update that sets up the wave only fills pendingSpawns; the one after it spawns all three,
// taking the locators in set order from index 0.
TEST_F(FightGroupUpdate, InstantSpawnFillsTheFirstWaveInOneFrame)
{
    FightGroup* g = Create({"GroupName=I", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=3", "InstantSpawn",
                            "Activate"});
    Frames(2); // idle -> wave start -> spawning
    EXPECT_EQ(g->state, 2);
    EXPECT_TRUE(Members(g).empty());
    Frames(1);
    EXPECT_EQ(Places(g), (std::vector<float>{0.0f, 10.0f, 20.0f}));
}

// A "SpawnPlayer" group's creature is the named player: a dead one comes back at the locator.
TEST_F(FightGroupUpdate, SpawnPlayerRevivesTheNamedPlayer)
{
    CharacterInstance* hero = Make(2, 50.0f, 50.0f);
    ASSERT_NE(hero, nullptr);
    hero->typeName = "Hero";
    PlayerSlots[0] = hero;
    FightGroup* g = Create({"GroupName=P", "CreatureName=Hero", "SpawnPlayer", "EnterLocSet=Gate", "MaxActive=3",
                            "Activate"});
    // SpawnPlayer overrides MaxActive=3 when the definition is finished, since the group stands
    // for one character.
    EXPECT_EQ(g->maxActive, 1);
    EXPECT_EQ(g->creature, hero->index);
    hero->stateFlags &= ~kCharActive; // dead
    Frames(3);
    EXPECT_EQ(hero->ai.spawnGroup, g->number + 1);
    EXPECT_EQ(hero->position[0], 0.0f) << "back at the first locator";
    EXPECT_EQ(hero->position[2], 0.0f);
}

TEST_F(FightGroupUpdate, IconsOfAllGroupsFormOneRowOfAtMost24)
{
    FightGroup* a = Create({"GroupName=A", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1", "KillTarget=20",
                            "DrawIcon", "Activate"});
    FightGroup* b = Create({"GroupName=B", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1", "KillTarget=10",
                            "DrawIcon", "Activate"});
    // Two updates bring both groups to state 2; groups in other states draw no icons.
    Frames(2);
    // Ends the fade-in, which would scale the alpha tested below.
    a->iconFade = b->iconFade = 0.0f;
    // With 20 to kill and 5 done, icons 15 to 19 are the finished ones. The second group asks for
    // 10 more, but only 4 places are left.
    a->killed = 5;
    FightGroupIcon row[kFightGroupIconRow];
    EXPECT_EQ(FightGroupManager_DrawIcons(&m_, row), 24);
    EXPECT_FALSE(row[0].done);
    EXPECT_TRUE(row[19].done);
    EXPECT_FLOAT_EQ(row[19].alpha, 0.25f);
    EXPECT_FALSE(row[20].done); // the second group follows in order
    EXPECT_EQ(row[0].character, 1) << "the group's creature";
}

// The group has no creature or locator set, so nothing spawns and only the activation change is
// tested.
TEST_F(FightGroupUpdate, TheActivationMessageSwitchesTheGroupOnAndRunsOnActivate)
{
    FightGroup* g = Create({"GroupName=M", "ActivateMsg=Go", "OnActivate=SetAIMessage=On",
                            "OnDeactivate=SetAIMessage=Off"});
    Message("On") = Message("Off") = 0.0f;
    Frames(2);
    EXPECT_FALSE(g->flags & kFightGroupActive);
    Message("Go") = 1.0f;
    Frames(1);
    EXPECT_TRUE(g->flags & kFightGroupActive);
    EXPECT_FLOAT_EQ(Message("On"), 1.0f);
    // Lowered first: a message still above zero would set the flag again before the update
    // compares it, and OnDeactivate would not run.
    Message("Go") = 0.0f;
    FightGroup_SetActive(g, false);
    Frames(1);
    EXPECT_FLOAT_EQ(Message("Off"), 1.0f);
}

} // namespace
