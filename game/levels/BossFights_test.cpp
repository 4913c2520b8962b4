// The boss levels' scripts over plain character records, real bolts of a
// bolt type, a real shock wave and real AI locators.

#include "game/levels/BossFights.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AISystem.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/CharacterHud.h"
#include "game/hud/GamePanel.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/combat/ShockWave.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Covers both branches: at full hit points the fixed 1.2 s applies, below that 0.35 s for each
// point under 6.
TEST(FirstBoss, AFreshBossKeepsItsBoltsSlowLongerThanAHurtOne)
{
    CharacterInstance boss;
    boss.maxHitPoints = 6;
    struct Case {
        int8_t hitPoints;
        float end;
    } cases[] = {{6, 1.2f}, {5, 0.35f}, {3, 1.05f}, {1, 1.75f}};
    // The damaged cases are 1 x 0.35 = 0.35, 3 x 0.35 = 1.05 and 5 x 0.35 = 1.75.
    for (const Case& c : cases) {
        boss.hitPoints = c.hitPoints;
        EXPECT_FLOAT_EQ(FirstBoss_SlowPhaseEnd(&boss), c.end) << int32_t(c.hitPoints);
    }
    // No boss counts as an undamaged one.
    EXPECT_FLOAT_EQ(FirstBoss_SlowPhaseEnd(nullptr), 1.2f);
}

TEST(FirstBoss, TheBoltsSpeedFollowsItsAgeAndTheBossesHitPoints)
{
    // The state is global and will point at a boss on this test's stack, so it is copied here and
    // put back at the end.
    const FirstBossState saved = gFirstBoss;
    CharacterInstance boss;
    boss.maxHitPoints = 6;
    boss.hitPoints = 6;
    gFirstBoss = FirstBossState{};
    gFirstBoss.boss = &boss;
    BoltType type;
    // Not "fireslow", so the update leaves the fireball alone.
    std::snprintf(type.name, sizeof type.name, "fire");
    type.speed = 8.0f;
    Bolt bolt{};
    bolt.type = &type;
    bolt.state = 1;
    struct Case {
        float age;
        int8_t hitPoints;
        float speed;
    } cases[] = {{0.2f, 6, 2.0f}, {0.6f, 6, 4.0f}, {1.3f, 6, 8.0f}, {0.6f, 5, 8.0f}, {0.2f, 5, 2.0f}};
    for (const Case& c : cases) {
        bolt.age = c.age;
        boss.hitPoints = c.hitPoints;
        // No phase produces -1, so a match shows that the update wrote the speed.
        bolt.speed = -1.0f;
        FireBolt_Update(&bolt);
        EXPECT_FLOAT_EQ(bolt.speed, c.speed) << c.age << " at " << int32_t(c.hitPoints);
    }
    // Clearing bit 0 makes the update return before it touches the speed.
    bolt.state = 0;
    bolt.speed = -1.0f;
    FireBolt_Update(&bolt);
    EXPECT_EQ(bolt.speed, -1.0f) << "only while flying";

    // The normal bolts are counted; a slow one resets the count.
    FirstBoss_BeginPlay(nullptr);
    // BeginPlay has just bound the message by name; it ignores its world argument, so null will
    // do.
    ASSERT_NE(gFirstBoss.normalBolts, nullptr);
    // The message lives outside this test and may hold an earlier value.
    gFirstBoss.normalBolts->value = 0.0f;
    FireBolt_Launch(&bolt);
    FireBolt_Launch(&bolt);
    EXPECT_EQ(gFirstBoss.normalBolts->value, 2.0f);
    SlowFireBolt_Launch(&bolt);
    EXPECT_EQ(gFirstBoss.normalBolts->value, 0.0f);
    gFirstBoss = saved;
}

// The serpent's parts among the level's characters, found by the AI's own name lookup.
class SerpentTest : public ::testing::Test {
protected:
    // Replaces the globals the serpent code reads with three local characters. The character list
    // and the name lookup must be in place before SerpentBoss_BeginPlay, which finds the parts
    // through them.
    void SetUp() override
    {
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        savedAI_ = gLevelAISystem;
        savedFrame_ = Game_FrameTime;
        // With the slots empty, the range messages change only in a test that adds a player.
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        const char* const names[3] = {"Boss", "Tail", "Head"};
        for (int32_t i = 0; i < 3; ++i) {
            std::snprintf(entries_[i].name, sizeof entries_[i].name, "%s", names[i]);
            parts_[i].entry = &entries_[i];
            parts_[i].stateFlags = kCharInUse | kCharActive;
        }
        gCharacterInstances = parts_;
        gCharacterCount = 3;
        gLevelAISystem = &ai_;
        AIGame_SetCharacterLookup(AIGame_FindCharacterByName);
        // A fixed step makes the running time of a shock wave repeatable.
        Game_FrameTime = 0.1f;
        // Without a world there is no "Top" obstacle, so hasTop starts out false.
        SerpentBoss_Start(nullptr);
        SerpentBoss_BeginPlay(nullptr);
        // The messages are shared by name and outlive each test, so values left by the previous
        // one are cleared.
        for (KUBOMessage* m : gSerpentBoss.messages)
            m->value = 0.0f;
        ASSERT_EQ(gSerpentBoss.boss, &boss_);
        ASSERT_EQ(gSerpentBoss.head, &head_);
        // Above the last stand, which needs fewer than 2 hit points.
        boss_.hitPoints = 3;
    }
    void TearDown() override
    {
        // A test may end with a wave still running. It is deleted before the state is reset, which
        // would drop the only pointer to it.
        delete gSerpentBoss.wave;
        gSerpentBoss = SerpentBossState{};
        AIGame_SetCharacterLookup(nullptr);
        gLevelAISystem = savedAI_;
        gCharacterCount = savedCount_;
        gCharacterInstances = savedInstances_;
        Game_FrameTime = savedFrame_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    KUBOMessage* M(int32_t i) { return gSerpentBoss.messages[i]; }

    float savedFrame_ = 0.0f;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    AISystem* savedAI_ = nullptr;
    AISystem ai_{};
    CharListEntry entries_[3];
    CharacterInstance parts_[3];
    // These names follow the order of the names array in SetUp.
    CharacterInstance& boss_ = parts_[0];
    CharacterInstance& tail_ = parts_[1];
    CharacterInstance& head_ = parts_[2];
    CharacterInstance player_;
};

TEST_F(SerpentTest, ItsLocationActsOnlyInTheLastStand)
{
    M(kSerpentLocation)->value = 1.0f;
    SerpentBoss_PlayUpdate(nullptr);
    // At 3 hit points the location message is ignored.
    EXPECT_EQ(boss_.yaw, 0);
    boss_.hitPoints = 1;
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(boss_.yaw, 0x4222);
    EXPECT_EQ(head_.roll, 0xFF4A);
    // The tail's offset does not depend on the location or on the last stand.
    EXPECT_FLOAT_EQ(tail_.position[1], boss_.position[1] + 0.4f);

    M(kSerpentLocation)->value = 2.0f;
    // Put back to 0, so that any write by the second location would show.
    boss_.yaw = 0;
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(boss_.yaw, 0) << "no obstacle \"Top\": nothing";
    gSerpentBoss.hasTop = true;
    gSerpentBoss.top[0] = 4.0f;
    // Now the boss is moved to the copied obstacle position and pitched.
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(boss_.position[0], 4.0f);
    EXPECT_EQ(boss_.pitch, 0xC000);
}

TEST_F(SerpentTest, ASecondShockwaveWaitsForTheRunningOne)
{
    M(kSerpentShockwave)->value = 1.0f;
    SerpentBoss_PlayUpdate(nullptr);
    ASSERT_NE(gSerpentBoss.wave, nullptr);
    // The request is consumed by the update that starts the wave.
    EXPECT_EQ(M(kSerpentShockwave)->value, 0.0f);
    ShockWaveAttack* first = gSerpentBoss.wave;
    // Requested again while the first wave is still running.
    M(kSerpentShockwave)->value = 1.0f;
    int32_t frames = 0;
    // The frame limit keeps the loop from running forever if the wave did not finish; 100 steps of
    // 0.1 s allow it 10 s.
    while (gSerpentBoss.wave == first && frames < 100) {
        SerpentBoss_PlayUpdate(nullptr);
        ++frames;
        // Checked only while the first wave exists, since the loop's last update removes it.
        if (gSerpentBoss.wave == first) {
            EXPECT_EQ(M(kSerpentShockwave)->value, 1.0f) << "waits at frame " << frames;
        }
    }
    ASSERT_LT(frames, 100) << "the wave finishes";
    EXPECT_EQ(gSerpentBoss.wave, nullptr) << "the finished wave is gone first";
    // One more update is needed, because removing a wave and starting one are branches of the same
    // if.
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_NE(gSerpentBoss.wave, nullptr) << "then the message is read";
    EXPECT_EQ(M(kSerpentShockwave)->value, 0.0f);
}

// Each step starts from the value the one before it left, so the order of the table matters.
TEST_F(SerpentTest, TheKillWindowFollowsTheTenthFrameAndPlayersNearTheHead)
{
    M(kSerpentCanBeKilled)->value = 1.0f;
    // The boss's animation plays its current action.
    boss_.typeBlock.action.id = 5;
    boss_.animation.current = 5;
    struct Step {
        float frame, sync;
    } steps[] = {{3.0f, 1.0f}, {10.0f, 1.0f}, {12.0f, 0.0f}, {10.0f, 0.0f}, {4.0f, 1.0f}};
    for (const Step& s : steps) {
        boss_.animation.frame = s.frame;
        SerpentBoss_PlayUpdate(nullptr);
        EXPECT_EQ(M(kSerpentAnimSync)->value, s.sync) << s.frame;
    }
    // Another action than the animation's: no frame, the window stays as it is.
    boss_.typeBlock.action.id = 6;
    // Frame 12 would close the window if it were read, so the value staying at 1 shows that it was
    // not.
    boss_.animation.frame = 12.0f;
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(M(kSerpentAnimSync)->value, 1.0f);
    PlayerSlots[0] = &player_;
    // With the head at the origin, 0.5 is inside the 0.9 reach and 0.95 is outside.
    player_.position[0] = 0.5f;
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(M(kSerpentP1Range)->value, 1.0f);
    player_.position[0] = 0.95f;
    // The update writes only 0 or 1 here, so 7 can survive only if the message is untouched.
    M(kSerpentP2Range)->value = 7.0f;
    SerpentBoss_PlayUpdate(nullptr);
    EXPECT_EQ(M(kSerpentP1Range)->value, 0.0f);
    EXPECT_EQ(M(kSerpentP2Range)->value, 7.0f) << "no second player: unchanged";
}

// Checks both sides of the gap at 4, the last numbered name, the final locator and the first index
// out of range.
TEST(RoofDragon, LocatorsInChaseOrderWithoutAFourth)
{
    EXPECT_STREQ(RoofDragon_LocatorName(0), "respawn1");
    EXPECT_STREQ(RoofDragon_LocatorName(2), "respawn3");
    EXPECT_STREQ(RoofDragon_LocatorName(3), "respawn5");
    EXPECT_STREQ(RoofDragon_LocatorName(14), "respawn16");
    EXPECT_STREQ(RoofDragon_LocatorName(15), "airunto");
    EXPECT_EQ(RoofDragon_LocatorName(16), nullptr);
}

TEST(RoofDragon, StuckAdvancesTheChaseOnlyUpToTheLastLocator)
{
    // The slots will point at characters on this test's stack, so they are restored at the end.
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance hero, companion, dragon;
    hero.position[2] = companion.position[2] = 5.0f; // between the dragon and its way
    PlayerSlots[0] = &hero;
    PlayerSlots[1] = &companion;
    AIManager data;
    WorldInfo world;
    world.aiData = &data;
    for (int32_t i = 0; i < kRoofLocators; ++i) {
        // Locator i stands at z 20 + i, so a dragon at the origin is never within 2 units of one
        // and the index moves only on request.
        ai_test::AddLocator(data, RoofDragon_LocatorName(i), 0.0f, 0.0f, 20.0f + float(i));
    }
    RoofDragon_BeginPlay(&world);
    ASSERT_EQ(gRoofDragon.hero, &hero) << "the players stand in for the named pair";
    // Set after BeginPlay, which resets the whole state and looks the dragon up by name.
    gRoofDragon.dragon = &dragon;
    // Until Landed is 1, the update returns at once.
    gRoofDragon.landed->value = 1.0f;
    // Matches no index, so a request could not advance the chase.
    gRoofDragon.stuck->value = -1.0f;

    RoofDragon_PlayUpdate(&world);
    EXPECT_EQ(gRoofDragon.index, 0);
    EXPECT_STREQ(ShortString_Text(gRoofDragon.moveTarget->name), "respawn1");
    // The respawn point is the first locator's position, at z 20.
    EXPECT_EQ(hero.typeBlock.respawnPoint[2], 20.0f);

    // Index 14 is the last one a request may leave; with Stuck also at 14 it steps to 15.
    gRoofDragon.index = 14;
    gRoofDragon.incLoc->value = 1.0f;
    gRoofDragon.stuck->value = 14.0f;
    RoofDragon_PlayUpdate(&world);
    EXPECT_EQ(gRoofDragon.index, 15);
    // The request is cleared once handled.
    EXPECT_EQ(gRoofDragon.incLoc->value, 0.0f);
    gRoofDragon.incLoc->value = 1.0f;
    // Stuck matches the index again, so only the upper limit can hold the chase at 15.
    gRoofDragon.stuck->value = 15.0f;
    RoofDragon_PlayUpdate(&world);
    EXPECT_EQ(gRoofDragon.index, 15) << "\"airunto\" is the last";
    // Reaching the last locator stays there.
    dragon.position[2] = 35.0f;
    // The dragon now stands on the last locator, at z 35, which would count as an arrival at any
    // earlier index.
    RoofDragon_PlayUpdate(&world);
    EXPECT_EQ(gRoofDragon.index, 15);
    EXPECT_TRUE(hero.stateFlags == 0u) << "the players on the dragon's side of its fire line live";

    // Drops the pointers to this test's characters and locators.
    gRoofDragon = RoofDragonState{};
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

} // namespace

namespace {

// During the first boss's fight its character id carries HUD flag 21 and not
// 20, afterwards the other way round; a young bolt weaves by its caster's yaw
// and x (its fractional part above 2.0), an older one keeps its weave.
TEST(FirstBoss, TheFightSetsTheBossesHudFlagsAndYoungBoltsWeave)
{
    const FirstBossState saved = gFirstBoss;
    CharacterInstance boss;
    boss.typeId = 17;
    gFirstBoss = FirstBossState{};
    gFirstBoss.boss = &boss;
    // Set first, so that the fight's clearing of flag 20 can be seen.
    Hud_SetCharacterFlag(17, kBossHudFlagA, true);
    FirstBoss_PlayUpdate(nullptr);
    // Only bits 20 and 21 are compared; other flags of this id do not matter.
    EXPECT_EQ(Hud_CharacterFlags(17) & ((1u << 20) | (1u << 21)), 1u << 21);
    FirstBoss_Exit(nullptr);
    EXPECT_EQ(Hud_CharacterFlags(17) & ((1u << 20) | (1u << 21)), 1u << 20);
    // The exit leaves flag 20 set in the shared HUD flags, so it is cleared again.
    Hud_SetCharacterFlag(17, kBossHudFlagA, false);
    Hud_SetCharacterFlag(kHudCharacterIds, 3, true); // out of the list: ignored
    EXPECT_EQ(Hud_CharacterFlags(kHudCharacterIds), 0u);

    BoltType type;
    type.speed = 4.0f;
    Bolt bolt{};
    bolt.type = &type;
    bolt.state = 1;
    bolt.owner = &boss;
    const int32_t savedSeed = gFireBoltWeaveSeed;
    // The random part is below 1, so 0.5 stays under 2 and is kept whole, while 7.25 is above it
    // and keeps only its fraction: a random 0.5 gives 7.75, then 0.75.
    for (const float x : {0.5f, 7.25f}) {
        boss.position[0] = x;
        boss.yaw = 0x4000; // facing along x: sin is 1
        // Bolt and test draw from the same seed, so r is the number the weave uses.
        gFireBoltWeaveSeed = 99;
        int32_t seed = 99;
        const float r = RyRandFloatSeeded(&seed);
        bolt.age = 0.1f;
        FireBolt_Update(&bolt);
        const float raw = r + x;
        EXPECT_NEAR(bolt.weave, raw > 2.0f ? raw - std::floor(raw) : raw, 1e-5f) << x;
    }
    bolt.weave = 42.0f;
    // Past the first 0.5 s, the only phase that weaves, so the marker value must survive.
    bolt.age = 0.7f;
    FireBolt_Update(&bolt);
    EXPECT_EQ(bolt.weave, 42.0f);
    gFireBoltWeaveSeed = savedSeed;
    gFirstBoss = saved;
}

// The rooftop creature stays in the panel's first tracked slot.
TEST(RoofCreature, TheCreatureIsKeptOnThePanel)
{
    CharacterInstance* const saved = gRoofCreature;
    CharacterInstance creature;
    GamePanel panel;
    gRoofCreature = nullptr;
    // With no creature the update leaves the panel alone.
    RoofCreature_PlayUpdate(nullptr);
    EXPECT_EQ(panel.tracked[0], nullptr);
    gRoofCreature = &creature;
    RoofCreature_PlayUpdate(nullptr);
    EXPECT_EQ(panel.tracked[0], &creature);
    // The update passes null for the second tracked character.
    EXPECT_EQ(panel.tracked[1], nullptr);
    gRoofCreature = saved;
}

} // namespace
