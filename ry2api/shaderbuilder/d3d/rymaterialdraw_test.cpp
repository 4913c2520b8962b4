// The material command: the shader of the pass, skipped materials, the
// random colour of objects without shaders, and the shared constants sent
// only on change.

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Tevra::IDirect3DPixelShader9;
using Tevra::IDirect3DVertexShader9;

// Fixture around the globals the material command reads: it installs a recording device, its own
// shader manager and a uniform table with just a few ids, then takes them out again. Tests set up
// a state, draw and check the recorded calls.
class MaterialDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
        for (uint32_t id : {0u, 2u, 65u, 67u, 68u, 90u, 145u, 146u}) {
            RyUniformRecord& u = ryUniformTable[id];
            u.id = int32_t(id);
            u.scope = RY_UNIFORM_SCOPE_VERTEX;
            // Register number equals uniform id, so Sent(65) counts uploads of uniform 65.
            u.vertexRegister = int32_t(id);
            u.pixelRegister = -1;
            u.registerCount = 1;
            u.registersPerElement = 1;
        }
        level_ = ryShaderLevel;
        ryShaderLevel = 3;
        ryMaterialDraw = RyMaterialDrawState{};
        ryMeshDrawValues = RyMeshDrawValues{};
        ryObjectConstants = RyObjectConstantState{};
        ryFixedPrograms = RyFixedPrograms{};
        stateCache_ = ryStateCacheEnabled;
        ryStateCacheEnabled = 0;
        ryCurrentPassKind = 0;
        ryDevice = &device_;
        manager_ = std::make_unique<RyShaderManagerPC>();
        manager_->objects = ryShaderTable.entries;
        previous_ = ryShaderManager;
        ryShaderManager = manager_.get();
        for (int id : {1, 2}) {
            RyShaderObjectPC& o = ryShaderTable.entries[id];
            RyShaderObjectReset(&o);
            o.id = id;
            o.flags = RY_SHADER_FLAG_AMBIENT | RY_SHADER_FLAG_GLOW;
            // Stand-in shader objects: the recording device only compares them.
            o.vertexShader = reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(0x1000 * id));
            // Object 1 gets 0x1000 and 0x1008, object 2 0x2000 and 0x2008: four distinct non-null
            // values that must never be dereferenced.
            o.pixelShader = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t(0x1000 * id + 8));
        }
        Material(a_, 1);
        Material(b_, 1);
    }
    void TearDown() override
    {
        for (int id : {1, 2}) {
            ryShaderTable.entries[id].vertexShader = nullptr;
            ryShaderTable.entries[id].pixelShader = nullptr;
        }
        // Has to happen before manager_ is destroyed with the fixture, or the global would dangle.
        ryShaderManager = previous_;
        ryShaderLevel = level_;
        ryDevice = nullptr;
        ryCurrentMaterial = nullptr;
        ryCurrentPassKind = 0;
        ryStateCacheEnabled = stateCache_;
        ryMaterialDraw = RyMaterialDrawState{};
        ryMeshDrawValues = RyMeshDrawValues{};
        ryObjectConstants = RyObjectConstantState{};
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    }
    static void Material(RYMTL& m, int16_t shader)
    {
        // All-zero fields are the base case: no additive blending, mode bytes clear, no layers,
        // wrap addressing.
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        m.shaderId = shader;
        m.shaderIdDepth = 2;
        m.depthVariant = 1; // takes part in the velocity pass
        // Red 0x10, green 0x20, blue 0x40, alpha 0x80. The same word for both materials, so going
        // from one to the other is no ambient change.
        m.desc.diffuseColour = 0x80402010u;
    }
    size_t Sent(uint32_t reg) { return device_.Count("SetVertexShaderConstantF", reg); }
    // Last value written for the stage and state, or all ones if there was none, so a missing
    // write fails the comparison as well.
    uint64_t LastSampler(uint32_t stage, uint32_t type)
    {
        uint64_t v = ~0ull;
        for (const auto& c : device_.Named("SetSamplerState"))
            if (c.args[0].u == stage && c.args[1].u == type)
                v = c.args[2].u;
        return v;
    }
    uint64_t LastStage(uint32_t stage, uint32_t type)
    {
        uint64_t v = ~0ull;
        for (const auto& c : device_.Named("SetTextureStageState"))
            if (c.args[0].u == stage && c.args[1].u == type)
                v = c.args[2].u;
        return v;
    }
    rytest::RecordingDevice device_;
    std::unique_ptr<RyShaderManagerPC> manager_;
    RyShaderManagerPC* previous_ = nullptr;
    int32_t level_ = 0;
    uint8_t stateCache_ = 1;
    RYMTL a_, b_;
};

TEST_F(MaterialDraw, BindsTheObjectsShadersOnceAndTheAmbientOnChange)
{
    RyDrawMaterial(&a_);
    RyDrawMaterial(&b_);
    EXPECT_EQ(device_.Count("SetVertexShader"), 1u);
    EXPECT_EQ(device_.Count("SetPixelShader"), 1u);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[1]);
    EXPECT_EQ(Sent(0), 1u); // same ambient word
    EXPECT_EQ(Sent(65), 1u); // same offsets
    b_.desc.diffuseColour = 0xFF;
    RyDrawMaterial(&b_);
    EXPECT_EQ(Sent(0), 2u);
    auto calls = device_.Named("SetVertexShaderConstantF");
    // 0xFF has only the red byte set: 255 / 255 = 1. Reading calls.back() also requires the
    // ambient to be the last vertex constant of this draw.
    EXPECT_EQ(calls.back().floats[0], 1.0f);
    // Level 2 sends the ambient colour to the vertex stage.
    ryShaderLevel = 2;
    a_.desc.diffuseColour = 0x1;
    RyDrawMaterial(&a_);
    EXPECT_EQ(Sent(146), 1u);
}

TEST_F(MaterialDraw, Level2GlowIsScaledBy125)
{
    ryShaderLevel = 2;
    a_.desc.words3[0] = 0x00FFFFFFu;
    // The strength travels in w: 0.8 x 1.25 = 1.0. At level 2 the glow goes to uniform 145 and
    // uniform 2 stays unsent.
    a_.desc.shading[0] = 0.8f;
    RyDrawMaterial(&a_);
    auto calls = device_.Named("SetVertexShaderConstantF");
    bool found = false;
    for (const auto& c : calls)
        if (c.args[0].u == 145) {
            found = true;
            EXPECT_FLOAT_EQ(c.floats[3], 1.0f);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(Sent(2), 0u);
}

// Three cases in a row on one material; each draw has to set or clear the skip flag itself, since
// nothing resets it between them.
TEST_F(MaterialDraw, VelocityPassSkipsMaterialsWithoutMotionBlur)
{
    ryCurrentPassKind = RY_PASS_KIND_VELOCITY;
    a_.depthVariant = 0;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMeshDrawValues.suppress[1], 1);
    EXPECT_TRUE(device_.calls.empty());
    // Otherwise the velocity shader is bound ...
    a_.depthVariant = 1;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMeshDrawValues.suppress[1], 0);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[2]);
    // ... except for plain-shader materials, which keep their main one.
    a_.stateC |= RY_MTL_C_UNLISTED;
    RyDrawMaterial(&a_);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[1]);
}

TEST_F(MaterialDraw, ObjectsWithoutShadersDrawInARandomColour)
{
    // Losing just the pixel shader is enough for the object to count as having no shaders.
    ryShaderTable.entries[1].pixelShader = nullptr;
    manager_->current = &ryShaderTable.entries[2];
    RyDrawMaterial(&a_);
    EXPECT_EQ(manager_->current, nullptr);
    auto calls = device_.Named("SetPixelShaderConstantF");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].u, 31u);
    // Three steps of the generator from its state.
    uint32_t x = 0;
    for (int i = 0; i < 3; ++i) {
        x = x * 1664525u + 1013904223u;
        // The low 23 bits become the mantissa of a float with the exponent of 1.0, which gives a
        // value in [1, 2); minus 1 it lies in [0, 1). The first step from 0 gives x = 0x3C6EF35F,
        // mantissa 0x6EF35F, bits 0x3FEEF35F and a red of about 0.867.
        const uint32_t bits = 0x3F800000u | (x & 0x7FFFFFu);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        EXPECT_FLOAT_EQ(calls[0].floats[size_t(i)], f - 1.0f);
    }
    EXPECT_EQ(calls[0].floats[3], 1.0f);
    // The state advances by three steps a draw, one for each colour channel; alpha takes none.
    EXPECT_EQ(ryMaterialDraw.randomState, x);
    ryShaderLevel = 6;
    RyDrawMaterial(&a_);
    EXPECT_EQ(device_.Named("SetPixelShaderConstantF").back().args[0].u, 133u);
}

TEST_F(MaterialDraw, FogIsSetUpWhenTheMaterialsAdditiveBlendingChanges)
{
    ryMaterialDraw.fog = {1, 0x00204080u, {1, 2, 3, 4}, 50.0f};
    // fogBlend starts at -1, which matches neither kind of blending, so the first material sets
    // the fog up.
    RyDrawMaterial(&a_);
    EXPECT_EQ(Sent(67), 1u);
    EXPECT_EQ(Sent(68), 1u);
    const auto last = [this](uint32_t reg) {
        std::vector<float> v;
        for (const auto& c : device_.Named("SetVertexShaderConstantF"))
            if (c.args[0].u == reg)
                v = c.floats;
        return v;
    };
    EXPECT_FLOAT_EQ(last(67)[0], float(0x80) / 255.0f);
    EXPECT_EQ(last(90)[3], 50.0f); // the range rides in the camera position
    RyDrawMaterial(&b_); // same blending: nothing again
    EXPECT_EQ(Sent(67), 1u);
    // Value 2 from bit 8 of stateA makes the material additive. With black fog a distant additive
    // surface fades to adding nothing, where the fog colour itself would brighten the picture.
    b_.stateA |= 2u << 8; // additive: fog towards black
    RyDrawMaterial(&b_);
    EXPECT_EQ(Sent(67), 2u);
    EXPECT_EQ(last(67), (std::vector<float>{0, 0, 0, 1}));

    // Fog off clears the parameters; at level 2 the fixed-function switch instead.
    ryMaterialDraw.fog.enabled = 0;
    // a_ is not additive, so the blending changes again and the parameters are uploaded although
    // fog is off: the third upload, after the first a_ and the additive b_.
    RyDrawMaterial(&a_);
    EXPECT_EQ(Sent(68), 3u);
    ryShaderLevel = 2;
    device_.Clear();
    RyDrawMaterial(&b_);
    // State 28 is D3DRS_FOGENABLE.
    EXPECT_EQ(device_.LastRenderState(28), 0u);
}

TEST_F(MaterialDraw, VelocityPassWithoutWeightSkipsMaterialsThatAskForIt)
{
    ryCurrentPassKind = RY_PASS_KIND_VELOCITY;
    ryObjectConstants.velocityWeight = 0.0f;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMeshDrawValues.suppress[1], 0); // mode byte 0 bit 4 clear: drawn
    // The bit stays set for the last draw, so there the non-zero weight alone brings the material
    // back.
    a_.desc.flags[1] |= 0x10u;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMeshDrawValues.suppress[1], 1);
    ryObjectConstants.velocityWeight = 1.0f;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMeshDrawValues.suppress[1], 0);
}

TEST_F(MaterialDraw, SamplerAddressModesFollowTheWrapFields)
{
    // One layer sampler at stage 2.
    RyShaderUniformSlot slot{};
    slot.reg = 2;
    slot.packed = RySlotPack(1, 1, 37, RY_UNIFORM_KIND_SAMPLER, RY_UNIFORM_STAGE_PIXEL);
    // Points at a local, hence the reset at the end of the test, before slot goes out of scope.
    ryShaderTable.entries[1].usedUniforms = &slot;
    // Field values 0-3: wrap, clamp, mirror, border.
    const struct {
        uint32_t field;
        // Direct3D numbers mirror 2 and clamp 3, the other way round from the field, so the mode
        // is not simply field + 1.
        uint64_t mode;
    } cases[] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}};
    for (const auto& c : cases) {
        device_.Clear();
        // U sits in bits 16-17 and V in bits 18-19. V takes the next field value, so the axes
        // never agree and a swap would show: field 1 expects clamp (3) for U and mirror (2) for V,
        // while field 3 wraps round to 0 for V.
        a_.stateA = c.field << 16 | ((c.field + 1) & 3u) << 18;
        manager_->current = nullptr;
        RyDrawMaterial(&a_);
        EXPECT_EQ(LastSampler(2, 1), c.mode) << c.field;
        EXPECT_EQ(LastSampler(2, 2), (cases[(c.field + 1) & 3u].mode)) << c.field;
    }
    ryShaderTable.entries[1].usedUniforms = nullptr;
}

TEST_F(MaterialDraw, FixedKindAndAlternatePassLeaveTheObjectsShaders)
{
    manager_->current = &ryShaderTable.entries[1];
    // Kind 0xA8: the fixed path, sub-kind 1 takes the texture alone (none
    // here: the vertex colour).
    a_.kind = RY_MTL_KIND_FIXED;
    a_.kindSecond = 1;
    RyDrawMaterial(&a_);
    EXPECT_EQ(manager_->current, nullptr);
    EXPECT_EQ(device_.Named("SetVertexShader").back().args[0].u, 0u);
    // Stage states 1 and 2 are D3DTSS_COLOROP and D3DTSS_COLORARG1.
    EXPECT_EQ(LastStage(0, 1), 2u); // SELECTARG1
    EXPECT_EQ(LastStage(0, 2), 0u); // of the vertex colour

    // Mode byte 2 bit 5: the alternate pass, here with layer 0 sampled.
    a_.kind = 0;
    a_.desc.flags[5] |= 0x20u;
    a_.stateA = 2u << 16 | 3u << 18;
    // More than one layer selects anisotropyLimits[0]; the two limits differ, so 6 cannot come
    // from the other one.
    a_.desc.layerCount = 2;
    ryMaterialDraw.firstPassByte = 1;
    ryMaterialDraw.anisotropyLimits[0] = 6.0f;
    ryMaterialDraw.anisotropyLimits[1] = 2.0f;
    device_.Clear();
    RyDrawMaterial(&a_);
    // ryFixedPrograms is all zero here, so no fixed program is bound either and the fixed-function
    // path draws.
    EXPECT_EQ(device_.Count("SetVertexShader", uint64_t(uintptr_t(ryShaderTable.entries[1].vertexShader))), 0u);
    EXPECT_EQ(LastSampler(0, 1), 2u); // mirror
    EXPECT_EQ(LastSampler(0, 2), 4u); // border
    // Sampler states 10, 7 and 8 are the anisotropy limit, the mip filter (2 = linear) and the mip
    // bias.
    EXPECT_EQ(LastSampler(0, 10), 6u); // two layers: the first limit
    EXPECT_EQ(LastSampler(0, 7), 2u);
    EXPECT_EQ(LastSampler(0, 8), 0u);
}

TEST_F(MaterialDraw, MissingShadersDrawTheRandomColourThroughTheTextureFactor)
{
    ryShaderTable.entries[1].vertexShader = nullptr;
    RyDrawMaterial(&a_);
    const auto constants = device_.Named("SetPixelShaderConstantF");
    ASSERT_EQ(constants.size(), 1u);
    // Opaque alpha, then red, green and blue at shifts 16, 8 and 0, each cut to an integer, not
    // rounded. From state 0 red is about 0.867, which times 255 is cut to 221 = 0xDD.
    uint32_t argb = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        argb |= uint32_t(constants[0].floats[size_t(i)] * 255.0f) << (16 - 8 * i);
    // State 60 is D3DRS_TEXTUREFACTOR, the fixed path's constant colour.
    EXPECT_EQ(device_.LastRenderState(60), argb);
    EXPECT_EQ(LastStage(0, 2), 3u); // TFACTOR
}

TEST_F(MaterialDraw, TailDropsThePendingShineMatrixAndCopiesTheAlphaFlag)
{
    RyUniformRecord& u = ryUniformTable[72];
    u.id = 72;
    u.scope = RY_UNIFORM_SCOPE_VERTEX;
    u.vertexRegister = 72;
    u.pixelRegister = -1;
    u.registerCount = 4;
    u.registersPerElement = 4;
    const float shine[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    ryMaterialDraw.shineMatrix = shine;
    ryMaterialDraw.perMaterialCounter = 9;
    RyDrawMaterial(&a_); // mode byte 0 bit 7 clear: kept
    EXPECT_EQ(Sent(72), 0u);
    EXPECT_EQ(ryMaterialDraw.perMaterialCounter, 0u);
    EXPECT_EQ(ryMaterialDraw.alphaFlag, 0);
    // 0x90 is bit 7, which sends the pending matrix, and bit 4, which is copied to alphaFlag.
    b_.desc.flags[1] = 0x90u;
    RyDrawMaterial(&b_);
    EXPECT_EQ(Sent(72), 1u);
    EXPECT_EQ(ryMaterialDraw.shineMatrix, nullptr);
    EXPECT_EQ(ryMaterialDraw.alphaFlag, 1);
    // Bit 7 is still set, but the send cleared the pointer, so a matrix goes out once for each
    // time it is made pending.
    RyDrawMaterial(&b_);
    EXPECT_EQ(Sent(72), 1u);
}

TEST_F(MaterialDraw, DebugViewsSendTheLayersSizeAndBias)
{
    // Views 3 to 6 stand for layers 0 to 3, so this one shows layer 1.
    ryMaterialDraw.debugView = 4;
    RyDrawMaterial(&a_);
    EXPECT_EQ(device_.Count("SetPixelShaderConstantF", 200), 1u);
    const auto calls = device_.Named("SetPixelShaderConstantF");
    EXPECT_EQ(calls.back().args[0].u, 201u);
    EXPECT_EQ(calls.back().floats, (std::vector<float>{0.0f, 0.0f, 13.0f, 1.0f}));
    // Plain-shader materials are left alone.
    a_.stateC |= RY_MTL_C_UNLISTED;
    device_.Clear();
    RyDrawMaterial(&a_);
    EXPECT_EQ(device_.Count("SetPixelShaderConstantF"), 0u);
}

// The render core's default table runs the material and world commands of
// the shader builder: one set of handlers for both.
TEST_F(MaterialDraw, DefaultTableRunsTheMaterialAndWorldCommands)
{
    RyUniformRecord& w = ryUniformTable[18];
    w.id = 18;
    w.scope = RY_UNIFORM_SCOPE_VERTEX;
    w.vertexRegister = 18;
    w.pixelRegister = -1;
    w.registerCount = 4;
    w.registersPerElement = 4;
    // Two matrices in a row: the world in 0-15, the previous world in 16-31.
    float pair[32] = {};
    for (int i = 0; i < 4; ++i)
        pair[i * 5] = pair[16 + i * 5] = 1.0f;
    pair[3] = 4.0f;   // translation x in register rows
    pair[15] = 0.5f;  // the draw alpha
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RyDListCmd list[5] = {};
    const auto command = [](uint8_t opcode, const void* operand) {
        RyDListCmd c{};
        c.opcode = opcode;
        c.kind = 3;
        c.operand = uint64_t(reinterpret_cast<uintptr_t>(operand));
        return c;
    };
    list[0] = command(0x80, &a_);
    list[1] = command(0x8C, pair);
    // The first keep command sends because the pair cleared previousWorld; it then sets that flag,
    // so the second one sends nothing.
    list[2] = command(0xB2, kIdentity);
    list[3] = command(0xB2, kIdentity);
    list[4].kind = 4;
    RyRenderEventPush(RY_RENDER_EVENT_LAYER);
    RyRenderDispatchList(list);
    RyRenderEventPop();
    EXPECT_EQ(ryCurrentMaterial, &a_);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[1]);
    const auto worlds = device_.Named("SetVertexShaderConstantF");
    std::vector<std::vector<float>> sent;
    for (const auto& c : worlds)
        if (c.args[0].u == 18)
            sent.push_back(c.floats);
    ASSERT_EQ(sent.size(), 2u); // the pair, then one identity for the run of keep commands
    EXPECT_EQ(sent[0][3], 4.0f);  // register rows, not transposed
    // The draw alpha 0.5 is taken out of element 15 and 1 put back before the upload, so the
    // shader never sees it as w.
    EXPECT_EQ(sent[0][15], 1.0f);
    EXPECT_EQ(sent[1][3], 0.0f);
    EXPECT_EQ(ryObjectTransforms.world[3], 0.0f);
    // The reduced handlers leave the alpha alone, so this also tells that the full set ran.
    EXPECT_EQ(ryMeshDrawValues.alpha, 1.0f); // the identity's last element
}

TEST(MaterialConstants, EachReadsTheParameterOfItsRole)
{
    RYMTL m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    // words20 holds floats as raw bits, so a float parameter is stored through this and not by
    // conversion.
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    m.desc.shading[1] = 32.0f; // specular power
    m.desc.shading[2] = 0.5f;  // specular intensity
    m.desc.shading[3] = 0.25f; // the fresnel factor
    m.desc.shading[8] = 5.0f;
    m.desc.surface[4] = 50.0f;
    m.desc.words20[1] = 0x80FF0000u; // layer 2: blue, half alpha
    m.desc.words20[3] = 0xFF00FF00u; // specular colour: green
    m.desc.words20[6] = bits(0.125f);
    // One full byte per tint: red, green, blue and alpha in turn, so a tint in the wrong element
    // would show.
    for (uint32_t i = 0; i < 4; ++i)
        m.desc.words20[9 + i] = 0xFFu << (8 * i);
    const struct {
        uint32_t id;
        uint32_t elements;
        std::vector<float> first;
    } cases[] = {
        {13, 1, {32.0f, 0.5f, 0.0f, 0.0f}},
        {120, 1, {0.25f, 5.0f, 0.0f, 0.0f}},
        {148, 1, {0.25f, 5.0f, 0.0f, 0.0f}},
        {12, 1, {0.5f, 0.0f, 0.0f, 0.0f}},
        {54, 1, {0.0f, 0.0f, 1.0f, float(0x80) / 255.0f}},
        {58, 1, {0.0f, 1.0f, 0.0f, 0.0f}},
        {61, 1, {0.125f, 0.0f, 0.0f, 0.0f}},
        {84, 4, {1.0f, 0.0f, 0.0f, 0.0f}},
        {10, 1, {1.0f, 0.0f, 0.0f, 0.0f}},
        {37, 0, {0.0f, 0.0f, 0.0f, 0.0f}}, // a sampler: no constant
    };
    for (const auto& c : cases) {
        // Zeroed, so an id that writes nothing, such as 37, compares against zeros; 16 floats are
        // room for the four elements of uniform 84.
        float v[16] = {};
        EXPECT_EQ(RyMtlConstant(m, c.id, v), c.elements) << c.id;
        EXPECT_EQ(std::vector<float>(v, v + 4), c.first) << c.id;
    }
    float tints[16] = {};
    RyMtlConstant(m, 84, tints);
    EXPECT_EQ(tints[15], 1.0f); // the fourth tint's alpha
}

TEST_F(MaterialDraw, ArrayConstantsSendEveryElement)
{
    RyShaderUniformSlot slot{};
    slot.reg = 40;
    slot.packed = RySlotPack(4, 4, 84, RY_UNIFORM_KIND_VECTOR, RY_UNIFORM_STAGE_VERTEX);
    // Points at a local; cleared right after the draw, ahead of the ASSERT_EQ that leaves the test
    // at once when it fails.
    ryShaderTable.entries[1].usedUniforms = &slot;
    for (uint32_t i = 0; i < 4; ++i)
        a_.desc.words20[9 + i] = 0xFFu << (8 * i);
    RyDrawMaterial(&a_);
    ryShaderTable.entries[1].usedUniforms = nullptr;
    const auto calls = device_.Named("SetVertexShaderConstantF");
    bool found = false;
    for (const auto& c : calls)
        if (c.args[0].u == 40) {
            found = true;
            // One call carries all four tints. Element n starts at 4n: 5 is the second tint's
            // green, 15 the fourth's alpha.
            ASSERT_EQ(c.floats.size(), 16u);
            EXPECT_EQ(c.floats[0], 1.0f);
            EXPECT_EQ(c.floats[5], 1.0f);
            EXPECT_EQ(c.floats[15], 1.0f);
        }
    EXPECT_TRUE(found);
}

} // namespace
