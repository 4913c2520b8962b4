/*
 * Runs the per-frame, between-area and level-start character steps one at a time and checks the
 * globals they change. The fixture points those globals at a small pool of its own with a 0.1 s
 * frame, unpaused, and a test then sets the few values it needs before calling a step. Since the
 * steps take no arguments, the globals are both the input and the result.
 */
#include "game/characters/CharacterSteps.h"

#include "game/characters/CharEffects.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTempChange.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGameFramework.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class CharacterGameStepsTest : public ::testing::Test {
protected:
    // Holds the earlier values of the globals registered in SetUp; TearDown puts them back, so
    // they do not point into a destroyed pool_ afterwards.
    ry::test::KeptGlobals Keep;
    void SetUp() override
    {
        Keep(gCharacterInstances);
        Keep(gCharacterCount);
        Keep(gCharacterLevel);
        Keep(gCharacterServices);
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.paused);
        Keep(gCutscenePlaying);
        Keep(gCurrentWorld);
        Keep(Game_FrameTime);
        Keep(gFightTimer);
        Keep(gBladeClankTimer);
        Keep(gPlayerAcceptMask);
        Keep(gTempChangeSlots);
        Keep(gFlickerValues);
        Keep(gCharacterControlTable);
        gCharacterInstances = pool_.get();
        gCharacterCount = 4;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.paused = 0;
        Game_FrameTime = 0.1f;
    }
    void TearDown() override { Keep.Restore(); }

    // Has the full pool size, so a test may raise gCharacterCount above the 4 of SetUp.
    std::unique_ptr<CharacterInstance[]> pool_{new CharacterInstance[kCharacterPoolSize]};
};

TEST_F(CharacterGameStepsTest, TheControlTableTakesBitsSixAndSevenOfEachCharacter)
{
    // 0x1C0 shifted by 6 is 7 and the mask leaves 3, so bit 8 plays no part; 0xFFFFFF3F has every
    // bit but 6 and 7 and yields -1.
    const struct {
        uint32_t word;
        int8_t entry;
    } cases[] = {{0x0u, -1}, {0x40u, 1}, {0x80u, 2}, {0xC0u, 3}, {0xFFFFFF3Fu, -1}, {0x1C0u, 3}};
    for (int32_t i = 0; i < 6; ++i)
        pool_[i].controlWord = cases[i].word;
    gCharacterCount = 6;
    gCharacterControlTable[10] = 2; // a record past the count keeps nothing of an earlier level
    Characters_CopyControlBits();
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(gCharacterControlTable[i], cases[i].entry) << i;
    EXPECT_EQ(gCharacterControlTable[10], -1);
    // Entry 1 held 1 from the 0x40 word. It goes back to -1 because the table is cleared before
    // the instance pointer is looked at.
    gCharacterInstances = nullptr;
    Characters_CopyControlBits();
    EXPECT_EQ(gCharacterControlTable[1], -1);
}

TEST_F(CharacterGameStepsTest, TheDeadPassWaitsWhilePaused)
{
    CharacterInstance& c = pool_[1];
    c.stateFlags = kCharInUse; // in use, not active: waiting to come back
    c.ai.spawnerSlot = 255;
    c.ai.aiState = 1;
    c.ai.delayTimer = 1.0f;
    // The paused step must leave the timer at 1.0; the unpaused one then takes off one 0.1 s
    // frame.
    gKuboGameFramework.frame.paused = 1;
    Characters_DamageStep();
    EXPECT_FLOAT_EQ(c.ai.delayTimer, 1.0f);
    gKuboGameFramework.frame.paused = 0;
    Characters_DamageStep();
    EXPECT_FLOAT_EQ(c.ai.delayTimer, 0.9f);
}

TEST_F(CharacterGameStepsTest, TimersOfTheFrameCountDownAndStop)
{
    gFightTimer = 0.15f;
    Characters_DamageTimeStep();
    EXPECT_FLOAT_EQ(gFightTimer, 0.05f);
    // 0.05 less 0.1 ends near -0.05. The timer is not clamped at zero, it only stops being
    // lowered, so the test compares with the value it stopped at.
    Characters_DamageTimeStep();
    const float out = gFightTimer;
    EXPECT_LE(out, 0.0f);
    Characters_DamageTimeStep();
    EXPECT_EQ(gFightTimer, out); // no longer counting
    gFightTimer = 3.0f;
    Characters_DamageLevelStart();
    EXPECT_EQ(gFightTimer, 0.0f);

    gBladeClankTimer = 0.25f;
    CharLogic_EndStep();
    EXPECT_FLOAT_EQ(gBladeClankTimer, 0.15f);
    gBladeClankTimer = 0.0f;
    CharLogic_EndStep();
    EXPECT_EQ(gBladeClankTimer, 0.0f);
}

TEST_F(CharacterGameStepsTest, ThePreStepClearsTheAcceptedPlayers)
{
    gPlayerAcceptMask = 0x3u;
    Characters_PreStep();
    EXPECT_EQ(gPlayerAcceptMask, 0u);
}

TEST_F(CharacterGameStepsTest, TheSupportStepsMoveTheFlickerWithoutALevel)
{
    gCurrentWorld = nullptr;
    for (FlickerPair& p : gFlickerValues)
        p = FlickerPair{0.9f, 0.5f};
    Characters_SupportSteps();
    // One 0.1 s frame takes current from 0.9 to 0.6, not yet as far as the 0.5 beside it.
    for (const FlickerPair& p : gFlickerValues)
        EXPECT_FLOAT_EQ(p.current, 0.6f);
}

// The carried counted items are counted afresh each frame: last frame's count
// is gone before the characters count again.
TEST_F(CharacterGameStepsTest, TheSupportStepsStartTheFramesHeldItemCountAtNone)
{
    gCurrentWorld = nullptr;
    HeldItemCount_Add();
    HeldItemCount_Add();
    // Each add raises the word by 0x100, so the count sits above the low byte and is read with a
    // shift of 8.
    ASSERT_EQ(gHeldItemCountWord, 0x200u);
    Characters_SupportSteps();
    EXPECT_EQ(gHeldItemCountWord, 0u);
    HeldItemCount_Add();
    EXPECT_EQ(gHeldItemCountWord >> 8, 1u);
}

TEST_F(CharacterGameStepsTest, BetweenAreasNoLoopWalksTheLevelThatWent)
{
    CharacterPool pool;
    // Given a real pool first, so that the null check below shows the reset at work.
    gCharacterLevel.pool = &pool;
    CharacterGroup_Reset();
    EXPECT_EQ(gCharacterInstances, nullptr);
    EXPECT_EQ(gCharacterCount, 0);
    EXPECT_EQ(gCharacterLevel.pool, nullptr);
    EXPECT_EQ(gCharacterLevel.physics, nullptr);
    // The steps that walk the characters are safe on the empty group.
    Characters_CopyControlBits();
    // SetUp left the game unpaused, so the pass over the dead really runs here, with no instances
    // and a count of 0.
    Characters_DamageStep();
}

TEST_F(CharacterGameStepsTest, ALevelStartsWithNoTemporaryChange)
{
    gTempChangeSlots[3].active = 1;
    gTempChangeSlots[3].timeLeft = 5.0f;
    CharLogic_LevelStart();
    EXPECT_EQ(gTempChangeSlots[3].active, 0);
    EXPECT_EQ(gTempChangeSlots[3].timeLeft, 0.0f);
}

} // namespace
