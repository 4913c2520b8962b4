/*
 * Checks both camera paths by their effect on the render core's global state. Each test puts that
 * state into a known condition, makes the call and compares, then restores aspectMode because the
 * globals outlast the test.
 */
#include "gameapi/framework/FrameworkCamera.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The translation (1, 2, 3) sits in world[12] to world[14], so world[12] tells this camera from a
// zeroed one.
RYCAMERA Camera(float aspect)
{
    RYCAMERA c{};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::memcpy(c.world, world, sizeof world);
    c.fov = 1.0f;
    c.aspect = aspect;
    c.nearDist = 1.0f;
    c.farDist = 50.0f;
    return c;
}

TEST(FrameworkCamera, FullScreenSetsTheWholeViewportAndTheSlotsCamera)
{
    RYCAMERA camera = Camera(0.0f);
    g_frameworkCameras[2] = &camera;
    ryFrameState.aspectMode = 1;
    // Starts from a partial viewport so that the full-screen values prove a change.
    RyViewportSet(0.25f, 0.25f, 0.5f, 0.5f, 1);
    ryFrameState.currentCamera = RYCAMERA{};
    const FrameworkCameraRef ref{2};
    FrameworkCamera_ApplyFullScreen(&ref);
    EXPECT_EQ(ryViewportState.viewport[0], 0.0f);
    EXPECT_EQ(ryViewportState.viewport[2], 1.0f);
    EXPECT_EQ(ryRenderState.viewportArea[3], 1.0f);
    // The camera came in with aspect 0; applying it under aspectMode 1 writes 9/16 = 0.5625 into
    // the slot's own camera.
    EXPECT_EQ(camera.aspect, 0.5625f);
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 1.0f);
    // A slot without a camera, or outside the table, sets no camera.
    const FrameworkCameraRef empty{3}, outside{-1};
    ryFrameState.currentCamera = RYCAMERA{};
    FrameworkCamera_ApplyFullScreen(&empty);
    FrameworkCamera_ApplyFullScreen(&outside);
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 0.0f);
    EXPECT_EQ(ryViewportState.viewport[2], 1.0f);
    // The table points at a local, which would dangle once the test returns.
    g_frameworkCameras[2] = nullptr;
    ryFrameState.aspectMode = 0;
}

TEST(FrameworkCamera, CapturedLevelCameraIsAppliedOnceFromACopy)
{
    ryFrameState.aspectMode = 2;
    g_levelCamera = Camera(0.0f);
    g_levelCameraCaptured = 0;
    // An unchanged serial shows that a call without a capture sets nothing.
    const uint32_t serial = ryRenderState.serial;
    LevelCamera_ApplyCaptured();
    EXPECT_EQ(ryRenderState.serial, serial);
    g_levelCameraCaptured = 1;
    LevelCamera_ApplyCaptured();
    // The camera's view and the highlight that follows it.
    EXPECT_EQ(ryRenderState.serial, serial + 2);
    EXPECT_EQ(g_levelCameraCaptured, 0);
    EXPECT_EQ(g_levelCamera.aspect, 0.0f);           // the level camera itself is untouched
    // The copy gets 10/16 = 0.625 under aspectMode 2.
    EXPECT_EQ(ryFrameState.currentCamera.aspect, 0.625f);
    LevelCamera_ApplyCaptured();
    EXPECT_EQ(ryRenderState.serial, serial + 2);
    ryFrameState.aspectMode = 0;
}

} // namespace
