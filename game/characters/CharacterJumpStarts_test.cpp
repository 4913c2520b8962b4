/*
 * Checks the jump, landing, air attack, trampoline and vehicle starts on the shared jumping
 * fixture. Some tests call a start directly and read back the action block, speed and sounds,
 * while the first drives whole frames to see whether a jump begins. Tests that run several cases
 * in a row reset the state that an earlier case changed, so the order of their steps matters.
 */
#include "game/characters/CharacterJumpStarts.h"

#include "game/actions/Jumping.h"
#include "game/actions/JumpingTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"
#include "game/gizmos/GizmoTechno.h"

#include <gtest/gtest.h>

namespace {

using jumping_test::JumpingTest;

// ---- starts ---------------------------------------------------------------

// The scripts' no-jump bit keeps a character on the ground; a techno lets its
// operator jump off only when its flag byte says so.
TEST_F(JumpingTest, TheScriptsNoJumpBitAndTheTechnosFlagDecideTheJumpStart)
{
    // The same frame input is given with the bit set and then cleared, so the bit alone explains
    // the different outcome.
    c->vehicleFlags |= kCharVehicleNoJump;
    Frame(8, true, true);
    EXPECT_FALSE(InJump()) << "blocked by the script";
    c->vehicleFlags &= ~kCharVehicleNoJump;
    Frame(8, true, true);
    EXPECT_TRUE(InJump());

    // The action table is global, so the techno entry is saved here and put back at the end for
    // the tests that follow.
    const int16_t savedTechno = gFixedActions.techno;
    gFixedActions.techno = int16_t(gTechnoUser.technoAction);
    GizmoTechno techno;
    for (const uint32_t flags : {0u, 0x8u}) {
        techno.technoFlags = flags;
        // Each pass puts the character back in the techno action, grounded and at rest, so that
        // nothing left by the previous frames decides the result.
        Character_SetAction(&c->typeBlock.action, gFixedActions.techno);
        c->actionGizmo = Gizmo_Handle(&techno);
        c->onGround = 1;
        c->velocity[1] = 0.0f;
        EXPECT_EQ(Character_TechnoAllowsJump(c.get()), flags != 0);
        Frame(8, true, true);
        EXPECT_EQ(InJump(), flags != 0) << flags;
    }
    // The techno is a local of this test, so the handle is dropped before it goes out of scope.
    c->actionGizmo = nullptr;
    gFixedActions.techno = savedTechno;
}

TEST_F(JumpingTest, ModeStartPlaysTheJumpSoundOnlyWhereTheModeAsksForIt)
{
    ASSERT_TRUE(sounds.ok());
    Character_StartModeAction(c.get(), kJumpModeQuiet6, -1);
    EXPECT_TRUE(InJump());
    EXPECT_TRUE(sounds.Playing().empty());
    // Silence does not weaken the launch: the fixture's jump speed of 5 is still applied.
    EXPECT_EQ(c->velocity[1], 5.0f);
    EXPECT_EQ(c->movementMode, 2);

    Character_StartModeAction(c.get(), kJumpModeOrdinary, -1);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kJumpSound});

    Character_StartModeAction(c.get(), kJumpModeOrdinary, 101);
    // The list keeps the earlier sound. Sound 101 replaces the default for this start, so the jump
    // sound appears once and not twice.
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kJumpSound, 101}));
}

TEST_F(JumpingTest, AirAttackWithNoHeightKeepsExactlyTheGivenSpeed)
{
    c->airAttackAnim = 40;
    // A faster upward speed beforehand shows that the given 0.5 replaces it and is not added to it
    // or compared with it.
    c->velocity[1] = 4.0f;
    Character_StartAirAttack(c.get(), 0.5f, 0.0f);
    EXPECT_EQ(c->velocity[1], 0.5f);
    EXPECT_EQ(A().mode, kJumpModeAirAttack);
    EXPECT_EQ(A().flags, kJumpStateAttack);
    EXPECT_EQ(A().value, 1.5f); // no Z speed: the tuned phase length

    // A height above the body lifts the speed to reach it.
    c->position[1] = 0.0f;
    Character_SetAction(&c->typeBlock.action, -1);
    Character_StartAirAttack(c.get(), 0.5f, 1.25f);
    EXPECT_FLOAT_EQ(c->velocity[1], 5.0f); // sqrt(2 * 10 * 1.25)

    // Without an air attack animation nothing starts.
    c->airAttackAnim = -1;
    Character_SetAction(&c->typeBlock.action, -1);
    Character_StartAirAttack(c.get(), 0.5f, 0.0f);
    EXPECT_FALSE(InJump());
}

TEST_F(JumpingTest, TrampolineBouncesButNeverInBuilderPlay)
{
    ASSERT_TRUE(sounds.ok());
    OnTrampoline(true);
    BuilderPlay(true);
    // Passing 0 for useGround leaves the stored contact as the only way to bounce, so the contact
    // is what the later successes prove.
    EXPECT_EQ(Character_TryTrampolineJump(c.get(), 0), 0);
    EXPECT_FALSE(InJump());

    BuilderPlay(false);
    // Not holding jump and not rising: the low bounce.
    ASSERT_EQ(Character_TryTrampolineJump(c.get(), 0), 1);
    EXPECT_TRUE(InJump());
    EXPECT_EQ(A().byte1486, kJumpModeBounce);
    EXPECT_FALSE(A().flags & kJumpStateHighBounce);
    EXPECT_FLOAT_EQ(c->velocity[1], std::sqrt(2.0f * 10.0f * 0.3f));
    EXPECT_EQ(Heard(156), 1);

    // Holding jump: the high bounce with its apex.
    pad.words[1] = 0x40;
    // The first bounce left the rising value at 0 and no frame has run since, so the held button
    // alone makes this one high.
    ASSERT_EQ(Character_TryTrampolineJump(c.get(), 0), 1);
    EXPECT_TRUE(A().flags & kJumpStateHighBounce);
    EXPECT_FLOAT_EQ(c->velocity[1], std::sqrt(2.0f * 10.0f * 1.0f));
    EXPECT_EQ(Heard(157), 1);

    OnTrampoline(false);
    EXPECT_EQ(Character_TryTrampolineJump(c.get(), 0), 0);
}

TEST_F(JumpingTest, LandingFollowsTheKitFlagAndFailsWhenItsAnimationIsMissing)
{
    // Sonar is tested before bomb, so it decides the landing although only the bomb animation is
    // available; the requested 77 is missing too.
    c->playerKit = kKitSonar | kKitBomb;
    Has({JumpAnim::kBombFallLand, 3});
    c->padPressBits = kPressLandingWanted;
    EXPECT_EQ(Character_StartLanding(c.get(), 77), 0);
    EXPECT_FALSE(c->padPressBits & kPressLandingWanted);

    Has({JumpAnim::kSonarFallLand});
    Length(JumpAnim::kSonarFallLand, 0.8f);
    // The refused landing cleared this bit, so it has to be set again before the successful try.
    c->padPressBits = kPressLandingWanted;
    ASSERT_EQ(Character_StartLanding(c.get(), 77), 1);
    EXPECT_EQ(A().id, gFixedActions.landJump);
    EXPECT_EQ(A().animation, JumpAnim::kSonarFallLand);
    EXPECT_FLOAT_EQ(A().timer, 0.8f);
    EXPECT_TRUE(c->padPressBits & kPressLandingKept);
}

// ---- the vehicle jump actions ---------------------------------------------

TEST_F(JumpingTest, AVehicleLandingOfNoLengthEndsTheNextFrame)
{
    // The landing animation has no length here, so its timer starts at 0. The first call only
    // enters the landing; the second takes the timer below zero and ends the action.
    c->onGround = 1;
    Character_SetAction(&c->typeBlock.action, gFixedActions.vehicleFall);
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleLand);
    EXPECT_EQ(A().animation, 3);
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, -1);
}

TEST_F(JumpingTest, AVehicleJumpGoesToFallInTheAirAndLandsOnTheGround)
{
    Length(7, 0.1f);
    Length(3, 0.5f);
    Character_SetAction(&c->typeBlock.action, gFixedActions.vehicleJump);
    A().animation = 7;
    c->onGround = 0;
    // The limit of six steps keeps the test from hanging if the jump never ends; the 0.1 length
    // has to run out within them.
    for (int i = 0; i < 6 && A().id == gFixedActions.vehicleJump; ++i)
        Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleFall);
    EXPECT_EQ(A().animation, JumpAnim::kFall);
    c->onGround = 1;
    Character_UpdateVehicleJump(c.get());
    EXPECT_EQ(A().id, gFixedActions.vehicleLand);
    // The timer matches the length given to animation 3, which shows that the landing loaded that
    // animation's duration.
    EXPECT_FLOAT_EQ(A().timer, 0.5f);
}

} // namespace
