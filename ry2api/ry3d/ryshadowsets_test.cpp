/*
 * Checks the light view pass, the per-pipe shadow set-ups and the caster sorts against worked
 * geometry. Most tests fill a light by hand, run one of these, then read back the render sets
 * through the light's slot 0 tables, the caster masks or the view. The code under test works on
 * global state (frame arena, engine settings, current view and camera, view table), so the fixture
 * installs known values before a test and puts settings, view index and camera back afterwards.
 * Render sets live in the fixture's own buffer, so pointers to them hold only within one test.
 * Within a test, calls build on each other: later casters meet the sets that earlier ones made.
 */
#include "ry2api/ry3d/ryshadowsets.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A camera at `eye` looking down +z (identity axes), 90-degree fov.
RYCAMERA Camera(float x = 0, float y = 0, float z = 0)
{
    RYCAMERA c = {};
    // Row-vector layout: the translation sits in the last row, elements 12 to 14, and the rotation
    // part is the identity. View-space and world-space axes therefore agree, which lets the tests
    // use plain world coordinates as camera depths.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    std::memcpy(c.world, world, sizeof world);
    c.fov = 1.5707964f;
    c.aspect = 1.0f;
    c.nearDist = 0.5f;
    c.farDist = 1000.0f;
    // The derived matrices and frustum are refreshed only here, so a field changed on the returned
    // camera leaves them as they were.
    RyCameraUpdateMatrices(&c);
    RyCameraUpdateFrustum(&c);
    return c;
}

class ShadowSets : public testing::Test {
protected:
    void SetUp() override
    {
        // One mebibyte per test, enough for its render sets. The arena keeps the address of
        // cursor_ rather than its value, so a test can move cursor_ to imitate a nearly full
        // arena.
        memory_.assign(1 << 20, 0);
        cursor_ = memory_.data();
        arena_ = {&cursor_, memory_.data() + memory_.size()};
        ryRenderFrameArena = &arena_;
        savedSettings_ = RyEngineSettings;
        RyEngineSettings.shadowsEnabled = 1;
        // The point and tiled sorts depend on this value: with 1, RyShadowLightTestBox leaves an
        // empty mask for a point light.
        RyEngineSettings.shadowMethod = 2;
        // Keeps the render set table at 10 entries; the tiled test counts on that limit.
        RyEngineSettings.qzAnimationMode = 0;
        savedView_ = ryCurrentView;
        ryCurrentView = 0;
        savedCamera_ = ryFrameState.currentCamera;
        ryFrameState.currentCamera = Camera();
        // A view whose updated flag is still set would make RyLightViewPass do nothing, so each
        // view starts unprocessed, with no lights and no clip plane.
        for (RYVIEW& v : ryViewTable) {
            v.updated = 0;
            v.lightCount = 0;
            v.clipEnabled = 0;
            std::memset(v.lights, 0, sizeof v.lights);
            std::memset(v.lightSummary, 0, sizeof v.lightSummary);
        }
    }
    void TearDown() override
    {
        ryRenderFrameArena = nullptr;
        RyEngineSettings = savedSettings_;
        ryCurrentView = savedView_;
        ryFrameState.currentCamera = savedCamera_;
        // The view table outlives the test while the lights it points to are locals of the test
        // body, so the pointers must not stay behind.
        for (RYVIEW& v : ryViewTable) {
            v.updated = 0;
            v.lightCount = 0;
            std::memset(v.lights, 0, sizeof v.lights);
        }
    }
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    RyMemArena arena_{};
    RySettings savedSettings_;
    int32_t savedView_ = 0;
    RYCAMERA savedCamera_;
};

int Bits(uint32_t m) { return std::popcount(m); }

TEST(ShadowAngles, SineTablesMatchTheirPolynomials)
{
    // The angles sit on and just beside the quarter-turn boundaries, where the folding below
    // changes branch.
    for (uint32_t u : {0u, 0x1000u, 0x3FFFu, 0x4000u, 0x4001u, 0x8000u, 0xA000u, 0xC000u, 0xC001u, 0xFFFFu}) {
        // Folds the full turn onto a half turn, so that x runs from -pi/2 to pi/2, where the
        // polynomial is accurate. For 0xA000 (225 degrees) i is 0xC000 - 0xA000 = 8192, x is about
        // -0.7854 and the sine about -0.7071.
        const uint32_t i = u <= 0x4000 ? u + 0x4000 : u <= 0xC000 ? 0xC000 - u : u - 0xC000;
        const float x = static_cast<float>(i) * 9.58738e-05f - 1.5707964f;
        const float x2 = x * x, x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2;
        const float expect = x - 0.16666657f * x3 + 0.0083330255f * x5 - 0.00019807414f * x7 + 2.601887e-06f * x9;
        EXPECT_NEAR(RyShadowSin16(u), expect, 1e-6f) << u;
        // Zero tolerance: the cosine must be exactly the sine a quarter turn further on, with the
        // sum wrapped to 16 bits.
        EXPECT_NEAR(RyShadowCos16(u), RyShadowSin16((u + 0x4000) & 0xFFFF), 0.0f) << u;
    }
    // 30 / 360 * 65536 is 5461.33, and the fraction is dropped. A full turn gives 65536, which
    // wraps to 0.
    EXPECT_EQ(RyDegreesToUnits16(30.0f), 5461u);
    EXPECT_EQ(RyDegreesToUnits16(90.0f), 16384u);
    EXPECT_EQ(RyDegreesToUnits16(360.0f), 0u);
}

TEST_F(ShadowSets, ViewPassRunsOncePerFrameAndDropsLights)
{
    RYVIEW& v = ryViewTable[0];
    RyDynamicLight off, behindSpot, frontSpot, farPoint, nearPoint, sun;
    off.enabled = 0;
    for (RyDynamicLight* l : {&behindSpot, &frontSpot}) {
        l->type = 2;
        l->range = 10.0f;
        l->nearDistance = 1.0f;
        l->coneAngle = 30.0f;
    }
    behindSpot.position[2] = -5.0f;
    behindSpot.direction[2] = -1.0f;  // shines away from the camera's view
    frontSpot.position[2] = 5.0f;
    frontSpot.direction[2] = 1.0f;
    farPoint.type = nearPoint.type = 1;
    // At depth 1 the 90-degree frustum is only 1 unit wide on either side, so a sphere of radius 3
    // at x = 500 is far outside it.
    farPoint.position[0] = 500.0f;
    farPoint.position[2] = 1.0f;
    farPoint.range = 3.0f;
    nearPoint.position[2] = 10.0f;
    nearPoint.range = 3.0f;
    sun.type = 0;
    sun.shadowKind = 7; // no set-up
    sun.viewClass = 0;
    RyDynamicLight* all[] = {&off, &behindSpot, &frontSpot, &farPoint, &nearPoint, &sun};
    for (int i = 0; i < 6; ++i) {
        v.lights[i] = all[i];
        all[i]->listed[0] = 1;
    }
    v.lightCount = 6;
    RYCAMERA c = Camera();
    RyLightViewPass(&v, &c);
    // Dropped lights leave null holes: the count stays at 6 and the kept lights keep their index.
    // Code that walks the list must therefore test each entry for null. The light's own listed
    // flag for this view is cleared together with its entry.
    EXPECT_EQ(v.lightCount, 6);
    EXPECT_EQ(v.lightCountCopy, 6);
    const bool kept[6] = {false, false, true, false, true, true};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v.lights[i] != nullptr, kept[i]) << i;
        EXPECT_EQ(all[i]->listed[0] != 0, kept[i]) << i;
    }
    EXPECT_EQ(v.lightSummary[0], 1);
    EXPECT_EQ(v.lightSummary[1], 1);
    EXPECT_EQ(v.updated, 1);
    EXPECT_EQ(v.lightsDone, 1);

    // Processed already: a second camera changes nothing this frame.
    RYCAMERA moved = Camera(3, 0, 0);
    // A disabled light is planted because a second run of the pass would drop it. That it
    // survives, and that the eye stays at x = 0 rather than 3, shows that the updated flag stopped
    // the call.
    v.lights[2] = &off;
    RyLightViewPass(&v, &moved);
    EXPECT_EQ(v.lights[2], &off);
    EXPECT_EQ(v.eye[0], 0.0f);
}

TEST_F(ShadowSets, ZeroClipPlaneNormalGivesInfiniteTerms)
{
    RYVIEW& v = ryViewTable[1];
    v.clipEnabled = 1;
    RYCAMERA c = Camera();
    // A clip-space plane whose world and view forms have no normal.
    const float plane[4] = {0, 0, 1, -c.projection[10] / c.projection[11]};
    std::memcpy(v.clipPlane, plane, sizeof plane);
    RyLightViewPass(&v, &c);
    EXPECT_TRUE(std::isinf(v.clipWorld[3]));
    EXPECT_TRUE(std::isinf(v.clipView[3]));
    EXPECT_TRUE(std::isinf(v.clipSecond[3]));
    // The clip-space form keeps its z term of 1, so it does not share the infinite result.
    EXPECT_EQ(v.clipClip[2], 1.0f);
    v.clipEnabled = 0;
}

TEST_F(ShadowSets, SpotLightMatricesAndItsOnePass)
{
    RyDynamicLight l;
    l.type = 2;
    l.coneAngle = 60.0f;
    l.aspect = 1.0f;
    l.range = 20.0f;
    l.nearDistance = 1.0f;
    l.direction[2] = 1.0f;
    l.shadowDistance = 50.0f;
    // Only the first row yields a pass. The others fail one condition each: shadow mode 0 or 3, a
    // range equal to the near distance (no depth left between them), and a 180-degree cone, whose
    // half angle of 90 degrees has no finite tangent.
    struct Case {
        int32_t mode;
        float range;
        float cone;
        bool pass;
    } cases[] = {{1, 20, 60, true}, {0, 20, 60, false}, {3, 20, 60, false}, {1, 1, 60, false}, {1, 20, 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        l.shadowMode = c.mode;
        l.range = c.range;
        l.coneAngle = c.cone;
        l.renderSetCounts[0] = 0;
        RyDynamicLightSetupPipe(&l);
        // The same light is reused, so a failing case after the first also shows that the set-up
        // clears the table left by the earlier pass.
        EXPECT_EQ(l.renderSetTables[0] != nullptr, c.pass);
        // The depth plane is filled in whether or not a pass is made. With the camera at the
        // origin its distance term is -50.
        EXPECT_EQ(l.depthPlanes[0][3], ryFrameState.currentCamera.view[14] - 50.0f);
        if (c.cone == 60.0f) {
            // coneAngle is the full angle: 1 / tan(30 degrees) is 1.732 for a 60-degree cone.
            // Aspect 1 makes both scales equal.
            EXPECT_NEAR(l.lightProjection[0], 1.732f, 0.002f);
            EXPECT_FLOAT_EQ(l.lightProjection[0], l.lightProjection[5]);
        }
        if (!c.pass) continue;
        EXPECT_EQ(l.renderSetCounts[0], 1u);
        const RyShadowRenderSet* s = l.renderSetTables[0][0];
        EXPECT_EQ(s->planeCount, 6u);
        EXPECT_EQ(l.workingSplits[1], 20.0f);
        // The near plane keeps points beyond the near distance.
        const float* near = s->planes[5];
        EXPECT_GT(near[2] * 5.0f + near[3], 0.0f);
        EXPECT_LT(near[2] * 0.5f + near[3], 0.0f);
        // Unit normals make a plane's value at a point a true distance, in the same units as the
        // margins.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(std::sqrt(s->planes[k][0] * s->planes[k][0] + s->planes[k][1] * s->planes[k][1] +
                                  s->planes[k][2] * s->planes[k][2]),
                        1.0f, 1e-5f);
    }
}

// Fills in a directional light with a unit direction (0.6, -0.8, 0) and splits that grow
// threefold. The render set count is an input here: the set-up reads it as the number of passes
// wanted.
void Sun(RyDynamicLight& l, uint32_t cascades)
{
    l.type = 0;
    l.shadowKind = 1;
    l.shadowMode = 1;
    l.direction[0] = 0.6f;
    l.direction[1] = -0.8f;
    const float splits[5] = {10, 30, 90, 270, 0};
    std::memcpy(l.splitSizes, splits, sizeof splits);
    l.renderSetCounts[0] = cascades;
}

TEST_F(ShadowSets, CascadesShareEyeTargetAndExcludeTheFinerSquare)
{
    RyDynamicLight l;
    Sun(l, 4);
    l.scaleSplits = 1;
    l.scaleNear = l.scaleFar = 5.0f; // t stays 0: sizes only quantised
    RyDynamicLightSetupPipe(&l);
    ASSERT_NE(l.renderSetTables[0], nullptr);
    // Cascade sizes are cut down to whole steps of 1/1024 of the largest one. Here q is about
    // 0.2637 and 10 / q is 37.9, so the first size becomes 37 * q, about 9.756. The largest is
    // exactly 1024 steps and stays 270.
    const float q = 270.0f / 1024.0f;
    EXPECT_FLOAT_EQ(l.workingSplits[0], std::trunc(10.0f / q) * q);
    EXPECT_FLOAT_EQ(l.workingSplits[3], 270.0f);
    RyShadowRenderSet** t = l.renderSetTables[0];
    EXPECT_EQ(t[0]->exclusionPlaneCount, 0u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(t[i]->exclusionPlaneCount, 4u);
        EXPECT_EQ(std::memcmp(t[i]->eye, t[0]->eye, sizeof t[0]->eye), 0);
        // Planes 0 to 3 bound the cascade itself and the exclusion planes follow from index 4. The
        // distance is the finer cascade's, reduced by its margin, so the excluded square is a
        // little smaller than the finer one and the two cascades overlap along the border.
        EXPECT_FLOAT_EQ(t[i]->planes[4][3], t[i - 1]->planes[0][3] - t[i - 1]->margin);
    }
    EXPECT_FLOAT_EQ(t[2]->projection[0], 1.0f / t[2]->extent);
    // The sign bit also tells negative zero from zero, which an ordinary comparison cannot.
    EXPECT_TRUE(std::signbit(t[2]->projection[12]));

    // Less than a texel of the largest cascade keeps eye and target.
    float eye[4], target[4];
    // Copied by value, because the second set-up may refill the sets or replace the table; t is
    // read again after it for the same reason.
    std::memcpy(eye, t[1]->eye, sizeof eye);
    std::memcpy(target, t[1]->target, sizeof target);
    l.focusPoints[0][2] += q * 0.1f; // along the light's right axis (0, 0, -1)
    RyDynamicLightSetupPipe(&l);
    t = l.renderSetTables[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t[1]->eye[i], eye[i]) << i;
        EXPECT_FLOAT_EQ(t[1]->target[i], target[i]) << i;
    }
}

// A light set up as the editor leaves it (its cascade count from its shadow
// ranges) gets that many passes, and the render core's cascades are made of
// them: the same view and projection, empty caster lists, and a caster box
// that the cascade test grows.
TEST_F(ShadowSets, TheCascadesOfADirectionalLightAreItsPasses)
{
    RyDynamicLight l;
    Sun(l, 0);
    const float focus[4] = {0, 0, 0, 1};
    std::memcpy(l.focusPoints[0], focus, sizeof focus);
    // Turns the split sizes into a cascade count: four non-zero sizes followed by a 0 give 4. It
    // has to run before the set-up, since Sun was given a count of 0.
    RyLightNormaliseCascades(&l, 0.0f);
    ASSERT_EQ(l.cascadeCounts[0], 4);
    RyDynamicLightSetupPipe(&l);
    ASSERT_EQ(l.renderSetCounts[0], 4u);
    ASSERT_NE(l.cascades[0], nullptr);
    ASSERT_EQ(l.cascadeListCounts[0], 4);
    EXPECT_EQ(l.cascadeCounts[0], 4);
    for (int k = 0; k < 4; ++k) {
        const RyShadowCascade& c = l.cascades[0][k];
        const RyShadowRenderSet* set = l.renderSetTables[0][k];
        EXPECT_EQ(c.light, &l);
        EXPECT_EQ(c.index, k);
        EXPECT_EQ(std::memcmp(c.lightView, set->view, sizeof c.lightView), 0) << k;
        EXPECT_EQ(std::memcmp(c.projection, set->projection, sizeof c.projection), 0) << k;
        EXPECT_EQ(c.outerPlaneCount, 4);
        EXPECT_EQ(c.innerPlaneCount, k > 0 ? 4 : 0);
        EXPECT_TRUE(c.casters[0].IsEmpty() && c.casters[1].IsEmpty());
        EXPECT_EQ(c.lastRecord, nullptr);
        // The margin expressed in texels, where 512 texels span the half width without its margin.
        // An extent of 10.5 with a margin of 0.5, say, gives 512 * 0.5 / 10 = 25.6 texels.
        EXPECT_NEAR(c.borderTexels, 512.0f * set->margin / (set->extent - set->margin), 1e-4f);
    }
    // A small box at the focus reaches the finest cascade only.
    const float lo[4] = {-0.5f, 0.0f, -0.5f, 1.0f}, hi[4] = {0.5f, 1.0f, 0.5f, 1.0f};
    uint32_t mask[1] = {};
    // Returns 1, bit 0 alone: the coarser cascades also cover the box, but it lies wholly inside
    // the square that they exclude.
    EXPECT_EQ(RyLightCascadeAddBox(mask, &l, lo, hi), 1u);
    EXPECT_FLOAT_EQ(l.cascades[0][0].casterMin[0], -0.5f);
    EXPECT_FLOAT_EQ(l.cascades[0][0].casterMax[1], 1.0f);

    // With shadows off the set-up makes no passes, and so no cascades.
    RyEngineSettings.shadowsEnabled = 0;
    RyDynamicLightSetupPipe(&l);
    // The pointer and the count must both be cleared, or the light would go on offering the
    // cascades of the previous set-up.
    EXPECT_EQ(l.cascades[0], nullptr);
    EXPECT_EQ(l.cascadeListCounts[0], 0);
}

TEST_F(ShadowSets, OneCascadeAndAVerticalLight)
{
    RyDynamicLight l;
    Sun(l, 1);
    l.scaleSplits = 1;
    l.scaleNear = 0;
    l.scaleFar = 10;
    l.scaleMax = 3;
    // Straight down is parallel to the usual y up vector, which would leave a look-at matrix
    // without a right axis. The expected matrix therefore uses +z as up.
    l.direction[0] = 0;
    l.direction[1] = -1;
    RyDynamicLightSetupPipe(&l);
    EXPECT_EQ(l.workingSplits[0], 10.0f);
    float expect[16];
    const float F[3] = {0, 0, 0}, T[3] = {0, -1, 0}, Z[3] = {0, 0, 1};
    RyMtxLookAt(expect, F, T, Z);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(l.lightView[i], expect[i]) << i;
    EXPECT_FLOAT_EQ(l.absLightView[9], std::fabs(expect[9]));
}

TEST_F(ShadowSets, NoFrameArenaMeansNoPasses)
{
    ryRenderFrameArena = nullptr;
    RyDynamicLight l;
    Sun(l, 4);
    RyDynamicLightSetupPipe(&l);
    EXPECT_EQ(l.renderSetTables[0], nullptr);
    // A full arena likewise.
    cursor_ = memory_.data() + memory_.size() - 64;
    ryRenderFrameArena = &arena_;
    RyDynamicLightSetupPipe(&l);
    EXPECT_EQ(l.renderSetTables[0], nullptr);
}

TEST_F(ShadowSets, FittedSliceWithNoFieldOfView)
{
    RyDynamicLight l;
    Sun(l, 4);
    l.shadowKind = 0;
    l.orientationMode = 0;
    RYCAMERA c = Camera();
    // Set after Camera() has built the matrices, so only the fov field is zero.
    c.fov = 0.0f;
    ryFrameState.currentCamera = c;
    RyDynamicLightSetupPipe(&l);
    ASSERT_NE(l.renderSetTables[0], nullptr);
    // Sphere centre at the middle distance: radius reaches the slice's near corner.
    const RyShadowRenderSet* s = l.renderSetTables[0][1];
    // Set 1 covers the slice from 30 to 90, so its sphere is centred at depth 60. The camera sits
    // at the origin looking down +z, which makes that point (0, 0, 60) in world space, and rho is
    // its distance to the first near corner.
    const float mid = (30.0f + 90.0f) * 0.5f;
    const float* k = s->corners[0];
    const float rho = std::sqrt(k[0] * k[0] + k[1] * k[1] + (k[2] - mid) * (k[2] - mid));
    EXPECT_NEAR(s->extent, rho, 1e-3f);
    EXPECT_EQ(s->planeCount, 5u);
}

TEST_F(ShadowSets, PointCubeFacesByCasterPosition)
{
    RyDynamicLight l;
    l.type = 1;
    l.shadowKind = 3;
    l.range = 20.0f;
    l.position[2] = 10.0f;
    const float min1[4] = {-0.5f, -0.5f, 14.5f, 0}, max1[4] = {0.5f, 0.5f, 15.5f, 0};
    uint32_t mask = 0;
    EXPECT_EQ(Bits(RyPointShadowCaster(&mask, &l, min1, max1)), 1);
    EXPECT_EQ(mask, 1u << 4); // the first caster turns face 4 towards itself
    EXPECT_EQ(l.renderSetCounts[0], 6u);
    EXPECT_LE(l.renderSetTables[0][4]->casterMin[2], 14.5f);
    // Seen from the light this box spans 4.5 to 5.5 in both x and z, right across the 45-degree
    // edge between two faces. Both have to draw it, or its shadow would be cut off at the seam.
    const float min2[4] = {4.5f, -0.5f, 14.5f, 0}, max2[4] = {5.5f, 0.5f, 15.5f, 0};
    EXPECT_EQ(Bits(RyPointShadowCaster(&mask, &l, min2, max2)), 2);
    EXPECT_TRUE(mask & (1u << 4));
    // Out of reach: the face distance is beyond the range.
    const float min3[4] = {40, 40, 40, 0}, max3[4] = {41, 41, 41, 0};
    EXPECT_EQ(RyPointShadowCaster(&mask, &l, min3, max3), 0u);
}

TEST_F(ShadowSets, PointHemispheres)
{
    RyDynamicLight l;
    l.type = 1;
    l.shadowKind = 4;
    l.range = 20.0f;
    l.position[2] = 10.0f;
    const float min1[4] = {-0.5f, -0.5f, 14.5f, 0}, max1[4] = {0.5f, 0.5f, 15.5f, 0};
    uint32_t mask = 0;
    RyPointShadowCaster(&mask, &l, min1, max1);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(l.renderSetCounts[0], 2u);
    // This box is centred on the light itself, so it reaches into both hemispheres and sets both
    // bits. RyPointShadowDual is called directly and needs the eight corners from its caller, in
    // the same order as RyCameraSliceCorners gives them.
    const float min2[4] = {-0.5f, -0.5f, 9.5f, 0}, max2[4] = {0.5f, 0.5f, 10.5f, 0};
    const float corners[8][4] = {{-0.5f, -0.5f, 9.5f, 1}, {-0.5f, 0.5f, 9.5f, 1}, {0.5f, 0.5f, 9.5f, 1},
                                 {0.5f, -0.5f, 9.5f, 1},  {-0.5f, -0.5f, 10.5f, 1}, {-0.5f, 0.5f, 10.5f, 1},
                                 {0.5f, 0.5f, 10.5f, 1},  {0.5f, -0.5f, 10.5f, 1}};
    RyPointShadowDual(&mask, &l, min2, max2, corners);
    EXPECT_EQ(mask, 3u);
}

TEST_F(ShadowSets, PointFrustaNeverMakeATenth)
{
    RyDynamicLight l;
    l.type = 1;
    l.shadowKind = 2;
    l.range = 50.0f;
    const float corners0[8][4] = {{-1, -1, 9, 1}, {-1, 1, 9, 1}, {1, 1, 9, 1}, {1, -1, 9, 1},
                                  {-1, -1, 11, 1}, {-1, 1, 11, 1}, {1, 1, 11, 1}, {1, -1, 11, 1}};
    const float min0[4] = {-1, -1, 9, 0}, max0[4] = {1, 1, 11, 0};
    uint32_t mask = 0;
    RyPointShadowFrusta(&mask, &l, min0, max0, corners0);
    EXPECT_EQ(mask, 1u);
    // A second caster right beside the first joins its frustum.
    const float corners1[8][4] = {{0, 0, 9, 1}, {0, 2, 9, 1}, {2, 2, 9, 1}, {2, 0, 9, 1},
                                  {0, 0, 11, 1}, {0, 2, 11, 1}, {2, 2, 11, 1}, {2, 0, 11, 1}};
    const float min1[4] = {0, 0, 9, 0}, max1[4] = {2, 2, 11, 0};
    RyPointShadowFrusta(&mask, &l, min1, max1, corners1);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(l.renderSetCounts[0], 1u);
    // A caster touching the light: a corner on the frustum's eye plane.
    const float e = 0.01f; // small enough for a frustum of its own
    const float cornersEye[8][4] = {{0, 0, 0, 1}, {0, e, 0, 1}, {e, e, 0, 1}, {e, 0, 0, 1},
                                    {0, 0, e, 1}, {0, e, e, 1}, {e, e, e, 1}, {e, 0, e, 1}};
    const float minEye[4] = {0, 0, 0, 0}, maxEye[4] = {e, e, e, 0};
    RyPointShadowFrusta(&mask, &l, minEye, maxEye, cornersEye);
    // The mask held 1 from the previous caster, so 0 shows that the sort overwrites it. The
    // rejected caster leaves no half-made frustum in the count either.
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(l.renderSetCounts[0], 1u);
    // Nine frusta whose casters lie a quarter turn away: the new caster fits none.
    for (uint32_t i = 1; i < 9; ++i) {
        RyShadowRenderSet* s = RyRenderSetAcquire(&l, 0, i);
        ASSERT_NE(s, nullptr);
        const float lo[4] = {-11, -1, -11, 0}, hi[4] = {-9, 1, -9, 0};
        std::memcpy(s->casterMin, lo, sizeof lo);
        std::memcpy(s->casterMax, hi, sizeof hi);
    }
    // Set 0 still holds the bounds of the first two casters. It gets the same far-off box as the
    // others, so that none of the nine can take the new caster in.
    const float backLo[4] = {-11, -1, -11, 0}, backHi[4] = {-9, 1, -9, 0};
    std::memcpy(l.renderSetTables[0][0]->casterMin, backLo, sizeof backLo);
    std::memcpy(l.renderSetTables[0][0]->casterMax, backHi, sizeof backHi);
    l.renderSetCounts[0] = 9;
    const float corners2[8][4] = {{9, -1, -1, 1}, {9, 1, -1, 1}, {11, 1, -1, 1}, {11, -1, -1, 1},
                                  {9, -1, 1, 1},  {9, 1, 1, 1},  {11, 1, 1, 1},  {11, -1, 1, 1}};
    const float min2[4] = {9, -1, -1, 0}, max2[4] = {11, 1, 1, 0};
    RyPointShadowFrusta(&mask, &l, min2, max2, corners2);
    // A caster that finds no room gets no pass at all. The limit of nine belongs to this sort: the
    // table itself has ten entries.
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(l.renderSetCounts[0], 9u);
}

TEST_F(ShadowSets, TiledCastersFindTheirTiles)
{
    RyDynamicLight l;
    l.type = 0;
    l.shadowKind = 5;
    l.direction[2] = 1.0f;
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    RyMtxLookAt(l.lightView, eye, target, up);
    l.workingSplits[0] = 10.0f;
    const int32_t range[4] = {-100, -100, 100, 100};
    std::memcpy(l.tileRanges[0], range, sizeof range);
    uint32_t mask = 0;
    const float min1[4] = {1, 1, 0, 0}, max1[4] = {12, 3, 1, 0};
    RyTiledShadowCaster(&mask, &l, min1, max1, 0);
    // Tiles are centred on multiples of the tile size, so tile 0 covers -5 to 5. In x, 1 rounds to
    // tile 0 and 12 to tile 1, while y from 1 to 3 stays in tile 0, which makes two tiles.
    EXPECT_EQ(Bits(mask), 2);
    EXPECT_EQ(l.renderSetCounts[0], 2u);
    const float min2[4] = {-2, -2, 0, 0}, max2[4] = {2, 2, 1, 0};
    RyTiledShadowCaster(&mask, &l, min2, max2, 0);
    // The box from -2 to 2 lies within tile 0, which already has a render set. The sort finds that
    // set again instead of making another, so mask bits follow the order in which sets were made.
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(l.renderSetCounts[0], 2u);
    // Eleven tiles in a row: the table holds ten.
    const float min3[4] = {-2, -2, 0, 0}, max3[4] = {100, 2, 1, 0};
    RyTiledShadowCaster(&mask, &l, min3, max3, 0);
    // The box covers tiles 0 to 10. Two of them have sets already and eight more fill the table;
    // the tile left over is skipped, and the mask has bits 0 to 9.
    EXPECT_EQ(l.renderSetCounts[0], 10u);
    EXPECT_EQ(mask, 0x3FFu);
    // Outside the visible range: nothing.
    const int32_t narrow[4] = {50, 50, 60, 60};
    std::memcpy(l.tileRanges[0], narrow, sizeof narrow);
    RyTiledShadowCaster(&mask, &l, min1, max1, 0);
    EXPECT_EQ(mask, 0u);
}

// The render core's per-light caster test hands point lights and tiled
// directional lights to their own sorts, which make the render sets.
TEST_F(ShadowSets, TheCasterTestSortsPointAndTiledLights)
{
    RyDynamicLight point;
    point.type = 1;
    point.shadowKind = 3;
    point.range = 20.0f;
    point.position[2] = 10.0f;
    const float lo[4] = {-0.5f, -0.5f, 14.5f, 1}, hi[4] = {0.5f, 0.5f, 15.5f, 1};
    // A junk start value shows that the test writes the mask afresh and does not merely add bits
    // to it.
    uint32_t mask = 0xDEAD;
    RyShadowLightTestBox(&mask, &point, lo, hi, 1);
    EXPECT_EQ(mask, 1u << 4);
    EXPECT_EQ(point.renderSetCounts[0], 6u);

    RyDynamicLight tiled;
    tiled.type = 0;
    tiled.shadowKind = 5;
    tiled.direction[2] = 1.0f;
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    RyMtxLookAt(tiled.lightView, eye, target, up);
    tiled.workingSplits[0] = 10.0f;
    tiled.workingSplits[1] = 40.0f;
    const int32_t ranges[8] = {-100, -100, 100, 100, -100, -100, 100, 100}; // both levels
    // Copies eight values, so it fills the ranges of both levels, which lie one after the other.
    std::memcpy(tiled.tileRanges[0], ranges, sizeof ranges);
    const float a[4] = {1, 1, 0, 1}, b[4] = {12, 3, 1, 1};
    mask = 0xDEAD;
    RyShadowLightTestBox(&mask, &tiled, a, b, 0);
    EXPECT_EQ(Bits(mask), 2) << "level 0: the box spans two 10-unit tiles";
    RyShadowLightTestBox(&mask, &tiled, a, b, 1);
    // With 40-unit tiles, 1 and 12 both round to tile 0. It has the same position as a tile of
    // level 0 but still gets a set of its own, hence three in all.
    EXPECT_EQ(Bits(mask), 1) << "the update flag picks the 40-unit level";
    EXPECT_EQ(tiled.renderSetCounts[0], 3u);

    // Without the split method neither sort runs.
    RyEngineSettings.shadowMethod = 1;
    RyShadowLightTestBox(&mask, &point, lo, hi, 1);
    // The point light still has its six render sets from before, yet none of them is reported.
    EXPECT_EQ(mask, 0u);
}

} // namespace
