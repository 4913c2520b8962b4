/*
 * Checks the light render records, the fitting of shadow cascades and the matrix helpers behind
 * them against hand-computed values. One fixture builds a white light with identity camera
 * matrices and sends it through RyRenderLightPrepare, which places records in a scratch buffer. A
 * derived fixture adds four cascades and calls the fit, finish and box functions directly, so a
 * test sets by hand the record type or cascade count it needs. Settings, view table and
 * shadows-off word are global state, so the fixtures set them before a test and tests put back
 * what they change.
 */
#include "ry2api/ry3d/rylightrender.h"

#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Identity matrices make expected values easy to derive: view space equals world space, and a
// matrix term seen in a result comes from the one input a test has changed.
class LightRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RyEngineSettings is shared by the whole process. The copy is taken before the overrides
        // below, so TearDown can put back the values that were there before the test.
        saved_ = RyEngineSettings;
        RyEngineSettings.shadowsEnabled = 1;
        RyEngineSettings.shadowMethod = 2;
        RyEngineSettings.dynamicLightQuality = 2;
        ryLightsOffWord = 0;
        ryShadowsOffWord = 0;
        light_ = std::make_unique<RyDynamicLight>();
        light_->enabled = 1;
        light_->colour[0] = light_->colour[1] = light_->colour[2] = 1.0f;
        light_->ambientIntensity = 0.2f;
        light_->diffuseIntensity = 0.6f;
        light_->specularIntensity = 0.4f;
        light_->wordB = 1;
        for (int v = 0; v < 3; ++v) {
            // The light carries its own camera matrices and cascade list per view. The three views
            // start alike, without cascades, so a shadow needs a test to install one first.
            Identity(light_->cameraView[v]);
            Identity(light_->cameraProjection[v]);
            light_->cascades[v] = nullptr;
            light_->cascadeCounts[v] = 0;
        }
        Identity(ryViewTable[0].view);
    }
    void TearDown() override
    {
        RyEngineSettings = saved_;
        ryShadowsOffWord = 0;
        ryCurrentView = 0;
    }
    RySettings saved_;
    std::unique_ptr<RyDynamicLight> light_;
    // Records are built in place here, and the cursor is not rewound within a test. The buffer
    // must therefore hold all records that one test prepares, and a record pointer is valid only
    // as long as the fixture lives.
    alignas(16) uint8_t scratch_[16384];
    uint8_t* cursor_ = scratch_;
};

TEST_F(LightRecordTest, BlackLightsGiveNoRecordExceptShadowOnly)
{
    // Black colour alone decides the null result: the intensities stay above zero and the shadow
    // strength is 0.5, yet modes 0, 1 and 3 still give no record.
    light_->colour[0] = light_->colour[1] = light_->colour[2] = 0.0f;
    light_->shadowStrength = 0.5f;
    for (int mode : {0, 1, 3}) {
        light_->shadowMode = mode;
        EXPECT_EQ(RyRenderLightPrepare(light_.get(), &cursor_, 0), nullptr) << mode;
    }
    // A shadow-only light needs a visible shadow; with one cascade holding casters it has one.
    RyShadowCascade cascade{};
    cascade.light = light_.get();
    // The list head only has to be non-null to count as casters. It points at scratch memory,
    // where the record itself is built, so it must not be read as a real command.
    cascade.casters[0].head = reinterpret_cast<RyDListCmd*>(scratch_);
    // The minimum stays 0 from the value initialisation, so the casters span a depth of 1 instead
    // of an empty range.
    cascade.casterMax[2] = 1.0f;
    cascade.projection[0] = cascade.projection[5] = cascade.projection[10] = cascade.projection[15] = 1.0f;
    Identity(cascade.lightView);
    light_->cascades[0] = &cascade;
    light_->cascadeCounts[0] = 1;
    light_->shadowMode = 2;
    light_->shadowKind = 0;
    RyLightRenderRecord* r = RyRenderLightPrepare(light_.get(), &cursor_, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lightsScene, 0);
    EXPECT_EQ(r->shadow, 1);
    EXPECT_EQ(r->cascades.used, 1);
    // Preparing also writes to the cascade: it keeps a pointer to the record in scratch memory, so
    // the cascade must not be used after that memory is reused.
    EXPECT_EQ(cascade.lastRecord, r);

    // The shadows-off word removes the shadow, and with it the record.
    ryShadowsOffWord = 1;
    EXPECT_EQ(RyRenderLightPrepare(light_.get(), &cursor_, 0), nullptr);
}

TEST_F(LightRecordTest, SimplifiedModeAndLightQuality)
{
    // Mode 3 and light quality 1 lead to the same simplified result: the diffuse 0.6 moves into
    // the first slot, normally ambient, and the other two become 0. Mode 0 at quality 2 keeps 0.2,
    // 0.6 and 0.4 apart and sets the full lighting flag.
    struct Case {
        int mode;
        int quality;
        float i0, i1, i2;
        uint8_t full;
    } cases[] = {{3, 2, 0.6f, 0, 0, 0}, {0, 2, 0.2f, 0.6f, 0.4f, 1}, {0, 1, 0.6f, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.quality);
        light_->shadowMode = c.mode;
        RyEngineSettings.dynamicLightQuality = c.quality;
        RyLightRenderRecord* r = RyRenderLightPrepare(light_.get(), &cursor_, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->intensities[0], c.i0);
        EXPECT_FLOAT_EQ(r->intensities[1], c.i1);
        EXPECT_FLOAT_EQ(r->intensities[2], c.i2);
        EXPECT_EQ(r->fullLighting, c.full);
        EXPECT_EQ(r->lightsScene, 1);
        EXPECT_EQ(r->shadow, 0);
        // Shader order: specular, ambient, diffuse.
        EXPECT_EQ(r->shaderIntensities[0], r->intensities[2]);
        EXPECT_EQ(r->scissor[2], 1.0f);
    }
}

TEST_F(LightRecordTest, SpotBehindTheCameraHasAnEmptyScissor)
{
    light_->type = 2;
    light_->coneAngle = 60.0f;
    light_->nearDistance = 1.0f;
    light_->range = 10.0f;
    light_->aspect = 1.0f;
    // A projection whose w is -z: every corner of the spot (z > 0) lies behind.
    float* p = light_->cameraProjection[0];
    // Clearing the whole matrix also removes the 1 in element 15. Element 11 carries z into w, so
    // a corner at depth 10 gets w = -10; with the identity's last element it would be -9.
    std::memset(p, 0, 16 * sizeof(float));
    p[0] = p[5] = 1.0f;
    p[11] = -1.0f;
    RyLightRenderRecord* r = RyRenderLightPrepare(light_.get(), &cursor_, 0);
    ASSERT_NE(r, nullptr);
    // An empty rectangle is expressed by a negative width and height. The light still yields a
    // record, so a null check alone does not tell that nothing is visible.
    EXPECT_LT(r->scissor[2], 0.0f);
    EXPECT_LT(r->scissor[3], 0.0f);

    // In front (w = z) the rectangle is a real part of the viewport.
    p[11] = 1.0f;
    r = RyRenderLightPrepare(light_.get(), &cursor_, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_GE(r->scissor[0], 0.0f);
    EXPECT_GT(r->scissor[2], 0.0f);
    EXPECT_LE(r->scissor[0] + r->scissor[2], 1.0f + 1e-6f);
}

TEST_F(LightRecordTest, AttenuationAndLightingVector)
{
    light_->type = 1;
    light_->shadowKind = 0;
    light_->attenuationStart = 2.0f;
    light_->range = 6.0f;
    light_->position[0] = 3.0f;
    ryViewTable[0].view[12] = 1.0f; // view translation
    RyLightRenderRecord* r = RyRenderLightPrepare(light_.get(), &cursor_, 0);
    ASSERT_NE(r, nullptr);
    // The attenuation is linear: scale = -1 / (6 - 2) = -0.25 and bias = 6 / (6 - 2) = 1.5.
    // Distance 2 gives 1.5 - 0.5 = 1 and distance 6 gives 1.5 - 1.5 = 0.
    EXPECT_FLOAT_EQ(r->attenuationScale, -0.25f);
    EXPECT_FLOAT_EQ(r->attenuationBias, 1.5f);
    EXPECT_FLOAT_EQ(r->viewPosition[0], 4.0f);
    EXPECT_FLOAT_EQ(r->lightingVector[0], 4.0f);
    // TearDown does not touch the view table, so the translation is taken out here.
    ryViewTable[0].view[12] = 0.0f;
}

TEST(LightShadowMaths, LookAtStraightDownUsesZAsUp)
{
    float m[16];
    // The view direction is parallel to y, so a y up vector would give a zero cross product and no
    // side axis. Using z avoids that.
    const float eye[3] = {0, 10, 0}, target[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    RyMtxLookAt(m, eye, target, up);
    // Third column is the direction (0, -1, 0); the basis is orthonormal.
    EXPECT_FLOAT_EQ(m[2], 0.0f);
    EXPECT_FLOAT_EQ(m[6], -1.0f);
    EXPECT_FLOAT_EQ(m[10], 0.0f);
    float dot = m[0] * m[1] + m[4] * m[5] + m[8] * m[9];
    EXPECT_NEAR(dot, 0.0f, 1e-6f);
    EXPECT_NEAR(m[0] * m[0] + m[4] * m[4] + m[8] * m[8], 1.0f, 1e-6f);
    // The translation is minus the dot product of direction and eye: -(-1 x 10) = 10. The eye then
    // lands at depth -10 + 10 = 0.
    EXPECT_FLOAT_EQ(m[14], 10.0f);
}

TEST(LightShadowMaths, ProjectionParametersAgreeWithADoubleReference)
{
    double n = 0.5, f = 200.0, fov = 60.0 * 3.14159265358979 / 180.0, aspect = 1.5;
    double yScale = 1.0 / std::tan(fov / 2), xScale = yScale / aspect;
    // Depth maps near to 0 and far to 1, with z copied into w. Near follows from -p[14] / p[10] =
    // 0.5, far from p[14] / (1 - p[10]) = 200. The second divides by a small difference of nearly
    // equal floats, hence the looser tolerance for far.
    float p[16] = {float(xScale), 0, 0, 0, 0, float(yScale), 0, 0, 0, 0, float(f / (f - n)), 1,
                   0, 0, float(-n * f / (f - n)), 0};
    float outFov, outAspect, outNear, outFar;
    RyMtxProjectionParams(p, &outFov, &outAspect, &outNear, &outFar);
    EXPECT_NEAR(outNear, n, 1e-5);
    EXPECT_NEAR(outFar, f, 1e-2);
    EXPECT_NEAR(outAspect, yScale / xScale, 1e-5);
    EXPECT_NEAR(outFov, 60.0, 1e-3);
}

// Installs four cascades for view 0 but leaves the cascade count at 0, so tests that go through
// the light must set the count themselves. Tests of the fit pass a cascade directly and need no
// count.
class CascadeTest : public LightRecordTest {
protected:
    void SetUp() override
    {
        LightRecordTest::SetUp();
        light_->type = 0;
        light_->shadowMode = 1;
        for (auto& c : cascades_) {
            c = RyShadowCascade{};
            c.light = light_.get();
            Identity(c.lightView);
            Identity(c.projection);
            c.casters[0].head = reinterpret_cast<RyDListCmd*>(scratch_);
            c.casterMin[0] = c.casterMin[1] = c.casterMin[2] = -1.0f;
            c.casterMax[0] = c.casterMax[1] = c.casterMax[2] = 1.0f;
        }
        light_->cascades[0] = cascades_;
    }
    RyShadowCascade cascades_[4];
};

TEST_F(CascadeTest, DepthMappingOfKindsOneAndFiveIsFixedForLargeExtents)
{
    for (int kind : {1, 5}) {
        SCOPED_TRACE(kind);
        RyShadowCascade& c = cascades_[0];
        light_->shadowKind = kind;
        // Both kinds run on the same cascade, so the state a fit may leave behind is cleared to
        // give the second pass the same start as the first.
        c.boundsValid = 0;
        c.lastRecord = nullptr;
        c.casterMin[2] = -6000.0f;
        c.casterMax[2] = 6000.0f;
        // Marker values for x scale and offset: the fit of these kinds may replace the depth terms
        // but must leave these two as they are.
        c.projection[0] = 0.25f;
        c.projection[12] = 0.5f;
        RyLightRenderRecord r{};
        RyShadowCascadeFit(&c, &r, 0);
        // The 12000 units of caster depth are not used here. The mapping is (depth - 1) / 9999,
        // which takes depth 1 to 0 and depth 10000 to 1.
        EXPECT_FLOAT_EQ(c.projection[10], 1.0f / 9999.0f);
        EXPECT_FLOAT_EQ(c.projection[14], -1.0f / 9999.0f);
        EXPECT_FLOAT_EQ(c.projection[0], 0.25f);
        EXPECT_FLOAT_EQ(c.projection[12], 0.5f);
        EXPECT_EQ(c.projection[15], 1.0f);
    }
    // A small extent maps near..1.1 x range.
    RyShadowCascade& c = cascades_[1];
    light_->shadowKind = 1;
    c.casterMin[2] = 2.0f;
    c.casterMax[2] = 12.0f;
    RyLightRenderRecord r{};
    RyShadowCascadeFit(&c, &r, 0);
    // The extent is 12 - 2 = 10, stretched to 11. Depth 2 maps to 0 and depth 12 to 10 / 11, about
    // 0.91, which leaves headroom behind the last caster.
    EXPECT_FLOAT_EQ(c.projection[10], 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(c.projection[14], -2.0f / 11.0f);
}

TEST_F(CascadeTest, StripOfCascadeThreeIsCentredAtSevenEighths)
{
    light_->shadowKind = 0;
    light_->orientationMode = 0;
    RyShadowCascade& c = cascades_[3];
    c.index = 3;
    RyLightRenderRecord r{};
    RyShadowCascadeFit(&c, &r, 0);
    // Camera view and the cascade's transforms are the identity apart from
    // the depth mapping, so the atlas matrix's offset shows in the result.
    EXPECT_FLOAT_EQ(c.textureMatrix[13], 0.875f);
    EXPECT_FLOAT_EQ(c.textureMatrix[5], -0.125f);
    EXPECT_FLOAT_EQ(c.textureMatrix[12], 0.5f);
}

TEST_F(CascadeTest, OneSliceFillsTheMissingCascadeTerms)
{
    light_->shadowKind = 0;
    light_->orientationMode = 0;
    light_->cascadeCounts[0] = 1;
    light_->splitSizes[0] = 5.0f;
    light_->splitSizes[1] = 15.0f;
    light_->blockerRadius = 10.0f;
    light_->spreadRatio = 1.0f;
    light_->noiseScale = 2.0f;
    RyLightRenderRecord r{};
    r.type = 0;
    RyShadowCascadeFinish(&r, light_.get(), 0, -1);
    ASSERT_EQ(r.cascadeBlockKind, RY_CASCADE_BLOCK_SLICES);
    const RyCascadeBlockSlices& b = r.cascade.slices;
    EXPECT_EQ(b.thresholds[0], 5.0f);
    // An absent cascade starts at 10000 and ends at 0, so no depth lies inside its range. The
    // shader block has four fixed slots, and unused ones need such values.
    EXPECT_EQ(b.thresholds[1], 10000.0f);
    EXPECT_EQ(b.thresholds[3], 10000.0f);
    EXPECT_EQ(b.farDistances[0], 15.0f);
    EXPECT_EQ(b.farDistances[1], 0.0f);
    EXPECT_EQ(b.farDistances[3], 0.0f);
    EXPECT_EQ(b.xOffsets[2], 0.0f);
    EXPECT_EQ(b.xScales[3], 0.0f);
    // The y offsets are index / 4 even for absent cascades, unlike the x terms, which drop to 0.
    EXPECT_EQ(b.yOffsets[1], 0.25f);
    EXPECT_EQ(b.yOffsets[2], 0.5f);
    EXPECT_EQ(b.yOffsets[3], 0.75f);
    EXPECT_EQ(b.xScales[0], 1.0f);
    // Width and depth 1 for the absent cascades: blocker 10 / 1000 x 1024.
    EXPECT_FLOAT_EQ(b.blocker[3], 10.24f);
    EXPECT_FLOAT_EQ(b.noise[3], 8.0f);
    // The identity projection gives cascade 0 a width of 2.
    EXPECT_FLOAT_EQ(b.blocker[0], 5.12f);
    // The common block: fade scale 1 / (end - start).
    light_->distanceJ = 100.0f;
    light_->shadowDistance = 110.0f;
    RyShadowCascadeFinish(&r, light_.get(), 0, -1);
    EXPECT_FLOAT_EQ(r.common.fadeScale, 0.1f);
    EXPECT_EQ(r.common.strength, 1.0f);
}

TEST_F(CascadeTest, RingsOfKindOneWithOneCascade)
{
    light_->shadowKind = 1;
    light_->cascadeCounts[0] = 1;
    light_->splitSizes[0] = 5.0f;
    RyLightRenderRecord r{};
    r.type = 0;
    RyShadowCascadeFinish(&r, light_.get(), 0, -1);
    ASSERT_EQ(r.cascadeBlockKind, RY_CASCADE_BLOCK_RINGS);
    const RyCascadeBlockRings& b = r.cascade.rings;
    EXPECT_EQ(b.innerRing[0], 0.0f);
    // Inner 1000000 with outer 0 makes the ring of an absent cascade empty. For cascade 0 the
    // outer value is 1 although the split size is 5, so the split is not copied into the ring.
    EXPECT_EQ(b.innerRing[1], 1000000.0f);
    EXPECT_EQ(b.innerRing[2], 1000000.0f);
    EXPECT_EQ(b.innerRing[3], 1000000.0f);
    EXPECT_EQ(b.outerRing[0], 1.0f);
    EXPECT_EQ(b.outerRing[1], 0.0f);
    EXPECT_EQ(b.outerRing[3], 0.0f);
}

TEST_F(CascadeTest, BoxAssignmentSetsConsecutiveBits)
{
    uint32_t mask[1] = {0xFFFFFFFFu};
    light_->cascadeCounts[0] = 0;
    const float mn[4] = {-1, -1, 4, 1}, mx[4] = {1, 1, 6, 1};
    EXPECT_EQ(RyLightCascadeAddBox(mask, light_.get(), mn, mx), 0u);
    EXPECT_EQ(cascades_[0].casterMin[2], -1.0f);

    // Matrix A measures depth along z; B is zero, so the box spans 2 x its depth.
    Identity(light_->lightView);
    std::memset(light_->absLightView, 0, sizeof(light_->absLightView));
    light_->cascadeCounts[0] = 4;
    float splits[5] = {5.0f, 11.0f, 20.0f, 40.0f, 0.0f};
    // Copies five floats, one more than the cascade count, so workingSplits must have room for all
    // of them.
    std::memcpy(light_->workingSplits, splits, sizeof(splits));
    // Centre depth 5: near = far = 10, between splits 0 and 1.
    EXPECT_EQ(RyLightCascadeAddBox(mask, light_.get(), mn, mx), 2u);
    // Half extents through B widen it across the split at 11.
    light_->absLightView[0] = 1.0f;
    // The widened range now reaches cascades 1 and 2 but stays below 20: 2 + 4 = 6. The call also
    // grows the caster bounds of the cascades it assigns, as the next check shows for cascade 2.
    EXPECT_EQ(RyLightCascadeAddBox(mask, light_.get(), mn, mx), 6u);
    EXPECT_EQ(cascades_[2].casterMax[2], 6.0f);
}

TEST_F(CascadeTest, BoxTestAgainstOuterAndInnerPlanes)
{
    // Outer: x > -10 and x < 10; inner: x > -1 and x < 1.
    static const float planes[4][4] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {1, 0, 0, 1}, {-1, 0, 0, 1}};
    cascades_[0].planes = planes;
    cascades_[0].outerPlaneCount = 2;
    cascades_[0].innerPlaneCount = 2;
    light_->cascadeCounts[0] = 1;
    // Packs four copies of a point by component: four x, four y, four z, then four w of 1. p0
    // takes the low corner and p1 the high one.
    auto box = [](float x0, float x1, float p0[16], float p1[16]) {
        for (int i = 0; i < 4; ++i) {
            p0[i] = x0;
            p1[i] = x1;
            p0[4 + i] = p1[4 + i] = 0;
            p0[8 + i] = p1[8 + i] = 0;
            p0[12 + i] = p1[12 + i] = 1;
        }
    };
    // Result 0 means no part is needed: beyond the outer planes (20 to 30) or wholly within the
    // inner ones (-0.5 to 0.5). Result 1 is a box fully between the two sets (3 to 4). Result 2 is
    // a box that crosses a plane, the outer one at 10 (5 to 15) or the inner one at 1 (0.5 to 3).
    struct Case {
        float x0, x1;
        uint32_t result;
    } cases[] = {{20, 30, 0}, {-0.5f, 0.5f, 0}, {3, 4, 1}, {5, 15, 2}, {0.5f, 3, 2}};
    for (const Case& c : cases) {
        float p0[16], p1[16];
        box(c.x0, c.x1, p0, p1);
        EXPECT_EQ(RyLightCascadeTestBox(light_.get(), p0, p1, 0), c.result) << c.x0 << " " << c.x1;
    }
    float p0[16], p1[16];
    box(0, 0, p0, p1);
    EXPECT_EQ(RyLightCascadeTestBox(light_.get(), p0, p1, 5), 0u);
}

} // namespace
