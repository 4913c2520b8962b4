/*
 * Checks the two-player cameras by placing default and reference cameras at known points, running
 * single updates and comparing the resulting positions, modes and published views with values
 * worked out by hand. The fixture supplies a split screen and one player, and the tests swap in
 * fake sock evaluations, area settings or paths as needed. Most call one update function directly
 * rather than the whole frame, so they set up or clear by hand what earlier frame steps would have
 * left.
 */
#include "game/camera/CameraTestSupport_test.h"

#include "gameapi/framework/FrameworkReferenceView.h"
#include "ry2api/rycore/rymaths.h"

#include <vector>

namespace {

using camera_test::CameraTest;

// Adds a split screen and three camera pointers to the shared camera fixture. The two source
// cameras sit on different axes, so a blend between them shows up in both x and z.
class SplitCameraTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        AllowSplit(split);
        def = gGameCamDefault;
        ref = &gGameCamReference[0];
        cam = &gGameCamSplit[0];
        // The default camera at (0, 0, -10) and the reference camera at
        // (10, 0, 0), both looking at the origin.
        const float o[3] = {0, 0, 0}, a[3] = {0, 0, -10}, b[3] = {10, 0, 0};
        GameCam_SetLookAt(def, a, o);
        // Axes and focus point are refreshed after the look-at because the split camera reads the
        // focus, not just the eye.
        GameCam_CopyAxes(def);
        GameCam_UpdateFocusPoint(def);
        GameCam_SetLookAt(ref, b, o);
        GameCam_CopyAxes(ref);
        GameCam_UpdateFocusPoint(ref);
        AddPlayer(0, 0, 0, 0).hasPad = 1;
        Sync();
    }
    VirtualSplitScreen split;
    GameCamera *def = nullptr, *ref = nullptr, *cam = nullptr;
};

TEST_F(SplitCameraTest, TheSplitCameraSlidesByTheSplitWeight)
{
    split.blend = 0.25f; // no view for the player: the overall weight
    GameCam_UpdateSplit(cam, 0, def, ref);
    EXPECT_EQ(cam->mode, kCamModeSocks);
    // A quarter of the way from (0, 0, -10) to (10, 0, 0): x is 0 + 10 * 0.25 and z is -10 + 10 *
    // 0.25.
    EXPECT_FLOAT_EQ(cam->eye[0], 2.5f);
    EXPECT_FLOAT_EQ(cam->eye[2], -7.5f);
    EXPECT_FALSE(GameCam_BlendRunning(cam)); // not the scripted camera: no blend
    // Stick look runs for this player at the weight the split gives (1 here).
    world_.players[0].rightStick[0] = 1.0f;
    Sync();
    // Enough updates for the eased yaw to come close to its final value, hence the wide tolerance.
    for (int i = 0; i < 120; ++i)
        GameCam_UpdateSplit(cam, 0, def, ref);
    EXPECT_NEAR(cam->stick.appliedYaw, 2730.0f, 20.0f);
    split.blend = 0.0f;
    // Removes the look built up above. The stick is still pushed, so a yaw of 0 shows that the
    // zero weight blocks it.
    GameCam_ResetStickLook(cam);
    GameCam_UpdateSplit(cam, 0, def, ref);
    EXPECT_EQ(cam->stick.stickYaw, 0.0f);
}

TEST_F(SplitCameraTest, JoltsFollowTheSplitMode)
{
    def->joltAmplitude = def->joltInitial = 0.5f;
    def->joltAxis = 1;
    GameCam_UpdateSplit(cam, 0, def, ref); // whole screen, split allowed: copied
    EXPECT_EQ(cam->joltAmplitude, 0.5f);
    EXPECT_EQ(cam->joltAxis, 1);
    split.mode = kSplitModeNoSplit; // split off: its own jolt decays
    GameCam_UpdateSplit(cam, 0, def, ref);
    // One update takes one frame time off the amplitude, while the default camera's stays at 0.5
    // because nothing is copied or cleared in this mode.
    EXPECT_FLOAT_EQ(cam->joltAmplitude, 0.5f - Game_FrameTime);
    EXPECT_EQ(def->joltAmplitude, 0.5f);
}

TEST_F(SplitCameraTest, AHeldPathWaitsForAPlayerAndAsksForAResplit)
{
    // The resplit restarts the split state at its first phase.
    split.transitionState = 3;
    GameCamPath path;
    StartPath(path, cam, 1);
    // The player waits and the pad is idle, so nothing releases the path when it reaches its end.
    world_.players[0].pathWait = 1;
    Sync();
    // Ten updates take the path to its end and into the hold.
    for (int i = 0; i < 10; ++i) {
        // Cleared by hand, as GameCam_UpdateReferences does at the start of a real frame.
        GameCam_TransitionState = 0;
        GameCam_UpdateSplit(cam, 0, def, ref);
    }
    EXPECT_EQ(cam->mode, kCamModePath);
    EXPECT_EQ(gGameCamPath, &path);
    EXPECT_EQ(GameCam_TransitionState, kCamTransitionHoldingPath);
    // Still the value set at the top: no resplit is requested during the hold.
    EXPECT_EQ(split.transitionState, 3);
    // The pad alone ends the hold; pathWait is still set.
    world_.players[0].padActive = 1;
    Sync();
    GameCam_TransitionState = 0;
    GameCam_UpdateSplit(cam, 0, def, ref);
    EXPECT_EQ(gGameCamPath, nullptr);
    EXPECT_EQ(cam->mode, kCamModeSocks);
    // The fixed time for a held end, not the path's own blend-out.
    EXPECT_FLOAT_EQ(cam->blendDuration, 0.5f);
    EXPECT_EQ(GameCam_TransitionState, kCamTransitionBlendingOut);
    EXPECT_EQ(split.transitionState, 1);
    // Once caught up the camera stops being the scripted one.
    for (int i = 0; i < 200 && GameCam_ScriptedCamera; ++i) {
        GameCam_TransitionState = 0;
        GameCam_UpdateSplit(cam, 0, def, ref);
    }
    EXPECT_EQ(GameCam_ScriptedCamera, nullptr);
}

TEST_F(SplitCameraTest, TheReferenceCameraFramesItsPlayerWithTheAreasSettings)
{
    AddPlayer(1, 30, 0, 0);
    UseSocks();
    // Stands in for the sock evaluation: an eye 6 behind the first focus, and a return of 0,
    // meaning that no sock framed the player.
    world_.evaluate = [](SockCameraQuery* q) {
        q->eye[0] = q->focus[0][0], q->eye[1] = q->focus[0][1], q->eye[2] = q->focus[0][2] - 6.0f;
        std::memcpy(q->target, q->focus[0], sizeof q->target);
        return 0;
    };
    static AreaSplitSettings block;
    AreaSplitSettings_Reset(&block);
    block.fallback.splitSockSettings = 1;
    block.fallback.characterExtraPullback = 2.0f;
    gAreaSplitSettings = &block;
    GameCamera* r1 = &gGameCamReference[1];
    // Starting from a reset camera lets one update reach the final position, so the eye can be
    // compared directly.
    GameCam_Reset(r1);
    GameCam_UpdateReference(r1, 1);
    ASSERT_EQ(world_.queries.size(), 1u);
    // Two players are present, but the query holds one, and the x of 30 shows that it is the
    // second.
    EXPECT_EQ(world_.queries[0].playerCount, 1);
    EXPECT_EQ(world_.queries[0].positions[0][0], 30.0f);
    EXPECT_EQ(world_.queries[0].split, 1);
    EXPECT_EQ(r1->mode, kCamModeSocks);
    EXPECT_FLOAT_EQ(r1->eye[2], -8.0f); // 6 behind, then 2 more
    EXPECT_EQ(r1->roll, 0u);
    EXPECT_FLOAT_EQ(r1->focus[0], 30.0f);
}

// Where no sock holds the player (a level without socks), its reference
// camera still frames it alone: its focus seen from the offset of the view
// the sock evaluation left, so the camera follows the player. A sock that
// frames the player keeps its own view.
TEST_F(SplitCameraTest, TheReferenceCameraFollowsItsPlayerWhereNoSockFramesIt)
{
    // A fixed view whose eye is offset by (0, 3, -11) from its target. The camera should keep that
    // offset but move it to the player's focus.
    world_.evaluate = [](SockCameraQuery* q) {
        q->eye[0] = 0.0f, q->eye[1] = 3.0f, q->eye[2] = -11.0f;
        q->target[0] = q->target[1] = q->target[2] = 0.0f;
        return 0;
    };
    GameCamera* r = &gGameCamReference[0];
    float focus[3];
    // Positions on both sides of the origin, so a camera that stayed at the fixed view would fail.
    for (const float x : {4.0f, -7.0f}) {
        world_.players[0].position[0] = x;
        Sync();
        GameCam_Reset(r);
        GameCam_UpdateReference(r, 0);
        GameCam_CharacterFocusPoint(world_.players[0], focus, r->eye);
        EXPECT_FLOAT_EQ(r->target[0], focus[0]) << x;
        EXPECT_FLOAT_EQ(r->target[1], focus[1]) << x;
        EXPECT_FLOAT_EQ(r->desiredEye[0], focus[0]) << x;
        EXPECT_FLOAT_EQ(r->desiredEye[1], focus[1] + 3.0f) << x;
        EXPECT_FLOAT_EQ(r->desiredEye[2], focus[2] - 11.0f) << x;
    }
    // The same kind of fixed view, now reported as framed. The player still stands at x -7, yet
    // eye and target must come through unchanged.
    world_.evaluate = [](SockCameraQuery* q) {
        q->eye[0] = 1.0f, q->eye[1] = 2.0f, q->eye[2] = 3.0f;
        q->target[0] = q->target[1] = q->target[2] = 0.0f;
        return SOCK_CAMERA_FRAMED;
    };
    GameCam_Reset(r);
    GameCam_UpdateReference(r, 0);
    EXPECT_FLOAT_EQ(r->desiredEye[0], 1.0f);
    EXPECT_FLOAT_EQ(r->desiredEye[2], 3.0f);
    EXPECT_FLOAT_EQ(r->target[0], 0.0f);
}

TEST_F(SplitCameraTest, TheViewReferenceIsPulledBackByTheClamp)
{
    UseSocks();
    static AreaSplitSettings block;
    AreaSplitSettings_Reset(&block);
    block.fallback.refCamPullbackClamp = 0.0f; // acts as 3.0
    gAreaSplitSettings = &block;
    GameCam_PublishViewReference();
    // The screen is not split here, so the output matrix is the one published.
    EXPECT_EQ(std::memcmp(gGameCamViewReference.matrix, def->output, sizeof def->output), 0);
    EXPECT_EQ(gGameCamViewReference.hasPulledBack, 1);
    // The focus is at the origin and the eye 10 away along -z, so a pullback of 3 ends at z -3.
    EXPECT_NEAR(gGameCamViewReference.pulledBack[2], -3.0f, 1e-5f);
    block.fallback.refCamPullbackClamp = 20.0f; // never past the eye
    GameCam_PublishViewReference();
    // The smaller of distance 10 and clamp 20 is used, which puts the point at the eye.
    EXPECT_NEAR(gGameCamViewReference.pulledBack[2], -10.0f, 1e-5f);
}

TEST_F(SplitCameraTest, TheFrameworkGetsTheReferenceViewAndItsPulledBackCopy)
{
    UseSocks();
    static AreaSplitSettings block;
    AreaSplitSettings_Reset(&block);
    gAreaSplitSettings = &block;
    // A recognisable value that can reach the published view only by way of the engine camera.
    engineCamera.fov = 0.7f;
    GameCam_PublishViewReference();
    const FrameworkReferenceView* v = Framework_GetReferenceView();
    ASSERT_EQ(v->hasView, 1);
    EXPECT_EQ(std::memcmp(v->view.world, def->output, sizeof def->output), 0);
    EXPECT_EQ(v->view.fov, 0.7f); // the rest of the engine view comes along
    EXPECT_EQ(std::memcmp(v->point, def->focus, sizeof def->focus), 0);
    EXPECT_EQ(v->point[3], 1.0f);
    ASSERT_EQ(v->hasPulledBack, 1);
    EXPECT_EQ(std::memcmp(&v->pulledBack.world[12], gGameCamViewReference.pulledBack, 3 * sizeof(float)), 0);
    // The first twelve floats hold the rotation rows, so the two views differ in position alone.
    EXPECT_EQ(std::memcmp(v->pulledBack.world, def->output, 12 * sizeof(float)), 0);
    Framework_ClearReferenceView();
    EXPECT_EQ(Framework_GetReferenceView()->hasView, 0);
}

TEST_F(SplitCameraTest, TheSplitOrientationComesFromTheLevelOrTheFirstPlayersSock)
{
    // The level's split mode: 1 or 2 overrides the socks, anything else leaves them to decide.
    LevelRecord level;
    WorldInfo current{};
    current.level = &level;
    gCurrentWorld = &current;
    std::vector<SockRecord> table(SOCK_COUNT);
    gGameSocks = table.data();
    SockLocation in4{}, in7{}, none{};
    in4.sock = 4, in7.sock = 7, none.sock = -1;
    // Sock 4 asks for horizontal, which is 2, and sock 7 for vertical, which is 1.
    gGameSocks[4].gameFlags = kSockSplitCoopHorizontal;
    gGameSocks[7].gameFlags = kSockSplitCoopVertical;
    AddPlayer(1, 5, 0, 0);
    struct Case {
        // With no override the first player's sock decides, and the second player's counts only if
        // the first has none. An override of 3 is ignored; 1 and 2 beat the socks.
        int32_t level;
        SockLocation *first, *second;
        int32_t orientation;
    } cases[] = {
        {0, &none, &none, 0}, {0, &none, &in7, 1}, {0, &in4, &in7, 2}, {0, &in7, &in4, 1},
        {3, &in4, &in7, 2},   {2, &in7, &in4, 2}, {1, &in4, &in7, 1},
    };
    for (const Case& k : cases) {
        level.splitScreenMode = static_cast<uint32_t>(k.level);
        world_.players[0].sock = k.first;
        world_.players[1].sock = k.second;
        Sync();
        EXPECT_EQ(GameCam_PickSplitOrientation(), k.orientation) << k.level;
    }
    // The frame's last step keeps it, only while the screen may split.
    GameCam_FinishFrame();
    // The last case left the level override at 1, so that is what the frame stores.
    EXPECT_EQ(gGameCamSplitOrientation, 1);
    level.splitScreenMode = 2;
    // The override now says 2, but with splitting off it is not picked up and the stored 1
    // remains.
    split.mode = kSplitModeNoSplit;
    GameCam_FinishFrame();
    EXPECT_EQ(gGameCamSplitOrientation, 1);
    // Global state, put back so that later tests start from 0.
    gGameCamSplitOrientation = 0;
}

TEST_F(SplitCameraTest, AReferenceCameraSetsTheSockLookRatioFromItsViewWeights)
{
    UseSocks();
    static AreaSplitSettings block;
    AreaSplitSettings_Reset(&block);
    block.fallback.upperLookYRatio = 0.4f;
    block.fallback.lowerLookYRatio = 0.2f;
    gAreaSplitSettings = &block;
    // Player 0 holds split slot 1, whose view carries the weights.
    split.viewCount = 2;
    // Player and slot numbers differ on purpose, so reading the view by player index would miss
    // the weights.
    split.slots[0].playerSlot = 1;
    split.slots[1].view = 1;
    SplitScreenView& view = split.views[1];
    const struct {
        float upper, lower, ratio;
    } cases[] = {{0.5f, 0.0f, 0.7f}, {0.0f, 0.5f, 0.6f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.4f}};
    // Worked out, the ratios are 0.5 * 0.4 + 0.5 = 0.7 for the upper half and 0.5 * 0.2 + 0.5 =
    // 0.6 for the lower. With both weights at 1 the upper one wins and gives 0.4.
    for (const auto& k : cases) {
        view.upAmount = k.upper, view.downAmount = k.lower;
        GameCam_UpdateReference(ref, 0);
        EXPECT_NEAR(Socks_GetLookYRatio(), k.ratio, 1e-6f) << k.upper << " " << k.lower;
    }
    // No view: the plain ratio.
    split.slots[1].view = -1;
    GameCam_UpdateReference(ref, 0);
    EXPECT_EQ(Socks_GetLookYRatio(), 1.0f);
}

} // namespace
