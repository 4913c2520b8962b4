/*
 * Checks the camera copies through the module's globals, using the real refresh and matrix code.
 * The fixture fills those globals with distinct values before each test, so a word that was
 * copied, kept or cleared can be told apart. The tests cover the blend copy, the two refreshed
 * cameras, and the engine camera with and without a usable view direction.
 */
#include "gameapi/cutscene/CameraCopies.h"

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Builds a camera with no rotation, so the view matrix expected after a refresh is simply the
// negated position. An aspect of 0 asks the refresh for the default one.
RYCAMERA Placed(float x, float y, float z, float aspect)
{
    RYCAMERA c{};
    std::memcpy(c.world, RyMtxIdentity, sizeof c.world);
    c.world[12] = x;
    c.world[13] = y;
    c.world[14] = z;
    c.fov = 1.0f;
    c.aspect = aspect;
    c.nearDist = 0.5f;
    c.farDist = 100.0f;
    return c;
}

class CameraCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zeroed records let a test see that a camera it did not address was left alone, and give
        // the engine camera its never-placed state.
        gameCamera = secondaryCamera = engineCamera = RYCAMERA{};
        engineCameraBlock = EngineCameraBlock{};
        for (int i = 0; i < 8; ++i)
            gSplitScreenCameraBlock[i] = float(i + 1);
        for (int i = 0; i < 4; ++i)
            gameCameraUp[i] = float(10 + i);
        std::memset(gameCameraSavedPositionTarget, 0, sizeof gameCameraSavedPositionTarget);
        std::memset(gameCameraSavedUp, 0, sizeof gameCameraSavedUp);
        ryFrameState.aspectMode = 0;
    }
    void TearDown() override
    {
        // The block and the aspect mode are globals that outlive the fixture, so they are put back
        // for whatever runs next.
        std::memset(gSplitScreenCameraBlock, 0, sizeof(float) * 8);
        ryFrameState.aspectMode = 0;
    }
};

TEST_F(CameraCopies, SaveForBlendCopiesTheBlocksOnlyWhenABlendTimeIsGiven)
{
    // Zero, negative and NaN times must all leave the saved copies alone; 0.25 is the one case
    // that copies.
    const struct {
        float blendTime;
        bool saved;
    } cases[] = {
        {0.0f, false},
        {-1.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {0.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blendTime);
        std::memset(gameCameraSavedPositionTarget, 0, sizeof gameCameraSavedPositionTarget);
        std::memset(gameCameraSavedUp, 0, sizeof gameCameraSavedUp);
        // The starting mode 7 and blend state 1 differ from the 2 and 3 the call can write, so an
        // untouched blendState shows up as 1.
        GameCameraState state{7, c.blendTime, 1};
        GameCamera_SaveForBlend(&state);
        EXPECT_EQ(state.mode, 2);
        EXPECT_EQ(state.blendState, c.saved ? 3 : 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(gameCameraSavedPositionTarget[i], c.saved ? float(i + 1) : 0.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(gameCameraSavedUp[i], c.saved ? float(10 + i) : 0.0f);
    }
    GameCamera_SaveForBlend(nullptr);
}

TEST_F(CameraCopies, GameCameraTakesTheWholeRecordRefreshedAndTheTargetWithUnitW)
{
    // With this aspect mode the default aspect is 0.625, which differs from the 0.75 expected
    // under mode 0 in the secondary camera test.
    ryFrameState.aspectMode = 2;
    RYCAMERA record = Placed(1.0f, 2.0f, 3.0f, 0.0f);
    record.spare2 = 0x1234; // a field the refresh does not touch travels too
    const float target[3] = {4.0f, 5.0f, 6.0f};
    GameCamera_SetFromRecord(&record, target);
    // The refresh: the default aspect, then the view (inverse of the world) and the planes.
    EXPECT_EQ(gameCamera.aspect, 0.625f);
    // The refresh fills in the aspect of the copy; the caller's record keeps its 0.
    EXPECT_EQ(record.aspect, 0.0f);
    EXPECT_EQ(gameCamera.spare2, 0x1234u);
    EXPECT_FLOAT_EQ(gameCamera.view[12], -1.0f);
    EXPECT_FLOAT_EQ(gameCamera.view[13], -2.0f);
    EXPECT_FLOAT_EQ(gameCamera.view[14], -3.0f);
    EXPECT_NE(gameCamera.projection[0], 0.0f);
    // The sum would be 0 had the planes stayed as SetUp cleared them.
    EXPECT_NE(gameCamera.depthPlanes[0] + gameCamera.depthPlanes[4] + gameCamera.depthPlanes[8], 0.0f);
    const float* t = gSplitScreenCameraBlock + GAME_CAMERA_TARGET;
    EXPECT_EQ(t[0], 4.0f);
    EXPECT_EQ(t[1], 5.0f);
    EXPECT_EQ(t[2], 6.0f);
    EXPECT_EQ(t[3], 1.0f);
    // The position half of the block is the camera code's own.
    EXPECT_EQ(gSplitScreenCameraBlock[GAME_CAMERA_POSITION], 1.0f);
    EXPECT_EQ(secondaryCamera.fov, 0.0f);

    // Without a target the target stays; the game camera as its own record only refreshes.
    RYCAMERA moved = Placed(-7.0f, 0.0f, 0.0f, 0.75f);
    GameCamera_SetFromRecord(&moved, nullptr);
    EXPECT_EQ(t[0], 4.0f);
    EXPECT_FLOAT_EQ(gameCamera.view[12], 7.0f);
    // Editing the global and passing it back must rebuild the view: a position of 2 gives a view
    // translation of -2.
    gameCamera.world[12] = 2.0f;
    GameCamera_SetFromRecord(&gameCamera, nullptr);
    EXPECT_FLOAT_EQ(gameCamera.view[12], -2.0f);
    // A null record returns before the refresh and before the target is read.
    GameCamera_SetFromRecord(nullptr, target);
    EXPECT_FLOAT_EQ(gameCamera.view[12], -2.0f);
}

TEST_F(CameraCopies, SecondaryCameraTakesTheRecordRefreshedAndLeavesTheGameCamera)
{
    // The z of -9 must come back as +9 in the view, and the aspect of 0 as the default for mode 0.
    RYCAMERA record = Placed(0.0f, 0.0f, -9.0f, 0.0f);
    GameCamera_SetSecondary(&record);
    EXPECT_EQ(secondaryCamera.aspect, 0.75f);
    EXPECT_FLOAT_EQ(secondaryCamera.view[14], 9.0f);
    EXPECT_EQ(secondaryCamera.farDist, 100.0f);
    EXPECT_EQ(gameCamera.fov, 0.0f);
    // The secondary camera has no target here, so the shared block must still hold 1 to 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gSplitScreenCameraBlock[i], float(i + 1));
    GameCamera_SetSecondary(nullptr);
    EXPECT_EQ(secondaryCamera.farDist, 100.0f);
}

// The w words stay 0. The spare words 1 to 4 are distinct so that a shifted copy of the lens block
// would be noticed.
EngineCameraBlock Record(const float (&eye)[3], const float (&target)[3], const float (&up)[3])
{
    EngineCameraBlock r{};
    for (int i = 0; i < 3; ++i) {
        r.eye[i] = eye[i];
        r.target[i] = target[i];
        r.up[i] = up[i];
    }
    r.lens = {0.9f, 0.0f, 0.0f, 0.2f, 500.0f, {1, 2, 3, 4}};
    return r;
}

TEST_F(CameraCopies, EngineCameraLooksFromTheEyeAtTheTargetAndBecomesCurrent)
{
    ryFrameState.aspectMode = 1;
    // Taken before the call, so that a larger serial afterwards shows the render state was
    // updated.
    const uint32_t serial = ryRenderState.serial;
    const EngineCameraBlock record = Record({10.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EngineCamera_SetFromRecord(&record);
    EXPECT_EQ(std::memcmp(&engineCameraBlock, &record, sizeof record), 0);
    // Looking down -x with y up: forward (-1, 0, 0), right (0, 0, 1), up (0, 1, 0).
    const float expected[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 2, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(engineCamera.world[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(engineCamera.fov, 0.9f);
    EXPECT_EQ(engineCamera.nearDist, 0.2f);
    EXPECT_EQ(engineCamera.farDist, 500.0f);
    EXPECT_EQ(engineCamera.spare0[2], 3u);
    EXPECT_EQ(engineCamera.aspect, 0.5625f); // the screen's, filled in when made current
    // Made current: the frame's camera and the render state carry it.
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 10.0f);
    EXPECT_GT(ryRenderState.serial, serial);
    // The view takes the eye to the origin and the target onto +z.
    float p[4] = {0.0f, 2.0f, 0.0f, 1.0f}, v[4];
    // The target lies 10 units from the eye along the view, so in view space it lands at (0, 0,
    // 10).
    RyVecMtxMul(v, p, engineCamera.view);
    EXPECT_NEAR(v[0], 0.0f, 1e-5f);
    EXPECT_NEAR(v[1], 0.0f, 1e-5f);
    EXPECT_NEAR(v[2], 10.0f, 1e-5f);
    EngineCamera_SetFromRecord(nullptr);
    EXPECT_EQ(engineCamera.world[12], 10.0f);
}

TEST_F(CameraCopies, EngineCameraWithoutAViewDirectionKeepsItsOrientationAndMoves)
{
    // Looking along +z with y up gives a valid orientation for the later cases to keep.
    const EngineCameraBlock first = Record({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    EngineCamera_SetFromRecord(&first);
    // Twelve words hold the right, up and forward rows; the position row is left out because it
    // has to change.
    float rotation[12];
    std::memcpy(rotation, engineCamera.world, sizeof rotation);
    // The first case has a zero forward vector. In the other two the cross product of up and
    // forward is zero, once because they are parallel and once because up is zero.
    const struct {
        const char* what;
        EngineCameraBlock record;
    } cases[] = {
        {"eye on the target", Record({3.0f, 4.0f, 5.0f}, {3.0f, 4.0f, 5.0f}, {0.0f, 1.0f, 0.0f})},
        {"up along the view", Record({3.0f, 4.0f, 5.0f}, {3.0f, 9.0f, 5.0f}, {0.0f, 1.0f, 0.0f})},
        {"no up", Record({3.0f, 4.0f, 5.0f}, {3.0f, 4.0f, 9.0f}, {0.0f, 0.0f, 0.0f})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineCamera_SetFromRecord(&c.record);
        // A bytewise comparison shows the rows were left alone rather than computed again to
        // nearly the same values.
        EXPECT_EQ(std::memcmp(engineCamera.world, rotation, sizeof rotation), 0);
        EXPECT_EQ(engineCamera.world[12], 3.0f);
        EXPECT_EQ(engineCamera.world[14], 5.0f);
        EXPECT_EQ(engineCamera.world[15], 1.0f);
        // The view is the inverse of the world matrix, so finite values show that the kept
        // orientation can still be inverted.
        for (float f : engineCamera.view)
            EXPECT_TRUE(std::isfinite(f));
    }
    // A record never placed before starts from the identity.
    engineCamera = RYCAMERA{};
    // The eye sits on the target and the record is zeroed, so the identity has to supply the
    // rotation rows.
    EngineCamera_SetFromRecord(&cases[0].record);
    EXPECT_EQ(engineCamera.world[0], 1.0f);
    EXPECT_EQ(engineCamera.world[5], 1.0f);
    EXPECT_EQ(engineCamera.world[10], 1.0f);
}

} // namespace
