// A player character on a box in a real physics scene, its pad fed from an
// SDL virtual joystick through the pad layer: the stick turns and walks it,
// a full stick runs it, and a jump press takes it up and back onto the box.

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/support/ActionBlock.h"
#include "game/support/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// The height a character of the test type stands at on the box (its top at
// 0.5): the capsule's feet, position + bottom (-0.5), on the top.
constexpr float kStand = 1.0f;

// The pad fixture's set-up, run inside the level fixture.
struct VirtualPadLayer : padtest::PadFixture {
    using padtest::PadFixture::Attach;
    using padtest::PadFixture::controller_;
    using padtest::PadFixture::Pump;
    using padtest::PadFixture::SetUp;
    using padtest::PadFixture::Start;
    using padtest::PadFixture::Sync;
    using padtest::PadFixture::TearDown;
    using padtest::PadFixture::WaitFor;
    using padtest::PadFixture::WriteDescription;
    void TestBody() override {}
};

// The jump step of the movement actions, for this test: a press on the
// ground starts the Jump in the air; touching down ends it.
void JumpStepDouble(CharacterInstance* c, int32_t jumpPressed, int32_t, uint32_t, int32_t, int32_t)
{
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == 0) {
        if (!c->onGround)
            a.byte1 = 1;
        else if (a.byte1 && c->velocity[1] <= 0.0f)
            Character_SetAction(&a, -1);
        return;
    }
    if (jumpPressed && c->onGround && a.id == -1) {
        Character_SetAction(&a, 0);
        a.subState = kJumpInAir;
        a.speed = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
        c->velocity[1] = 3.5f;
    }
}

class CharActionEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharActionServices);
        Keep(gCharControlServices);
        Keep(gCharButtons);
        pads.SetUp();
        pads.WriteDescription("pad.plist", padtest::XInputPadDescription());
        pad = &pads.Attach(0x1234, 0x5678, 6, 4, 0, true);
        pads.Start();
        ASSERT_TRUE(pads.WaitFor([&] { return pads.controller_->IsConnected(0); }));
        pads.Sync();
        ry::test::UsePadContext(context.get());
        RySystem.frameTime = 1.0f / 60.0f;
        RyPadAssign(0, 0);
        memory.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0);
        uint8_t* cursor = memory.data();
        ASSERT_TRUE(GamePads_InitFrom(&cursor, memory.data() + memory.size()));
        GamePads_Reset();

        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        // The box: 6 by 6, its top 0.5 above the floor.
        RigidBody* box = kinetest::MakeBoxBody(KineVec(3.0f, 0.25f, 3.0f, 0), KineIdentityAt(0, 0.25f, 0), 0.0f);
        scene->AddEntity(box);
        owned.push_back(box);

        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        params[0].tiptoeSpeed = 0.5f;
        params[0].walkSpeed = 1.0f;
        params[0].runSpeed = 2.5f;
        params[0].acceleration = 8.0f;
        params[0].turnRate = 0.5f;
        params[0].airGravity = -9.8f;
        ActionTypes_Install();
        Game_FrameTime = 1.0f / 60.0f;
        gCharacterServices.frameCounter = [] { return 1u; };
        gCharacterServices.actionUpdate = CharAction_Update;
        gCharActionServices = CharActionServices{};
        gCharActionServices.hasAnim = [](const CharacterInstance*, int32_t a) {
            return int32_t(a == 0 || a == 1 || a == 3 || a == 4 || a == 5);
        };
        gCharControlServices = CharControlServices{};
        gCharControlServices.jumpStep = JumpStepDouble;
        CharControl_InstallRoutines();
    }

    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        GamePads_Clear();
        RyPadContext = nullptr;
        pads.TearDown();
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* PlacePlayer()
    {
        CharacterInstance* c = Take();
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->stateFlags |= kCharPlayerControlled;
        c->playerIndex = 0;
        c->typeBlock.action.id = -1;
        c->typeBlock.control = &gGamePads[0];
        c->baseIdle = 1;
        c->defaultActions[0] = 4;
        c->defaultActions[1] = 0;
        c->defaultActions[2] = 3;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {-2.0f, 1.6f, 0.0f};
        Character_Teleport(c, p);
        PlayerSlots[0] = c;
        return c;
    }

    // One frame: the pad layer reads the virtual pad, the game's pad slot reads
    // the record, and the character update runs the character's control
    // routine, its control step, its movement and its animation.
    void Frame(CharacterInstance*)
    {
        pads.Pump();
        ry::test::PadFrame(context.get());
        GamePad_Read(0);
        sticks.stickX = RyPadRecords[0].sticks[0];
        sticks.stickY = RyPadRecords[0].sticks[1];
        gGamePads[0].enginePad = &sticks;
        Character_Update();
    }

    void Stick(int16_t x, int16_t y)
    {
        SDL_JoystickSetVirtualAxis(pad->joystick, 0, x);
        SDL_JoystickSetVirtualAxis(pad->joystick, 1, y);
    }

    VirtualPadLayer pads;
    padtest::VirtualPad* pad = nullptr;
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    std::vector<uint8_t> memory;
    EnginePadSticks sticks;
    KineScene* previousWorld = nullptr;
};

TEST_F(CharActionEndToEnd, TheStickTurnsAndWalksThePlayerAndAJumpLandsItBackOnTheBox)
{
    CharacterInstance* c = PlacePlayer();
    // Settle on the box.
    Stick(128, 128);
    for (int32_t f = 0; f < 30; ++f)
        Frame(c);
    ASSERT_EQ(c->onGround, 1);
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
    EXPECT_GT(highest, kStand + 0.4f);
    EXPECT_EQ(c->onGround, 1);
    EXPECT_NEAR(c->position[1], kStand, 0.05f);
    EXPECT_LT(std::fabs(c->position[0]), 3.0f) << "still on the box";
}

} // namespace
