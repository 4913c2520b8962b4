/*
 * Checks the light setters and the material's lighting set-up by calling them on the global light,
 * render and camera state and reading that state back. The fixture puts an identity camera and a
 * known highlight in place before each setter test, and some tests then swap in quarter-turn
 * matrices whose results can be worked out by hand. The last test stands outside the fixture: it
 * counts the uniforms recorded by the test doubles, and its steps must stay in order, since what
 * one set-up sends depends on what the one before it sent.
 */
#include "ry2api/ry3d/rylightset.h"

#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class LightSetters : public testing::Test {
protected:
    void SetUp() override
    {
        savedCamera_ = ryFrameState.currentCamera;
        const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(ryFrameState.currentCamera.world, kIdentity, sizeof kIdentity);
        std::memcpy(ryFrameState.currentCamera.view, kIdentity, sizeof kIdentity);
        const float d[3] = {0, 0, 1}, c[4] = {1, 1, 1, 1};
        // Must follow the identity matrices, because the highlight is built from the camera's
        // world matrix. It also overwrites the direction and colour an earlier test left in the
        // globals, which TearDown does not restore.
        RyLightSetPositional(d, c);
    }
    void TearDown() override { ryFrameState.currentCamera = savedCamera_; }
    RYCAMERA savedCamera_;
};

TEST_F(LightSetters, EverySetterClearsTheSnapshotAndCounts)
{
    int token = 0;
    const float zero[3] = {0, 0, 0};
    for (int which = 0; which < 3; ++which) {
        // A non-null pointer is planted each round, so the null check proves that this setter did
        // the clearing.
        ryCurrentLights.snapshot = &token;
        const uint32_t serial = ryRenderState.serial;
        const uint16_t counter = ryRenderState.counters[RY_RS_LIGHTS];
        int32_t r = which == 0 ? RyLightSetAmbient(zero)
                  : which == 1 ? RyLightSetDirectional(zero, zero, zero, zero, zero, zero)
                               : RyLightSetPositional(nullptr, nullptr);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(ryCurrentLights.snapshot, nullptr);
        EXPECT_EQ(ryRenderState.serial, serial + 1);
        // The cast matters when the 16-bit counter wraps: 65535 + 1 is 65536 as an int, but the
        // stored counter becomes 0.
        EXPECT_EQ(ryRenderState.counters[RY_RS_LIGHTS], uint16_t(counter + 1));
    }
}

TEST_F(LightSetters, FlagIsWhetherTheValueIsPositiveAndMarksTheSetChanged)
{
    int token = 0;
    for (int32_t n : {3, 0, -2, 1}) {
        ryCurrentLights.snapshot = &token;
        const uint32_t serial = ryRenderState.serial;
        EXPECT_EQ(RyLightSetFlag(n), n);
        EXPECT_EQ(ryCurrentLights.flag, n > 0 ? 1 : 0);
        EXPECT_EQ(ryCurrentLights.snapshot, nullptr);
        EXPECT_EQ(ryRenderState.serial, serial + 1);
    }
    // Leaves the global flag at 0 for the tests that follow, since the fixture does not reset it.
    RyLightSetFlag(0);
}

TEST_F(LightSetters, DirectionsTurnIntoViewSpaceUnnormalised)
{
    // A view turning x into -z and z into x (a quarter turn about y).
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(ryFrameState.currentCamera.view, view, sizeof view);
    const float d0[3] = {2, 0, 0}, d1[3] = {0, 3, 0}, d2[3] = {0, 0, 4};
    const float c0[3] = {0, 0, 0}, c1[3] = {0.5f, 0.25f, 1}, c2[3] = {1, 1, 1};
    // Each input has one non-zero axis, so it picks out one view row scaled by its length: 2 times
    // row 0 is (0, 0, -2), and 4 times row 2 is (4, 0, 0).
    RyLightSetDirectional(d0, c0, d1, c1, d2, c2);
    const float expect[3][3] = {{0, 0, -2}, {0, 3, 0}, {4, 0, 0}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(ryCurrentLights.directions[k][i], expect[k][i]);
            EXPECT_FLOAT_EQ(ryRenderState.lightDirections[k][i], expect[k][i]);
        }
    EXPECT_FLOAT_EQ(ryRenderState.lightColours[1][1], 0.25f);
    EXPECT_EQ(ryRenderState.lightColours[0][0], 0.0f);
    // The copy holds the direction as passed in, so z is still 4 here although the view-space z is
    // 0.
    EXPECT_FLOAT_EQ(ryLightSetCopy.directions[2][2], 4.0f);
}

TEST_F(LightSetters, HighlightLookingDownTheDirectionTakesTheFallback)
{
    // Direction (0, 0, 1) with a camera looking down +z: v = (0, 0, 1),
    // h = (0, 0, 0), no half vector; d = -1 bends both columns fully onto p.
    RyLightSetPositional(nullptr, nullptr);
    const float* L = ryCurrentLights.highlightMatrix;
    // With n zero, column 0 starts as (1, 0, 0) and column 1 as (0, 0, 0). Both have a dot product
    // of 0 with p, which counts as positive, so both end as +p and L[8] and L[9] are 1.
    const float expect[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0.5f, 0.5f, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(L[i], expect[i]) << i;
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightViewDirection[2], -1.0f);
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightColour[0], 1.0f);
}

TEST_F(LightSetters, NullsKeepTheStoredValuesAndFollowTheCamera)
{
    // The fourth colour value, 9, is stored with the highlight colour but has no place in the
    // three-float highlightColour.
    const float d[3] = {1, 0, 0}, c[4] = {0.25f, 0.5f, 0.75f, 9};
    RyLightSetPositional(d, c);
    // Camera turned a quarter about y: right = -z, forward = +x.
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(ryFrameState.currentCamera.world, world, sizeof world);
    RyLightSetPositional(nullptr, nullptr);
    // v = (0, 0, 1) in camera axes; the fallback again, with d = -1.
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightViewDirection[2], -1.0f);
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightColour[2], 0.75f);
    const float* L = ryCurrentLights.highlightMatrix;
    EXPECT_FLOAT_EQ(L[0], 1.0f); // column 0 became p = (1, 0, 0)
    EXPECT_FLOAT_EQ(L[4], 0.0f);
    EXPECT_FLOAT_EQ(L[12], 0.5f);

    // A zero direction: p = 0, d = 0, no bending.
    const float zero[3] = {0, 0, 0};
    RyLightSetPositional(zero, nullptr);
    // h = (0, 0, -0.5), n = (-1, 0, 0): row 0 = (n.z, 0, n.x).
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightMatrix[0], 0.0f);
    EXPECT_FLOAT_EQ(ryCurrentLights.highlightMatrix[2], -1.0f);
}

// The shadow pass's material set-up sends the object's light set with the
// material it made current; only a shine material takes the matrix at once.
TEST(MaterialLighting, SetupSendsTheLightSetWithTheMaterial)
{
    rytest::Doubles().Reset();
    RyUniformCachesInvalidate();
    const int32_t savedLevel = ryShaderLevel;
    ryShaderLevel = 4;
    ryCurrentPassKind = 0;
    RyObjectLightSet set{};
    set.directions[0][2] = 1.0f;
    RYMTL plain{}, shiny{};
    // Sets flag 15 by hand: byte 1, bit 7.
    shiny.desc.flags[15 >> 3] |= 1u << (15 & 7);

    ryCurrentLightSet = &set;
    RyMtlSetupLighting(&plain);
    EXPECT_EQ(ryCurrentMaterial, &plain);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTPARAMS_PS), 1u);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_MTXSHINEPS2), 0u);
    // The plain material does not take the matrix, so a pointer to the set's own matrix is left
    // pending.
    EXPECT_EQ(ryPendingShineMatrix, set.shineMatrix);

    RyObjectLightSet other = set;
    // Only a colour differs from the set sent before, so the directions need no second upload.
    other.colours[0][0] = 0.25f;
    ryCurrentLightSet = &other;
    RyMtlSetupLighting(&shiny);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTCOLORS_PS), 1u) << "same directions: colours only";
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_MTXSHINEPS2), 1u);
    EXPECT_EQ(ryPendingShineMatrix, nullptr);

    // Depth-only passes send nothing.
    ryCurrentPassKind = 5;
    // This set differs in colour from the one sent last, so the unchanged count comes from the
    // pass kind and not from a repeated set.
    ryCurrentLightSet = &set;
    const size_t sent = rytest::Doubles().uniforms.size();
    RyMtlSetupLighting(&plain);
    EXPECT_EQ(rytest::Doubles().uniforms.size(), sent);

    ryCurrentPassKind = 0;
    // The light sets and materials are locals of this test, so the globals must stop pointing at
    // them before it returns.
    ryCurrentLightSet = nullptr;
    ryCurrentMaterial = nullptr;
    ryShaderLevel = savedLevel;
}

} // namespace
