#pragma once
// A player character on a 6 x 6 box in a real physics scene, its pad fed from
// an SDL virtual joystick through the pad layer; each frame the pad layer
// reads the virtual pad, the game's pad slot reads the record and the
// character update runs. The fixture of the movement and vehicle end to ends.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/ActionBlock.h"
#include "game/controls/GamePads.h"
#include "game/app/GameInstall.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/CharDefaultActions.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace chartest {

class PadPlayerOnBox : public CharacterLevelTest {
protected:
    actiontest::TypeAnims model; // the taken characters' type
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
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
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 1;
        model.Have({0, 1, 3, 4, 5});
        // The game's default walk, run, tiptoe and idle, as its start-up sets them.
        Keep(gCharDefaultActionIds);
        GameInstall_DefaultActionIds();
        takenRecord = &model.record;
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

    padtest::PadLayer pads;
    padtest::VirtualPad* pad = nullptr;
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    std::vector<uint8_t> memory;
    EnginePadSticks sticks;
    KineScene* previousWorld = nullptr;
};


} // namespace chartest
