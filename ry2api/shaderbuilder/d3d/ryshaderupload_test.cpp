// Uniform upload by id, shader programs from precompiled code and the small
// numeric routines of the constant code.

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/shaderbuilder/d3d/ryshadernumerics.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include "Pellum/Win32Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using rytest::RecordingDevice;
using Tevra::IDirect3DPixelShader9;
using Tevra::IDirect3DVertexShader9;

// Writes one uniform record by hand. A register of -1 means the stage has none, and clearing the
// record first also leaves it not fixed.
void SetRecord(uint32_t id, int32_t scope, int32_t vreg, int32_t preg, int32_t registers, int32_t perElement)
{
    RyUniformRecord& u = ryUniformTable[id];
    std::memset(&u, 0, sizeof u);
    u.id = int32_t(id);
    u.scope = scope;
    u.vertexRegister = vreg;
    u.pixelRegister = preg;
    u.registerCount = registers;
    u.registersPerElement = perElement;
    u.arrayCount = -1;
}

// The uniform table and the device pointer are globals, so each test starts from an empty table
// and leaves one behind. The pointer is cleared before the recording device it refers to is
// destroyed.
class UniformUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
        ryDevice = &device_;
    }
    void TearDown() override
    {
        ryDevice = nullptr;
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    }
    RecordingDevice device_;
};

TEST_F(UniformUpload, WorldMatrixIsTransposedSoTheTranslationEndsInW)
{
    SetRecord(18, RY_UNIFORM_SCOPE_VERTEX, 4, -1, 4, 4);
    // The translation sits in elements 12 to 14. After the transpose it must appear at 3, 7 and
    // 11, the last float of each of the first three registers.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    EXPECT_EQ(RyShaderSetUniform(0, 18, world), D3D_OK);
    auto calls = device_.Named("SetVertexShaderConstantF");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].u, 4u);
    ASSERT_EQ(calls[0].floats.size(), 16u);
    EXPECT_EQ(calls[0].floats[3], 5.0f);
    EXPECT_EQ(calls[0].floats[7], 6.0f);
    EXPECT_EQ(calls[0].floats[11], 7.0f);
    EXPECT_EQ(calls[0].floats[15], 1.0f);
    // The record names only the vertex stage, so the pixel stage must stay untouched.
    EXPECT_EQ(device_.Count("SetPixelShaderConstantF"), 0u);
}

TEST_F(UniformUpload, StagesDecideTheCallsVertexFirst)
{
    SetRecord(0, RY_UNIFORM_SCOPE_VERTEX | RY_UNIFORM_SCOPE_PIXEL, 10, 3, 1, 1);
    SetRecord(1, RY_UNIFORM_SCOPE_PIXEL, -1, 7, 2, 1);
    // Both registers are valid but the scope is 0, which shows that scope alone can stop the
    // upload.
    SetRecord(2, 0, 1, 1, 1, 1);
    const float v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(RyShaderSetUniform(0, 0, v), D3D_OK);
    ASSERT_EQ(device_.calls.size(), 2u);
    EXPECT_EQ(device_.calls[0].name, "SetVertexShaderConstantF");
    EXPECT_EQ(device_.calls[0].args[0].u, 10u);
    EXPECT_EQ(device_.calls[1].name, "SetPixelShaderConstantF");
    EXPECT_EQ(device_.calls[1].args[0].u, 3u);

    device_.Clear();
    RyShaderSetUniform(0, 1, v);
    ASSERT_EQ(device_.calls.size(), 1u);
    EXPECT_EQ(device_.calls[0].name, "SetPixelShaderConstantF");
    // Two registers of four floats each.
    EXPECT_EQ(device_.calls[0].floats.size(), 8u);

    // No stage: nothing sent, -1.
    device_.Clear();
    EXPECT_EQ(RyShaderSetUniform(0, 2, v), -1);
    EXPECT_TRUE(device_.calls.empty());
}

TEST_F(UniformUpload, ArrayElementsAreSentUntransposedFromTheirOwnRegisters)
{
    // 96 registers at four per element make an array of 24 matrices.
    SetRecord(25, RY_UNIFORM_SCOPE_VERTEX, 20, -1, 96, 4);
    float m[32];
    for (int i = 0; i < 32; ++i)
        m[i] = float(i);
    // The expected register is 20 + start * 4, so start 2 gives 28. Each matrix adds 16 floats,
    // and the source holds 32 to cover the largest case.
    struct Case {
        uint32_t start, count;
        uint64_t reg;
        size_t floats;
    } cases[] = {{0, 1, 20, 16}, {2, 1, 28, 16}, {1, 2, 24, 32}};
    for (const Case& c : cases) {
        device_.Clear();
        RyShaderSetUniformArray(25, c.start, c.count, m);
        auto calls = device_.Named("SetVertexShaderConstantF");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args[0].u, c.reg) << c.start;
        ASSERT_EQ(calls[0].floats.size(), c.floats);
        // The values count up from 0 whatever the start: start moves the target register and not
        // the place read in the source.
        for (size_t i = 0; i < c.floats; ++i)
            EXPECT_EQ(calls[0].floats[i], float(i));
    }
}

TEST_F(UniformUpload, AMatrixArrayThroughTheSingleValueCallSendsOneMatrix)
{
    // The whole-value call transposes one 4x4 matrix; it never reads past it.
    SetRecord(25, RY_UNIFORM_SCOPE_VERTEX, 20, -1, 96, 4);
    float m[16] = {};
    RyShaderSetUniform(0, 25, m);
    auto calls = device_.Named("SetVertexShaderConstantF");
    ASSERT_EQ(calls.size(), 1u);
    // The record lists 96 registers, which would need 384 floats; only four registers may be sent
    // from this 16-float source.
    EXPECT_EQ(calls[0].floats.size(), 16u);
}

TEST_F(UniformUpload, HasUniformAsksTheTableOrTheBoundObject)
{
    // Record 80 is marked fixed and has a vertex register, so it is answered from the table alone.
    // Record 52 is not fixed and needs a bound object.
    SetRecord(80, RY_UNIFORM_SCOPE_VERTEX, 100, -1, 96, 4);
    ryUniformTable[80].fixed = 1;
    SetRecord(52, RY_UNIFORM_SCOPE_PIXEL, -1, -1, 1, 1);
    EXPECT_TRUE(RyShaderHasUniform(80)); // a fixed register in every shader
    EXPECT_FALSE(RyShaderHasUniform(52)); // no object bound
    EXPECT_FALSE(RyShaderHasUniform(149));

    RyShaderManagerPC manager;
    manager.objects = ryShaderTable.entries;
    // The manager is a local, so the global pointer must be put back before it goes out of scope.
    RyShaderManagerPC* previous = ryShaderManager;
    ryShaderManager = &manager;
    RyShaderObjectPC& o = ryShaderTable.entries[7];
    RyShaderObjectReset(&o);
    o.flags = RY_SHADER_FLAG_COLOUR | RY_SHADER_FLAG_NORMAL;
    manager.current = &o;
    // An object is bound now, but its reset slot has no register yet.
    EXPECT_FALSE(RyShaderHasUniform(52));
    // Register 4 stands in for what binding a shader's constants would record.
    o.slots[52].reg = 4;
    EXPECT_TRUE(RyShaderHasUniform(52));
    EXPECT_EQ(RyShaderOutputFlags(7), RY_SHADER_FLAG_COLOUR | RY_SHADER_FLAG_NORMAL);
    // Id 0 means no shader and 2000 lies above the highest id; both give no flags.
    EXPECT_EQ(RyShaderOutputFlags(0), 0u);
    EXPECT_EQ(RyShaderOutputFlags(2000), 0u);
    // Entry 7 belongs to the global table, so it is cleaned for later tests. The checks above are
    // EXPECTs, which do not end the test on failure, so this cleanup still runs.
    RyShaderObjectReset(&o);
    o.flags = 0;
    ryShaderManager = previous;
}

// Program records outlive a test, so they are reset on both sides of each one. Ids therefore start
// again from 1, which the tests on the limit and on failure rely on.
class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyShaderProgramsReset();
        ryDevice = &device_;
    }
    void TearDown() override
    {
        RyShaderProgramsReset();
        ryDevice = nullptr;
    }
    // Answers each creation with a distinct non-null shader made from its code address.
    class CreatingDevice : public RecordingDevice {
    public:
        // The base call records the creation, then the result is replaced. The pointer is only a
        // tag made from the code address: equal code gives equal tags, different words give
        // different ones, and it must never be dereferenced.
        HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out) override
        {
            RecordingDevice::CreateVertexShader(code, out);
            *out = failVertex ? nullptr : reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(code) | 1);
            // A failure is still recorded by the base class, so failed attempts count as calls.
            return failVertex ? D3DERR_INVALIDCALL : D3D_OK;
        }
        HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out) override
        {
            RecordingDevice::CreatePixelShader(code, out);
            *out = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t(code) | 1);
            return D3D_OK;
        }
        bool failVertex = false;
    };
    CreatingDevice device_;
    // Tests tell programs apart by the addresses of these words, not by their contents.
    uint32_t codes_[256] = {};
};

TEST_F(Programs, SharedVertexCodeMakesOneShaderAndTwoRecords)
{
    const int32_t a = RyShaderProgramCreate(&codes_[0], &codes_[1]);
    const int32_t b = RyShaderProgramCreate(&codes_[0], &codes_[2]);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // The tag comes from the code address, so equal pointers here mean the same vertex code was
    // used.
    EXPECT_EQ(RyShaderProgramGet(a)->vertexShader, RyShaderProgramGet(b)->vertexShader);
    EXPECT_NE(RyShaderProgramGet(a)->pixelShader, RyShaderProgramGet(b)->pixelShader);
    // Two requests share one vertex shader, while their different pixel codes need two creations.
    EXPECT_EQ(device_.Count("CreateVertexShader"), 1u);
    EXPECT_EQ(device_.Count("CreatePixelShader"), 2u);
}

TEST_F(Programs, The201stRequestReturnsNull)
{
    // The pixel code index runs through 1..50 and repeats, so the 200 requests use only 50
    // different pairs. The limit is therefore on records, not on distinct shaders.
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(RyShaderProgramCreate(&codes_[0], &codes_[1 + i % 50]), 0) << i;
    // This pair was already accepted at i = 0, so a repeated request needs a new record and is
    // refused once all are taken.
    EXPECT_EQ(RyShaderProgramCreate(&codes_[0], &codes_[1]), 0);
    // Valid ids are 1 to 200; the values on either side give null.
    EXPECT_EQ(RyShaderProgramGet(0), nullptr);
    EXPECT_EQ(RyShaderProgramGet(201), nullptr);
}

TEST_F(Programs, AFailedShaderReservesNothingAndIsTriedAgain)
{
    device_.failVertex = true;
    EXPECT_EQ(RyShaderProgramCreate(&codes_[5], &codes_[6]), 0);
    device_.failVertex = false;
    const int32_t p = RyShaderProgramCreate(&codes_[5], &codes_[6]);
    EXPECT_EQ(p, 1); // the first record: the failure reserved none
    // One failed attempt and one retry: a failed vertex shader is not remembered as a result.
    EXPECT_EQ(device_.Count("CreateVertexShader"), 2u);
    EXPECT_EQ(device_.Count("CreatePixelShader"), 1u); // the pixel shader was kept
}

TEST(ShaderNumerics, SineCosineAndEulerIdentity)
{
    // 0x4000 is 16384 of 65536 units, a quarter turn, where the sine is 1.
    EXPECT_NEAR(RySinAngle(0x4000), 1.0f, 1e-6f);
    EXPECT_NEAR(RyCosAngle(0), 1.0f, 1e-6f);
    const int32_t zeros[3] = {0, 0, 0};
    float m[16];
    RyEulerToMatrix16(m, zeros);
    // Indices divisible by 5 are the diagonal of a 4x4 matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f) << i;
    // A quarter turn about y alone: row 0 becomes (0, 0, -1).
    const int32_t y[3] = {0, 0x4000, 0};
    // Here cy is 0 and sy is 1 while the x and z cosines are 1, so element 2 is -cx * sy = -1 and
    // element 8 is sy * cz = 1.
    RyEulerToMatrix16(m, y);
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[2], -1.0f, 1e-5f);
    EXPECT_NEAR(m[8], 1.0f, 1e-5f);
}

TEST(ShaderNumerics, RadialCubicDistortSolvesTheCubic)
{
    // Empties the cache once, before both passes, so that the first pass has to compute its root.
    RyRadialCubicCacheReset();
    // The point (0.6, 0.8) has length 1 like (1, 0), so it is scaled by the same 1.4656, to about
    // 0.8794 and 1.1725.
    struct Case {
        float x, y, k, ex, ey;
    } cases[] = {
        {1, 0, 1, 1.4656f, 0},     // t^3 + t = 1: t = 0.6823, r / t
        {0, 1, -1, 0, 0.6823f},    // negative k scales by t / r
        {0.6f, 0.8f, 1, 0.8794f, 1.1725f},
        {0, 0, 1, 0, 0},           // no length, no change
        {0.5f, 0.5f, 0, 0.5f, 0.5f}, // no distortion to solve
    };
    for (int pass = 0; pass < 2; ++pass) // the second pass reads the cached roots
        for (const Case& c : cases) {
            // The routine edits the point in place, so each run works on copies.
            float x = c.x, y = c.y;
            RyRadialCubicDistort(nullptr, &x, &y, c.k);
            // The tolerance leaves room for the cube root's rounded exponent of 0.3333.
            EXPECT_NEAR(x, c.ex, 2e-3f) << c.x << "," << c.y << " k " << c.k;
            EXPECT_NEAR(y, c.ey, 2e-3f) << c.x << "," << c.y << " k " << c.k;
        }
}

// Builds an object that uses only the water uniform, and two materials that differ in speed and
// amplitude. The shared water state is reset for each test, so the phase starts at 0.
class WaterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryWaterState = RyWaterState{};
        std::memset(static_cast<void*>(&object_), 0, sizeof object_);
        // Zeroed memory would leave every register at 0, which counts as in use, so each slot is
        // reset properly before the water slot is set.
        for (int k = 0; k < RY_UNIFORM_COUNT; ++k)
            RySlotReset(object_.slots[k], uint32_t(k));
        object_.slots[RY_UNIFORM_WATERTABLE].reg = 40;
        // 32 registers for 32 elements, one four-float vector per table entry, in the vertex
        // stage.
        object_.slots[RY_UNIFORM_WATERTABLE].packed =
            RySlotPack(32, 32, RY_UNIFORM_WATERTABLE, RY_UNIFORM_KIND_VECTOR, RY_UNIFORM_STAGE_VERTEX);
        std::memset(static_cast<void*>(&a_), 0, sizeof a_);
        std::memset(static_cast<void*>(&b_), 0, sizeof b_);
        a_.desc.surface[0] = 1.0f; // wave speed
        a_.desc.surface[1] = 2.0f; // wave amplitude
        b_.desc.surface[0] = 3.0f;
        b_.desc.surface[1] = 1.0f;
        // An identity view leaves the waves unrotated, so the table can be compared with the plain
        // formula.
        for (int i = 0; i < 16; ++i)
            ryRenderCamera.view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        ryDevice = &device_;
        ryFrameNumber = 100;
    }
    void TearDown() override { ryDevice = nullptr; }
    RecordingDevice device_;
    RyShaderObjectPC object_;
    RYMTL a_, b_;
};

TEST_F(WaterTable, AlternatingMaterialsRebuildEachTimeButThePhaseMovesOncePerFrame)
{
    RyWaterTableUpdate(&object_, &a_);
    const float phase = ryWaterState.phase;
    // The phase starts at 0 and moves by speed 1 times the default time scale.
    EXPECT_NEAR(phase, 1.0f * 0.2666667f, 1e-6f);
    float first[4];
    // Copied out because the next update rebuilds the same table in place.
    std::memcpy(first, ryWaterState.table[3], sizeof first);
    RyWaterTableUpdate(&object_, &b_);
    EXPECT_EQ(ryWaterState.phase, phase);
    EXPECT_EQ(ryWaterState.material, &b_);
    // b's amplitude is half of a's: the table was rebuilt.
    EXPECT_NEAR(ryWaterState.table[3][3], first[3] * 0.5f, 1e-6f);
    // Returning to the first material in the same frame must give its old values back, which works
    // because the seed and the phase are unchanged.
    RyWaterTableUpdate(&object_, &a_);
    EXPECT_EQ(ryWaterState.phase, phase);
    EXPECT_NEAR(ryWaterState.table[3][3], first[3], 1e-6f);
    auto calls = device_.Named("SetVertexShaderConstantF");
    // Each update uploads, and each upload carries 32 entries of four floats, 128 in all.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args[0].u, 40u);
    EXPECT_EQ(calls[0].floats.size(), 128u);

    // The next frame steps the phase once more, by the drawn material's speed.
    ryFrameNumber = 101;
    RyWaterTableUpdate(&object_, &b_);
    // The second material's speed of 3 sets this step, since it is the first one drawn in frame
    // 101.
    EXPECT_NEAR(ryWaterState.phase, phase + 3.0f * 0.2666667f, 1e-6f);
}

TEST_F(WaterTable, EntriesFollowTheWaveFormula)
{
    RyWaterTableUpdate(&object_, &a_);
    // Entry 0 from the first six draws of the fixed generator.
    uint32_t x = 0x3E1EBA3Cu;
    // Repeats the generator here so that a change to its constants or to the draw order makes the
    // test fail.
    auto draw = [&x] {
        x = x * 1664525u + 1013904223u;
        const uint32_t bits = 0x3F800000u | (x & 0x7FFFFFu);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f - 1.0f;
    };
    // The phase is read after the update because the table is built from the already stepped
    // value. A is the amplitude 2 times 0.1.
    const float p = ryWaterState.phase, A = 0.2f;
    const float r1 = draw(), r2 = draw();
    // Uses radians and the standard sine, while the code under test cuts angles to 16-bit units;
    // the 2e-3 tolerance below covers the difference.
    const float a = std::sin((r1 * 0.4f + 0.8f) * p + r2 * 6.283f) * A * 4;
    const float r3 = draw(), r4 = draw();
    const float b = std::cos((r3 * 0.8f + 0.6f) * p + r4 * 5.717f) * A * 4;
    const float r5 = draw(), r6 = draw();
    const float c = std::sin((r5 * 0.4f + 0.7f) * p + r6 * 6.283f) * A;
    // With the identity view, a, b and c land in the first three components at half size, and the
    // fourth is a quarter of a.
    EXPECT_NEAR(ryWaterState.table[0][0], 0.5f * a, 2e-3f);
    EXPECT_NEAR(ryWaterState.table[0][1], 0.5f * b, 2e-3f);
    EXPECT_NEAR(ryWaterState.table[0][2], 0.5f * c, 2e-3f);
    EXPECT_NEAR(ryWaterState.table[0][3], 0.25f * a, 2e-3f);
}

TEST_F(WaterTable, AnObjectWithoutTheUniformIsLeftAlone)
{
    // A negative register marks the uniform as unused by the shader.
    object_.slots[RY_UNIFORM_WATERTABLE].reg = -1;
    RyWaterTableUpdate(&object_, &a_);
    // The slot is checked before the phase step, so an object without the table does not move the
    // waves for others either.
    EXPECT_EQ(ryWaterState.phase, 0.0f);
    EXPECT_TRUE(device_.calls.empty());
}

TEST(ShaderNumerics, TicksToMicrosecondsByTheCounterFrequency)
{
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    ASSERT_GT(f.QuadPart, 0);
    // One second of ticks, split into its two words as the callers pass them.
    EXPECT_NEAR(RyTicksToMicroseconds(uint32_t(f.HighPart), f.LowPart), 1.0e6f, 1.0f);
    EXPECT_EQ(RyTicksToMicroseconds(0, 0), 0.0f);
}

TEST(ShaderNumerics, WaterTimeScaleIsATenth)
{
    // The scale is global state, so it is saved here and put back at the end for other tests.
    const float before = ryWaterState.timeScale;
    RyWaterTimeScale(4.0f);
    EXPECT_NEAR(ryWaterState.timeScale, 0.4f, 1e-7f);
    ryWaterState.timeScale = before;
}

} // namespace
