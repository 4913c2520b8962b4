/*
 * Checks the camera's closing steps on one default fixture: a settled camera at (0, 0, -10)
 * looking at the origin. Most blend tests start a blend by hand and run whole frames through Step,
 * while the others call single steps to reach mode changes, sock changes, shared axes or the view
 * volume. The frame time is a global, and tests that count frames set it to 0.125 so that the
 * timers add up exactly.
 */
#include "game/camera/CameraTestSupport_test.h"

#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

namespace {

using camera_test::CameraTest;

// One frame of the shared steps for a camera in a steady mode.
GameCamBlendFactors Step(GameCamera* c, const float* eye, const float* target)
{
    // Passing the current mode as the previous one keeps the mode-change snap out, and the null
    // sock location keeps sock changes from starting a blend.
    const int32_t previous = c->mode;
    const GameCamBlendFactors b = GameCam_AdvanceBlend(c, previous, nullptr, eye, target, 0.5f);
    GameCam_StepEye(c, previous, b, eye, target, 0);
    GameCam_UpdateAngles(c, previous, b.g, 0.0f, -1, -1, -1, nullptr, 0);
    GameCam_BuildMatrices(c);
    return b;
}

class BlendTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        c = GameCam_Get(0);
        c->mode = c->previousMode = kCamModeSocks;
        // At a frame time of 0.125 this rate closes 0.625 of the gap each frame.
        c->eyeSeekRate = c->aimSeekRate = 5.0f;
        // Settled on a view from (0, 0, -10) at the origin.
        const float eye[3] = {0, 0, -10}, target[3] = {0, 0, 0};
        // This also builds the matrices, so the view volume test can use the plain matrix straight
        // away.
        GameCam_SetLookAt(c, eye, target);
    }
    GameCamera* c = nullptr;
    const float newEye[3] = {10, 0, 0};
    const float newTarget[3] = {0, 0, 0};
};

TEST_F(BlendTest, ADelayedBlendHoldsTheEyeThenRuns)
{
    GameCam_StartBlend(c, 1.0f, 0.5f, 1);
    // 0.5 of delay takes four frames of 0.125; the fifth is the first to move the timer.
    Game_FrameTime = 0.125f;
    // The eye follows f = 0 towards the start eye: it does not move.
    for (int i = 0; i < 4; ++i) {
        const GameCamBlendFactors b = Step(c, newEye, newTarget);
        EXPECT_EQ(b.f, 0.0f) << i;
        EXPECT_EQ(c->blendTimer, 0.0f) << i;
        EXPECT_NEAR(c->eye[0], 0.0f, 1e-5f) << i;
        EXPECT_NEAR(c->eye[2], -10.0f, 1e-5f) << i;
    }
    const GameCamBlendFactors b = Step(c, newEye, newTarget);
    EXPECT_EQ(c->blendTimer, 0.125f);
    EXPECT_GT(b.f, 0.0f);
    EXPECT_GT(c->eye[0], 0.0f);
}

TEST_F(BlendTest, TheAngleFactorReachesOneAtHalfTheBlendAndThePositionFactorAtItsEnd)
{
    GameCam_StartBlend(c, 1.0f, 0.0f, 1);
    Game_FrameTime = 0.125f;
    std::vector<GameCamBlendFactors> seen;
    std::vector<int32_t> behind; // desired yaw short of the view's own
    for (int i = 0; i < 8; ++i) {
        seen.push_back(Step(c, newEye, newTarget));
        uint16_t yaw;
        GameCam_AnglesTowards(c->eye, c->target, nullptr, &yaw);
        // Measured against the eye after its step, as GameCam_UpdateAngles does, so zero means the
        // angle blend adds no lag.
        behind.push_back(Angle_Diff16(c->yawDesired, yaw));
    }
    EXPECT_FLOAT_EQ(seen[0].f, 0.125f);
    EXPECT_FLOAT_EQ(seen[0].g, 0.25f);
    EXPECT_FLOAT_EQ(seen[3].f, 0.5f);
    EXPECT_FLOAT_EQ(seen[3].g, 1.0f);
    EXPECT_FLOAT_EQ(seen[6].f, 0.875f);
    // The eighth frame brings the timer to 1.0, the full duration, and a finished blend returns
    // zero factors.
    EXPECT_EQ(seen[7].f, 0.0f); // the blend is over
    EXPECT_FALSE(GameCam_BlendRunning(c));
    // Blend mode 2 lags the angles until g reaches 1.
    EXPECT_NE(behind[0], 0);
    EXPECT_EQ(behind[3], 0);
    EXPECT_EQ(behind[5], 0);
}

TEST_F(BlendTest, PositionOnlyBlendsLeaveTheAnglesToTheSmoothing)
{
    GameCam_StartBlend(c, 1.0f, 0.0f, 0);
    Game_FrameTime = 0.125f;
    Step(c, newEye, newTarget);
    // The desired angles are the view's own, not a blend from the start.
    uint16_t pitch, yaw;
    GameCam_AnglesTowards(c->eye, c->target, &pitch, &yaw);
    EXPECT_EQ(c->yawDesired, yaw);
    // The smoothed yaw moves by the aim seek rate's share only.
    const int32_t diff = std::abs(Angle_Diff16(0, c->yaw));
    EXPECT_GT(diff, 0);
    // 5 / 8 is the seek rate times the frame time; the extra unit allows for rounding.
    EXPECT_LE(diff, std::abs(Angle_Diff16(0, yaw)) * 5 / 8 + 1);
}

TEST_F(BlendTest, AModeChangeWithoutABlendSnapsInOneFrame)
{
    const int32_t previous = c->mode;
    // The mode changes after previous was read and no blend runs, so both the eye and the angles
    // must take the snap path.
    c->mode = kCamModeFixed;
    const GameCamBlendFactors b = GameCam_AdvanceBlend(c, previous, nullptr, newEye, newTarget, 0.5f);
    GameCam_StepEye(c, previous, b, newEye, newTarget, 0);
    GameCam_UpdateAngles(c, previous, b.g, 0.0f, -1, -1, -1, nullptr, 0);
    EXPECT_EQ(c->eye[0], 10.0f);
    // From (10, 0, 0) the origin lies along -x, a quarter turn below zero, which wraps to 0xC000.
    EXPECT_EQ(c->yaw, 0xC000u);
    EXPECT_EQ(c->pitch, 0u);
    // In a steady mode the eye only closes in by the seek rate.
    const float far[3] = {0, 0, 20};
    Step(c, far, newTarget);
    EXPECT_GT(c->eye[0], 5.0f);
    EXPECT_LT(c->eye[2], 20.0f);
}

TEST_F(BlendTest, ACameraAboveItsTargetLooksStraightDown)
{
    const float eye[3] = {2, 8, 3}, target[3] = {2, 1, 3};
    GameCam_SetLookAt(c, eye, target);
    // The target is 7 below with no horizontal distance: pitch is a full quarter turn and yaw,
    // atan2(0, 0), comes out as 0.
    EXPECT_EQ(c->pitch, 0x4000u);
    EXPECT_EQ(c->yaw, 0u);
    EXPECT_NEAR(c->output[9], -1.0f, 1e-5f); // forward is straight down
    const float behind[3] = {0, 0, 0}, ahead[3] = {0, 0, -5};
    uint16_t pitch, yaw;
    GameCam_AnglesTowards(behind, ahead, &pitch, &yaw);
    EXPECT_EQ(yaw, 0x8000);
    EXPECT_EQ(pitch, 0);
}

TEST_F(BlendTest, MatricesCarryTheStickLookOnlyInTheLookMatrix)
{
    // A quarter turn of stick on a camera with zero yaw makes the two matrices differ by a whole
    // axis.
    c->stick.appliedYaw = 0x4000;
    GameCam_BuildMatrices(c);
    EXPECT_NEAR(c->plain[10], 1.0f, 1e-5f); // forward +z
    EXPECT_NEAR(c->look[8], 1.0f, 1e-5f);   // turned a quarter: forward +x
    EXPECT_EQ(std::memcmp(c->look, c->output, sizeof c->look), 0);
    EXPECT_EQ(c->look[14], -10.0f);
}

TEST_F(BlendTest, CharactersWithTheirOwnAxesGiveTheCameraTheNormalisedMean)
{
    CamPlayer& a = AddPlayer(0, 0, 0, 0);
    CamPlayer& b = AddPlayer(1, 0, 0, 0);
    const float ax[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // These axes are the first set turned a quarter about y. The right axes (1, 0, 0) and (0, 0,
    // -1) average to (0.5, 0, -0.5), which normalises to (0.707, 0, -0.707).
    const float bx[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    std::memcpy(a.axes, ax, sizeof ax);
    std::memcpy(b.axes, bx, sizeof bx);
    a.orientationMode = b.orientationMode = 4;
    Sync();
    GameCam_BuildMatrices(c);
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(c->output[0], h, 1e-5f);
    EXPECT_NEAR(c->output[2], -h, 1e-5f);
    EXPECT_NEAR(c->output[8], h, 1e-5f);
    EXPECT_NEAR(c->output[10], h, 1e-5f);
    EXPECT_EQ(std::memcmp(c->plain, c->output, sizeof c->plain), 0);
}

TEST_F(BlendTest, AnEyeLeavingTheSocksRestartsABlend)
{
    SockLocation saved = c->sock;
    saved.sock = 2;
    c->sock.sock = -1;
    GameCam_AdvanceBlend(c, c->mode, &saved, newEye, newTarget, 0.5f);
    // Leaving the socks uses the fixed one second, not the 0.5 passed in.
    EXPECT_EQ(c->blendDuration, 1.0f);
    // Ends the first blend by hand. Next the sock matches and only the lane differs, so the passed
    // 0.75 must be used.
    c->blendTimer = c->blendDuration;
    saved.sock = 2;
    c->sock.sock = 2;
    c->sock.lane = 1;
    GameCam_AdvanceBlend(c, c->mode, &saved, newEye, newTarget, 0.75f);
    EXPECT_EQ(c->blendDuration, 0.75f);
}

TEST_F(BlendTest, TheViewVolumeEnclosesThePointsAheadOfTheCamera)
{
    GameCam_BuildViewVolume(c);
    auto inside = [](const float* p) {
        for (const GameCamPlane& pl : gGameCamViewVolume) {
            float d[3];
            RyVecSub(d, p, pl.centre);
            // A small tolerance lets points lying on a plane count as inside.
            if (RyVecDot(d, pl.normal) < -1e-4f) // the normals face inwards
                return false;
        }
        return true;
    };
    // With the eye at z = -10 the volume runs from z = -9 to about -5.09: -7 is inside, -12 lies
    // behind the eye and 0 past the far plane.
    const float ahead[3] = {0, 0, -7}, behind[3] = {0, 0, -12}, beyond[3] = {0, 0, 0};
    EXPECT_TRUE(inside(ahead));
    EXPECT_FALSE(inside(behind));
    EXPECT_FALSE(inside(beyond));
}

} // namespace
