/*
 * Drives a fixture character through the hang and ledge updates by setting its contact, pad, speed
 * and ground fields between calls. The hang cases cover the strict angle limit, the grace after
 * lost contact, the ways a hang ends and the surfaces that qualify; the ledge case covers the
 * grab, the hold and the switch. One update call stands for one frame, so the loops measure time.
 */
#include "game/characters/CharacterHanging.h"

#include "game/actions/HangingTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

using hangtest::HangTest;
using hangtest::LedgeGripTest;

TEST_F(HangTest, OnlyACeilingPointingDownStrictlyPastFortyFiveDegreesIsGrabbed)
{
    // The cosine of 45 degrees is about 0.70711, so the two values lie just either side of the
    // limit.
    c->storedContact.normal[1] = -0.7071f;
    Character_UpdateHang(c.get());
    EXPECT_FALSE(Hanging());
    c->storedContact.normal[1] = -0.7072f;
    Character_UpdateHang(c.get());
    ASSERT_TRUE(Hanging());
    EXPECT_EQ(c->typeBlock.action.animation, 50);
    EXPECT_EQ(c->typeBlock.action.byte1486, 7);
}

TEST_F(HangTest, AShortLossOfContactKeepsTheHang)
{
    Character_UpdateHang(c.get());
    ASSERT_TRUE(Hanging());
    c->contactsFlag = 0;
    for (int i = 0; i < 14; ++i) // 0.233 s
        Character_UpdateHang(c.get());
    EXPECT_TRUE(Hanging());
    c->contactsFlag = 1; // back: the grace starts again
    Character_UpdateHang(c.get());
    c->contactsFlag = 0;
    // Without the refill this second run would reach 28 frames and the hang would be gone. The two
    // calls after it bring the count to 16 frames, about 0.267 s, past the 0.25 s grace.
    for (int i = 0; i < 14; ++i)
        Character_UpdateHang(c.get());
    EXPECT_TRUE(Hanging());
    for (int i = 0; i < 2; ++i)
        Character_UpdateHang(c.get());
    EXPECT_FALSE(Hanging());
}

TEST_F(HangTest, JumpOrGroundEndsTheHang)
{
    Character_UpdateHang(c.get());
    pad.requested = 0x40;
    // A speed other than zero is planted so the check below proves that the release clears it.
    c->velocity[1] = 0.4f;
    Character_UpdateHang(c.get());
    EXPECT_FALSE(Hanging());
    EXPECT_EQ(c->velocity[1], 0.0f);

    // The release left no action, from which a grab is allowed, so one update with the button up
    // hangs again.
    pad.requested = 0;
    Character_UpdateHang(c.get());
    ASSERT_TRUE(Hanging());
    c->onGround = 1;
    Character_UpdateHang(c.get());
    EXPECT_FALSE(Hanging());
}

TEST_F(HangTest, SurfacesThatMayBeHungFrom)
{
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 7), 1);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 3), 0);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 32), 0);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), -1), 0);
    ClimbFlags(0x8); // "climb_anything"
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 3), 1);
    ClimbFlags(0x1);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 3), 0) << "the type's other flags do not count";
    // The magnet surface: only the ability (no use record carries the magnet flag).
    AllHangable();
    // With the whole table hangable, the 0 for surface 5 must come from the missing ability and
    // not from the surface flag.
    ClimbFlags(0);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 5), 0);
    ClimbFlags(0x20); // "can_always_magnet_climb"
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 5), 1);
}

// No use record carries the magnet flag: a character that may grab the magnet surface hangs from it like
// from any ceiling, and its body never twists.
TEST_F(HangTest, OnAMagnetTheHangIsThePlainHangAndTheBodyNeverTwists)
{
    AllHangable();
    ClimbFlags(0x20); // "can_always_magnet_climb"
    c->storedContact.surface = 5;
    Character_UpdateHang(c.get());
    ASSERT_TRUE(Hanging());
    EXPECT_EQ(c->typeBlock.action.byte1486, 5);
    // The grab itself sets the idle animation; the choice between idle and moving is made from the
    // second update on, so that is the one checked.
    Character_UpdateHang(c.get());
    EXPECT_EQ(c->typeBlock.action.animation, 50) << "hang_idle, not magnet_idle";
    c->typeBlock.action.angles[0] = 0;
    c->bodyTwist[0] = 0;
    // A twist that differs from the action's angle is planted, so a turn towards that angle would
    // show.
    c->bodyTwist[1] = 1000;
    Character_HangTwist(c.get());
    CharAction_Update(c.get());
    EXPECT_EQ(c->bodyTwist[0], 0);
    EXPECT_EQ(c->bodyTwist[1], 1000);
}

TEST_F(LedgeGripTest, AFallingPlayerGrabsAndHolds)
{
    Ledge(1.0f);
    pad.stickMagnitude = 1.0f;
    c->velocity[1] = -0.5f;
    Character_UpdateLedgeTerrain(c.get());
    ASSERT_EQ(c->typeBlock.action.id, gFixedActions.ledgeTerrain);
    EXPECT_EQ(c->facingYaw, 0); // the grip yaw turned back to the wall
    EXPECT_FLOAT_EQ(c->typeBlock.action.targetY, 1.0f);
    // Ten frames, about 0.17 s, outlast the grab stage, after which subState becomes 1.
    for (int i = 0; i < 10; ++i)
        Character_UpdateLedgeTerrain(c.get());
    EXPECT_EQ(c->typeBlock.action.subState, 1);

    // Without the switch nothing grabs.
    gHangServices.ledgeSwitch = false;
    // The fall speed and the stick are left as they were for the grab, so the switch is what stops
    // a new one.
    Character_SetAction(&c->typeBlock.action, -1);
    Character_UpdateLedgeTerrain(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

} // namespace
