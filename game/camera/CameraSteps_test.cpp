// The cameras' steps as the game core runs them.
#include "game/camera/CameraSteps.h"
#include "game/camera/CameraTestSupport_test.h"
#include "game/camera/NetWorkGameCamera.h"
#include "game/spells/MiniCutCaptions.h"
#include "game/basics/GameMaths.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using camera_test::CameraTest;

// Runs the camera steps in the order a frame does and checks after each one which records have
// changed and which are still untouched. The fixture puts characters in slots 0 and 1, four apart
// on x, allows the split and installs a sock evaluation that frames the first focus point, so the
// default, reference and split cameras can all reach sock mode. The steps share global records, so
// the checks depend on the order of the calls. The last two tests use no fixture and put back by
// hand the globals they change.
class CameraStepsTest : public CameraTest {
protected:
    void SetUp() override
    {
        // The base goes first: it empties the player slots and clears the split state, which would
        // undo the lines below if it ran after them.
        CameraTest::SetUp();
        // The framework gets the address of this member, so a test that writes split.mode changes
        // what the cameras see without installing it again.
        AllowSplit(split);
        AddPlayer(0, 0, 0, 0);
        AddPlayer(1, 4, 0, 0);
        UseSocks();
        world_.evaluate = FrameFromBehind;
    }
    VirtualSplitScreen split;
};

TEST_F(CameraStepsTest, TheFramesCameraStepsRunTheWorldUpdatesOrderOneByOne)
{
    std::vector<SockRecord> table(SOCK_COUNT);
    gGameSocks = table.data();
    gGameSocks[6].gameFlags = kSockTwoPlayerOnly;
    // Turned off first, so that the cleared flag below can only come from the step.
    Socks_TurnOff(gGameSocks, 6);
    Camera_WorldStep(); // two players: the two-player sock comes on
    EXPECT_EQ(table[6].flags & SOCK_TURNED_OFF, 0u);
    // AddPlayer gives both characters a speed of 4, so the average is (4 + 4) / 2 = 4.
    EXPECT_EQ(gPlayersAverageSpeed, 4.0f);

    // A leftover state is planted because the positioning step is what clears it;
    // GameCam_UpdateTransitionState has no branch that writes kCamTransitionNone.
    GameCam_TransitionState = kCamTransitionHolding;
    GameCam_PositionPlayers();
    EXPECT_EQ(GameCam_TransitionState, kCamTransitionNone);
    EXPECT_EQ(gGameCamReference[0].mode, kCamModeSocks);
    EXPECT_EQ(gGameCamReference[1].mode, kCamModeSocks);
    // Only the references have moved so far. The default camera waits for GameCam_Update and the
    // split cameras for the second pass.
    EXPECT_EQ(gGameCamDefault->mode, kCamModeNone);
    EXPECT_EQ(gGameCamSplit[0].mode, kCamModeNone);
    GameCam_Update();
    EXPECT_EQ(gGameCamDefault->mode, kCamModeSocks);
    GameCam_SecondPass();
    EXPECT_EQ(gGameCamSplit[0].mode, kCamModeSocks);
    EXPECT_EQ(gGameCamSplit[1].mode, kCamModeSocks);
    GameCam_PostStep();
    EXPECT_EQ(std::memcmp(gGameCamViewReference.matrix, gGameCamDefault->output, 16 * sizeof(float)), 0);
    EXPECT_EQ(Framework_GetReferenceView()->hasView, 1);

    // Outside split mode 2 only the default camera and the view reference run.
    GameCam_Reset(nullptr);
    // The reset before this clears the sock modes left by the split half; without it they could
    // still stand and the checks for kCamModeNone would fail.
    split.mode = kSplitModeNoSplit;
    GameCam_PositionPlayers();
    GameCam_SecondPass();
    EXPECT_EQ(gGameCamReference[0].mode, kCamModeNone);
    EXPECT_EQ(gGameCamSplit[0].mode, kCamModeNone);
}

TEST_F(CameraStepsTest, PausedFramesKeepTheDefaultViewAndResetsCutTheNextUpdate)
{
    split.mode = kSplitModeNoSplit;
    GameCam_Update();
    // Blanked so that the match below must come from Camera_CopyViewCamera and not from the
    // hand-over GameCam_Update has already made.
    ryFrameState.currentCamera = RYCAMERA{};
    Camera_CopyViewCamera();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ryFrameState.currentCamera.world[i], gGameCamDefault->output[i], 1e-5f) << i;

    // The order of the two resets matters. Each pass switches the narrow-sock rule off before its
    // reset, and of the two only GameCam_ResetForPlay switches it on again, so ending with
    // GameCam_ResetStart leaves it off for the check further down.
    for (void (*reset)() : {GameCam_ResetForPlay, GameCam_ResetStart}) {
        GameCam_Update();
        Sock_DisableNarrowSocksCommand(nullptr);
        reset();
        EXPECT_EQ(gGameCamDefault->mode, kCamModeNone);
        EXPECT_EQ(gGameCamReference[1].mode, kCamModeNone);
        EXPECT_FALSE(GameCam_IsFreeCameraOn());
    }
    // Only the level's start for play switches the narrow-sock rule back on.
    LevelRecord level;
    level.flags = 1u << 21; // the level's narrow_socks flag
    WorldInfo current{};
    current.level = &level;
    gCurrentWorld = &current;
    std::vector<SockRecord> table(SOCK_COUNT);
    gGameSocks = table.data();
    table[0].flags = SOCK_MISC_1;
    SockLocation in0{};
    CamPlayer& one = world_.players[0];
    one.sock = &in0;
    DropPlayer(1);
    EXPECT_EQ(Sock_CharacterInNarrowSock(one), 0); // switched off above
    // The player, sock and level stay as they were, so the answer going from 0 to 1 shows the
    // effect of the reset alone.
    GameCam_ResetForPlay();
    EXPECT_EQ(Sock_CharacterInNarrowSock(one), 1);
}

TEST_F(CameraStepsTest, TheNetworkCameraJoinsTheGlobalContainerWithItsOrdering)
{
    // The fixture does not keep this global, so the test saves it and puts it back.
    LevelContainerManager* saved = gLevelContainerManager;
    auto* manager = new LevelContainerManager();
    manager->globalContainer = LevelContainer_Create("Global", nullptr);
    NetCameraManager_Create();
    ASSERT_NE(gNetWorkGameCamera, nullptr);
    EXPECT_EQ(gNetWorkGameCamera->owner, manager->globalContainer);
    EXPECT_EQ(manager->globalContainer->things.First(), gNetWorkGameCamera);
    ASSERT_EQ(manager->process.count, 1u);
    EXPECT_EQ(manager->process.first->registration->thing, gNetWorkGameCamera);
    EXPECT_EQ(manager->process.first->registration->id, 28);
    // The stage, 0, picks the render list, and the registration's id there is the order value
    // 1550.
    ASSERT_EQ(manager->render[0].count, 1u);
    EXPECT_EQ(manager->render[0].first->registration->id, 1550);
    // Going away, it leaves the container's things.
    NetWorkGameCamera_Destroy();
    EXPECT_EQ(manager->globalContainer->things.First(), nullptr);
    delete manager;
    gLevelContainerManager = saved;

    // Without a framework it is only created.
    NetCameraManager_Create();
    EXPECT_NE(gNetWorkGameCamera, nullptr);
    // NetCameraManager_Create creates the camera before it looks for the global container, so its
    // early return leaves a camera with no owner.
    EXPECT_EQ(gNetWorkGameCamera->owner, nullptr);
    NetWorkGameCamera_Destroy();
}

TEST_F(CameraStepsTest, AMiniCutSteersTheGameCameraAlongItsPathUntilItEnds)
{
    split.mode = kSplitModeNoSplit;
    GameCam_Update();
    const float before[3] = {gGameCamDefault->eye[0], gGameCamDefault->eye[1], gGameCamDefault->eye[2]};
    // Static, because the mini-cut record holds on to this pointer across frames.
    static const int pair = 0;
    const float from[3] = {before[0] + 10.0f, before[1] + 3.0f, before[2]};
    const float to[3] = {0.0f, 1.0f, 0.0f};
    // Half a move of 2 frames, held at the end: the eye is half-way, then at the "from" point.
    MiniCut_SetCameraTargets(from, to, &pair, 2.0f * Game_FrameTime, 1, 0.0f, 0, 0, 0, 0);
    GameCam_Update();
    ASSERT_TRUE(gMiniCutCamera.started);
    // One frame of a two-frame move gives a factor of 1/2: from a start at x = 0 to a point at x =
    // 10 the eye would be at 5. The start is read from the record because the camera's own eye
    // step runs before the mini-cut in the same update.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(gGameCamDefault->eye[i], 0.5f * (gMiniCutCamera.startEye[i] + from[i]), 1e-3f) << i;
    // The first of these frames completes the move, and the other two show that the hold keeps it
    // there.
    for (int frame = 0; frame < 3; ++frame) {
        GameCam_Update();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(gGameCamDefault->eye[i], from[i], 1e-3f) << i;
            EXPECT_NEAR(gGameCamDefault->target[i], to[i], 1e-3f) << i;
        }
    }
    // Without the hold the path ends and the camera is its own again.
    gMiniCutCamera.hold = 0;
    GameCam_Update();
    EXPECT_EQ(gMiniCutCamera.pair, nullptr);
    // TearDown does not clear this record, so it is emptied here for the tests that follow.
    gMiniCutCamera = MiniCutCameraTargets{};
}

// The permanent load's camera sits at the origin with the front end's lens.
TEST(CameraSteps, ThePermanentCameraIsCurrentAtTheOrigin)
{
    const RYCAMERA saved = ryFrameState.currentCamera;
    Camera_SetDefaultPerm();
    EXPECT_EQ(ryFrameState.currentCamera.nearDist, 0.15f);
    EXPECT_EQ(ryFrameState.currentCamera.farDist, 10000.0f);
    EXPECT_EQ(ryFrameState.currentCamera.world[0], 1.0f);
    ryFrameState.currentCamera = saved;
}

// The main pass's scene camera is a copy of the framework's camera of the
// current view: the framework's own record stays as it was.
TEST(CameraSteps, TheSceneCameraIsTheFrameworksCameraOfTheCurrentView)
{
    GameFramework* framework = gGameFramework;
    ASSERT_NE(framework, nullptr);
    const RYCAMERA savedCurrent = ryFrameState.currentCamera;
    const int32_t savedView = framework->currentView;
    // The framework is about to be given the address of a local camera, so the present pointer is
    // kept and put back before the test returns.
    RYCAMERA* savedViewCamera = GameFramework_GetViewCamera(framework, 0);
    RYCAMERA camera{};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    std::memcpy(camera.world, world, sizeof world);
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 100.0f;
    GameFramework_SetViewCamera(framework, &camera, 0, 0);
    framework->currentView = 0;
    Camera_SetSceneCamera();
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 2.0f);
    EXPECT_EQ(ryFrameState.currentCamera.world[13], 3.0f);
    EXPECT_EQ(ryFrameState.currentCamera.world[14], 4.0f);
    EXPECT_EQ(camera.world[12], 2.0f) << "the framework's record is not changed";

    // Split, each engine view cut off for a player draws through that
    // player's view camera; another engine view takes the second player's,
    // as the level scene does.
    auto state = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(state.get());
    state->mode = 2;
    state->activeSlots = 2;
    state->viewCount = 2;
    for (int k = 0; k < 2; ++k) {
        state->slots[k].player = uint8_t(k);
        state->slots[k].playerSlot = int16_t(k);
        state->slots[k].view = int8_t(k);
        state->views[k].splitWeight = 1.0f;
        // Engine views 1 and 2 belong to split views 0 and 1, which leaves engine view 0 matching
        // neither.
        state->views[k].engineView = uint8_t(1 + k);
        state->views[k].camera = camera;
        // The x value tells the three cameras apart: -7 and 7 for the players, 2 for the
        // framework's own.
        state->views[k].camera.world[12] = k == 0 ? -7.0f : 7.0f;
    }
    VirtualSplitScreen* keptSplit = Framework_GetSplitScreen();
    const int32_t keptEngineView = ryCurrentView;
    Framework_SetSplitScreen(state.get());
    const struct {
        int32_t engineView;
        float x;
    } views[] = {{1, -7.0f}, {2, 7.0f}, {0, 7.0f}};
    for (const auto& v : views) {
        ryCurrentView = v.engineView;
        Camera_SetSceneCamera();
        EXPECT_EQ(ryFrameState.currentCamera.world[12], v.x) << "engine view " << v.engineView;
    }
    // With no weight on either view the screen counts as whole, so the lookup finds no split view
    // and Camera_SetSceneCamera falls through to the framework's camera.
    state->views[0].splitWeight = state->views[1].splitWeight = 0.0f;
    ryCurrentView = 1;
    Camera_SetSceneCamera();
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 2.0f) << "whole again: the framework's camera";
    Framework_SetSplitScreen(keptSplit);
    ryCurrentView = keptEngineView;
    GameFramework_SetViewCamera(framework, savedViewCamera, 0, 0);
    framework->currentView = savedView;
    ryFrameState.currentCamera = savedCurrent;
}

} // namespace
