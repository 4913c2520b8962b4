/*
 * Runs the camera and viewport code against a recording device and the uniform doubles, then
 * checks the values that were sent. The code under test keeps its state in globals, so the fixture
 * sets up a 1366 by 768 back buffer before each test and detaches the device afterwards. The width
 * is not a multiple of 8, which makes the clamp at the right edge visible.
 */
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/rycore/d3dxmatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class RenderTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rytest::Doubles().Reset();
        ryDevice = &device_;
        ryDeviceRecord.backBufferWidth = 1366;
        ryDeviceRecord.backBufferHeight = 768;
        // Mode 4 makes the back buffer the target whose size the viewport and the jitter read.
        ryPassMode = 4;
        // Also clears lastRecord; a record at the same stack address as one from an earlier test
        // would otherwise be skipped as a repeat.
        ryRenderCamera = {};
        RyRenderEventReset();
    }
    void TearDown() override
    {
        // device_ is destroyed with the fixture, so the global pointer must not outlive it.
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        ryPassMode = 0;
        ryMotionAccumFilter = nullptr;
        ryJitterEnabled = 0;
        RyRenderEventReset();
    }
    rytest::RecordingDevice device_;
};

TEST_F(RenderTargetsTest, ViewportIsAlignedToEightPixelsAndClampedToTheTarget)
{
    // Second row: x rounds to 683 and snaps down to 680; the width 1366 - 683 = 683 rounds up to
    // 688, and since 680 + 688 passes 1366 it is cut to 686.
    struct Case {
        float f[4];
        DWORD x, y, w, h;
    } cases[] = {
        {{0, 0, 1, 1}, 0, 0, 1366, 768},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 680, 384, 686, 384},
        {{-0.25f, 0, 0.5f, 1}, 0, 0, 344, 768},
    };
    for (const Case& c : cases) {
        // Reloaded for each case because RyViewportApply overwrites the fractions with the snapped
        // ones.
        std::memcpy(ryViewportFractions, c.f, sizeof(c.f));
        RyViewportApply();
        EXPECT_EQ(ryDeviceViewport.X, c.x);
        EXPECT_EQ(ryDeviceViewport.Y, c.y);
        EXPECT_EQ(ryDeviceViewport.Width, c.w);
        EXPECT_EQ(ryDeviceViewport.Height, c.h);
        EXPECT_EQ(ryDeviceRecord.viewport.Width, c.w);
        EXPECT_FLOAT_EQ(ryViewportFractions[0], float(c.x) / 1366.0f);
        EXPECT_FLOAT_EQ(ryViewportFractions[2], float(c.w) / 1366.0f);
    }
    // One device call per case: the viewport is set without comparing it to the previous one.
    EXPECT_EQ(device_.Count("SetViewport"), 3u);
}

TEST_F(RenderTargetsTest, JitterFollowsTheSampleTable)
{
    // Index 5 with four samples wraps to entry 1, which is (0.5, 0.5).
    RyAccumJitterSource filter{4, 5};
    const float* m = RyJitterMatrix(&filter);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m[12], 0.5f / 1366.0f);
    EXPECT_FLOAT_EQ(m[13], 0.5f / 768.0f);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[15], 1.0f);

    // A negative remainder selects no entry, so the matrix exists but has no offset.
    filter = {4, -3};
    m = RyJitterMatrix(&filter);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);

    filter = {8, 12}; // r = 4: (-1, 0)
    m = RyJitterMatrix(&filter);
    EXPECT_FLOAT_EQ(m[12], -1.0f / 1366.0f);
    EXPECT_EQ(m[13], 0.0f);

    filter = {5, 1}; // no table: no offset
    m = RyJitterMatrix(&filter);
    EXPECT_EQ(m[12], 0.0f);

    // A single sample needs no jitter, which is reported as null and not as an identity matrix.
    filter = {1, 0};
    EXPECT_EQ(RyJitterMatrix(&filter), nullptr);
}

TEST_F(RenderTargetsTest, ScreenSizeOfATargetKind)
{
    RySetRenderTargetKind(2);
    const rytest::UniformUpload* u = rytest::Doubles().Last(SEMANTIC_SCREENSIZE);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->values[0], 1366.0f);
    EXPECT_EQ(u->values[1], 768.0f);
    EXPECT_FLOAT_EQ(u->values[2], 1.0f / 1366.0f);
    // A kind outside 1 to 5 has no size.
    RySetRenderTargetKind(7);
    // Looked up again because the new upload may have reallocated the vector that u pointed into.
    u = rytest::Doubles().Last(SEMANTIC_SCREENSIZE);
    EXPECT_EQ(u->values[0], 0.0f);
    EXPECT_TRUE(std::isinf(u->values[2]));
}

// Builds a record with identity matrices, a perspective projection and a full-target viewport. The
// matrices need not agree with each other, as RyApplyCamera copies them without deriving anything.
RyCameraRecord MakeRecord()
{
    RyCameraRecord r{};
    for (int i = 0; i < 4; ++i) {
        // Index i * 5 walks the diagonal of a 4 by 4 matrix.
        r.projection[i * 5] = 1.0f;
        r.view[i * 5] = 1.0f;
        r.viewProjection[i * 5] = 1.0f;
        r.inverseViewProjection[i * 5] = 1.0f;
    }
    r.projection[10] = 1.001f;
    r.projection[11] = 1.0f;
    r.projection[14] = -0.1f;
    r.projection[15] = 0.0f;
    r.viewportFractions[2] = r.viewportFractions[3] = 1.0f;
    // One nonzero entry in each parameter vector makes it differ from the zeroed cache, so the
    // first apply uploads all three.
    r.projectionParams[0] = 0.1f;
    r.inverseProjection[0] = 1.0f;
    r.frustumParams[1] = 2.0f;
    return r;
}

TEST_F(RenderTargetsTest, RepeatedCameraRecordUploadsNothing)
{
    RyCameraRecord record = MakeRecord();
    RyRenderOpCamera(&record);
    size_t first = rytest::Doubles().uniforms.size();
    EXPECT_GE(first, 6u);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_PROJECTION_PARAMS), 1u);
    // The same address returns before any upload.
    RyRenderOpCamera(&record);
    EXPECT_EQ(rytest::Doubles().uniforms.size(), first);

    // A second record with the same parameter vectors uploads only the matrices
    // and the viewport.
    RyCameraRecord second = record;
    // The copy has a new address, so it passes the repeat check and reaches the comparison of the
    // parameter vectors.
    RyRenderOpCamera(&second);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_PROJECTION_PARAMS), 1u);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_MTXVIEW), 2u);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_VIEWPORT_SCALEBIAS), 2u);
}

TEST_F(RenderTargetsTest, MotionVectorPassSendsThePreviousView)
{
    // The motion-vector uniforms are sent only while this event is on top of the stack.
    RyRenderEventPush(RY_RENDER_EVENT_MOTION_VECTORS);
    ryRenderCamera.drawnView = 1;
    ryRenderCamera.previousViews[1][12] = 7.0f;
    ryMotionBlurScale = 0.5f;
    RyCameraRecord record = MakeRecord();
    // Called directly, since RyRenderOpCamera would ignore the second use of the same record
    // below.
    RyApplyCamera(&record);
    const rytest::UniformUpload* blur = rytest::Doubles().Last(SEMANTIC_BLUR_PARAMS);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->values[0], 0.5f);
    EXPECT_EQ(blur->values[1], 0.5f);
    ASSERT_NE(rytest::Doubles().Last(SEMANTIC_MTXPREVVIEW), nullptr);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_MTXPROJECTION), 1u);

    // With the reset byte the current view stands in and the byte is cleared.
    ryRenderCamera.previousViewReset = 1;
    RyApplyCamera(&record);
    EXPECT_EQ(rytest::Doubles().Last(SEMANTIC_BLUR_PARAMS)->values[0], 0.0f);
    EXPECT_EQ(ryRenderCamera.previousViewReset, 0);
    RyRenderEventPop();
}

TEST_F(RenderTargetsTest, CameraMatricesGiveThePositionAndTheFrustum)
{
    // The translation sits in elements 12 to 14; with no rotation, the camera position is its
    // negation.
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    // m22 = 1 and m32 = -0.5 put the near plane at 0.5; m00 = 2 then gives a left edge of 0.5 / 2
    // * -1 = -0.25.
    float proj[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.0f, 1, 0, 0, -0.5f, 0};
    RySetCameraMatrices(view, proj);
    EXPECT_FLOAT_EQ(ryRenderCamera.position[0], 1.0f);
    EXPECT_FLOAT_EQ(ryRenderCamera.position[2], 3.0f);
    const rytest::UniformUpload* frustum = rytest::Doubles().Last(SEMANTIC_FRUSTUM_PARAMS);
    ASSERT_NE(frustum, nullptr);
    // near 0.5: left -0.25, width 0.5.
    EXPECT_FLOAT_EQ(frustum->values[0], -0.25f);
    EXPECT_FLOAT_EQ(frustum->values[1], 0.5f);
    // The transposed view-projection goes to c0-c3 unless draw mode 6.
    EXPECT_EQ(device_.Count("SetVertexShaderConstantF"), 1u);
    // The count staying at 1 shows that the second call wrote no registers.
    ryDrawMode = 6;
    RySetCameraMatrices(view, proj);
    EXPECT_EQ(device_.Count("SetVertexShaderConstantF"), 1u);
    // The fixture does not reset the draw mode, so the test restores it for those that follow.
    ryDrawMode = 0;
}

} // namespace
