/*
 * Starts big jumps towards a point with Character_StartMoveTo and steps them with
 * Character_UpdateBigJump until the action or its sub-state changes. The fixture gives the jump a
 * known time and height, so flight length, peak and landing point can be worked out by hand. Fly
 * does the stepping and reports the frames flown and the highest y.
 */
#include "game/actions/Jumping.h"

#include "game/actions/JumpingTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using jumping_test::JumpingTest;

// ---- the big jump ---------------------------------------------------------

class BigJumpTest : public JumpingTest {
protected:
    void SetUp() override
    {
        JumpingTest::SetUp();
        params.jumpTime = 0.5f;   // the type's own jump flies this long
        params.jumpHeight = 1.0f; // and rises this high
        Has({JumpAnim::kComboJump, JumpAnim::kComboLand});
        Length(JumpAnim::kComboLand, 0.25f);
    }
    // Flies frame by frame; the highest rise above the straight line and the frames flown.
    int Fly(float* highest)
    {
        // The limit of 1000 frames ends the loop if a jump never lands. highest starts at 0, so
        // the result cannot be negative.
        int frames = 0;
        *highest = 0.0f;
        while (A().id == gFixedActions.bigJump && A().subState == 1 && frames < 1000) {
            for (int i = 0; i < 3; ++i)
                c->previousPosition[i] = c->position[i];
            Character_UpdateBigJump(c.get());
            *highest = std::max(*highest, c->position[1]);
            ++frames;
        }
        return frames;
    }
    // The point lies at height 0, so during a flight from height 0 the y position is the rise
    // itself.
    float target[3] = {4.0f, 0.0f, 0.0f};
};

TEST_F(BigJumpTest, CannotBigJumpNeverLeaps)
{
    chartypes::test::SetKeyword(entry, "cannotbigjump");
    EXPECT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 0);
    // A refused move must leave the character without an action, which is id -1.
    EXPECT_EQ(A().id, -1);
}

TEST_F(BigJumpTest, NoBigJumpTimeFliesOneSecondInTheFallAndEndsOnArrival)
{
    params.jumpTime = 0.0f;
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 1);
    EXPECT_EQ(A().animation, JumpAnim::kFall);
    float highest;
    // A frame is 1/60 s, so one second is 60 frames, with one frame of slack for rounding.
    EXPECT_NEAR(Fly(&highest), 60, 1);
    EXPECT_EQ(A().id, -1);
}

TEST_F(BigJumpTest, TimeScaleStretchesTheFlightButKeepsTheArc)
{
    float high1, high2;
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.5f, 1.0f, 0, 0), 1);
    const int frames1 = Fly(&high1);
    EXPECT_EQ(A().subState, 2); // landing
    EXPECT_EQ(A().animation, JumpAnim::kComboLand);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_EQ(c->velocity[0], 0.0f);

    c->position[0] = 0.0f;
    // Position and action go back to the start so that the second flight covers the same four
    // units.
    Character_SetAction(&c->typeBlock.action, -1);
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.5f, 2.0f, 0, 0), 1);
    const int frames2 = Fly(&high2);
    EXPECT_NEAR(frames2, 2 * frames1, 1);
    EXPECT_NEAR(high1, 3.0f, 0.01f); // 2 x height x scale at the middle
    EXPECT_NEAR(high2, 3.0f, 0.01f);
}

TEST_F(BigJumpTest, TheArcAddsNothingAtTheEnds)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 0), 1);
    c->previousPosition[1] = 0.0f;
    Character_UpdateBigJump(c.get()); // the first frame: t = 1/30
    // The peak here is 2, so 0.25 is an eighth of it: a jump that starts with a step up would
    // fail.
    EXPECT_LT(c->position[1], 0.25f);
    float highest;
    Fly(&highest);
    EXPECT_EQ(c->position[1], 0.0f); // landed on the point
    EXPECT_NEAR(highest, 2.0f, 0.01f);
}

TEST_F(BigJumpTest, ANegativeArcScaleFliesFlat)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, -3.0f, 1.0f, 0, 0), 1);
    float highest;
    Fly(&highest);
    EXPECT_EQ(highest, 0.0f);
}

TEST_F(BigJumpTest, AFollowedPointIsReachedWhereItHasMoved)
{
    ASSERT_EQ(Character_StartMoveTo(c.get(), target, 0, 1.0f, 1.0f, 0, 1), 1);
    for (int i = 0; i < 10; ++i)
        Character_UpdateBigJump(c.get());
    // Ten frames into a flight of about thirty, the array itself changes. Arriving at z = 2 needs
    // the flight to read it again, so the array must outlive the jump.
    target[2] = 2.0f;
    float highest;
    Fly(&highest);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_FLOAT_EQ(c->position[2], 2.0f);
}

} // namespace
