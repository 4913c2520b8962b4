/*
 * Steps the camera frame by frame on hand-made input and checks its turning, its distance and its
 * way back behind the character. The fixture owns a physics scene, registered as the collision
 * world, and at most one wall in it. Tests change the shared input, call Step and read the active
 * parameters of record 0. The distance and mode settings, the frame time and the input source are
 * globals that outlive a test, so they have to be put back.
 */
#include "game/camera/NetWorkGameCamera.h"

#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class NetCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFrameTime_ = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        scene = new KineScene(64);
        Collision_SetWorld(scene);
        in.hasCharacter = in.hasPad = in.padConnected = 1;
        in.heading = 0; // facing +z: the camera sits behind, towards -z
    }
    void TearDown() override
    {
        // The wall leaves the scene while the scene still exists, and the collision world is unset
        // before its scene is deleted, so neither is left pointing at freed memory.
        RemoveWall();
        Collision_SetWorld(nullptr);
        delete scene;
        NetWorkGameCamera_Destroy();
        NetWorkGameCamera_SetDistance(0.0f);
        NetWorkGameCamera_SetModeByte(0x2);
        Game_FrameTime = savedFrameTime_;
    }
    cNetWorkGameCameraMgr* Create(float distance)
    {
        // The setting comes before the creation, which takes both the orbit distance and the
        // active state from it.
        NetWorkGameCamera_SetDistance(distance);
        cNetWorkGameCameraMgr* m = NetWorkGameCamera_Create();
        EXPECT_NE(m, nullptr);
        // Straight behind and level, so the distance is along -z.
        NetCamParams& p = Params(m);
        // A full turn is 65536 units, so 32768 is half a turn away from heading 0.
        p.yaw = 32768.0f;
        p.pitch = 0.0f;
        p.pitchHoldTimer = 100.0f;
        p.manualTimer = 2.0f; // neither following nor swinging back
        p.followGain = 0.0f;
        return m;
    }
    static NetCamParams& Params(cNetWorkGameCameraMgr* m) { return *m->records[0].active; }
    void WallAt(float z)
    {
        wall = new RigidBody(MOTION_FIXED);
        wall->SetGeom(new BoxGeom(KineVec(3.0f, 3.0f, 0.1f)));
        wall->SetPosition(KineVec(0.0f, 0.0f, z - 0.1f)); // the near face at z
        scene->AddEntity(wall);
    }
    void RemoveWall()
    {
        if (!wall)
            return;
        scene->RemoveEntity(wall);
        delete wall;
        // Clearing the pointer lets TearDown call this again after a test has already removed its
        // wall.
        wall = nullptr;
    }
    float Distance(cNetWorkGameCameraMgr* m)
    {
        const NetCamParams& p = Params(m);
        return RyVecDist(p.cameraPosition, p.lookAt, nullptr);
    }

    KineScene* scene = nullptr;
    RigidBody* wall = nullptr;
    NetCamInput in{};
    float savedFrameTime_ = 0.0f;
};

TEST_F(NetCameraTest, WithDistanceZeroItNeverBecomesActive)
{
    cNetWorkGameCameraMgr* m = NetWorkGameCamera_Create();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(NetWorkGameCamera_IsActive(m), 0);
    EXPECT_EQ(NetWorkGameCamera_IsActive(nullptr), 0);
    EXPECT_STREQ(m->GetName(), "NetWorkGameCamera");
    EXPECT_EQ(Params(m).distance, 4.0f);
    EXPECT_EQ(Params(m).flags, 0x2u);
    // Static, because a lambda without captures is needed to convert to the plain function
    // pointer, and such a lambda can still reach a static.
    static int32_t asked;
    asked = 0; // a repeated run starts the count again
    gNetCamInputSource = [](NetCamInput*) { return ++asked; };
    m->Update(nullptr, nullptr, 0);
    EXPECT_EQ(asked, 0);
    NetWorkGameCamera_SetDistance(6.0f);
    m = NetWorkGameCamera_Create();
    EXPECT_EQ(NetWorkGameCamera_IsActive(m), 1);
    EXPECT_EQ(Params(m).distance, 6.0f);
    m->Update(nullptr, nullptr, 0);
    EXPECT_EQ(asked, 1);
    gNetCamInputSource = nullptr;
}

TEST_F(NetCameraTest, SmallDeflectionsTurnNothingAndThePitchStaysInRange)
{
    cNetWorkGameCameraMgr* m = Create(4.0f);
    NetCamParams& p = Params(m);
    for (float x : {0.1f, -0.1f, 0.05f}) {
        in.rightStick[0] = x;
        const float yaw = p.yaw;
        m->Step(in, 1.0f / 60.0f);
        EXPECT_EQ(p.yaw, yaw) << x;
        EXPECT_EQ(p.stickX, 0.0f);
    }
    in.rightStick[0] = 1.0f;
    m->Step(in, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(p.stickX, 1.0f);
    in.rightStick[0] = 0.0f;
    // The second pass holds -1 and ends at the upper limit, so a negative stick value raises the
    // pitch.
    for (float y : {1.0f, -1.0f}) {
        in.rightStick[1] = y;
        for (int i = 0; i < 200; ++i) {
            m->Step(in, 1.0f / 60.0f);
            EXPECT_GE(p.pitch, -1024.0f);
            EXPECT_LE(p.pitch, 6144.0f);
        }
    }
    EXPECT_EQ(p.pitch, 6144.0f);
}

TEST_F(NetCameraTest, AWallBehindPullsTheCameraInAtOnceAndItEasesBackOut)
{
    cNetWorkGameCameraMgr* m = Create(4.0f);
    m->Step(in, 1.0f / 60.0f);
    EXPECT_NEAR(Distance(m), 4.0f, 1e-3f);
    // The eye is at the character's height; the wall 2.0 behind it.
    const float eyeZ = Params(m).lookAt[2];
    WallAt(eyeZ - 2.0f);
    m->Step(in, 1.0f / 60.0f);
    // The sphere of radius 0.15 stops at its surface.
    EXPECT_NEAR(Distance(m), 2.0f - 0.15f, 1e-3f);
    // The smoothed distance jumps in as well. Otherwise the camera would still be easing through
    // the wall.
    EXPECT_NEAR(Params(m).smoothedDistance, 2.0f - 0.15f, 1e-3f);

    RemoveWall();
    // From 1.85 the gap to 4.0 is 2.15, so 2.925 is expected after the 1.5 s.
    const float start = Params(m).smoothedDistance;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 90; ++i) // 1.5 s
        m->Step(in, dt);
    // Half the gap to 4.0 is left after one half-life.
    EXPECT_NEAR(Params(m).smoothedDistance, 4.0f - (4.0f - start) * 0.5f, 1e-3f);
}

TEST_F(NetCameraTest, TheRecentreButtonSwingsTheCameraBehind)
{
    cNetWorkGameCameraMgr* m = Create(4.0f);
    NetCamParams& p = Params(m);
    p.yaw = 16384.0f; // to the side
    in.buttons = 0x400;
    m->Step(in, 1.0f / 60.0f);
    in.buttons = 0;
    EXPECT_EQ(p.recentreYaw, 32768.0f);
    for (int i = 0; i < 60; ++i)
        m->Step(in, 1.0f / 60.0f);
    // The yaw may have gone round the circle, so the shorter way counts: a difference of 60000 is
    // really 5536. The limit is the quarter turn the test started with.
    const float diff = std::fmod(std::fabs(p.yaw - 32768.0f), 65536.0f);
    EXPECT_LT(std::fmin(diff, 65536.0f - diff), 16384.0f);
}

} // namespace
