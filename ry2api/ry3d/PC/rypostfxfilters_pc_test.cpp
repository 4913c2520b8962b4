// The single-purpose post filters: their constants and curves, and their
// creation on the emulated device.

#include "ry2api/ry3d/PC/rypostfxfilters_pc.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A wrong factor in these constants still compiles and draws, just darker or lighter, so the
// packing is pinned number by number.
TEST(SSAOFilter, ConstantsFromTheParameterBlock)
{
    RYSSAOPARAMETERS p; // trace radius 0.01, attenuation 1, contrast 1.25, bias 10, far 20 + 10, near 2 and 2
    float c[4][4];
    RySSAOConstants(p, c);
    // Several entries are derived: 100 is 1 / 0.01 and 10000 its square, from the trace radius;
    // 0.174533 is the 10 degree bias in radians and 0.176327 its tangent; 30 is 20 + 10 and 0.1 is
    // 1 / 10; the last 0.5 is 1 / 2.
    const float expected[4][4] = {
        {0.01f, 1.0f, 1.25f, 100.0f},
        {0.174533f, 0.176327f, 0.0001f, 10000.0f},
        {20.0f, 30.0f, 0.1f, 0.0f},
        {2.0f, 2.0f, 0.5f, 0.0f},
    };
    // The tolerance is relative, because the values run from 0.0001 to 10000; the added 1e-7
    // leaves room where the expected value is zero.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c[r][i], expected[r][i], std::fabs(expected[r][i]) * 1e-5f + 1e-7f) << "c" << 110 + r << "[" << i
                                                                                            << "]";
    // A zero bias must give exactly 0 for both the angle and its tangent. With radius 0.5 the
    // reciprocal is 2 and its square 4, which shows that both follow the radius.
    p.angleBias = 0.0f;
    p.traceRadius = 0.5f;
    RySSAOConstants(p, c);
    EXPECT_EQ(c[1][0], 0.0f);
    EXPECT_EQ(c[1][1], 0.0f);
    EXPECT_FLOAT_EQ(c[0][3], 2.0f);
    EXPECT_FLOAT_EQ(c[1][3], 4.0f);
}

TEST(SSAOFilter, RotationImageHasItsHeaderAndRotationsInTheFirstEighthOfATurn)
{
    // The image is drawn with rand(), so a fixed seed keeps the checks below repeatable with a
    // given C library.
    std::srand(7);
    std::vector<uint8_t> image(RY_SSAO_ROTATION_IMAGE_BYTES);
    RySSAORotationImage(image.data());
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 32, 0};
    EXPECT_EQ(std::memcmp(image.data(), header, 18), 0);
    int distinctRed = 0, lastRed = -1;
    for (size_t i = 18; i < image.size(); i += 4) {
        // Blue and green hold a rotation's cosine and sine, stored as bytes around 128: a byte of
        // 255 means +127.
        const double x = image[i] - 128.0, y = image[i + 1] - 128.0;
        ASSERT_EQ(image[i + 3], 0) << i;
        EXPECT_NEAR(std::sqrt(x * x + y * y), 127.0, 1.5) << i;
        // Together the two bounds say 0 <= y <= x, an angle from 0 to 45 degrees. The slack of one
        // step allows for rounding to bytes.
        EXPECT_GE(y, -1.0) << i;
        EXPECT_LE(y, x + 1.0) << i;
        // Counts changes from one pixel to the next, not different values. The first pixel counts
        // too, as lastRed starts at -1, which no byte equals.
        distinctRed += image[i + 2] != lastRed;
        lastRed = image[i + 2];
    }
    EXPECT_GT(distinctRed, 100);
}

// Saves and restores the globals that decide whether the occlusion shaders are made. CreateShaders
// writes to the settings as well as reading them, so without this a test would leave the option
// off for later ones.
class LevelGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLevel_ = ryShaderLevel;
        savedSettings_ = RyEngineSettings;
        savedInputs_ = ryShaderPreambleInputs;
    }
    void TearDown() override
    {
        ryShaderLevel = savedLevel_;
        RyEngineSettings = savedSettings_;
        ryShaderPreambleInputs = savedInputs_;
    }
    int32_t savedLevel_ = 0;
    RySettings savedSettings_ = {};
    RyShaderPreambleInputs savedInputs_ = {};
};

TEST_F(LevelGuard, WithoutShaderModelThreeOrAKnownDepthKindTheOcclusionOptionIsSwitchedOff)
{
    // The first case fails on the shader level alone, the other two on the depth kind alone, so
    // each condition is shown to be enough by itself.
    struct Case {
        int32_t level;
        uint8_t depthKind;
    } cases[] = {{2, 1}, {3, 0}, {6, 4}};
    for (const Case& c : cases) {
        ryShaderLevel = c.level;
        ryShaderPreambleInputs.sceneDepthFormat = c.depthKind;
        // Set again for each case, since the previous CreateShaders cleared it and the check below
        // would then prove nothing.
        RyEngineSettings.ssaoAllowed = 1;
        RySSAOFilter filter;
        // Starts from a nonzero number so that the 0 expected below must have been written by
        // CreateShaders and is not just the default.
        filter.program = 5;
        filter.CreateShaders();
        EXPECT_EQ(filter.program, 0) << c.level << " " << int(c.depthKind);
        EXPECT_EQ(RyEngineSettings.ssaoAllowed, 0) << c.level << " " << int(c.depthKind);
    }
}

// The constructor alone fills the table. Direction i lies at i x 45 degrees: entry 2 is at 90
// degrees, so y is 1, and entry 5 at 225 degrees, so x is -0.7071.
TEST(SSAOFilter, EightDirectionsAroundTheCircle)
{
    RySSAOFilter filter;
    EXPECT_EQ(filter.directionCount, 8);
    EXPECT_FLOAT_EQ(filter.directions[0][0], 1.0f);
    EXPECT_NEAR(filter.directions[2][1], 1.0f, 1e-6f);
    EXPECT_NEAR(filter.directions[5][0], -std::sqrt(0.5f), 1e-6f);
}

// ---------------------------------------------------------------------------

void Translation(float m[16], float x, float y, float z)
{
    // Indices 0, 5, 10 and 15 are the diagonal. The offset goes in elements 12 to 14, the last
    // row, as for row vectors multiplied from the left.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

TEST(SpeedBlurFilter, MotionVectorOfTranslationsClampedInXAndYAndScaledInZ)
{
    RYSPEEDBLURPARAMETERS p;
    RySpeedBlurFilter filter;
    // The filter keeps only a pointer, so the loop can rewrite p between calls and the next call
    // sees the new values. The block must outlive its use by the filter.
    filter.parameters = &p;
    struct Case {
        float from[3], to[3], strength;
        float expected[4];
    } cases[] = {
        // Identical: no motion.
        {{1, 2, 3}, {1, 2, 3}, 1.0f, {0, 0, 0, 0}},
        // Forward travel of 5 with strength 2: only z, never clamped.
        {{0, 0, 0}, {0, 0, 5}, 2.0f, {0, 0, -0.024f * 2.0f * 5.0f, 0}},
        // Small sideways travel is scaled by 0.01 x strength.
        {{0, 0, 0}, {1, -1, 0}, 1.0f, {0.01f, -0.01f, 0, 0}},
        // Large x / w clamps to 0.02, a large negative y to -0.02.
        {{0, 0, 0}, {50, -50, 1}, 1.0f, {0.02f, -0.02f, -0.024f, 0}},
        // Backward travel takes the second branch (the other matrix's
        // origin, negated): z is 5 there too, negated to -5.
        {{0, 0, 0}, {0, 0, -5}, 1.0f, {0, 0, 0.12f, 0}},
        // Strength 0: nothing.
        {{0, 0, 0}, {9, 9, 9}, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // matrixA is the earlier transform and matrixB the later one. For the move to (50, -50,
        // 1), x would be 50 x 0.01 = 0.5 and is cut to 0.02, while z is -0.024 x 1.
        Translation(p.matrixA, c.from[0], c.from[1], c.from[2]);
        Translation(p.matrixB, c.to[0], c.to[1], c.to[2]);
        p.valueB = c.strength;
        float v[4];
        RySpeedBlurMotionVector(&filter, v);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-6f) << "to " << c.to[0] << "," << c.to[1] << "," << c.to[2] << " [" << i
                                                     << "]";
    }
}

TEST(PostMotionBlurFilter, ACameraMoveGivesTheSpeedBlurVectorOfItsTwoMatrices)
{
    float previous[16], current[16], projection[16];
    Translation(previous, 0, 0, 0);
    Translation(current, 1, 0, 0); // the camera moved: the world shifts by one
    // A translation by zero is the identity, so the projection drops out and the expected x is
    // simply 1 x 0.01.
    Translation(projection, 0, 0, 0);
    RYSPEEDBLURPARAMETERS block;
    RyPostMotionBlurMatrices(previous, current, projection, &block);
    EXPECT_EQ(block.valueB, 1.0f);
    RySpeedBlurFilter speed;
    speed.parameters = &block;
    float v[4];
    RySpeedBlurMotionVector(&speed, v);
    EXPECT_NEAR(v[0], 0.01f, 1e-6f);
    EXPECT_NEAR(v[1], 0.0f, 1e-6f);
    // A still camera: no motion.
    RyPostMotionBlurMatrices(current, current, projection, &block);
    // speed still points at the same block, which the call above has refilled, so no new
    // assignment is needed.
    RySpeedBlurMotionVector(&speed, v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
}

// ---------------------------------------------------------------------------

TEST(MotionAccumFilter, WeightsFollowThePowerCurveAndTheRunningFactorsAverage)
{
    // Both arrays need room for 32 entries whatever the group count, as that is the upper clamp of
    // K.
    float w[32], f[32];
    RyMotionAccumWeights(4, 1.0f, w, f);
    // With p = 1 the raw weights are 1/4, 2/4, 3/4 and 1, whose sum is 2.5, giving 0.1 to 0.4. The
    // second factor is 0.2 / (0.1 + 0.2) = 2/3.
    const float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float factors[4] = {1.0f, 2.0f / 3.0f, 0.5f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w[i], weights[i], 1e-6f) << i;
        EXPECT_NEAR(f[i], factors[i], 1e-6f) << i;
    }
    // Exponent 0 turns each power into 1, so the weights are equal and the factors 1, 1/2, 1/3 and
    // so on form a plain running average.
    RyMotionAccumWeights(5, 0.0f, w, f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(w[i], 0.2f, 1e-6f) << i;
        EXPECT_NEAR(f[i], 1.0f / float(i + 1), 1e-6f) << i;
    }
    // Blending group results in order with the factors gives the weighted mean.
    RyMotionAccumWeights(3, 2.0f, w, f);
    const float groups[3] = {10.0f, 20.0f, 40.0f};
    float blended = 0.0f, mean = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The first factor is 1, so whatever was in the accumulator is discarded. Here the weights
        // are 1/14, 4/14 and 9/14, and the blend goes 10, 18, 32.142857, which equals the weighted
        // mean.
        blended = groups[i] * f[i] + blended * (1.0f - f[i]);
        mean += groups[i] * w[i];
    }
    EXPECT_NEAR(blended, mean, 1e-4f);
    // The cache answers what it stored, and a reset forgets it.
    EXPECT_FLOAT_EQ(RyMotionAccumPower(0.5f, 2.0f), 0.25f);
    RyMotionAccumCacheReset();
    // Same x as before but another exponent: a stale entry would answer 0.25 here.
    EXPECT_FLOAT_EQ(RyMotionAccumPower(0.5f, 3.0f), 0.125f);
}

// Points the global device at a recorder, so that tests can run Render and then inspect the calls
// it made.
class PostFxRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCache_ = ryStateCacheEnabled;
        ryDevice = &device_;
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = &device_;
        // The edge filter's half-pixel offsets are derived from this size, so the expected values
        // in its test depend on it.
        ryDeviceRecord.backBufferWidth = 1280;
        ryDeviceRecord.backBufferHeight = 720;
        RyStateCacheReset();
        ryStateCacheEnabled = 0;
        ryPassMode = 4;
        RyRenderEventReset();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the globals must not keep
        // its address.
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        RyStateCacheReset();
        ryStateCacheEnabled = savedCache_;
        ryPassMode = 0;
        ryTargetOutput = RyTargetOutput{};
        RyRenderEventReset();
    }
    // The floats of the last constant write at a register.
    std::vector<float> Constants(const char* call, uint64_t reg) const
    {
        std::vector<float> out;
        // Walks the whole list and lets later matches overwrite earlier ones; the result is empty
        // if nothing matched. Only a write that starts at the register counts, not one that starts
        // lower and runs across it.
        for (const rytest::Call& c : device_.calls)
            if (c.name == call && c.args[0].u == reg)
                out = c.floats;
        return out;
    }
    rytest::RecordingDevice device_;
    uint8_t savedCache_ = 1;
};

// Two groups of two frames make a cycle of four. Create is not called, so the test reads the
// parameters that Render leaves behind, not pixels.
TEST_F(PostFxRecording, AccumulationGroupsAndTheCycle)
{
    RyMotionAccumFilter filter;
    filter.groupCount = 2;
    filter.exponent = 1.0f;
    filter.subSamples = 2;
    filter.cycleLength = 4;
    struct Step {
        float groupY;
        bool result;
        float factor;
    } steps[] = {{0.0f, false, 0}, {1.0f, true, 1.0f / 3.0f * 3.0f}, {0.0f, false, 0}, {1.0f, true, 2.0f / 3.0f}};
    // K = 2, p = 1: weights 1/3, 2/3; factors 1 and 2/3.
    steps[1].factor = 1.0f;
    // Eight frames are two full cycles, which checks that the index wraps from 3 to 0 and that the
    // second cycle repeats the first.
    for (int frame = 0; frame < 8; ++frame) {
        const Step& s = steps[frame % 4];
        SCOPED_TRACE(frame);
        // Checked before the call, because Render advances the index.
        EXPECT_EQ(filter.frameIndex, frame % 4);
        filter.Render();
        // The first parameter is 1 / S, here 1/2. The second is 0 on the first frame of a group,
        // which starts it afresh, and 1 on a frame that adds to it.
        EXPECT_FLOAT_EQ(filter.lastGroupParams[0], 0.5f);
        EXPECT_FLOAT_EQ(filter.lastGroupParams[1], s.groupY);
        EXPECT_EQ(filter.lastDrewResult != 0, s.result);
        if (s.result) {
            // The first group's result gets factor 1 and replaces the old cycle; the second gets
            // 2/3 and keeps 1/3 of what is there.
            EXPECT_NEAR(filter.lastResultParams[0], s.factor, 1e-6f);
            EXPECT_NEAR(filter.lastResultParams[1], 1.0f - s.factor, 1e-6f);
        }
    }
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    // One sub-sample: every frame starts its group.
    filter.subSamples = 1;
    filter.frameIndex = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // With one sub-sample a frame also ends its group, so the share is 1 and the result is
        // drawn each time.
        filter.Render();
        EXPECT_EQ(filter.lastGroupParams[1], 0.0f);
        EXPECT_FLOAT_EQ(filter.lastGroupParams[0], 1.0f);
        EXPECT_TRUE(filter.lastDrewResult);
    }
}

TEST(EdgeAAFilter, HalfPixelOffsetsOfTheOutput)
{
    float o[4];
    RyEdgeAAHalfPixelOffsets(1280, 720, o);
    // Half a pixel is 0.5 / 1280 across and 0.5 / 720 down. The two pairs differ only in the sign
    // of x.
    EXPECT_NEAR(o[0], -0.000390625f, 1e-9f);
    EXPECT_NEAR(o[1], 0.000694444f, 1e-9f);
    EXPECT_NEAR(o[2], 0.000390625f, 1e-9f);
    EXPECT_NEAR(o[3], 0.000694444f, 1e-9f);
}

TEST_F(PostFxRecording, EdgeAAWritesItsOffsetsAndFilterVector)
{
    RyEdgeAAFilter filter;
    filter.Render();
    const std::vector<float> offsets = Constants("SetVertexShaderConstantF", 20);
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_NEAR(offsets[0], -0.5f / 1280.0f, 1e-9f);
    EXPECT_NEAR(offsets[1], 0.5f / 720.0f, 1e-9f);
    const std::vector<float> params = Constants("SetPixelShaderConstantF", 0);
    EXPECT_EQ(params, (std::vector<float>{12.0f, 0.0f, 0.99f, 1.0f}));
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

// Two split-screen views side by side: each view's pass hands the program its
// own rectangle of the frame, not the whole viewport's.
TEST_F(PostFxRecording, EdgeAAMapsEachViewThroughItsOwnRectangle)
{
    // The rectangle is a global, so it is put back at the end. The checks in between are EXPECTs,
    // which do not leave the function early and so cannot skip that.
    const float saved[4] = {ryPostColour[0], ryPostColour[1], ryPostColour[2], ryPostColour[3]};
    const float views[2][4] = {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}};
    RyEdgeAAFilter filter;
    for (const auto& view : views) {
        std::memcpy(ryPostColour, view, sizeof view);
        // Emptied for each view, or the left view's upload would be counted again for the right
        // one.
        rytest::Doubles().uniforms.clear();
        filter.Render();
        int found = 0;
        for (const rytest::UniformUpload& u : rytest::Doubles().uniforms) {
            if (u.id != SEMANTIC_VIEWPORT_SCALEBIAS)
                continue;
            ++found;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(u.values[i], view[i]) << i;
        }
        // Without this count a pass that uploads no rectangle would go unnoticed, as the loop
        // would have nothing to compare.
        EXPECT_EQ(found, 1);
    }
    std::memcpy(ryPostColour, saved, sizeof saved);
    rytest::Doubles().uniforms.clear();
}

TEST(LensFilter, RadialCubicRootAndTheProgramParameters)
{
    for (float k : {0.0f, 0.1f, -0.1f, 0.004f, 1.0f}) {
        float x = 0.6f, y = 0.8f; // r = 1
        // The function is called without a filter, so it must not depend on one.
        RyRadialCubicDistort(nullptr, &x, &y, k);
        const float t = std::sqrt(x * x + y * y);
        // Puts the new length back into the cubic, which should return the old radius of 1. For k
        // = 1 the length is about 0.682, for k = -0.1 about 1.153.
        EXPECT_NEAR(k * t * t * t + t, 1.0f, 1e-5f) << k;
        EXPECT_NEAR(y / x, 0.8f / 0.6f, 1e-5f) << k; // radial
    }
    float p[4];
    RyLensParams(0.0f, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    RyLensParams(-0.2f, p);
    EXPECT_LT(p[0], 1.0f); // pincushion pulls (1, 0) outward
    // The size of k is passed without its sign; the sign is expressed by which of the two programs
    // is bound.
    EXPECT_FLOAT_EQ(p[2], 0.2f);
    RyLensParams(0.2f, p);
    EXPECT_GT(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[0], p[1]);
}

TEST_F(PostFxRecording, LensDrawsAPlainCopyForSmallDistortionsElseThroughItsProgram)
{
    RyLensFilter filter;
    // The numbers only have to differ from each other and from 0, so that lastProgram tells which
    // path was taken.
    filter.programPlus = 11;
    filter.programMinus = 12;
    struct Case {
        float k;
        int32_t program;
    } cases[] = {{0.004f, 0}, {-0.005f, 0}, {0.006f, 11}, {-0.006f, 12}};
    // Sizes up to and including 0.005 take the plain copy. Beyond that a positive k selects the
    // plus program and a negative one the minus program.
    for (const Case& c : cases) {
        filter.block.barrelDistortion = c.k;
        // Drops the calls of the previous case, since Constants searches the whole list and would
        // find an older write.
        device_.Clear();
        filter.Render();
        EXPECT_EQ(filter.lastProgram, c.program) << c.k;
        EXPECT_EQ(Constants("SetVertexShaderConstantF", 0).empty(), c.program == 0) << c.k;
    }
}

// ---------------------------------------------------------------------------
// On the emulated device.

class PostFxDevice : public ry::test::TexDeviceTest {};

TEST_F(PostFxDevice, RingNoiseIsTheSameOnEveryRunAndTheAccumulationTexturesAreAnEighth)
{
    std::string noise[2];
    for (std::string& n : noise) {
        RyRingEffectFilter filter;
        {
            RyGLContextSection section;
            filter.CreateTargets(1280, 720);
        }
        ASSERT_NE(filter.noiseTexture, nullptr);
        n = ReadLevel(filter.noiseTexture, 0, 0, 64 * 64 * 4);
        ASSERT_EQ(n.size(), size_t(64 * 64 * 4));
        for (auto& pair : filter.accumulation)
            for (RyTexture* t : pair) {
                ASSERT_NE(t, nullptr);
                // An eighth of 1280 x 720 is 160 x 90.
                EXPECT_EQ(t->width, 160);
                EXPECT_EQ(t->height, 90);
            }
        // The member's default is 0, so this value is set by CreateTargets.
        EXPECT_EQ(filter.currentPair, 1);
        EXPECT_EQ(filter.secondIndex, 0);
        ASSERT_NE(filter.glassTarget, nullptr);
        EXPECT_EQ(filter.glassTarget->width, 512);
        RyGLContextSection section;
        // The test destroys the textures itself, round by round; the noise compared afterwards is
        // a copy held in the strings.
        RyTexDestroy(filter.noiseTexture);
        RyTexDestroy(filter.glassTarget);
        for (auto& pair : filter.accumulation)
            for (RyTexture* t : pair)
                RyTexDestroy(t);
    }
    EXPECT_EQ(noise[0], noise[1]);
    // Row r starts from the generator seeded with r: (255, next, next, 255).
    uint32_t state = 3u * 1664525u + 1013904223u;
    const size_t row3 = 3 * 64 * 4;
    EXPECT_EQ(uint8_t(noise[0][row3]), 255);
    // Only the low byte of the generator's state is stored: for row 3 one step gives 1018897798,
    // whose low byte is 134.
    EXPECT_EQ(uint8_t(noise[0][row3 + 1]), uint8_t(state));
    EXPECT_EQ(uint8_t(noise[0][row3 + 3]), 255);
}

TEST_F(PostFxDevice, AccumulationTexturesAreMadeKeptAndReleasedOnce)
{
    RyMotionAccumFilter filter;
    RyGLContextSection section;
    // The pointers are still null here, and Release must cope with that.
    filter.Release(); // before Create: nothing
    filter.Create(32, 16, nullptr);
    for (RyTexture* t : {filter.result, filter.accumA, filter.accumB}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 32);
        EXPECT_EQ(t->kept, 1);
        EXPECT_EQ(t->format, 8u);
        ASSERT_NE(t->hardwareRecord, nullptr);
        EXPECT_EQ(t->hardwareRecord->samplerPair[0], 0x012449D0u);
        EXPECT_EQ(t->hardwareRecord->samplerPair[1], 0u);
        EXPECT_EQ(t->hardwareRecord->screenDivisor, 1u);
    }
    filter.Release();
    // Release has to clear the pointers as well, so that a second call finds nothing left to free.
    EXPECT_EQ(filter.result, nullptr);
    EXPECT_EQ(filter.accumB, nullptr);
}

TEST_F(PostFxDevice, TheRotationTextureIsReadFromItsImage)
{
    RySSAOFilter filter;
    {
        RyGLContextSection section;
        filter.Create(64, 64, nullptr);
    }
    ASSERT_NE(rySSAORotationTexture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(rySSAORotationTexture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    RyGLContextSection section;
    // Create leaves the texture in a global that outlives the filter, so the test drops the
    // reference and clears the pointer to keep later code from using a released texture.
    rySSAORotationTexture->Release();
    rySSAORotationTexture = nullptr;
}

} // namespace
