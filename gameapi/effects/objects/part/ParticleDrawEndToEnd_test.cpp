// A type read from a ".ptl" file runs through the real frame step for ten
// frames and is drawn by the render core's block drawing into a material's
// display list: the batch's quads sit around the emitter inside the type's
// bounds, and once the emitter's blocks are gone nothing is drawn.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rymesh/RyMeshFrameSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <array>
#include <memory>
#include <vector>

namespace {

ParticleSystemState& S = particleSystem;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class ParticleDrawEndToEnd : public rymeshtest::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        savedLevel = ryShaderLevel;
        savedCamera = ryFrameState.currentCamera;
        ryShaderLevel = 6;
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        std::memcpy(c.world, kIdentity, sizeof kIdentity);
        std::memcpy(c.view, kIdentity, sizeof kIdentity);
        material = std::make_unique<RYMTL>();
        material->dlistRecord = &record;
        material->stateA = 6u << 24;
        scope = std::make_unique<ParticleSystemScope>();
        S.shaders[0] = material.get();
    }
    void TearDown() override
    {
        scope.reset();
        ryShaderLevel = savedLevel;
        ryFrameState.currentCamera = savedCamera;
        FrameFixture::TearDown();
    }
    // The vertices the layer's drawing put into the material's list.
    std::vector<std::array<float, 3>> DrawLayer()
    {
        record.dyn_list.Reset();
        Particles_RenderLayer(0, 0);
        std::vector<std::array<float, 3>> out;
        for (const RyDListCmd& cmd : rymeshtest::Commands(record.dyn_list)) {
            if (cmd.opcode != RY_DL_GEOMETRY)
                continue;
            const auto* mesh = RyDListOperandPtr<const RyRenderMesh>(cmd.operand);
            const RyVertexBuffer* vb = mesh->buffers[0].buffer;
            for (uint32_t v = 0; vb && v < vb->vertexCount; ++v) {
                std::array<float, 3> p;
                rymeshtest::ReadFloats(rymeshtest::VertexBytes(vb, v), p.data(), 3);
                out.push_back(p);
            }
        }
        return out;
    }

    ed::test::DataRoot root;
    std::unique_ptr<RYMTL> material;
    RYDLISTMTL record{};
    int32_t savedLevel = 0;
    RYCAMERA savedCamera;
    std::unique_ptr<ParticleSystemScope> scope;
};

TEST_F(ParticleDrawEndToEnd, TenFramesOfAnEmitterAreDrawnAroundItAndNothingAfterItsRelease)
{
    ASSERT_EQ(ptltest::LoadGlowType(root.root()), 0);
    const int32_t type = Particles_FindType("glow");
    ASSERT_GT(type, 0);

    const float at[3] = {0.0f, 0.0f, 10.0f};
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, at, 0);
    ASSERT_NE(handle, -1);
    for (int frame = 0; frame < 10; ++frame)
        Particles_Update(0);
    const std::vector<std::array<float, 3>> vertices = DrawLayer();
    ASSERT_GE(vertices.size(), 6u * 9u);

    const ParticlePreparedBlock* prepared = Particles_TypeAt(type)->prepared;
    ASSERT_NE(prepared, nullptr);
    const float quad = 0.5f * 500.0f / 2048.0f; // the corners' reach beyond the particle
    for (const auto& v : vertices)
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(v[i], at[i] + prepared->boxMin[i] - quad) << i;
            EXPECT_LE(v[i], at[i] + prepared->boxMax[i] + quad) << i;
        }

    // Ended with its particles (they stop being drawn at once), the next
    // frame draws nothing.
    Particles_DetachEmitter(&handle);
    EXPECT_EQ(handle, -1);
    Particles_Update(0);
    EXPECT_TRUE(DrawLayer().empty());
}

} // namespace
