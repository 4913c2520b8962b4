/*
 * Runs the recoil start and the hover jump on single characters and checks the action, speeds, yaw
 * and hover state they leave behind. Most tests take their characters from the HitStepTest
 * fixture, which sets a frame of 1/64 second, so quarter-second animations come out as whole
 * numbers of steps. The last test builds its own character without the fixture's model and
 * compares with Action_YawTowards instead of a fixed angle.
 */
#include "game/characters/HitSteps.h"

#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/HitStepsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using hitsteps_test::HitStepTest;

TEST_F(HitStepTest, ARecoilFromTheGroundNeedsTheGroundAndFacesThePush)
{
    CharacterInstance* c = Make(false);
    c->onGround = 0;
    const float alongZ[3] = {0.0f, 0.0f, 1.0f};
    // The flag refuses an airborne character and leaves action and speed alone; the same call
    // without it goes through in the air.
    Character_StartRecoil(c, alongZ, 2.0f, 1.5f, 0.9f, kRecoilFromGround);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_FLOAT_EQ(c->velocity[1], 0.0f);
    Character_StartRecoil(c, alongZ, 2.0f, 1.5f, 0.9f, 0);
    EXPECT_EQ(c->typeBlock.action.id, kActionRecoil);
    // The character ends up facing against the push: +z is yaw 0, and half a turn more gives
    // 0x8000. For -z the sum is 0x8000 + 0x8000, which wraps to 0 in 16 bits.
    EXPECT_EQ(c->targetYaw, 0x8000);
    EXPECT_FLOAT_EQ(c->velocity[1], 2.0f);
    EXPECT_FLOAT_EQ(c->recoilState.speed, 1.5f);
    EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 0.9f);
    const float alongMinusZ[3] = {0.0f, 0.0f, -1.0f};
    Character_StartRecoil(c, alongMinusZ, 0.8f, 0.8f, 0.3f, 0);
    EXPECT_EQ(c->targetYaw, 0);
}

TEST_F(HitStepTest, AHoverJumpWithoutAnUpAnimationHoversAtOnce)
{
    CharacterParams params; // the type's jump speed
    params.jumpSpeed = 3.0f;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance* c = Make(true);
    c->entry = &entry;
    c->recoilState.fallStartHeight = 5.0f;
    Character_HoverJumpStep(c, 1, 0);
    EXPECT_EQ(c->recoilState.hoverState, 1);
    EXPECT_FLOAT_EQ(c->velocity[1], 3.0f);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_FLOAT_EQ(c->recoilState.fallStartHeight, 2000000.0f);
    Anim(kAnimHoverUp, 0.25f);
    CharacterInstance* d = Make(true);
    d->entry = &entry;
    Character_HoverJumpStep(d, 1, 0);
    EXPECT_EQ(d->typeBlock.action.id, kActionHoverUp);
    d->animation.current = kAnimHoverUp; // the model runs it
    // Sixteen steps of 1/64 second cover the 0.25 seconds of the animation. The press is 0 here,
    // because a press while hovering drops out of the hover.
    for (int i = 0; i < 16; ++i)
        Character_HoverJumpStep(d, 0, 0);
    EXPECT_EQ(d->recoilState.hoverState, 1);
    EXPECT_EQ(d->typeBlock.action.id, -1);
    EXPECT_FLOAT_EQ(d->velocity[1], 3.0f);
}

TEST_F(HitStepTest, AJumpPressWhileHoveringDropsOutOfTheHover)
{
    CharacterInstance* c = Make(true);
    CharacterInstance mount;
    c->recoilState.hoverState = 1;
    c->ejectedFrom = &mount;
    Character_HoverJumpStep(c, 0, 0);
    EXPECT_EQ(c->recoilState.hoverState, 1) << "no press: it hovers on";
    // Without "hoverdown" the drop ends the action at once.
    Character_HoverJumpStep(c, 1, 0);
    EXPECT_EQ(c->recoilState.hoverState, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->ejectedFrom, nullptr);
}

// With the game's table a recoil turns the character away from the hit
// unless its facing is locked.
TEST(HitStepDefaultsTest, RecoilTurnsAwayUnlessTheFacingIsLocked)
{
    auto c = std::make_unique<CharacterInstance>();
    const float fromBehind[3] = {1.0f, 0.0f, 0.0f};
    c->onGround = 1;
    c->targetYaw = 0x1234;
    c->facingLock = 1;
    Character_StartRecoil(c.get(), fromBehind, 0.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(c->targetYaw, 0x1234) << "locked";
    c->facingLock = 0;
    c->onGround = 1;
    Character_StartRecoil(c.get(), fromBehind, 0.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(c->targetYaw, static_cast<uint16_t>(Action_YawTowards(1.0f, 0.0f) + 0x8000u));
}

} // namespace
