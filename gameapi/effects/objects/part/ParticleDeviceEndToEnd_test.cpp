// Particles on the real emulated device: a type read from a ".ptl" file in a
// temporary data root, started by the permanent start-up's materials and the
// real frame step, drawn by the layer drawing through the render core's block
// drawing into the frame, presented and the picture read back; and a level's
// placed effect and a beam on a device of their own.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/EffectsDeviceTest_test.h"
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxDraw.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxPlacedGroups.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"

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
#include <fstream>
#include <memory>
#include <vector>

namespace {

void WriteFile(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

constexpr uint32_t kClear = 0xFF3366CCu;
ParticleSystemState& S = particleSystem;

// The device, the particle system's permanent start-up on it and the "glow"
// type read from a data root; the camera 0.6 units behind the origin.
class ParticleDeviceEndToEnd : public EffectsDeviceTest {
protected:
    void SetUp() override
    {
        EffectsDeviceTest::SetUp();
        saved_ = RyEngineSettings;
        ASSERT_TRUE(Create());
        ASSERT_TRUE(rig_.Start(kClear));
        RyEngineSettings.shadowsEnabled = 0;
        scope_ = std::make_unique<ParticleSystemScope>();
        {
            RyGLContextSection section;
            ASSERT_TRUE(Particles_InitPerm(nullptr, nullptr, "stuff\\particle", PARTICLE_NORMAL_BLOCKS, PARTICLE_EMITTER_POOL,
                                           PARTICLE_TYPE_SLOTS));
        }
        S.drawBlocks = nullptr; // the render core's block drawing
        ASSERT_NE(S.shaders[0], nullptr);
        ASSERT_EQ(ptltest::LoadGlowType(root_.root()), 0);
        type_ = Particles_FindType("glow");
        ASSERT_GT(type_, 0);
    }
    void TearDown() override
    {
        S.drawBlocks = nullptr;
        scope_.reset();
        RyEngineSettings = saved_;
        EffectsDeviceTest::TearDown();
    }
    RySettings saved_;
    std::unique_ptr<ParticleSystemScope> scope_;
    ed::test::DataRoot root_;
    int32_t type_ = 0;
    RYCAMERA camera_ = CameraBehind(0.6f);
};

constexpr uint32_t kClearRgb = kClear & 0xFFFFFFu;

TEST_F(ParticleDeviceEndToEnd, EmittersDrawWithinTheTypesBoundsAndClearWhenReleased)
{
    const int32_t type = type_;
    RYCAMERA& camera = camera_;
    // The camera 0.6 units behind the emitter, looking along +z.
    const float* eye = camera.world;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, at, 0);
    ASSERT_NE(handle, -1);

    auto frame = [&] { DrawFrame(camera, [] { Particles_RenderLayer(0, 0); }); };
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
    const uint32_t clear = kClearRgb;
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
}

// A level's placed effect of the glow type and a beam, loaded and started
// through the container's level events, drawn and cleared after the level ends.
TEST_F(ParticleDeviceEndToEnd, PlacedEffectsAndBeamsDrawAndClearWhenTheLevelEnds)
{
    const uint32_t clear = kClearRgb;
    RYCAMERA& camera = camera_;
    const ed::test::DataRoot& root = root_;
    WriteFile(root.root() / "stuff" / "vfx" / "vfx.cfg",
              "; the level's effects\nBegin Spark\nParticle glow 1 0 0\nSpecial missing 1 0 0 1\nWaitUntil 5\n"
              "Callback none 0\nEnd\nBEAM_BEGIN Bolt\nBEAM_FADEOUT 0.01\nBEAM_STARTWIDTH 0.1\nBEAM_ENDWIDTH 0.1\n"
              "BEAM_END\n");
    WriteFile(root.root() / "levels" / "castle" / "VFX_Placed.cfg",
              "Begin_inst spark\nVFX Spark\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0.15 0 1\nEnd_inst\n");
    EffectScript_Init(false);
    ASSERT_TRUE(EffectScript_Load("stuff\\vfx\\vfx.cfg", false));
    gEffectScriptLoads = 1;
    EffectBeamType* bolt = VfxBeamDef_Find("Bolt", true);
    ASSERT_NE(bolt, nullptr);

    LevelContainer container("Level", nullptr);
    auto* thing = new VfxThing(&container);
    thing->set = VfxSet_Create();
    ThingLevelData event;
    event.levelContainer = &container;
    event.sceneName = "levels\\castle\\castle";
    thing->HandleEvent(kEventLevelWorldLoaded, &event);
    thing->HandleEvent(kEventLevelStarted, &event);
    // No effect scene here: the beam draws with the default material (the
    // level load bound it to the missing scene's nothing).
    EXPECT_EQ(bolt->resolvedPart, nullptr);
    ASSERT_NE(ryPrimDefaultMaterial3D, nullptr);
    bolt->resolvedPart = ryPrimDefaultMaterial3D;

    ryFrameState.currentCamera = camera;

    const int32_t pass = kVfxThingUpdatePass;
    ThingProcessData frameData;
    frameData.frameTime = 1.0f / 60.0f;
    const float from[4] = {-0.3f, -0.15f, 0.0f, 1.0f}, to[4] = {0.3f, -0.15f, 0.0f, 1.0f};
    int32_t beam = -1;
    auto step = [&](bool refresh) {
        if (refresh) {
            ASSERT_NE(Vfx_StartBeam(thing, &beam, from, to, bolt, 0), nullptr);
        }
        thing->Update(&frameData, &pass, 0);
        Particles_Update(0);
    };
    auto draw = [&] {
        DrawFrame(camera, [&] {
            VfxThing_DrawEffects(thing, nullptr, 0);
            Particles_RenderLayer(0, 0);
        });
    };
    for (int i = 0; i < 10; ++i)
        step(true);
    draw();

    // y = -0.15 at depth 0.6 is row 40; the placed effect at y = 0.15 is row 24.
    // The beam from x = -0.3 to 0.3 covers columns 16 to 47 of row 40, and
    // about 0.1 across: rows 37 to 42.
    auto beamPixels = [&] {
        int lit = 0;
        for (int x = 17; x < 47; ++x)
            lit += ry::test::PresentedAt(x, 40) != clear;
        return lit;
    };
    EXPECT_EQ(beamPixels(), 30) << "the whole beam between its end points";
    for (int x : {8, 14, 50, 56})
        EXPECT_EQ(ry::test::PresentedAt(x, 40), clear) << "nothing beyond its ends: column " << x;
    for (int y : {30, 34, 46})
        EXPECT_EQ(ry::test::PresentedAt(32, y), clear) << "nothing off its width: row " << y;
    int effect = 0;
    for (int y = 20; y < 28; ++y)
        for (int x = 28; x < 36; ++x)
            effect += ry::test::PresentedAt(x, y) != clear;
    EXPECT_GT(effect, 0) << "the placed effect's particles at its place";

    thing->HandleEvent(kEventLevelEnding, &event);
    step(false);
    step(false);
    draw();
    EXPECT_EQ(beamPixels(), 0);
    EXPECT_EQ(thing->set->beams.count, 0u);

    delete thing;
    EffectScript_Release();
    BeamDefinitions_Release();
    gEffectMaterial = nullptr; // a record of this test's material pool
}

} // namespace
