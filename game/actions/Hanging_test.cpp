#include "game/actions/Hanging.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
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
#include "game/actions/HangingTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

using hangtest::HangTest;
using hangtest::LedgeGripTest;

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
