// The cloak: who may put it on, on and off with and without animation, the
// fade, the jump without its own animation and the landing's cut.
#include "game/characters/Cloak.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <set>

namespace {

enum : int16_t { kOn = 1, kOff, kIdle, kTiptoe, kWalk, kJump, kLand, kFall, kFallLand, kPlainIdle };

class CloakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gCloakServices;
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        CloakServices& sv = gCloakServices;
        sv = CloakServices{};
        sv.cloakedAction = 133;
        sv.on = kOn, sv.off = kOff, sv.idle = kIdle, sv.tiptoe = kTiptoe, sv.walk = kWalk, sv.jump = kJump;
        sv.land = kLand, sv.fall = kFall, sv.fallLand = kFallLand, sv.plainIdle = kPlainIdle;
        sv.jumpMask = 0x40;
        sv.jumpSpeed = 6.0f;
        sv.gravity = 24.0f;
        // The character carries the cloak and its type has these animations, half a second each.
        c.typeBlock.items.carriedAbilities = 1ull << kCloakAbilityBit;
        for (int32_t a : {kOn, kOff, kIdle, kTiptoe, kWalk, kJump, kLand})
            anims.Add(a, 0.5f);
        anims.Give(&c);
        c.typeBlock.action.id = -1;
        c.typeBlock.control = &pad;
        c.onGround = 1;
    }
    void TearDown() override
    {
        gCloakServices = saved;
        Game_FrameTime = savedFrame;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Character_UpdateCloak(nullptr, &c, &pad);
    }

    actiontest::TypeAnims anims;
    CharacterInstance c;
    GamePadState pad;
    CloakServices saved;
    float savedFrame = 0.0f;
};

TEST_F(CloakTest, PutOnOnceThenWornAndCloakingAgainDoesNothing)
{
    EXPECT_EQ(Character_CanCloak(&c), 1);
    Character_StartCloak(&c, true, true);
    ASSERT_EQ(c.typeBlock.action.id, 133);
    EXPECT_EQ(c.typeBlock.action.subState, kCloakPuttingOn);
    EXPECT_EQ(c.animation.current, kOn) << "played at once";
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.5f);
    Frames(31);
    EXPECT_EQ(c.typeBlock.action.subState, kCloakGround);
    EXPECT_EQ(c.spellState & kCloakBits, kCloakVisible | kCloakWorn);
    EXPECT_EQ(c.typeBlock.action.animation, kIdle);
    EXPECT_EQ(Character_CanCloak(&c), 0);

    c.typeBlock.action.timer = 9.0f;
    Character_StartCloak(&c, true, true);
    EXPECT_EQ(c.typeBlock.action.subState, kCloakGround);
    EXPECT_FLOAT_EQ(c.typeBlock.action.timer, 9.0f);
}

TEST_F(CloakTest, TakenOffAtOnceLeavesNoActionIdleAndNoBits)
{
    Character_StartCloak(&c, false, false);
    EXPECT_EQ(c.typeBlock.action.subState, kCloakGround);
    c.spellState |= kCloakBits;
    Character_EndCloak(&c, true);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_EQ(c.animation.current, kPlainIdle);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);

    // Slowly: the off animation, the fade at 1.0, then no action.
    Character_StartCloak(&c, false, false);
    c.spellState |= kCloakVisible | kCloakWorn;
    Character_EndCloak(&c, false);
    EXPECT_EQ(c.typeBlock.action.subState, kCloakTakingOff);
    EXPECT_EQ(c.spellState & kCloakWorn, 0u);
    EXPECT_FLOAT_EQ(c.cloakFade, 1.0f);
    Frames(31);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);
}

TEST_F(CloakTest, WithoutItsJumpTheWalkIsUsedForTheBallisticTime)
{
    anims.Remove(kJump);
    Character_StartCloak(&c, false, false);
    pad.requested = 0x40;
    Frames(1);
    CharActionBlock& a = c.typeBlock.action;
    EXPECT_EQ(a.subState, kCloakJumping);
    EXPECT_EQ(a.animation, kWalk);
    EXPECT_FLOAT_EQ(a.remaining, 2.0f * 6.0f / 24.0f + 0.1f);
    EXPECT_FLOAT_EQ(c.velocity[1], 6.0f);
    EXPECT_EQ(c.onGround, 0);
    pad.requested = 0;
    Frames(36); // past the remaining time: the highest point has passed
    EXPECT_TRUE(a.flags & kCloakFallen);
    c.onGround = 1;
    Frames(1);
    EXPECT_EQ(a.subState, kCloakLanding);
    EXPECT_EQ(a.animation, kLand); // no "fallland" for this character

    // Moving the stick cuts the landing short only after the highest point.
    pad.stickMagnitude = 0.4f;
    Frames(1);
    EXPECT_EQ(a.subState, kCloakGround);
    a.subState = kCloakLanding;
    a.flags &= ~kCloakFallen;
    a.timer = 0.5f;
    Frames(1);
    EXPECT_EQ(a.subState, kCloakLanding);
}

TEST_F(CloakTest, TheVisibleBitAloneFadesOutAndMovesWithItsSpeed)
{
    c.spellState = kCloakVisible;
    c.cloakFade = 1.0f;
    Character_StartCloak(&c, false, false);
    Frames(50); // 0.8 s
    EXPECT_EQ(c.cloakFade, 0.0f);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);

    anims.Data(kWalk).zSpeed = 2.5f;
    pad.stickMagnitude = 0.9f;
    Frames(1);
    EXPECT_EQ(c.typeBlock.action.animation, kWalk);
    EXPECT_FLOAT_EQ(c.typeBlock.action.speed, 2.5f);
    c.yaw = 0x4000;
    EXPECT_EQ(Cloak_Move(&c), 1);
    EXPECT_NEAR(c.desiredVelocity[0], 2.5f, 1e-3f);
    pad.stickMagnitude = 0.2f;
    Frames(1);
    EXPECT_EQ(c.typeBlock.action.animation, kTiptoe);
    EXPECT_FLOAT_EQ(c.typeBlock.action.speed, 1.0f); // the walk speed when it has none
    EXPECT_EQ(Cloak_Turn(&c, 0x1000), 1);
    c.typeBlock.action.subState = kCloakPuttingOn;
    EXPECT_EQ(Cloak_Move(&c), 0);
    EXPECT_EQ(Cloak_Turn(&c, 0), 0);
}

// Detached from everything it uses (the game's detach, with the game's
// routines installed), a cloaked character loses its cloak bits and keeps its
// action; one not in the action keeps its bits.
TEST_F(CloakTest, DetachingACloakedCharacterDropsItsCloakBits)
{
    Character_StartCloak(&c, false, false);
    c.spellState |= kCloakBits;
    Character_DetachFromGizmos(&c, 0);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);
    EXPECT_EQ(c.typeBlock.action.id, 133);
    CharacterInstance other;
    other.typeBlock.action.id = -1;
    other.spellState = kCloakBits;
    Character_DetachFromGizmos(&other, 0);
    EXPECT_EQ(other.spellState & kCloakBits, kCloakBits);
}

} // namespace

namespace {

// The start-up's cloak test: only a character whose item abilities hold the
// cloak (bit 21, the hero's) may put it on.
TEST_F(CloakTest, OnlyACharacterCarryingTheCloakAbilityMayCloak)
{
    c.typeBlock.items.carriedAbilities = (1ull << 20) | (1ull << 22);
    EXPECT_EQ(Character_CanCloak(&c), 0);
    c.typeBlock.items.carriedAbilities |= 1ull << kCloakAbilityBit;
    EXPECT_EQ(Character_CanCloak(&c), 1);
}

} // namespace
