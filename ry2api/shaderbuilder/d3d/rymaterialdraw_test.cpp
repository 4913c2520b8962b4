// The material command: the shader of the pass, skipped materials, the
// random colour of objects without shaders, and the shared constants sent
// only on change.

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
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

class MaterialDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
        for (uint32_t id : {0u, 2u, 65u, 67u, 68u, 90u, 145u, 146u}) {
            RyUniformRecord& u = ryUniformTable[id];
            u.id = int32_t(id);
            u.scope = RY_UNIFORM_SCOPE_VERTEX;
            u.vertexRegister = int32_t(id);
            u.pixelRegister = -1;
            u.registerCount = 1;
            u.registersPerElement = 1;
        }
        level_ = ryShaderLevel;
        ryShaderLevel = 3;
        ryMaterialDraw = RyMaterialDrawState{};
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
        ryShaderManager = previous_;
        ryShaderLevel = level_;
        ryDevice = nullptr;
        ryCurrentMaterial = nullptr;
        ryCurrentPassKind = 0;
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    }
    static void Material(RYMTL& m, int16_t shader)
    {
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        m.shaderId = shader;
        m.shaderIdDepth = 2;
        m.depthVariant = 1; // takes part in the velocity pass
        m.desc.diffuseColour = 0x80402010u;
    }
    size_t Sent(uint32_t reg) { return device_.Count("SetVertexShaderConstantF", reg); }
    rytest::RecordingDevice device_;
    std::unique_ptr<RyShaderManagerPC> manager_;
    RyShaderManagerPC* previous_ = nullptr;
    int32_t level_ = 0;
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

TEST_F(MaterialDraw, VelocityPassSkipsMaterialsWithoutMotionBlur)
{
    ryCurrentPassKind = RY_PASS_KIND_VELOCITY;
    a_.depthVariant = 0;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMaterialDraw.skipMaterial, 1);
    EXPECT_TRUE(device_.calls.empty());
    // Otherwise the velocity shader is bound ...
    a_.depthVariant = 1;
    RyDrawMaterial(&a_);
    EXPECT_EQ(ryMaterialDraw.skipMaterial, 0);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[2]);
    // ... except for plain-shader materials, which keep their main one.
    a_.stateC |= RY_MTL_C_UNLISTED;
    RyDrawMaterial(&a_);
    EXPECT_EQ(manager_->current, &ryShaderTable.entries[1]);
}

TEST_F(MaterialDraw, ObjectsWithoutShadersDrawInARandomColour)
{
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
        const uint32_t bits = 0x3F800000u | (x & 0x7FFFFFu);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        EXPECT_FLOAT_EQ(calls[0].floats[size_t(i)], f - 1.0f);
    }
    EXPECT_EQ(calls[0].floats[3], 1.0f);
    EXPECT_EQ(ryMaterialDraw.randomState, x);
    ryShaderLevel = 6;
    RyDrawMaterial(&a_);
    EXPECT_EQ(device_.Named("SetPixelShaderConstantF").back().args[0].u, 133u);
}

TEST_F(MaterialDraw, FogIsSetUpWhenTheMaterialsAdditiveBlendingChanges)
{
    ryMaterialDraw.fog = {1, 0x00204080u, {1, 2, 3, 4}, 50.0f};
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
    b_.stateA |= 2u << 8; // additive: fog towards black
    RyDrawMaterial(&b_);
    EXPECT_EQ(Sent(67), 2u);
    EXPECT_EQ(last(67), (std::vector<float>{0, 0, 0, 1}));

    // Fog off clears the parameters; at level 2 the fixed-function switch instead.
    ryMaterialDraw.fog.enabled = 0;
    RyDrawMaterial(&a_);
    EXPECT_EQ(Sent(68), 3u);
    ryShaderLevel = 2;
    device_.Clear();
    RyDrawMaterial(&b_);
    EXPECT_EQ(device_.LastRenderState(28), 0u);
}

} // namespace
