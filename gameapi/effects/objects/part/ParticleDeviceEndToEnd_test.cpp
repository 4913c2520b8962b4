// Particles on the real emulated device: a type read from a ".ptl" file in a
// temporary data root, started by the permanent start-up's materials and the
// real frame step, drawn by the layer drawing through the render core's block
// drawing into the frame, presented and the picture read back.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/framework/DeviceFrame_test.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/rypartdraw.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kClear = 0xFF3366CCu;
ParticleSystemState& S = particleSystem;

class ParticleDeviceEndToEnd : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
    }
    void TearDown() override
    {
        rig_.Stop();
        ryFrameState.currentCamera = savedCamera_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }

    DeviceFrame rig_;
    RYCAMERA savedCamera_;
};

TEST_F(ParticleDeviceEndToEnd, AnEmittersParticlesChangePixelsAroundItAndNothingAfterItsRelease)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.shadowsEnabled = 0;

    auto scope = std::make_unique<ParticleSystemScope>();
    {
        RyGLContextSection section;
        Particles_InitPerm(nullptr, nullptr, false);
    }
    S.drawBlocks = nullptr; // the render core's block drawing
    ASSERT_NE(S.shaders[0], nullptr);

    ed::test::DataRoot root;
    ASSERT_EQ(ptltest::LoadGlowType(root.root()), 0);
    const int32_t type = Particles_FindType("glow");
    ASSERT_GT(type, 0);

    // The camera 0.6 units behind the emitter, looking along +z.
    RYCAMERA camera{};
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.6f, 1};
    std::memcpy(camera.world, eye, sizeof eye);
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.05f;
    camera.farDist = 200.0f;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, at, 0);
    ASSERT_NE(handle, -1);

    auto frame = [&] {
        ASSERT_TRUE(rig_.Frame(
            [&] {
                RYVIEW& view = ryViewTable[0];
                view.updated = 0;
                view.lightCount = 0;
                view.passKind = 0;
                ryCurrentView = 0;
                RyCameraSet(&ryFrameState, &camera, 0);
                RyGLContextSection section;
                Particles_RenderLayer(0, 0);
            },
            true));
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    };
    for (int i = 0; i < 10; ++i)
        Particles_Update(0);
    frame();

    // The type's bounds around the emitter, widened by the quads' reach
    // beyond each particle, projected: no pixel outside them changes.
    const ParticlePreparedBlock* prepared = Particles_TypeAt(type)->prepared;
    ASSERT_NE(prepared, nullptr);
    const float quad = 0.5f * 500.0f / 2048.0f;
    int lo[2] = {64, 64}, hi[2] = {-1, -1};
    for (int corner = 0; corner < 8; ++corner) {
        float p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = at[i] + ((corner >> i) & 1 ? prepared->boxMax[i] + quad : prepared->boxMin[i] - quad);
        const float depth = p[2] - eye[14];
        ASSERT_GT(depth, camera.nearDist);
        const int px[2] = {int(std::floor(32.0f + 32.0f * p[0] / depth)), int(std::floor(32.0f - 32.0f * p[1] / depth))};
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], px[i] - 1);
            hi[i] = std::max(hi[i], px[i] + 1);
        }
    }
    ASSERT_LE(lo[0], 32);
    ASSERT_GE(hi[0], 32);
    ASSERT_LE(lo[1], 32);
    ASSERT_GE(hi[1], 32);
    const uint32_t clear = kClear & 0xFFFFFFu;
    int changed = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (ry::test::PresentedAt(x, y) == clear)
                continue;
            ++changed;
            if (x < lo[0] || x > hi[0] || y < lo[1] || y > hi[1])
                ++outside;
        }
    EXPECT_GT(changed, 16) << "the emitter's particles are drawn";
    EXPECT_EQ(outside, 0) << "nothing beyond the type's bounds";
    EXPECT_LT(changed, (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1));

    // Ended with its particles, the next frame is the clear colour.
    Particles_DetachEmitter(&handle);
    EXPECT_EQ(handle, -1);
    Particles_Update(0);
    frame();
    int left = 0;
    for (uint32_t c : ry::test::g_presented)
        left += c != clear;
    EXPECT_EQ(left, 0);

    S.drawBlocks = nullptr;
    scope.reset();
    RyEngineSettings = saved;
}

} // namespace
