/*
 * Checks the view table, the viewport matrices, the culling calls and the point projection against
 * values small enough to work out by hand. The code under test keeps its state in globals, so the
 * base fixture resets the views and the render state before a test runs, and tests that redirect
 * the current view or the texture system put them back at their end. The culling tests build on
 * that fixture with a known camera placed in the frame state.
 */
#include "ry2api/ry3d/ryview.h"

#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void ExpectIdentity(const float* m)
{
    // Indices 0, 5, 10 and 15 are the multiples of 5 below 16, which are the diagonal of a 4 x 4
    // matrix.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

struct ViewTest : ::testing::Test {
    void SetUp() override
    {
        RyViewInit();
        // Zeroed so that the serial and the counters can be compared with absolute values: one
        // viewport call must leave them at 1.
        std::memset(&ryRenderState, 0, sizeof ryRenderState);
    }
};

TEST_F(ViewTest, StartUpValues)
{
    const RYVIEW& v = ryViewTable[1];
    EXPECT_EQ(v.clearFlags, 0xB00u);
    EXPECT_EQ(v.clearColour, 0xFF808080u);
    EXPECT_EQ(v.clearDepth, 1.0f);
    EXPECT_EQ(v.surfaceFlag, 1);
    EXPECT_EQ(v.screenScale[1], 1.0f);
    EXPECT_EQ(v.passKind, 9);
    EXPECT_EQ(rySelectedView, -1);
    EXPECT_EQ(RyViewPassMode(&v), 6);
}

TEST_F(ViewTest, FullViewportIsTheIdentity)
{
    RyViewportSet(0, 0, 1, 1, 1);
    const float* c = ryViewportState.clampedArea;
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 1.0f);
    EXPECT_EQ(c[3], 1.0f);
    ExpectIdentity(ryViewportMatrix);
    ExpectIdentity(ryFrameState.viewportMatrix);
    EXPECT_EQ(ryViewportState.lastFlag, 1);
    EXPECT_EQ(ryRenderState.serial, 1u);
    EXPECT_EQ(ryRenderState.counters[RY_RS_CAMERA], 1);
    EXPECT_EQ(ryRenderState.viewportArea[2], 1.0f);
}

TEST_F(ViewTest, ViewportsPastTheEdgeAndScaledScreens)
{
    // The area runs from 0.5 to 1.25, so its width is cut to 0.5 at the screen edge. The matrix
    // makes up for the cut: 0.75 / 0.5 gives the scale 1.5, and the centres differ by 0.125, which
    // is 0.5 of the clamped half width 0.25.
    RyViewportSet(0.5f, 0, 0.75f, 1, 1);
    EXPECT_FLOAT_EQ(ryViewportState.clampedArea[2], 0.5f);
    EXPECT_FLOAT_EQ(ryViewportMatrix[0], 1.5f);
    EXPECT_FLOAT_EQ(ryViewportMatrix[12], 0.5f); // centre 0.875 against the clamped centre 0.75
    ryViewportState.screenScale[0] = ryViewportState.screenScale[1] = 0.5f;
    RyViewportSet(0, 0, 1, 1, 1);
    EXPECT_EQ(ryViewportState.scaledArea[2], 0.5f);
    EXPECT_EQ(ryViewportState.clampedArea[3], 0.5f);
    // A window shift: the flag clear form.
    ryViewportState.screenScale[0] = ryViewportState.screenScale[1] = 1.0f;
    // A shift by a quarter of the screen is 0.5 in clip space, which is two units wide.
    RyViewportSet(0.25f, 0, 1, 1, 0);
    EXPECT_EQ(ryViewportState.window[0], -0.25f);
    EXPECT_FLOAT_EQ(ryViewportMatrix[12], 0.5f);
}

TEST_F(ViewTest, SelectTakesTheRenderTargetScale)
{
    RyTexture big{}, small{};
    big.width = 1280;
    big.height = 960;
    small.width = 320;
    small.height = 240;
    RyTexture* handles[2] = {&big, &small};
    // The handle table below lives on this test's stack, so the saved system must be put back
    // before the test returns.
    const RyTexSystem saved = ryTexSystem;
    ryTexSystem.capacity = 2;
    ryTexSystem.handles = handles;
    ryScreenWidth = 640;
    ryScreenHeight = 480;
    // Targets count from 1, so 1 is the big texture and 2 the small one. 1280 / 640 would be 2 but
    // is capped at 1, and 320 / 640 gives 0.5. The order matters, because the last case expects
    // what the second one left behind.
    struct Case {
        int32_t target;
        float scale;
    } cases[] = {{1, 1.0f}, {2, 0.5f}, {0, 0.5f}}; // handle 0 keeps the last scale
    for (const Case& c : cases) {
        ryCurrentRenderTarget = c.target;
        RyViewSelect(0);
        EXPECT_EQ(ryViewTable[0].screenScale[0], c.scale) << c.target;
        EXPECT_EQ(ryViewTable[0].screenScale[1], c.scale) << c.target;
        EXPECT_EQ(ryViewTable[0].renderTarget, c.target);
        EXPECT_EQ(ryViewTable[0].surfaceFlag, 0);
    }
    EXPECT_EQ(RyViewGetMain(), 0);
    ryCurrentRenderTarget = 0;
    ryTexSystem = saved;
}

TEST_F(ViewTest, SettersWriteTheCurrentView)
{
    // The setters take no view index; they write to the view this global selects.
    ryCurrentView = 2;
    RyViewSetVectorEx(0x300, 77, 0xFF00FF00u, 0.5f);
    RyViewSetWordA(3);
    RyViewSetWordB(4);
    RyViewSetLightMasks(true);
    const RYVIEW& v = ryViewTable[2];
    EXPECT_EQ(v.clearFlags, 0x300u);
    EXPECT_EQ(v.clearColour, 0xFF00FF00u);
    EXPECT_EQ(v.clearDepth, 0.5f);
    EXPECT_EQ(v.wordA, 3u);
    EXPECT_EQ(v.wordB, 4u);
    EXPECT_EQ(ryViewLightMasks[2].masks[31], 0xFFFFFFFFu);
    EXPECT_EQ(ryViewLightMasks[2].set, 1);
    // These values differ from the reset state on purpose, so that the checks after the frame
    // begin can tell a reset from an untouched field. Element 1 is off the diagonal and must
    // return to 0.
    ryViewTable[2].bloom.head.enabled = 1;
    ryViewTable[2].cameraBlur.matrix[1] = 5.0f;
    ryViewTable[2].cameraBlur.on = 1;
    ryViewTable[2].ringEffect = 1;
    RyViewFrameBegin();
    EXPECT_EQ(v.clearFlags, 0u);
    EXPECT_EQ(v.wordA, 0u);
    EXPECT_EQ(v.bloom.head.enabled, 0);
    ExpectIdentity(v.cameraBlur.matrix);
    EXPECT_EQ(v.cameraBlur.on, 0);
    EXPECT_EQ(v.ringEffect, 0);
    ryCurrentView = 0;
}

// A camera at the origin looking along +z: 90 degrees, square, near 1, far 100.
struct CullTest : ViewTest {
    // A reference to the frame state's own camera, because RyViewCullBox has no camera parameter.
    RYCAMERA& cam = ryFrameState.currentCamera;
    void SetUp() override
    {
        ViewTest::SetUp();
        cam = RYCAMERA{};
        for (int i = 0; i < 16; ++i) cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        // With a half angle of 45 degrees the visible half width and half height at depth z are z
        // itself, which makes the expected results below easy to check.
        cam.fov = 3.14159265f / 2.0f;
        cam.aspect = 1.0f;
        cam.nearDist = 1.0f;
        cam.farDist = 100.0f;
        // Must follow the field assignments, since the culling data is derived from them.
        RyCameraUpdate(&cam, 0);
    }
};

TEST_F(CullTest, SpheresAgainstTheNearPlaneAndTheClipPlane)
{
    // The sphere calls return 1 for culled. Radius 1 around the origin just reaches the near plane
    // at 1 and stays; 0.001 further back it is culled.
    const float touching[3] = {0, 0, 0};
    EXPECT_EQ(RyViewCullSphere(&cam, touching, 1.0f, nullptr), 0u);
    const float behind[3] = {0, 0, -0.001f};
    EXPECT_EQ(RyViewCullSphere(&cam, behind, 1.0f, nullptr), 1u);
    EXPECT_EQ(RyViewCullSphereB(&cam, behind, 1.0f, nullptr), 1u);
    // The translation sits in elements 12 to 14, so this matrix moves the sphere to depth 19.999,
    // inside the frustum.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 20, 1};
    EXPECT_EQ(RyViewCullSphere(&cam, behind, 1.0f, world), 0u);
    const float right[3] = {30, 0, 10};
    EXPECT_EQ(RyViewCullSphere(&cam, right, 1.0f, nullptr), 1u);
    // The clip plane x >= 0 culls a sphere left of it while passes 0 to 7 record.
    const float left[3] = {-3, 0, 10};
    RYVIEW& v = ryViewTable[0];
    v.clipEnabled = 1;
    const float plane[4] = {1, 0, 0, 0};
    std::memcpy(v.clipView, plane, sizeof plane);
    v.passKind = 0;
    EXPECT_EQ(RyViewCullSphere(&cam, left, 1.0f, nullptr), 1u);
    v.passKind = 8;
    EXPECT_EQ(RyViewCullSphere(&cam, left, 1.0f, nullptr), 0u);
}

TEST_F(CullTest, BoxesAgainstTheFrustumAndTheFarOverride)
{
    // Here 1 means visible, the reverse of the sphere calls. At depth 50 the half width is 50, so
    // x from 40 to 60 straddles the edge, while x from 200 is outside even though y crosses the
    // top.
    struct Case {
        const char* name;
        float min[4], max[4];
        float farOverride;
        uint32_t visible;
    } cases[] = {
        {"inside", {-1, -1, 10, 0}, {1, 1, 12, 0}, 0, 1},
        {"straddles the right edge", {40, -1, 50, 0}, {60, 1, 50, 0}, 0, 1},
        {"right of the frustum, straddling the top", {200, -10, 50, 0}, {300, 100, 50, 0}, 0, 0},
        {"beyond the far plane", {-1, -1, 120, 0}, {1, 1, 130, 0}, 0, 0},
        {"far override 0 uses the camera's", {-1, -1, 60, 0}, {1, 1, 70, 0}, 0, 1},
        {"far override 50", {-1, -1, 60, 0}, {1, 1, 70, 0}, 50.0f, 0},
        {"behind the camera", {-1, -1, -5, 0}, {1, 1, -2, 0}, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RyViewCullBox(c.min, c.max, nullptr, c.farOverride), c.visible) << c.name;

    // The box covers depths 55 to 65: inside the camera's far distance of 100, but wholly beyond
    // an override of 50.
    const float centre[4] = {0, 0, 60, 0}, half[4] = {1, 1, 5, 0};
    EXPECT_EQ(RyViewCullBoxPlanes(&cam, centre, half, 0.0f), 1u);
    EXPECT_EQ(RyViewCullBoxPlanes(&cam, centre, half, 50.0f), 0u);
    const float far[4] = {100, 0, 10, 0};
    EXPECT_EQ(RyViewCullBoxPlanes(&cam, far, half, 0.0f), 0u);
}

TEST_F(CullTest, PointCodesAndProjection)
{
    const float inside[3] = {0, 0, 10};
    const float leftBelow[3] = {-20, -20, 10};
    // The result keeps the bits that the points share. The first point is left and below (0x09),
    // the second just left (0x01), so 0x01 remains. With no points the result is -1, every bit
    // set.
    const float twoOutside[6] = {-20, -20, 10, -30, 5, 10};
    EXPECT_EQ(RyViewTestPoints(&cam, inside, 0, nullptr), -1);
    EXPECT_EQ(RyViewTestPoints(&cam, inside, 1, nullptr), 0);
    EXPECT_EQ(RyViewTestPoints(&cam, leftBelow, 1, nullptr), 0x09);
    EXPECT_EQ(RyViewTestPoints(&cam, twoOutside, 2, nullptr), 0x01);
    const float nearPoint[3] = {0, 0, 0.5f};
    EXPECT_EQ(RyViewTestPoints(&cam, nearPoint, 1, nullptr), 0x20);

    // The first point lies at the eye, where the view depth is 0 and a perspective divide has no
    // result; zeros are expected for it.
    const float at[6] = {0, 0, 0, 0, 0, 10};
    float out[6];
    RyViewProjectPoints(&cam, out, at, nullptr, 2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_GT(out[5], 0.0f);
    EXPECT_LT(out[5], 1.0f);
    float h[8];
    const float in4[8] = {1, 2, 10, 7, 0, 0, 5, 7};
    RyViewTransformPoints4(&cam, h, in4, nullptr, 2);
    EXPECT_FLOAT_EQ(h[3], 10.0f); // w is the view depth; the fourth input is taken as 1
}

} // namespace
