/*
 * Checks the two particle kernels against values worked out by hand or through the scalar matrix
 * helpers. The position tests cover motion with age, the transform and the wrapping kinds; the
 * colour test builds up one light setup in steps, so its later expectations depend on the settings
 * left by the earlier ones. The kernels read a global, which the fixture puts back after each
 * test.
 */
#include "ry2api/ry3d/ryparticlekernels.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

namespace {

struct ParticleKernels : testing::Test {
    // Copied when the fixture is built, before the test body can change the global.
    RyParticleKernelState saved = ryParticleKernels;
    void TearDown() override { ryParticleKernels = saved; }
};

} // namespace

TEST_F(ParticleKernels, PositionAtAgeThroughTheTransform)
{
    alignas(16) RyParticleState particle = {{1, 2, 3, 1}, {4, 5, 6, 0}};
    alignas(16) RyParticleEmitterDef def = {{10, 0, 0, 0}, {1, 1, 1, 1}};
    alignas(16) float transform[16];
    RyMtxSetRotationY(transform, 16384);
    transform[12] = 100;
    transform[13] = 200;
    transform[14] = 300;
    alignas(16) float out[4];
    // The local point is start + velocity * age plus the vertical term. At age 2 that term is 10 *
    // 2 * 2 * 0.945 = 37.8.
    struct Case {
        float age;
        float local[3]; // before the transform
    } cases[] = {
        {0, {1, 2, 3}},
        {2, {1 + 8, 2 + 10 + 37.8f, 3 + 12}},
        {0.5f, {3, 4.5f + 10 * 0.25f * 0.945f, 6}},
    };
    for (const Case& t : cases) {
        alignas(16) const float age[4] = {t.age, 0, 0, 0};
        // Kind 1 does not wrap, so the wrap box left in the global has no effect here.
        EXPECT_EQ(RyParticlePosition(out, &particle, &def, age, transform, 1), out);
        float expect[3];
        RyVecMtxMul(expect, t.local, transform);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], expect[i], 1e-4f) << t.age << " lane " << i;
    }
}

TEST_F(ParticleKernels, WrappingKindsFoldIntoTheBox)
{
    ryParticleKernels.wrapOrigin[0] = ryParticleKernels.wrapOrigin[1] = ryParticleKernels.wrapOrigin[2] = 0;
    ryParticleKernels.wrapSize[0] = ryParticleKernels.wrapSize[1] = ryParticleKernels.wrapSize[2] = 10;
    alignas(16) RyParticleEmitterDef def = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    alignas(16) float identity[16];
    RyMtxSetIdentity(identity);
    alignas(16) const float age[4] = {0, 0, 0, 0};
    // The box is half open: 10 lands on 0, not on 10. Negative input must fold upwards, so -0.5
    // gives 9.5 rather than -0.5, and points many boxes away come back in one step.
    struct Case {
        float in, wrapped;
    } cases[] = {{-3, 7}, {23, 3}, {0, 0}, {9.5f, 9.5f}, {10, 0}, {-10, 0}, {-0.5f, 9.5f}, {1234.25f, 4.25f}};
    for (int32_t kind : {6, 7}) {
        for (const Case& t : cases) {
            alignas(16) RyParticleState particle = {{t.in, t.in, t.in, 1}, {0, 0, 0, 0}};
            alignas(16) float out[4];
            RyParticlePosition(out, &particle, &def, age, identity, kind);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(out[i], t.wrapped, 1e-3f) << t.in << " kind " << kind;
        }
    }
    // Other kinds leave the point where it is.
    alignas(16) RyParticleState particle = {{-3, 23, 5, 1}, {0, 0, 0, 0}};
    alignas(16) float out[4];
    RyParticlePosition(out, &particle, &def, age, identity, 5);
    // Exact comparison works because the identity transform and zero age leave these small whole
    // numbers unrounded.
    EXPECT_EQ(out[0], -3);
    EXPECT_EQ(out[1], 23);
}

TEST_F(ParticleKernels, LitColourLightsWhiteBlendAndPacking)
{
    RyParticleKernelState& k = ryParticleKernels;
    // Clears the lights, rows and blend, so that only what is set below adds to the result.
    k = {};
    for (int i = 0; i < 3; ++i)
        k.lightRows[i][i] = 1;
    alignas(16) RyParticleEmitterDef def = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    alignas(16) const float centre[4] = {0, 0, 0, 1}, corner[4] = {0.5f, 0, 0, 1};
    alignas(16) const float colour[4] = {1, 0.5f, 0.25f, 0.5f};
    uint32_t out = 0;

    // Black lights, no white blend: black with the colour's alpha (0.5 -> 127).
    RyParticleLitColour(&def, corner, centre, colour, &out);
    EXPECT_EQ(out, 127u << 24);

    // Full white blend: the particle colour whatever the lights.
    for (float& f : k.whiteBlend)
        f = 1;
    k.lightDir[0][0] = 1;
    // The light alone would give 0.5 * 3 = 1.5 in red and green; the full blend brings that back
    // to exactly 1.
    k.lightColour[0][0] = k.lightColour[0][1] = 3;
    RyParticleLitColour(&def, corner, centre, colour, &out);
    EXPECT_EQ(out, 127u << 24 | 255u << 16 | 127u << 8 | 63u);

    // One light along +x, red 1, green 0.5: k = n . L = 0.5 (the offset is not normalised), a light
    // behind (k < 0) adds nothing.
    for (float& f : k.whiteBlend)
        f = 0;
    k.lightColour[0][0] = 1;
    k.lightColour[0][1] = 0.5f;
    k.lightColour[0][2] = 0;
    // The second light faces the other way and is blue, so a missing clamp would show up in the
    // blue channel.
    k.lightDir[1][0] = -1;
    k.lightColour[1][2] = 1;
    alignas(16) const float white[4] = {1, 1, 1, 1};
    RyParticleLitColour(&def, corner, centre, white, &out);
    // Red is 0.5 * 1, packed as 127; green is 0.5 * 0.5 = 0.25, which is 63.75 and truncates to
    // 63.
    EXPECT_EQ(out, 255u << 24 | 127u << 16 | 63u << 8 | 0u);
    // The lighting scale stretches the offset: twice as far, twice as bright (red clamps at 255).
    def.lightScale[0] = 2;
    RyParticleLitColour(&def, corner, centre, white, &out);
    EXPECT_EQ(out, 255u << 24 | 255u << 16 | 127u << 8 | 0u);
}
