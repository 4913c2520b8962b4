// A player character on a box in a real physics scene, its pad fed from an
// SDL virtual joystick through the pad layer: the stick turns and walks it,
// a full stick runs it, and a jump press takes it up and back onto the box.

#include "game/actions/CharAction.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/actions/PadPlayerOnBox_test.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/ActionBlock.h"
#include "game/controls/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// The height a character of the test type stands at on the box (its top at
// 0.5): the capsule's feet, position + bottom (-0.5), on the top.
constexpr float kStand = 1.0f;

class CharActionEndToEnd : public chartest::PadPlayerOnBox {
protected:
    void SetUp() override
    {
        PadPlayerOnBox::SetUp();
        if (HasFatalFailure())
            return;
        CharControl_InstallRoutines();
    }
    // The play frame's character update, then every character's routine list
    // (where the jump controller runs).
    void Frame(CharacterInstance* c)
    {
        PadPlayerOnBox::Frame(c);
        CharActions_RunAllRoutines();
    }
};

TEST_F(CharActionEndToEnd, TheStickTurnsAndWalksThePlayerAndAJumpLandsItBackOnTheBox)
{
    CharacterInstance* c = PlacePlayer();
    // Settle on the box.
    Stick(128, 128);
    for (int32_t f = 0; f < 30; ++f)
        Frame(c);
    ASSERT_EQ(c->onGround, 0x3) << "touching the ground and near it";
    EXPECT_NEAR(c->position[1], kStand, 0.05f);
    EXPECT_EQ(c->animation.next, 1) << "idle while standing";

    // Part of the way right: the character turns at its limited rate and walks.
    Stick(208, 128);
    std::vector<uint16_t> yaws;
    for (int32_t f = 0; f < 45; ++f) {
        Frame(c);
        yaws.push_back(c->facingYaw);
    }
    // The stick points along +X (its centre byte sits half a step off 127.5).
    EXPECT_NEAR(c->targetYaw, 0x4000, 0x100);
    EXPECT_GT(yaws[0], 0);
    EXPECT_LT(yaws[0], 0x1000) << "no snap to the stick";
    for (size_t i = 1; i < yaws.size(); ++i)
        EXPECT_GE(yaws[i], yaws[i - 1]);
    EXPECT_NEAR(c->facingYaw, 0x4000, 0x400);
    EXPECT_EQ(c->animation.next, 0) << "walk";
    EXPECT_GT(c->velocity[0], 0.8f);
    const float walked = c->position[0];
    EXPECT_GT(walked, -2.0f + 0.5f);

    // The full stick runs.
    Stick(255, 128);
    for (int32_t f = 0; f < 20; ++f)
        Frame(c);
    EXPECT_EQ(c->animation.next, 3) << "run";
    EXPECT_GT(c->velocity[0], 2.0f);

    // Let go and jump in place: up through Jump and back onto the box.
    Stick(128, 128);
    for (int32_t f = 0; f < 40; ++f)
        Frame(c);
    EXPECT_EQ(c->animation.next, 1);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 1); // A
    float highest = c->position[1];
    bool jumped = false;
    int32_t f = 0;
    for (; f < 120; ++f) {
        Frame(c);
        if (f == 1)
            SDL_JoystickSetVirtualButton(pad->joystick, 1, 0);
        jumped = jumped || c->typeBlock.action.id == 0;
        highest = std::fmax(highest, c->position[1]);
        if (jumped && c->typeBlock.action.id == -1)
            break;
    }
    EXPECT_TRUE(jumped);
    EXPECT_LT(f, 120) << "the jump ended";
    EXPECT_GT(highest, kStand + 0.1f) << "the type's own jump speed lifts it off the box";
    EXPECT_EQ(c->onGround, 0x3) << "touching the ground and near it";
    EXPECT_NEAR(c->position[1], kStand, 0.05f);
    EXPECT_LT(std::fabs(c->position[0]), 3.0f) << "still on the box";
}

// A type of the hover variant: the jump button lifts it into a hover that
// holds its height while it stands still, is spent as it moves, and ends in a
// fall back onto the box.
TEST_F(CharActionEndToEnd, AHoverVariantHoldsItsHeightUntilMovingSpendsItsHoverTime)
{
    params[0].variant = 3;
    params[0].hoverTime = 1;
    params[0].jumpSpeed = 3.0f;
    CharacterInstance* c = PlacePlayer();
    Stick(128, 128);
    for (int32_t f = 0; f < 30; ++f)
        Frame(c);
    ASSERT_EQ(c->onGround, 0x3);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 1); // A
    Frame(c);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 0);
    ASSERT_EQ(c->recoilState.hoverState, 1) << "no rise animation: the hover starts at once";
    Frame(c);
    const float held = c->position[1];
    EXPECT_GT(held, kStand) << "lifted off the box";
    for (int32_t f = 0; f < 60; ++f)
        Frame(c);
    EXPECT_EQ(c->recoilState.hoverState, 1) << "standing still spends no hover time";
    EXPECT_NEAR(c->position[1], held, 0.01f);
    EXPECT_EQ(c->velocity[1], 0.0f);

    Stick(255, 128);
    int32_t f = 0;
    for (; f < 180 && c->recoilState.hoverState == 1; ++f) {
        Frame(c);
        EXPECT_NEAR(c->position[1], held, 0.01f);
    }
    EXPECT_EQ(c->recoilState.hoverState, 0);
    EXPECT_GT(f, 50) << "about a second of running at full speed";
    EXPECT_LT(f, 90);
    Stick(128, 128);
    for (f = 0; f < 120 && c->onGround != 0x3; ++f)
        Frame(c);
    EXPECT_EQ(c->onGround, 0x3) << "back on the box";
    EXPECT_NEAR(c->position[1], kStand, 0.05f);
}

} // namespace
