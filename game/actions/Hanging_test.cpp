#include "game/actions/Hanging.h"
#include "game/characters/CharacterHanging.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class HangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gHangServices;
        savedAnims = gHangAnims;
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        gHangServices = HangServices{};
        // The surface table: surfaces 7 and 8 are ceilings to hang from.
        for (int32_t s = 0; s < kTerrainCount; ++s) {
            savedBits.push_back(gTerrain[s].phobiaBits);
            gTerrain[s].phobiaBits = s == 7 || s == 8 ? kSurfaceHangable : 0;
        }
        gHangAnims.hangIdle = 50;
        gHangAnims.ledgeIdle = 51;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->typeBlock.control = &pad;
        Character_SetAction(&c->typeBlock.action, -1);
        c->onGround = 0;
        c->contactsFlag = 1;
        c->storedContact.surface = 7;
        c->storedContact.normal[1] = -1.0f;
        entry.params = &params;
        c->entry = &entry;
    }
    void TearDown() override
    {
        for (int32_t s = 0; s < kTerrainCount; ++s)
            gTerrain[s].phobiaBits = savedBits[size_t(s)];
        gHangServices = saved;
        gHangAnims = savedAnims;
        Game_FrameTime = savedFrame;
    }
    bool Hanging() const { return c->typeBlock.action.id == gFixedActions.hang; }
    static void AllHangable()
    {
        for (int32_t s = 0; s < kTerrainCount; ++s)
            gTerrain[s].phobiaBits = kSurfaceHangable;
    }
    // The type's climb flags word.
    void ClimbFlags(uint32_t flags) { params.flagWords[kFlagWordE] = flags; }

    GameActionsInUse actions;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    CharacterParams params;
    CharListEntry entry{};
    std::vector<uint8_t> savedBits;
    HangServices saved;
    HangAnimIds savedAnims;
    float savedFrame = 0.0f;
};

TEST_F(HangTest, OnlyACeilingPointingDownStrictlyPastFortyFiveDegreesIsGrabbed)
{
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
    c->velocity[1] = 0.4f;
    Character_UpdateHang(c.get());
    EXPECT_FALSE(Hanging());
    EXPECT_EQ(c->velocity[1], 0.0f);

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
    ClimbFlags(0);
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 5), 0);
    ClimbFlags(0x20); // "can_always_magnet_climb"
    EXPECT_EQ(Character_CanHangOnSurface(c.get(), 5), 1);
}

TEST_F(HangTest, HangMovePressesIntoTheCeiling)
{
    float rates[3] = {};
    EXPECT_EQ(Hang_Move(c.get(), 0, &pad, 0.0f, rates), 3u);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    EXPECT_EQ(c->desiredVelocity[1], 0.5f);
    pad.stickMagnitude = 1.0f;
    Hang_Move(c.get(), 0, &pad, 1.0f, rates);
    EXPECT_NEAR(c->desiredVelocity[2], 0.3f, 1e-5f);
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
    Character_UpdateHang(c.get());
    EXPECT_EQ(c->typeBlock.action.animation, 50) << "hang_idle, not magnet_idle";
    c->typeBlock.action.angles[0] = 0;
    c->bodyTwist[0] = 0;
    c->bodyTwist[1] = 1000;
    Character_HangTwist(c.get());
    CharAction_Update(c.get());
    EXPECT_EQ(c->bodyTwist[0], 0);
    EXPECT_EQ(c->bodyTwist[1], 1000);
}

// ---- ledges -------------------------------------------------------------

// A wall in front with a ledge on a real physics block: its top is where the
// ground probe finds the ledge.
class LedgeGripTest : public HangTest {
protected:
    void SetUp() override
    {
        HangTest::SetUp();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = std::make_unique<KineScene>(1280);
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene.get());
        gHangServices.ledgeSwitch = true;
        // The character faces +z; the wall's normal points back at it.
        c->storedContact.normal[1] = 0.0f;
        c->storedContact.normal[2] = -1.0f;
        c->storedContact.point[1] = 1.0f;
        c->centre[1] = 0.5f;
        c->capsuleTop = 1.0f; // the probe at the body top, y = 1
        c->lifeScale = 1.0f;
        c->scaledRadius = 0.3f;
        c->groundHeight = kNoGround;
    }
    void TearDown() override
    {
        Ledge(kNoGround);
        Collision_SetWorld(previousWorld);
        scene.reset();
        HangTest::TearDown();
    }
    // The block in front (z from 0 to 2), its top at the height; kNoGround takes it away.
    void Ledge(float top)
    {
        if (block) {
            scene->RemoveEntity(block);
            delete block;
            block = nullptr;
        }
        if (top == kNoGround)
            return;
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(0.0f, top - 0.5f, 1.0f);
        block = kinetest::MakeBoxBody(KineVec(1.0f, 0.5f, 1.0f, 0), m, 0.0f);
        scene->AddEntity(block);
    }

    std::unique_ptr<KineScene> scene;
    KineScene* previousWorld = nullptr;
    RigidBody* block = nullptr;
};

TEST_F(LedgeGripTest, TheGripWindowReachesJustAboveAndWellBelowTheProbe)
{
    float grip[3];
    uint16_t yaw = 0;
    Ledge(1.03f);
    EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), 0);
    Ledge(1.02f);
    EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), 1);
    Ledge(0.9f); // 0.1 below
    ASSERT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), 1);
    EXPECT_FLOAT_EQ(grip[1], 0.9f);
    EXPECT_NEAR(grip[2], 0.32f, 1e-5f); // radius + 0.02 ahead
    EXPECT_EQ(yaw, 0x8000);
    Ledge(0.89f);
    EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), 0);

    // Facing away from the wall, or a steep contact, finds nothing.
    Ledge(1.0f);
    EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0x8000, grip, &yaw), 0);
    c->storedContact.normal[1] = 0.72f;
    EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), 0);
}

TEST_F(LedgeGripTest, ALedgeAboveTheKnownGroundBelowIsRefused)
{
    // The ledge top at the probe, y = 1; a ground of exactly 0 is a ground
    // like any other, only 2,000,000 means none below.
    Ledge(1.0f);
    float grip[3];
    uint16_t yaw = 0;
    const struct {
        float ground;
        int32_t grabs;
    } cases[] = {{kNoGround, 1}, {0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {1.5f, 1}, {-3.0f, 0}};
    for (const auto& k : cases) {
        c->groundHeight = k.ground;
        EXPECT_EQ(LedgeTerrain_FindGrip(c.get(), 0, grip, &yaw), k.grabs) << "ground " << k.ground;
    }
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
    for (int i = 0; i < 10; ++i)
        Character_UpdateLedgeTerrain(c.get());
    EXPECT_EQ(c->typeBlock.action.subState, 1);

    // Without the switch nothing grabs.
    gHangServices.ledgeSwitch = false;
    Character_SetAction(&c->typeBlock.action, -1);
    Character_UpdateLedgeTerrain(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(LedgeGripTest, TheHoldPullsTheHandsToTheLedgeWithTheVelocityItself)
{
    // Hands (at the head) 0.1 below the ledge top and 0.02 off the wall, falling:
    // the pull is the character's velocity at once, so no fall or gravity eases it away.
    c->capsuleTop = 0.9f;
    Character_SetAction(&c->typeBlock.action, gFixedActions.ledgeTerrain);
    c->facingYaw = 0; // facing +z, the wall
    c->position[0] = c->position[1] = c->position[2] = 0.0f;
    c->typeBlock.action.targetY = 1.0f;
    c->velocity[0] = 0.7f;
    c->velocity[1] = -2.0f;
    EXPECT_EQ(LedgeTerrain_Move(c.get(), 0, &pad, 0.0f, nullptr), 3u);
    EXPECT_NEAR(c->velocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c->velocity[1], 1.0f, 1e-5f);  // (1.0 - 0.9) x 10
    EXPECT_NEAR(c->velocity[2], 0.2f, 1e-5f);  // 0.02 x 10
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(c->velocity[k], c->desiredVelocity[k]);
}

} // namespace
