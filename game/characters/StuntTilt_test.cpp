/*
 * Checks the stunt rotations and the rolling locomotion by setting the action block or velocity by
 * hand, making one call and reading single matrix elements. Most cases start from an identity
 * matrix, so a diagonal element is the cosine of the turn and -1 means half a turn. The last test
 * goes through the character drawing instead, to show that the tilt reaches the model matrix.
 */
#include "game/characters/StuntTilt.h"
#include "game/actions/StuntMotionTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class StuntTiltTest : public StuntMotionTest {};

TEST_F(StuntTiltTest, ALiftedTurnTiltsNothingWhileMoreThanNinetyFivePerCentIsLeft)
{
    c->hoverHeight = 1.0f;
    c->typeBlock.action.id = 41;
    c->typeBlock.action.value = 2.0f;
    float m[16];
    struct Case {
        float timer;
        // With a duration of 2.0 the limit is 0.95 x 2.0 = 1.9, so 1.95 is still untouched and
        // 1.89 already tilts.
        bool tilted;
    } cases[] = {{2.0f, false}, {1.95f, false}, {1.89f, true}, {0.1f, true}};
    for (const Case& k : cases) {
        // Cleared per case, so the 200 must come from this call, even where nothing is tilted.
        gStuntRenderWord = 0;
        Identity(m);
        c->typeBlock.action.timer = k.timer;
        Character_ApplyStuntTilt(c.get(), m);
        EXPECT_EQ(!Untouched(m), k.tilted) << k.timer;
        EXPECT_EQ(gStuntRenderWord, 200) << "the render values are written while lifted";
    }
    // On the ground the turn spins half a turn about Y.
    c->hoverHeight = 0.0f;
    c->typeBlock.action.timer = 0.0f;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[0], -1.0f, 1e-3f);
    EXPECT_NEAR(m[10], -1.0f, 1e-3f);
    EXPECT_NEAR(m[5], 1.0f, 1e-3f);
    // Other actions draw no tilt.
    c->typeBlock.action.id = -1;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_TRUE(Untouched(m));
}

TEST_F(StuntTiltTest, ABarrelRollRollsOnceAroundAndTheOtherWayInItsSecondPhase)
{
    c->typeBlock.action.id = 57;
    c->typeBlock.action.value = 1.0f;
    c->typeBlock.action.timer = 0.5f; // half way: half a roll
    float m[16];
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[0], -1.0f, 1e-3f);
    EXPECT_NEAR(m[5], -1.0f, 1e-3f);
    // At half a roll the sine is near 0 and its sign would tell nothing. A quarter of the way
    // through, m[1] is clearly non-zero and flips with the direction.
    c->typeBlock.action.timer = 0.75f;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    const float first = m[1];
    c->typeBlock.action.subState = 1;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[1], -first, 1e-5f);
}

TEST_F(StuntTiltTest, ARollerAlongZKeepsHeadingNoughtAndAStillOneDoesNotTurn)
{
    params.acceleration = 0.0f; // keeps the velocity it has
    c->scaledRadius = 0.5f;
    c->velocity[2] = 1.0f;
    Character_RollLocomote(c.get());
    EXPECT_EQ(c->yaw, 0);
    EXPECT_NE(c->pitch, 0) << "it rolled about X";
    const float* zAxis = &c->model[8];
    EXPECT_NEAR(zAxis[0], 0.0f, 1e-5f) << "no turn about Y";

    c->velocity[2] = 0.0f;
    Identity(c->model);
    // A still character's angles are not rewritten, so the pitch left by the first roll has to be
    // cleared by hand.
    c->pitch = 0;
    Character_RollLocomote(c.get());
    EXPECT_TRUE(Untouched(c->model));
    EXPECT_EQ(c->pitch, 0);
}

TEST_F(StuntTiltTest, RollingCharactersSlowToTheirStopAtTheirAcceleration)
{
    // The speed halves in one call, from 2 to 1, because the blend share, acceleration times frame
    // time, is one half and the wanted velocity is 0.
    params.acceleration = 5.0f;
    c->scaledRadius = 0.5f;
    c->velocity[0] = 2.0f;
    Character_RollLocomote(c.get());
    EXPECT_FLOAT_EQ(c->velocity[0], 1.0f);
}

// The character drawing: a barrel-rolling character half way through its
// roll is drawn upside down about its heading.
TEST_F(StuntTiltTest, TheDrawingTurnsABarrelRollersBody)
{
    // The globals are put back at the end, as the pool would otherwise still point at this
    // fixture's character. The checks use EXPECT, which carries on after a failure and so reaches
    // the restore.
    CharacterInstance* const savedPool = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    gCharacterInstances = c.get(); // a pool of one
    gCharacterCount = 1;
    c->stateFlags = kCharStateMask;
    c->scale = 1.0f;
    Characters_UpdateDrawState();
    EXPECT_NEAR(c->model[5], 1.0f, 1e-4f) << "no stunt: upright";
    c->typeBlock.action.id = 57; // BarrelRoll
    c->typeBlock.action.value = 1.0f;
    c->typeBlock.action.timer = 0.5f;
    Characters_UpdateDrawState();
    EXPECT_NEAR(c->model[5], -1.0f, 1e-3f) << "half a roll: upside down";
    gCharacterInstances = savedPool;
    gCharacterCount = savedCount;
}

} // namespace
