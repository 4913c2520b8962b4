/*
 * Plays one test character through jumps frame by frame and checks the action block, vertical
 * speed and timers that result. The first tests call the animation step or the glide move directly
 * on a prepared state; the rest go through the jump controller by way of Frame and AirFrames.
 * Ground contact and vertical speed are set by hand before a frame, so each test decides when the
 * character is airborne, falling or touching down. The usual order is a press on the ground, some
 * air frames with the button released, then a frame with ground contact.
 */
#include "game/actions/Jumping.h"
#include "game/actions/JumpingTestSupport_test.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/JumpControl.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/app/GameSteps.h"
#include "game/builder/BuilderModes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using jumping_test::JumpingTest;

// ---- the Jump animation step ---------------------------------------------

class JumpFallTest : public JumpingTest {
protected:
    // Fakes a take-off that has played to its end: the current animation is made equal to the
    // requested one and the event bit is set. The start must come first, because it fills in the
    // requested animation copied here.
    void StartFinishedTakeOff(uint8_t mode, float heightAboveGround)
    {
        Character_StartModeAction(c.get(), mode, -1);
        c->animation.current = A().animation;
        c->animation.events = 0x1; // the take-off animation has played
        c->heightAboveGround = heightAboveGround;
    }
    bool Falling() { return (A().flags & kJumpStateFalling) != 0; }
};

TEST_F(JumpFallTest, AnAirAttackNeverTurnsIntoAFall)
{
    // At 5.0 above the ground for 120 steps, or 2 s, both height and the 0.1 s delay would allow a
    // fall, so the mode alone prevents it.
    StartFinishedTakeOff(kJumpModeAirAttack, 5.0f);
    for (int i = 0; i < 120; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());
}

TEST_F(JumpFallTest, AFinishedTakeOffFallsAfterTheDelayOnlyWellAboveTheGround)
{
    // Steps of 0.05 s reach the default 0.1 s fall delay on exactly the second step.
    Game_FrameTime = 1.0f / 20.0f;
    StartFinishedTakeOff(kJumpModeOrdinary, 0.3f);
    for (int i = 0; i < 20; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());

    // The heights 0.3 and 0.36 lie on either side of the limit. The full second spent at 0.3 must
    // not count towards the delay, or the first step here would already fall.
    StartFinishedTakeOff(kJumpModeOrdinary, 0.36f);
    Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling()); // 0.05 s held
    Jump_UpdateAnimation(c.get());
    EXPECT_TRUE(Falling()); // 0.1 s held
}

TEST_F(JumpFallTest, AHeldOrUnfinishedAnimationRestartsTheDelay)
{
    StartFinishedTakeOff(kJumpModeOrdinary, kNoGround);
    // While this state bit is set the delay timer stays at zero, even though the take-off has
    // finished and no ground is found below.
    c->animation.state = 0x10;
    for (int i = 0; i < 30; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_FALSE(Falling());
    EXPECT_EQ(c->fallDelayTimer, 0.0f);
    c->animation.state = 0;
    // Seven steps of 1/60 s make about 0.117 s, one step past the 0.1 s delay, so rounding at
    // exactly six steps cannot matter.
    for (int i = 0; i < 7; ++i)
        Jump_UpdateAnimation(c.get());
    EXPECT_TRUE(Falling());
}

TEST_F(JumpingTest, AGlidingNonPlayerAskingHalfTheRunSpeedGlidesAtHalfItsGlideSpeed)
{
    gJumpAnims.glide = 60;
    Has({60});
    Length(60, 1.0f);
    model.Data(60).zSpeed = 4.0f;
    // The stick asks for 3 of a run speed of 6, which is half, so the glide animation's speed of 4
    // gives 2 along z.
    params.runSpeed = 6.0f;
    c->stateFlags = 0;
    pad.stickMagnitude = 3.0f;
    c->targetYaw = 0; // straight ahead along z
    Character_SetAction(&c->typeBlock.action, -1);
    A().timer = 1.0f;
    float rates[3] = {5.0f, 0.0f, 0.0f};
    EXPECT_EQ(Glide_Move(c.get(), 0, nullptr, 0.0f, rates), 7u);
    EXPECT_NEAR(c->desiredVelocity[2], 2.0f, 1e-4f);
    EXPECT_NEAR(c->desiredVelocity[0], 0.0f, 1e-4f);
    EXPECT_EQ(c->desiredVelocity[1], -0.375f);
    // The rate that came in as rates[0] is handed on in rates[1], while rates[0] takes the new
    // glide speed.
    EXPECT_EQ(rates[1], 5.0f);
    EXPECT_EQ(rates[0], 2.0f);
}

// ---- the controller ---------------------------------------------------------

TEST_F(JumpingTest, ASecondJumpNeedsAirJumpsAndHappensOncePerChain)
{
    chartypes::test::SetKeyword(entry, "high_jump");
    Has({JumpAnim::kJump2});
    Frame(kJumpOptAirJump, true, true);
    ASSERT_TRUE(InJump());
    // This byte is the air stage: 1 after the first jump, 2 after the second.
    EXPECT_EQ(A().bytes2[0], 1);
    AirFrames(3, kJumpOptAirJump);
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_TRUE(A().flags & kJumpStateAirJumped);
    EXPECT_EQ(A().animation, JumpAnim::kJump2);
    AirFrames(3, kJumpOptAirJump);
    // Taken right before the third press, so an unchanged speed shows that the press was ignored.
    const float vy = c->velocity[1];
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true); // a third press does nothing
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_EQ(c->velocity[1], vy);

    // Without the option the press in the air does nothing.
    Character_SetAction(&c->typeBlock.action, -1);
    c->onGround = 1;
    Frame(0, true, true);
    AirFrames(3, 0);
    c->onGround = 0;
    Frame(0, true, true);
    EXPECT_EQ(A().bytes2[0], 1);
}

TEST_F(JumpingTest, InBuilderPlayEveryPressBelowTheCeilingJumpsAgain)
{
    BuilderPlay(true);
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    ASSERT_TRUE(InJump());
    // Three more jumps follow the first, past the single air jump allowed elsewhere. Each press
    // turns a fall of -2 into the type's own jump speed of 5, not the second jump's 6.
    for (int i = 0; i < 3; ++i) {
        AirFrames(2, kJumpOptAirJump, -2.0f);
        c->onGround = 0;
        c->velocity[1] = -2.0f;
        Frame(kJumpOptAirJump, true, true);
        EXPECT_EQ(c->velocity[1], 5.0f) << i;
    }
    AirFrames(2, kJumpOptAirJump, -2.0f);
    c->position[1] = 10.0f * Builder_MaximumHeight() + 1.0f; // above the ceiling nothing starts
    c->onGround = 0;
    c->velocity[1] = -2.0f;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(c->velocity[1], -2.0f);
}

TEST_F(JumpingTest, AnAirJumpWhileFallingFastDoesNothingOutsideBuilderPlay)
{
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    AirFrames(3, kJumpOptAirJump, -1.3f);
    c->onGround = 0;
    c->velocity[1] = -1.3f;
    Frame(kJumpOptAirJump, true, true);
    // At -1.3 the press is refused outright: stage and speed both stay. At -0.5 below, it is
    // accepted and uses up the second jump, but merely stops the fall.
    EXPECT_EQ(A().bytes2[0], 1);
    EXPECT_EQ(c->velocity[1], -1.3f);

    // Falling slowly without the always-reach setting: the fall stops, no rise.
    c->velocity[1] = -0.5f;
    Frame(kJumpOptAirJump, true, true);
    EXPECT_EQ(A().bytes2[0], 2);
    EXPECT_EQ(c->velocity[1], 0.0f);
}

TEST_F(JumpingTest, NeverJumpsWithTheNeverOption)
{
    // The air-jump option is given as well, to show that the never option wins over it.
    for (int i = 0; i < 5; ++i)
        Frame(kJumpOptNever | kJumpOptAirJump, true, true);
    EXPECT_FALSE(InJump());
    EXPECT_EQ(c->velocity[1], 0.0f);
}

TEST_F(JumpingTest, ChainedJumpsCountAsSecondOnlyWhileTheWaitTimerRuns)
{
    Has({3, JumpAnim::kJump2});
    // A one-second landing animation keeps both presses, at 0.1 s and 0.3 s, inside the landing,
    // so the wait timer alone makes the difference.
    Length(3, 1.0f);
    const uint32_t options = kJumpOptChain;
    for (float wait : {0.1f, 0.3f}) {
        Character_SetAction(&c->typeBlock.action, -1);
        // Clears what the previous pass left, so that its opening jump counts as a first jump
        // again.
        c->jumpWaitTimer = 0.0f;
        c->onGround = 1;
        Frame(options, true, true);
        ASSERT_TRUE(InJump());
        EXPECT_EQ(A().bytes2[0], 1);
        AirFrames(10, options);
        c->onGround = 1;
        Frame(options, false, false); // touchdown: LandJump
        ASSERT_EQ(A().id, gFixedActions.landJump);
        EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);
        // The cast truncates, so the added half rounds to the nearest frame: 0.1 s gives 6 and 0.3
        // s gives 18. The press is itself the last of these frames, hence one fewer idle frame;
        // the 0.2 s timer runs for 12.
        const int frames = static_cast<int>(wait * 60.0f + 0.5f);
        for (int i = 0; i < frames - 1; ++i)
            Frame(options, false, false);
        const int32_t jumpsHeard = Heard(kJumpSound);
        Frame(options, true, true);
        ASSERT_TRUE(InJump()) << wait;
        if (wait < 0.2f) {
            EXPECT_EQ(A().bytes2[0], 2);
            EXPECT_EQ(A().animation, JumpAnim::kJump2);
            EXPECT_EQ(c->velocity[1], 6.0f);
            EXPECT_EQ(Heard(kJumpSound), jumpsHeard + 1) << "the second jump is heard";
        } else {
            EXPECT_EQ(A().bytes2[0], 1);
            EXPECT_EQ(A().animation, 2);
            EXPECT_EQ(c->velocity[1], 5.0f);
        }
    }
}

TEST_F(JumpingTest, TouchingGroundEarlyDoesNotLandButAnAirAttackEndsAfterItsTime)
{
    Has({3});
    Length(3, 1.0f);
    Frame(0, true, true);
    // Ground contact in the first five frames after take-off is ignored; the landing has started
    // by the seventh.
    for (int i = 0; i < 5; ++i) {
        c->onGround = 1;
        Frame(0, false, false);
        EXPECT_TRUE(InJump()) << i;
    }
    c->onGround = 1;
    Frame(0, false, false);
    Frame(0, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump);

    c->airAttackAnim = 40;
    Character_StartAirAttack(c.get(), 0.0f, 0.0f);
    int frames = 0;
    while (InJump() && frames < 400) {
        c->onGround = 0;
        // Lowering the body each frame keeps the two-second limit on jumps that stop falling out
        // of this count, since the attack runs 2.5 s, or 150 frames. The cap of 400 ends the loop
        // if the attack never does.
        c->position[1] -= 0.01f; // still falling
        Frame(0, false, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 150, 1); // 2.5 s
    EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);
}

TEST_F(JumpingTest, FirstJumpLandingsWaitAndSecondJumpLandingsDoNot)
{
    Has({3, JumpAnim::kLand2});
    chartypes::test::SetKeyword(entry, "high_jump");
    Frame(kJumpOptAirJump, true, true);
    AirFrames(10, kJumpOptAirJump);
    c->onGround = 1;
    Frame(kJumpOptAirJump, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump);
    EXPECT_FLOAT_EQ(c->jumpWaitTimer, 0.2f);

    Character_SetAction(&c->typeBlock.action, -1);
    // The first landing left 0.2 here; clearing it means the zero checked at the end shows that a
    // second-jump landing starts no wait.
    c->jumpWaitTimer = 0.0f;
    Frame(kJumpOptAirJump, true, true);
    AirFrames(3, kJumpOptAirJump);
    c->onGround = 0;
    Frame(kJumpOptAirJump, true, true); // the second jump
    AirFrames(10, kJumpOptAirJump);
    c->onGround = 1;
    Frame(kJumpOptAirJump, false, false);
    EXPECT_EQ(A().id, gFixedActions.landJump2);
    EXPECT_EQ(A().animation, JumpAnim::kLand2);
    EXPECT_EQ(c->jumpWaitTimer, 0.0f);
}

TEST_F(JumpingTest, ReleasingAndHoldingJumpAtTouchdownJumpsAgainAtOnce)
{
    Has({3});
    Frame(0, true, true);
    AirFrames(10, 0); // released in the air
    c->onGround = 1;
    // Held without a new press: having released the button in the air is enough for the touchdown
    // to start another jump instead of a landing.
    Frame(0, false, true); // held again at touchdown
    EXPECT_TRUE(InJump());
    EXPECT_EQ(c->velocity[1], 5.0f);
}

TEST_F(JumpingTest, PushingTheStickEndsAnOrdinaryLanding)
{
    Has({3});
    // The landing would otherwise last a second, so its end on the next frame comes from the
    // stick.
    Length(3, 1.0f);
    Frame(0, true, true);
    AirFrames(10, 0);
    c->onGround = 1;
    Frame(0, false, false);
    ASSERT_EQ(A().id, gFixedActions.landJump);
    pad.stickMagnitude = 1.0f;
    Frame(0, false, false);
    EXPECT_EQ(A().id, -1);
}

TEST_F(JumpingTest, AJumpThatStopsFallingForTwoSecondsIsAbandoned)
{
    Frame(0, true, true);
    // The body's height is left unchanged, so the jump counts as no longer falling. Two seconds
    // are 120 frames, and the limit of 130 leaves a little slack.
    for (int i = 0; i < 130 && InJump(); ++i) {
        c->onGround = 0;
        Frame(0, false, false);
    }
    EXPECT_FALSE(InJump());
    EXPECT_FLOAT_EQ(c->landingStep, 0.2f);
}

} // namespace
