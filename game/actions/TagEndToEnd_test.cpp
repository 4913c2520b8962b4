// Control hand-over from the pads: two players and a party member on a box
// in a real physics scene, the pads two virtual joysticks read through the
// engine's pad layer. Player 1's tag button moves its pad and slot to the
// party member, which then walks with player 1's stick; player 2 takes a
// mount over, and the kept take-over brings it back across a level change.
#include "game/actions/CharAction.h"
#include "game/actions/ActionSteps.h"
#include "game/actions/CharControl.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// A pad with the face buttons: Y is the tag (and take-over) button.
std::vector<padtest::Entry> FacePadDescription()
{
    std::vector<padtest::Entry> d = padtest::XInputPadDescription();
    d.push_back(padtest::Str("ButtonB", "9:3"));
    d.push_back(padtest::Str("ButtonX", "9:4"));
    d.push_back(padtest::Str("ButtonY", "9:5"));
    return d;
}
constexpr int kButtonY = 4;

CharacterInstance* gMadeMount = nullptr;

class TagEndToEnd : public CharacterLevelTest {
protected:
    actiontest::TypeAnims model{0, 2}; // the taken characters' type, mounts (type 1) made of the same
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharButtons);
        Keep(gControlSwap);
        Keep(gTagSettings);
        Keep(gTagServices);
        Keep(gTakeOver);
        Keep(gTagRequest);
        Keep(gKeptTakeOvers);
        Keep(gCurrentWorld);
        Keep(gPlayerCount);
        gPlayerCount = 2; // both ports read
        pads.SetUp();
        pads.WriteDescription("pad.plist", FacePadDescription());
        for (int32_t i = 0; i < 2; ++i)
            joystick[i] = &pads.Attach(0x1234, 0x5678, 6, 6, 0, false);
        pads.Start();
        ASSERT_TRUE(pads.WaitFor([&] { return pads.controller_->IsConnected(0) && pads.controller_->IsConnected(1); }));
        pads.Sync();
        ry::test::UsePadContext(context.get());
        RyPadMultiPort = 1;
        RySystem.frameTime = 1.0f / 60.0f;
        RyPadAssign(0, 0);
        RyPadAssign(1, 1);
        memory.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0);
        uint8_t* cursor = memory.data();
        ASSERT_TRUE(GamePads_InitFrom(&cursor, memory.data() + memory.size()));
        GamePads_Reset();
        gGamePads[1].engineRecord = &RyPadRecords[1];

        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        RigidBody* box = kinetest::MakeBoxBody(KineVec(8.0f, 0.25f, 8.0f, 0), KineIdentityAt(0, 0.25f, 0), 0.0f);
        scene->AddEntity(box);
        owned.push_back(box);

        for (int32_t t = 0; t < 2; ++t) {
            entries[t].bottom = -0.5f;
            entries[t].top = 0.5f;
            params[t].tiptoeSpeed = 0.5f;
            params[t].walkSpeed = 1.0f;
            params[t].runSpeed = 2.5f;
            params[t].acceleration = 8.0f;
            params[t].turnRate = 0.5f;
            params[t].airGravity = -9.8f;
            params[t].hitPoints = 4;
        }
        params[1].traits |= kTypeCanTakeOver;
        ActionTypes_Install();
        Game_FrameTime = 1.0f / 60.0f;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 1;
        model.Have({0, 1, 3, 4, 5});
        takenRecord = &model.record;
        CharControl_InstallRoutines();
        gControlSwap = ControlSwapState{};
        gControlSwap.swapCooldown = 0.25f;
        gTagServices = TagServices{};
        gTakeOver = TakeOverState{};
        Tag_Configure(2, 7.5f, 0x0E & ~kTagFlagTrail);
        KeptTakeOvers_Clear();

        model.AlsoAs(1);
        levels[0].index = 1;
        levels[1].index = 2;
        world.level = &levels[0];
        gCurrentWorld = &world;
    }

    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        GamePads_Clear();
        RyPadContext = nullptr;
        pads.TearDown();
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* Place(int32_t slot, int32_t type, float x, float z, GamePadState* pad)
    {
        CharacterInstance* c = Take();
        c->entry = &entries[type];
        c->typeId = int16_t(type);
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
        c->defaultActions[0] = 4;
        c->defaultActions[1] = 0;
        c->defaultActions[2] = 3;
        c->maxHitPoints = 4;
        c->hitPoints = 4;
        c->stateFlags |= kCharStateMask;
        c->controlFlags = kKeptControlBits;
        c->placementByte = kKeptNone; // made at run time
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 1.6f, z};
        Character_Teleport(c, p);
        if (slot >= 0) {
            c->playerIndex = int8_t(slot);
            PlayerSlots[slot] = c;
        }
        if (pad) {
            c->stateFlags |= kCharPlayerControlled;
            c->typeBlock.control = pad;
        }
        return c;
    }

    void Frame()
    {
        pads.Pump();
        ry::test::PadFrame(context.get());
        for (int32_t port = 0; port < 2; ++port) {
            GamePad_Read(port);
            sticks[port].stickX = RyPadRecords[port].sticks[0];
            sticks[port].stickY = RyPadRecords[port].sticks[1];
            gGamePads[port].enginePad = &sticks[port];
        }
        Character_Update();
        TakeOver_Step();
    }
    void Press(int32_t pad, bool down) { SDL_JoystickSetVirtualButton(joystick[pad]->joystick, kButtonY, down); }
    void Stick(int32_t pad, int16_t x, int16_t y)
    {
        SDL_JoystickSetVirtualAxis(joystick[pad]->joystick, 0, x);
        SDL_JoystickSetVirtualAxis(joystick[pad]->joystick, 1, y);
    }
    void Settle(int32_t frames)
    {
        for (int32_t f = 0; f < frames; ++f)
            Frame();
    }

    padtest::PadLayer pads;
    padtest::VirtualPad* joystick[2] = {};
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    std::vector<uint8_t> memory;
    EnginePadSticks sticks[2];
    KineScene* previousWorld = nullptr;
    WorldInfo world;
    LevelRecord levels[2];
};

TEST_F(TagEndToEnd, TheTagButtonHandsThePadOnAndATakeOverSurvivesALevelChange)
{
    CharacterInstance* p1 = Place(0, 0, -4.0f, 0.0f, &gGamePads[0]);
    CharacterInstance* p2 = Place(1, 0, 4.0f, 0.0f, &gGamePads[1]);
    CharacterInstance* party = Place(2, 0, -4.0f, 3.0f, nullptr);
    CharacterInstance* mount = Place(-1, 1, 4.0f, 0.7f, nullptr);
    Stick(0, 128, 128);
    Stick(1, 128, 128);
    Settle(30);
    ASSERT_EQ(PlayerSlots[0], p1);

    // Player 1 tags: the pad and slot 0 move to the party member.
    Press(0, true);
    Frame();
    Press(0, false);
    Settle(2);
    EXPECT_EQ(PlayerSlots[0], party);
    EXPECT_EQ(party->typeBlock.control, &gGamePads[0]);
    EXPECT_EQ(party->playerIndex, 0);
    EXPECT_TRUE(party->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(p1->stateFlags & kCharPlayerControlled);

    // It walks with player 1's stick; the old character stays put.
    const float startX = party->position[0];
    const float p1X = p1->position[0];
    Stick(0, 255, 128);
    Settle(40);
    EXPECT_GT(party->position[0], startX + 0.5f);
    EXPECT_NEAR(p1->position[0], p1X, 0.05f);
    Stick(0, 128, 128);

    // Player 2 takes the mount in front of it over.
    p2->takeOverCooldown = -1.0f;
    Press(1, true);
    Frame();
    Press(1, false);
    Settle(60);
    ASSERT_EQ(TakeOver_Partner(p2), mount);
    EXPECT_EQ(PlayerSlots[1], mount);
    EXPECT_EQ(mount->typeBlock.control, &gGamePads[1]);
    ASSERT_EQ(gKeptTakeOvers.count, 1);

    // To level 2 and back: the level's characters go and the players come back
    // as their own characters. The save progress keeps no character mask, so
    // no rider is remembered: the kept mount stays in its own level and is
    // made again there, riderless.
    Frame();
    EXPECT_EQ(gKeptTakeOvers.records[0].riderSlot, kKeptNone);
    auto changeLevel = [&](LevelRecord* level) {
        CharacterInstance* kept = PlayerSlots[1];
        if (TakeOver_Partner(kept)) {
            // The level unload: the mount goes, its rider takes the slot and pad back.
            CharacterInstance* rider = TakeOver_Partner(kept);
            rider->typeBlock.control = kept->typeBlock.control;
            rider->playerIndex = 1;
            rider->stateFlags |= kCharPlayerControlled;
            rider->typeBlock.action.id = -1;
            TakeOver_Partner(rider) = nullptr;
            kept->stateFlags = 0;
            PlayerSlots[1] = rider;
        }
        world.level = level;
        KeptTakeOvers_Restore(1);
        gMadeMount = gKeptTakeOvers.records[0].character;
    };
    changeLevel(&levels[1]);
    EXPECT_EQ(gMadeMount, nullptr) << "the mount did not follow its rider";
    EXPECT_EQ(TakeOver_Partner(p2), nullptr);
    EXPECT_EQ(PlayerSlots[1], p2);
    EXPECT_EQ(p2->typeBlock.control, &gGamePads[1]);
    Frame();
    changeLevel(&levels[0]);
    ASSERT_NE(gMadeMount, nullptr) << "made again in its own level";
    EXPECT_NE(gMadeMount, p2);
    EXPECT_EQ(TakeOver_Partner(gMadeMount), nullptr);
    EXPECT_EQ(TakeOver_Partner(p2), nullptr);
    EXPECT_EQ(PlayerSlots[1], p2);
    EXPECT_EQ(p2->typeBlock.control, &gGamePads[1]);
    EXPECT_EQ(gKeptTakeOvers.count, 1);
}

} // namespace
