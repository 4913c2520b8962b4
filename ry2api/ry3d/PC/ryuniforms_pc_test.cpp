/*
 * Checks the uniform routines against two recorders: the fixture's device logs direct register
 * writes, and rytest::Doubles() logs uploads made by semantic. Each test sets the globals it
 * depends on, calls a routine and compares the recorded counts, registers and values. The routines
 * keep state between calls, so the fixture clears their caches first and several tests rely on the
 * order of their own calls.
 */
#include "ry2api/ry3d/PC/ryuniforms_pc.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Points the global device at a recorder and restores the shader level afterwards, since tests
// change it freely.
class UniformsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rytest::Doubles().Reset();
        ryDevice = &device_;
        savedLevel_ = ryShaderLevel;
        // The caches outlive a test; without this, an upload could be skipped because an earlier
        // test had sent the same values.
        RyUniformCachesInvalidate();
        // With no material the shine matrix is only left pending, so it adds nothing to the upload
        // counts.
        ryCurrentMaterial = nullptr;
        ryCurrentPassKind = 0;
    }
    void TearDown() override
    {
        ryDevice = nullptr;
        ryShaderLevel = savedLevel_;
        // The light set test points this global at its own locals, which are gone by now.
        ryCurrentLightSet = nullptr;
    }
    rytest::RecordingDevice device_;
    int32_t savedLevel_ = 1;
};

// Covers where an upload starts, how many vectors it sends, the transposition and the classes that
// are ignored.
TEST_F(UniformsTest, ParameterUploadByClass)
{
    // The first row is clipped: matrix 1 starts at 10 + 4 = 14, and only 4 of the 8 registers
    // remain for the two matrices asked for. The vector rows start at base plus first, so 10 + 2 =
    // 12.
    struct Case {
        const char* name;
        uint32_t cls, stage, registers, first, count;
        const char* call;
        uint64_t start, vectors;
    } cases[] = {
        {"class 3 matrices", 3, 1, 8, 1, 2, "SetVertexShaderConstantF", 14, 4},
        {"class 1 vectors", 1, 2, 8, 2, 3, "SetPixelShaderConstantF", 12, 3},
        {"class 2 vectors", 2, 1, 8, 0, 1, "SetVertexShaderConstantF", 10, 1},
    };
    float data[32 * 16] = {};
    data[1] = 5.0f; // element (0, 1) of the first matrix
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_.Clear();
        // Packs the words as the upload unpacks them: register count in the low byte, class from
        // bit 26, stage from bit 29.
        RyShaderParam p{10, c.registers | (c.cls << 26) | (c.stage << 29)};
        RyShaderParamUpload(&p, c.first, c.count, data);
        ASSERT_EQ(device_.calls.size(), 1u);
        EXPECT_EQ(device_.calls[0].name, c.call);
        EXPECT_EQ(device_.calls[0].args[0].u, c.start);
        EXPECT_EQ(device_.calls[0].args[2].u, c.vectors);
    }
    // Matrices are transposed.
    device_.Clear();
    RyShaderParam p{0, 8 | (3u << 26) | (1u << 29)};
    RyShaderParamUpload(&p, 0, 1, data);
    // Row 0, column 1 moves to row 1, column 0, which is float 4.
    EXPECT_EQ(device_.calls[0].floats[4], 5.0f);
    // Unknown classes send nothing.
    device_.Clear();
    RyShaderParam other{0, 8 | (6u << 26)};
    RyShaderParamUpload(&other, 0, 1, data);
    EXPECT_TRUE(device_.calls.empty());
}

// Level 4 selects the pixel shader semantics. Set b differs from a in one colour only, so its new
// address triggers an upload while its equal directions reduce it to the colours.
TEST_F(UniformsTest, LightSetSendsColoursOnlyWhenTheDirectionsAreUnchanged)
{
    ryShaderLevel = 4;
    RyObjectLightSet a{}, b{};
    a.directions[0][0] = 1.0f;
    b = a;
    b.colours[1][0] = 0.5f;
    ryCurrentLightSet = &a;
    RyLightSetUpload();
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTPARAMS_PS), 1u);
    ryCurrentLightSet = &b;
    RyLightSetUpload();
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTPARAMS_PS), 1u);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_LIGHTCOLORS_PS), 1u);
    // The same set again with an unchanged version uploads nothing.
    RyLightSetUpload();
    EXPECT_EQ(rytest::Doubles().uniforms.size(), 2u);
    // Version 2 never uploads.
    ryLightSetVersion = 2;
    RyLightSetUpload();
    EXPECT_EQ(rytest::Doubles().uniforms.size(), 2u);
    // The fixture does not reset the version, so it is put back here for later tests.
    ryLightSetVersion = 0;
}

// Changing the fourth weight causes no second upload yet still reaches rySkinBlendWeights;
// changing the second weight does cause one.
TEST_F(UniformsTest, FastBlendComparesOnlyTheFirstTwoWeights)
{
    float w[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    RyFastBlendUpload(w);
    w[3] = 0.9f;
    RyFastBlendUpload(w);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_FASTBLENDWEIGHTS), 1u);
    EXPECT_EQ(rySkinBlendWeights[1], 0.9f);
    w[1] = 0.5f;
    RyFastBlendUpload(w);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_FASTBLENDWEIGHTS), 2u);
}

// Follows one slot through three calls, each starting from the value the previous one stored.
TEST_F(UniformsTest, ExposureWithBothFlagsKeepsTheSlotAndHalves)
{
    ryShaderLevel = 4;
    ryExposureValue[1] = 1.6f;
    RyExposureObject object{{1.0f, 1.0f, 1.0f}};
    RyExposureObject* objects[] = {&object};
    RyExposureContext context{0x80FF4020u, 0, 0.0f, 0.0f, 1, objects};
    // The value 0 keeps the slot's 1.6. At scale 2 the vector becomes 1.6, 0.8, 0.5 and, above
    // level 2, a last component of 1.
    RyExposureUpload(&context, 1, 1, 1, 0.0f);
    const rytest::UniformUpload* u = rytest::Doubles().Last(SEMANTIC_EXPOSURE);
    ASSERT_NE(u, nullptr);
    EXPECT_FLOAT_EQ(u->values[0], 1.6f);
    EXPECT_FLOAT_EQ(u->values[1], 0.8f);
    EXPECT_FLOAT_EQ(u->values[2], 0.5f);
    EXPECT_FLOAT_EQ(u->values[3], 1.0f);
    // 0xFF, 0x40 and 0x20 halve to 0x7F, 0x20 and 0x10, while the top byte 0x80 stays.
    EXPECT_EQ(context.colour, 0x807F2010u);
    EXPECT_FLOAT_EQ(object.colour[0], 0.8f);
    EXPECT_EQ(ryExposureScale[1], 2.0f);
    // A clamp keeps the value within its range.
    context.clamp = 1;
    context.minimum = 0.5f;
    context.maximum = 1.0f;
    // The requested 3.0 is cut to the maximum of 1.0, and that is what the slot keeps.
    RyExposureUpload(&context, 1, 1, 1, 3.0f);
    EXPECT_FLOAT_EQ(ryExposureValue[1], 1.0f);
    // Not extended: the slot becomes 1.0 and the scale stays 1.
    RyExposureUpload(&context, 1, 1, 0, 0.0f);
    EXPECT_FLOAT_EQ(rytest::Doubles().Last(SEMANTIC_EXPOSURE)->values[1], 1.0f);
}

// Five states round up to two vectors, and a table of twelve stops at eight. Each vector is
// recorded as its own upload.
TEST_F(UniformsTest, VertexGroupsAndOffsetTableCountElements)
{
    float vectors[64 * 4] = {};
    RyVertexGroupStates states{5, 0, vectors};
    RyVertexGroupStatesUpload(&states);
    EXPECT_EQ(rytest::Doubles().Count(SEMANTIC_VERTEXGROUP_STATES), 2u);
    RyOffsetTable table{12, vectors};
    RyOffsetTableUpload(&table);
    EXPECT_EQ(rytest::Doubles().Count(77), 8u);
}

// The second word is checked twice: as an integer in ryTintWordB and, bit for bit, as the vector's
// last float, where 0x3F800000 reads 1.0.
TEST_F(UniformsTest, TintSendsTheVectorAndStoresTheWords)
{
    RyTintRecord tint{3, 0x3F800000u, 0.1f, 0.2f, 0.3f};
    RyTintUpload(&tint);
    const rytest::UniformUpload* u = rytest::Doubles().Last(SEMANTIC_KTINT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->values[0], 0.1f);
    EXPECT_EQ(u->values[3], 1.0f);
    EXPECT_EQ(ryTintWordA, 3u);
    EXPECT_EQ(ryTintWordB, 0x3F800000u);
}

// Each row pairs a record's kinds with the length of its second block. The first block is always
// three vectors at register 150, so the second starts at 153.
TEST_F(UniformsTest, LightRecordSendsTheBlocksByTheirVectorCounts)
{
    struct Case {
        int32_t type, kind, sub;
        RyCascadeBlockKind block;
        uint64_t vectors;
    } cases[] = {
        {0, 0, 0, RY_CASCADE_BLOCK_SLICES, 15}, {0, 0, 2, RY_CASCADE_BLOCK_WARPED, 18},
        {0, 1, 3, RY_CASCADE_BLOCK_RINGS, 12},  {0, 5, 0, RY_CASCADE_BLOCK_FACE, 5},
        {1, 2, 0, RY_CASCADE_BLOCK_SPOT, 5},    {1, 3, 0, RY_CASCADE_BLOCK_POINT_CUBE, 6},
        {1, 4, 0, RY_CASCADE_BLOCK_POINT_PAIR, 6}, {2, 7, 0, RY_CASCADE_BLOCK_SPOT, 5},
        {1, 0, 0, RY_CASCADE_BLOCK_NONE, 0},
    };
    for (const Case& c : cases) {
        // Labels a failing row by its digits: type 1, kind 4, sub 0 prints 140.
        SCOPED_TRACE(c.type * 100 + c.kind * 10 + c.sub);
        device_.Clear();
        RyLightRenderRecord r{};
        r.type = c.type;
        r.shadowKind = c.kind;
        r.shadowSubKind = c.sub;
        r.cascadeBlockKind = c.block;
        r.common.strength = 0.7f;
        r.cascade.slices.thresholds[0] = 2.5f;
        RyLightRecordUpload(&r, 150);
        auto calls = device_.Named("SetPixelShaderConstantF");
        // A row with zero vectors must produce the first write alone.
        ASSERT_EQ(calls.size(), c.vectors ? 2u : 1u);
        EXPECT_EQ(calls[0].args[0].u, 150u);
        EXPECT_EQ(calls[0].args[2].u, 3u);
        EXPECT_EQ(calls[0].floats[0], 0.7f);
        if (c.vectors) {
            EXPECT_EQ(calls[1].args[0].u, 153u);
            EXPECT_EQ(calls[1].args[2].u, c.vectors);
        }
    }
}

} // namespace
