/*
 * Runs the three water functions on a physics body built by the shared vehicle scene and reads
 * back its velocity or force. The fixture leaves a ready boat fully in the water, and each test
 * changes just the fields it is about. The code under test uses global state (frame time, path
 * push force, propulsion point, current world), so the fixture and the tests set it and put it
 * back.
 */
#include "game/vehicles/VehicleWater.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleRequests.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vehicletest::At;

// The base SetUp has to run first and the base TearDown last, because the body that the vehicle
// borrows through pv belongs to that scene.
class VehicleWaterTest : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleInstance> vi = std::make_unique<VehicleInstance>();
    CharacterInstance c;
    float savedDt = 0.0f;

    void SetUp() override
    {
        VehicleScene::SetUp();
        savedDt = Game_FrameTime;
        Game_FrameTime = 0.05f;
        // The point is static and outlives a test; without the reset, a test could push at a point
        // taken from an earlier test's vehicle.
        Vehicle_ResetPropulsionPoint();
        Make(vehicletest::kCarSetup, At(0, 1, 0));
        vi->controller = pv;
        vi->character = &c;
        vi->type = VEHICLE_BOAT;
        vi->flags = VEHICLE_READY;
        vi->baseTopSpeed = 10.0f;
        vi->waterFraction = 1.0f;
        // Together with the water fraction of 1 this meets the afloat condition; clearing it is
        // how a test takes the boat out of the water.
        c.waterSurface = 1;
    }
    void TearDown() override
    {
        vi->controller = nullptr;
        Game_FrameTime = savedDt;
        gVehiclePathPushForce = 0.0f;
        VehicleScene::TearDown();
    }
    // Returns a reference, so tests both set and read the body's velocity through it.
    KineVec4& V() { return pv->body->state->velocity; }
};

TEST_F(VehicleWaterTest, AReversingBoatRampsToMinusPointTwoAndNoLower)
{
    vi->controlBits = 0x8;
    pv->brakePower = 100.0f; // 1.0 a second
    Vehicle_WaterPropulsion(vi.get());
    // One frame: 100 * 0.01 * 0.05 = 0.05 down from zero.
    EXPECT_NEAR(vi->waterSpeed, -0.05f, 1e-6f);
    // Four steps reach the target; the remaining calls show that the ramp does not run past it.
    for (int i = 0; i < 20; ++i)
        Vehicle_WaterPropulsion(vi.get());
    EXPECT_FLOAT_EQ(vi->waterSpeed, -0.2f);
}

TEST_F(VehicleWaterTest, SpeedIsClampedAlongTheForwardAxisOnly)
{
    V() = KineVec(3, 0, 25, 0);
    Vehicle_WaterPropulsion(vi.get());
    EXPECT_FLOAT_EQ(V().z, 10.0f);
    EXPECT_FLOAT_EQ(V().x, 3.0f) << "sideways untouched";
    EXPECT_FLOAT_EQ(vi->forwardSpeed, 25.0f) << "measured before the clamp";
    V() = KineVec(0, 0, -5, 0);
    Vehicle_WaterPropulsion(vi.get());
    EXPECT_FLOAT_EQ(V().z, -2.0f) << "half of 10 is 5, but never beyond 2";
    // With no water surface the function returns before the clamp, so even 25 stays.
    c.waterSurface = 0;
    V() = KineVec(0, 0, 25, 0);
    Vehicle_WaterPropulsion(vi.get());
    EXPECT_FLOAT_EQ(V().z, 25.0f) << "out of the water nothing";
}

TEST_F(VehicleWaterTest, DragTakesAFixedAmountAgainstTheMotionEachFrame)
{
    vi->fluidDrag[0] = 0.5f;
    vi->fluidDrag[1] = 0.1f;
    V() = KineVec(-2, 0, 4, 0);
    // Sideways motion is negative and forward motion positive, so the two steps have opposite
    // signs: -2 + 0.5 and 4 - 0.1.
    Vehicle_WaterDrag(vi.get());
    EXPECT_FLOAT_EQ(V().x, -1.5f);
    EXPECT_FLOAT_EQ(V().z, 3.9f);
}

TEST_F(VehicleWaterTest, APathBoatIsPushedTowardsTheNextPointButNotAtTheLast)
{
    RyPoint3 points[3] = {{0, 0, -10}, {0, 0, 10}, {0, 0, 30}};
    RySceneSpline spline;
    spline.points.data = points;
    spline.points.count = 3;
    spline.pointCount = 3;
    vi->pathSpline = &spline;
    vi->flags |= VEHICLE_PLAYER_DRIVEN;
    gVehiclePathPushForce = 100.0f;
    KineMatrix end = pv->body->matrix;
    // At z = 5 the squared distances to the points are 225, 25 and 625, so point 1 is nearest and
    // the push heads for point 2 along z.
    end.row[3].z = 5.0f;
    pv->body->SetMatrix(end);
    // Zeroed before each call so that the reading shows that call's push alone.
    pv->body->state->force = KineVec(0, 0, 0, 0);
    Vehicle_FollowPathSpline(vi.get()); // nearest is point 1
    EXPECT_FLOAT_EQ(pv->body->state->force.z, 100.0f);
    // One unit from the last point, which has no next point to be pushed to.
    end.row[3].z = 29.0f;
    pv->body->SetMatrix(end);
    pv->body->state->force = KineVec(0, 0, 0, 0);
    Vehicle_FollowPathSpline(vi.get());
    EXPECT_FLOAT_EQ(pv->body->state->force.z, 0.0f);
    // Standing at the first point without a rider it is held still.
    end.row[3].z = -10.0f;
    pv->body->SetMatrix(end);
    V() = KineVec(1, 0, 1, 0);
    // The hold tests this stored speed and not the velocity, so the body is stopped although its
    // velocity was just set to (1, 0, 1).
    pv->speed = 0.0f;
    Vehicle_FollowPathSpline(vi.get());
    EXPECT_FLOAT_EQ(V().x, 0.0f);
    // Not driven by a player: nothing, and the path bit is cleared.
    vi->flags = VEHICLE_READY | (1u << 22);
    // The bit is cleared ahead of the player check, which is why it goes even though the call then
    // returns.
    Vehicle_FollowPathSpline(vi.get());
    EXPECT_EQ(vi->flags & (1u << 22), 0u);
    // The spline is local to this test while the vehicle belongs to the fixture, so the pointer
    // must not stay behind.
    vi->pathSpline = nullptr;
}

TEST_F(VehicleWaterTest, APathBoatFindsTheSplineOfItsNameInAnyCase)
{
    // The first path starts along z and the second along x, so a z force of 100 can only come from
    // the first.
    RyPoint3 points[2][3] = {{{0, 0, -10}, {0, 0, 10}, {0, 0, 30}}, {{0, 0, -10}, {10, 0, -10}, {20, 0, -10}}};
    RySceneSpline splines[2];
    const char* names[2] = {"DINGYSPLINE", "RAFTSPLINE"};
    for (int i = 0; i < 2; ++i) {
        splines[i].name = names[i];
        splines[i].points.data = points[i];
        splines[i].points.count = splines[i].points.capacity = 3;
        splines[i].pointCount = 3;
    }
    RyGScene level;
    level.splines.data = splines;
    level.splines.count = 2;
    WorldInfo world;
    world.levelScene = &level;
    // The world is a local variable, so the global has to be restored before the test ends.
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    vi->flags |= VEHICLE_PLAYER_DRIVEN;
    gVehiclePathPushForce = 100.0f;

    struct Case {
        const char* name;
        const RySceneSpline* found;
    };
    const Case cases[] = {{"dingy", &splines[0]}, {"Raft", &splines[1]}, {"Canoe", nullptr}};
    for (const Case& k : cases) {
        c.typeName = k.name;
        // The name is looked up only while this is null; otherwise each case would keep the spline
        // of the one before.
        vi->pathSpline = nullptr;
        pv->body->state->force = KineVec(0, 0, 0, 0);
        Vehicle_FollowPathSpline(vi.get());
        EXPECT_EQ(vi->pathSpline, k.found) << k.name;
        if (!k.found) {
            EXPECT_FLOAT_EQ(pv->body->state->force.z, 0.0f) << "no path, no push";
        }
    }
    // The dingy at its first point is pushed along once it has a rider.
    c.typeName = "DINGY";
    vi->pathSpline = nullptr;
    KineMatrix start = pv->body->matrix;
    // Exactly on the dingy's first point, where a boat without a rider would be held still
    // instead.
    start.row[3] = KineVec(0, 1, -10, 1);
    pv->body->SetMatrix(start);
    CharacterInstance rider;
    c.controlling = &rider;
    pv->body->state->force = KineVec(0, 0, 0, 0);
    Vehicle_FollowPathSpline(vi.get());
    EXPECT_EQ(vi->pathSpline, &splines[0]);
    EXPECT_FLOAT_EQ(pv->body->state->force.z, 100.0f);
    // The rider and the arrays are locals, so everything that outlives them lets go of them here.
    c.controlling = nullptr;
    c.typeName = nullptr;
    vi->pathSpline = nullptr;
    level.splines = {};
    gCurrentWorld = savedWorld;
}

} // namespace
