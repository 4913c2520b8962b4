/*
 * Checks the ballooning action on a bare CharacterInstance, without a level. The tests call the
 * start, speed and pop functions and read the result from the character's action block.
 */
#include "game/characters/Balloon.h"

#include "game/actions/CharAction.h"
#include "game/characters/Coupling.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct BalloonTest : ::testing::Test {
    GameActionsInUse inUse;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    BalloonTest()
    {
        // An id of -1 means no action, the same value the pop leaves behind.
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
    }
};

TEST_F(BalloonTest, PoppingACharacterThatIsNotBallooningDoesNothing)
{
    c->typeBlock.action.id = 37;
    Character_PopBalloon(c.get());
    EXPECT_EQ(c->typeBlock.action.id, 37);
}

TEST_F(BalloonTest, TheBalloonStartsWithNoSpeedLimitAndTheIdleWithoutItsAnimation)
{
    Character_StartBallooning(c.get(), 3);
    // A reference, not a copy, so the checks below see what later calls write.
    const CharActionBlock& a = c->typeBlock.action;
    EXPECT_EQ(a.id, kActionBallooning);
    EXPECT_EQ(a.subState, 1);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(a.speed, kBalloonNoSpeed);
    // This bare character cannot play the ballooning animation, so the start falls back to
    // baseIdle, set to 1 by the fixture.
    EXPECT_EQ(a.animation, 1) << "the idle";
    Character_SetBalloonSpeed(c.get(), 2.5f);
    EXPECT_EQ(a.speed, 2.5f);
    // Ends the action by writing the id directly, which leaves the old speed of 2.5 in the block
    // to compare against.
    c->typeBlock.action.id = -1;
    Character_SetBalloonSpeed(c.get(), 9.0f);
    EXPECT_EQ(a.speed, 2.5f) << "only while ballooning";
}

TEST_F(BalloonTest, ThePopEndsTheActionAndTheScriptFormStartsTheSame)
{
    Character_StartBallooning(c.get(), 0);
    EXPECT_EQ(c->typeBlock.action.id, kActionBallooning);
    EXPECT_EQ(c->typeBlock.action.scratch, -1) << "no balloon variant";
    EXPECT_EQ(c->typeBlock.action.bytes[0], 255) << "no balloon locator";
    Character_PopBalloon(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
    Character_StartBalloon(c.get(), 0);
    EXPECT_EQ(c->typeBlock.action.id, kActionBallooning);
    EXPECT_EQ(c->typeBlock.action.speed, kBalloonNoSpeed);
}

} // namespace
