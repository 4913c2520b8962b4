// A player's car on a box in a real physics scene, its pad fed from an SDL
// virtual joystick through the pad layer: the character update runs the
// vehicle control routine the kind installs and the vehicle locomotion the
// movement step calls, so the stick opens the throttle over the speed-up
// time, steers at the type's turn rate and drives the car along its heading.

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/actions/SpecialControl.h"
#include "game/actions/VehicleLocomote.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/chartypes/CharText.h"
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
#include <string>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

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

class VehicleLocomoteEndToEnd : public CharacterLevelTest {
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
                gCharActionServices = CharActionServices{};
        gCharActionServices.hasAnim = [](const CharacterInstance*, int32_t a) {
            return int32_t(a == 0 || a == 1 || a == 3 || a == 4 || a == 5);
        };
        gCharControlServices = CharControlServices{};
        Keep(gSpecialControlServices);
        gSpecialControlServices = SpecialControlServices{};
        Keep(gVehicleLocomoteServices);
        gVehicleLocomoteServices = VehicleLocomoteServices{};
        // A car: the type's own text through the game's reader.
        const std::string text = "vehicle\nrun_speed 4\nwalk_speed 2\ntiptoe_speed 1\nidle_speed 0\n"
                                 "acceleration 6\nturn_rate 0.5\nturn_rate_2 0.25\nspeed_up_time 1\n"
                                 "slow_down_time 1\nbanking 0.2\n";
        ASSERT_GE(CharText_Parse(0, "x", "car", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr,
                                 nullptr), 0);
        CharActions_InstallHooks();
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

TEST_F(VehicleLocomoteEndToEnd, TheStickOpensTheThrottleAndSteersTheCarAtItsTurnRate)
{
    CharacterInstance* c = PlacePlayer();
    ASSERT_EQ(entries[0].callbacks[0], &CharControl_Vehicle) << "the vehicle kind's routine";
    Stick(128, 128);
    for (int32_t f = 0; f < 30; ++f)
        Frame(c);
    ASSERT_EQ(c->onGround, 1);
    EXPECT_EQ(c->throttle, 0.0f) << "no idle speed";

    // Full stick straight ahead (+Z): the throttle rises over the speed-up time.
    Stick(128, 0);
    std::vector<float> throttles;
    for (int32_t f = 0; f < 30; ++f) {
        Frame(c);
        throttles.push_back(c->throttle);
    }
    EXPECT_NEAR(throttles[0], 1.0f / 60.0f, 1e-4f);
    for (size_t i = 1; i < throttles.size(); ++i)
        EXPECT_GT(throttles[i], throttles[i - 1]);
    EXPECT_NEAR(c->throttle, 0.5f, 0.01f) << "half a second of a one-second speed-up";
    EXPECT_GT(c->velocity[2], 0.5f);
    EXPECT_GT(c->position[2], 0.0f) << "driven along +Z";

    // Full stick right: the car steers at its turn rate, never snapping.
    Stick(255, 128);
    std::vector<uint16_t> targets;
    for (int32_t f = 0; f < 20; ++f) {
        Frame(c);
        targets.push_back(c->targetYaw);
    }
    // At most turn_rate (0.5 turns a second) of a full turn a frame.
    EXPECT_LE(targets[0], uint16_t(0.5f * 65536.0f / 60.0f) + 2);
    EXPECT_GT(targets[0], 0);
    for (size_t i = 1; i < targets.size(); ++i)
        EXPECT_GE(targets[i], targets[i - 1]);
    EXPECT_GT(c->velocity[0], 0.0f) << "the heading carries the velocity round";
    EXPECT_NE(int16_t(c->bankRoll), 0) << "banking into the turn";
}

} // namespace
