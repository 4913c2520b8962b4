#include "game/camera/CameraTestSupport_test.h"

#include "game/camera/CameraCut.h"
#include "game/camera/NetWorkGameCamera.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/front-end/AreaLoading.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

namespace {

using camera_test::CameraTest;

class DefaultCameraTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        AddPlayer(0, 0, 0, 0);
        UseSocks();
        world_.evaluate = FrameFromBehind;
    }
    void TearDown() override
    {
        NetWorkGameCamera_Destroy();
        NetWorkGameCamera_SetDistance(0.0f);
        CameraTest::TearDown();
    }
    GameCamera* c() { return gGameCamDefault; }
};

TEST_F(DefaultCameraTest, TheModeFollowsItsPrecedence)
{
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeSocks);
    gGameSocks = nullptr;
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModePlain);

    // A free camera replaces the plain, sock, fixed and first-frame door modes.
    GameCam_SetFreeCamera(1, 0);
    ASSERT_TRUE(GameCam_IsFreeCameraOn());
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t mode;
    } cases[] = {
        {"plain", [] {}, kCamModeFree},
        {"socks", [this] { UseSocks(); }, kCamModeFree},
        {"fixed", [this] { world_.fixedOn = 1; }, kCamModeFree},
        {"first-frame door", [this] { Frame(0), gGameCamDoorDestination.active = 1; }, kCamModeFree},
        {"zones", [this] { world_.zoneOn = 1; }, kCamModeZones},
        {"idle", [this] { TopMenu(13), world_.idleOn = 1; }, kCamModeIdle},
        {"shop", [this] { OpenShop(1); }, kCamModeShop},
        {"delayed door",
         [] {
             gGameCamDoorDestination.active = gGameCamDoorDestination.aimAtPlayers = 1;
             gGameCamDoorDestination.delay = 5.0f;
         },
         kCamModeDoor},
    };
    for (const Case& k : cases) {
        gGameSocks = nullptr;
        world_.fixedOn = world_.zoneOn = world_.idleOn = 0;
        TopMenu(-1);
        Frame(5);
        gGameCamDoorDestination = GameCamDoorDestination{};
        k.set();
        Frames(1);
        EXPECT_EQ(c()->mode, k.mode) << k.what;
    }
    // A path on the scripted camera beats the free camera.
    GameCamPath path{};
    path.eye[2] = -3.0f;
    path.endTime = 10.0f;
    gGameCamPath = &path;
    GameCam_ScriptedCamera = c();
    OpenShop(0);
    gGameCamDoorDestination = GameCamDoorDestination{};
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModePath);
    EXPECT_EQ(GameCam_TransitionState, kCamTransitionBlendingIn); // the blend into the door view still runs

    // The network camera beats everything.
    NetWorkGameCamera_SetDistance(3.0f);
    ASSERT_NE(NetWorkGameCamera_Create(), nullptr);
    world_.zoneOn = 1;
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeNetwork);
    EXPECT_EQ(c()->stick.centreWeight, 0.0f); // the stick-look block is cleared
}

TEST_F(DefaultCameraTest, EnteringAndLeavingTheShopBlendsOverOneSecond)
{
    Frames(3);
    OpenShop(1);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeShop);
    EXPECT_FLOAT_EQ(c()->blendDuration, 1.0f);
    EXPECT_EQ(c()->blendMode, 2);
    for (int i = 0; i < 70; ++i)
        Frames(1);
    EXPECT_FALSE(GameCam_BlendRunning(c()));
    OpenShop(0);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeSocks);
    EXPECT_FLOAT_EQ(c()->blendDuration, 1.0f);
    EXPECT_TRUE(GameCam_BlendRunning(c()));
}

TEST_F(DefaultCameraTest, LeavingTheDoorCameraBlendsWithTheDoorsTimeAndClearsIt)
{
    Frames(2);
    gGameCamDoorDestination = GameCamDoorDestination{};
    gGameCamDoorDestination.active = gGameCamDoorDestination.aimAtPlayers = 1;
    gGameCamDoorDestination.delay = 0.05f;
    gGameCamDoorDestination.blendTime = 2.5f;
    gGameCamDoorDestination.eye[2] = -4.0f;
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeDoor);
    for (int i = 0; i < 10 && c()->mode == kCamModeDoor; ++i)
        Frames(1); // until the delay runs out
    EXPECT_EQ(c()->mode, kCamModeSocks);
    EXPECT_FLOAT_EQ(c()->blendDuration, 2.5f);
    EXPECT_EQ(gGameCamDoorDestination.active, 0);
}

TEST_F(DefaultCameraTest, AfterAResetTheNextUpdateCuts)
{
    Frames(30);
    const float before = c()->eye[2];
    world_.players[0].position[2] = 40.0f;
    GameCam_Reset(nullptr);
    Frames(1);
    EXPECT_EQ(c()->blendDuration, 0.0f);
    EXPECT_FLOAT_EQ(c()->eye[2], 34.0f); // cut, not smoothed from before
    EXPECT_NE(before, c()->eye[2]);
    // Without the reset the eye would only have closed in.
    world_.players[0].position[2] = 80.0f;
    Frames(1);
    EXPECT_LT(c()->eye[2], 70.0f);
}

TEST_F(DefaultCameraTest, TheEngineCameraGetsTheOutputMatrix)
{
    // The framework's current camera, which the level scene is drawn
    // through, takes the matrix as well.
    RYCAMERA* savedFrameworkCamera = GameFramework_GetViewCamera(nullptr, 0);
    RYCAMERA frameworkCamera{};
    frameworkCamera.fov = 0.75f;
    GameFramework_SetViewCamera(nullptr, &frameworkCamera, 0, 0);
    c()->swayRate = 0.5f;
    c()->swayAmplitude = 4.0f; // the output differs from a plain look-at
    GameCam_Jolt(nullptr, 0.6f, 2, nullptr);
    Frames(20);
    GameFramework_SetViewCamera(nullptr, savedFrameworkCamera, 0, 0);
    const float* world = ryFrameState.currentCamera.world;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(world[i], c()->output[i], 1e-5f) << i;
        EXPECT_EQ(frameworkCamera.world[i], c()->output[i]) << i;
    }
    EXPECT_EQ(frameworkCamera.fov, 0.75f) << "its lens is its own";
    EXPECT_EQ(engineCamera.fov, 1.0f);
    // The axes and the focus come from the same matrix.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c()->axes[6 + i], c()->output[8 + i]);
    EXPECT_NEAR(c()->eye[1], 3.5f, 1e-4f); // focus 0.5 up, the sock's 3 above
}

// An engine camera block that was never given a lens takes the one the level
// scene is drawn through: the frame's current camera projects finitely.
TEST_F(DefaultCameraTest, AnEngineCameraWithoutALensTakesTheDrawnScenesLens)
{
    RYCAMERA* savedFrameworkCamera = GameFramework_GetViewCamera(nullptr, 0);
    const EngineCameraLens savedLens = engineCameraBlock.lens;
    RYCAMERA frameworkCamera{};
    frameworkCamera.fov = 0.75f;
    frameworkCamera.aspect = 0.75f;
    frameworkCamera.nearDist = 0.15f;
    frameworkCamera.farDist = 10000.0f;
    GameFramework_SetViewCamera(nullptr, &frameworkCamera, 0, 0);
    engineCameraBlock.lens = EngineCameraLens{};
    Frames(2);
    const RYCAMERA current = ryFrameState.currentCamera;
    GameFramework_SetViewCamera(nullptr, savedFrameworkCamera, 0, 0);
    engineCameraBlock.lens = savedLens;
    EXPECT_EQ(current.fov, 0.75f);
    EXPECT_EQ(current.nearDist, 0.15f);
    EXPECT_EQ(current.farDist, 10000.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(current.viewProj[i])) << i;
}

TEST_F(DefaultCameraTest, ThePlainCameraStandsAboveAndBehindTheFirstPlayerStartLookingAtTheOrigin)
{
    gGameSocks = nullptr; // a level without socks
    const float* saved = gPlayerStartPoints[0].position;
    // Starts at the feet, off to one side and on the origin itself.
    struct Case {
        float start[3];
        float eye[3];
    };
    static const Case kCases[] = {
        {{0.0f, 0.0f, -6.0f}, {0.0f, 3.0f, -11.0f}},
        {{6.0f, 1.0f, 8.0f}, {9.0f, 4.0f, 12.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, -5.0f}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.start[2]);
        gPlayerStartPoints[0].position = k.start;
        GameCam_Reset(nullptr);
        Frames(2);
        EXPECT_EQ(c()->mode, kCamModePlain);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(c()->eye[a], k.eye[a], 1e-3f) << a;
            EXPECT_NEAR(ryFrameState.currentCamera.world[12 + a], k.eye[a], 1e-3f) << a;
        }
        // Facing the origin, so looking down on the floor the start stands on.
        const float length = std::sqrt(k.eye[0] * k.eye[0] + k.eye[1] * k.eye[1] + k.eye[2] * k.eye[2]);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c()->output[8 + a], -k.eye[a] / length, 1e-3f) << "facing the origin " << a;
        EXPECT_LT(c()->output[9], 0.0f);
    }
    gPlayerStartPoints[0].position = saved;
}

TEST_F(DefaultCameraTest, AFadedWorldShowsTheIdentityView)
{
    const float saved = WorldFadeLevel;
    WorldFadeLevel = 0.5f;
    c()->stick.appliedYaw = 50.0f;
    Frames(1);
    WorldFadeLevel = saved;
    EXPECT_EQ(c()->output[0], 1.0f);
    EXPECT_EQ(c()->output[14], 0.0f);
    EXPECT_EQ(c()->stick.appliedYaw, 0.0f);
    EXPECT_EQ(ryFrameState.currentCamera.world[10], 1.0f);
}

TEST_F(DefaultCameraTest, AScriptedPathWithoutBlendOutCutsBackAndReleasesTheCamera)
{
    Frames(5);
    GameCamPath path;
    StartPath(path, c(), 0);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModePath);
    EXPECT_NE(GameCam_TransitionState, 0);
    for (int i = 0; i < 4; ++i) {
        GameCam_TransitionState = 0;
        Frames(1);
    }
    EXPECT_EQ(gGameCamPath, nullptr);
    EXPECT_EQ(c()->mode, kCamModeSocks);
    EXPECT_EQ(c()->blendDuration, 0.0f);
    EXPECT_EQ(GameCam_ScriptedCamera, nullptr);
}

// A real physics wall between the camera and a player.
class VisibilityTest : public DefaultCameraTest {
protected:
    void SetUp() override
    {
        DefaultCameraTest::SetUp();
        scene = new KineScene(64);
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(nullptr);
        if (wall) {
            scene->RemoveEntity(wall);
            delete wall;
        }
        delete scene;
        DefaultCameraTest::TearDown();
    }
    // Runs frames 0..n-1 of the frame counter.
    void CountedFrames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            gKuboGameFramework.frame.frameCount = static_cast<uint32_t>(i);
            Sync();
            GameCam_Update(0);
        }
    }
    void Wall()
    {
        wall = new RigidBody(MOTION_FIXED);
        wall->SetGeom(new BoxGeom(KineVec(5.0f, 5.0f, 0.2f)));
        wall->SetPosition(KineVec(0.0f, 1.0f, -3.0f));
        scene->AddEntity(wall);
    }
    KineScene* scene = nullptr;
    RigidBody* wall = nullptr;
};

TEST_F(VisibilityTest, APlayerBehindAWallForLessThanThreeTenthsOfASecondGetsNoSilhouette)
{
    Frames(10);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    Wall();
    // Frames alternate the tested player; player 0 is tested on even frames.
    for (int i = 0; i < 16; ++i) {
        Frame(static_cast<uint32_t>(i));
        Frames(1);
    }
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    EXPECT_EQ(gGameCamVisibility[0].silhouette, 0); // 16 frames: 0.27 s
    for (int i = 16; i < 24; ++i) {
        Frame(static_cast<uint32_t>(i));
        Frames(1);
    }
    EXPECT_EQ(gGameCamVisibility[0].silhouette, 1);
    EXPECT_GT(gGameCamVisibility[0].silhouetteFade, 0.0f);

    // An open menu clears the bits.
    TopMenu(4);
    Frames(1);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    EXPECT_EQ(gGameCamVisibility[0].silhouette, 0);
}

TEST_F(VisibilityTest, ActionsThatLookBackFromThePointDecideBeforeTheMainRay)
{
    Wall();
    // Action 85: anything between point and eye leaves it unoccluded.
    world_.players[0].action = 85;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    // Actions 38 and 39: only its own held object does; the wall is not it.
    world_.players[0].action = 39;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    // What a character pushes names no collision object, so in action 38 too the wall hides it.
    world_.players[0].action = 38;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
}

// A character that may not be shown through walls, or whose definition's
// running fade hides it, is not tested: behind the wall it stays unoccluded.
TEST_F(VisibilityTest, CharactersThatShowNoSilhouetteAreNotTested)
{
    Wall();
    CamPlayer& p = world_.players[0];
    p.canShowSilhouette = 0;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    p.canShowSilhouette = 1;
    p.fadeBlocksSilhouette = 1;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    p.fadeBlocksSilhouette = 0;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
}

TEST_F(VisibilityTest, APlayerHangingFromAKindSixteenGizmoEndsTheTest)
{
    Wall();
    AddPlayer(1, 0.5f, 0.0f, 0.0f);
    CamPlayer& one = world_.players[0];
    one.action = 66;
    one.hangGizmoKind = 16;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);
    EXPECT_EQ(gGameCamVisibility[1].occluded, 0);
    one.hangGizmoKind = 3; // another gizmo: both are tested
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    EXPECT_EQ(gGameCamVisibility[1].occluded, 1);
}

TEST_F(VisibilityTest, DeepLiquidOccludesAndBuilderPlayShowsNoCharacterThroughWalls)
{
    // The current level and area, the builder's mode and the area's free-roam word.
    LevelRecord level;
    level.flags = 0;
    AreaRecord area;
    area.flags = 0;
    WorldInfo current{};
    current.level = &level;
    current.area = &area;
    gCurrentWorld = &current;
    const int32_t keptMode = gBuilderMode;
    const uint32_t keptFreeRoam = gAreaKind.freeRoam;
    gBuilderMode = 0;
    gAreaKind.freeRoam = 0;
    // Deep in liquid, in a liquid level or not: the ground record names no
    // object under the character, so no flagged object makes it occluded.
    CamPlayer& p = world_.players[0];
    p.deepInLiquid = 1;
    CountedFrames(2);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0); // not a liquid level
    level.flags = 0x10000000u;
    CountedFrames(2);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 0);

    // Builder play mode keeps no piece or selected character: one behind the wall is occluded.
    Wall();
    area.flags = kAreaCanUseBuilder;
    gBuilderMode = 2;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    // The builder's free-roam area outside play mode runs no test at all.
    gBuilderMode = 0;
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    gAreaKind.freeRoam = 1;
    world_.players[0].position[0] = 20.0f; // past the wall: would be seen
    CountedFrames(4);
    EXPECT_EQ(gGameCamVisibility[0].occluded, 1);
    gBuilderMode = keptMode;
    gAreaKind.freeRoam = keptFreeRoam;
}

TEST_F(DefaultCameraTest, TheDoorCameraLocatesItsEyeInTheSocks)
{
    camera_test::RibbonSocks socks;
    gGameCamDoorDestination.active = 1;
    gGameCamDoorDestination.eye[2] = 4.5f;
    gGameCamDoorDestination.target[2] = 8.0f;
    Frame(0);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeDoor);
    EXPECT_EQ(c()->sock.sock, 0);
    EXPECT_EQ(c()->sock.point, 4);
    EXPECT_NEAR(c()->sock.fraction, 0.5f, 1e-5f);
    gGameCamDoorDestination.eye[2] = -4.0f;
    Frames(1);
    EXPECT_EQ(c()->sock.sock, -1);
}

} // namespace

// A script's camera cut takes the default camera as its scripted path: the
// view goes to the cut's camera and target, follows a moving target, ends
// when the script moves its end, and a cut without a target cancels it.
TEST_F(DefaultCameraTest, AScriptsCameraCutDrivesTheDefaultCameraUntilItsEnd)
{
    Frames(5);
    const float camera[3] = {4.0f, 6.0f, -9.0f};
    float target[3] = {0.0f, 1.0f, 2.0f};
    CameraCutRequest cut;
    cut.camera = camera;
    cut.target = target;
    cut.end = 10.0f;
    cut.followTarget = 1;
    CameraCut_Start(&cut);
    EXPECT_EQ(gCameraCut.running, 1);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModePath);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(c()->desiredEye[k], camera[k]) << k;
    EXPECT_FLOAT_EQ(gCameraCut.time, Game_FrameTime);

    target[0] = 3.0f; // the followed target moves
    Frames(1);
    ASSERT_NE(gGameCamPath, nullptr);
    EXPECT_FLOAT_EQ(gGameCamPath->target[0], 3.0f);

    gCameraCut.end = gCameraCut.time + 0.05f; // as "EndCameraCut" sets it
    for (int i = 0; i < 6; ++i) {
        GameCam_TransitionState = 0;
        Frames(1);
    }
    EXPECT_EQ(gCameraCut.running, 0);
    EXPECT_EQ(gGameCamPath, nullptr);
    EXPECT_EQ(c()->mode, kCamModeSocks);

    CameraCut_Start(&cut);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModePath);
    CameraCut_Start(nullptr); // "Reset"
    EXPECT_EQ(gCameraCut.running, 0);
    EXPECT_EQ(gGameCamPath, nullptr);
    Frames(1);
    EXPECT_EQ(c()->mode, kCamModeSocks);
}
