// The deferred and single-purpose filters end to end on the emulated device:
// a flat scene colour texture drawn through each filter into the back buffer.

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyPostTestSupport_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/RyViewFrame_test.h"
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfxfilters_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"
#include "ry2api/rymesh/ryscreenprograms_programs.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws flat-coloured textures through the post filters on a test device and compares the pixels
// that come back with values worked out by hand. The fixture saves and resets the engine's global
// state, makes a 64 by 64 scene texture and hangs it in the device record's first target slot,
// where the drawing code finds it. A typical test sets shader level and depth formats, calls
// Create with the mask of the filters it needs, fills in filter parameters, renders inside a
// context section with target mode 4, and then reads the back buffer. The deferred tests also swap
// pass callbacks or render operations, so that one term of the lighting can be checked at a time.
// Since nearly everything goes through globals, whatever a test hooks in must be unhooked before
// it is destroyed.
constexpr uint32_t kScene = 0x00C08040u;

// Holds the scene texture and copies of the globals that the tests overwrite. Textures and hooks
// that a test adds beyond slot 0 are its own to clear, because TearDown only knows about the
// scene.
class PostFxDraw : public ry::test::TexDeviceTest {
protected:
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        // The copies are taken before anything below is changed, so TearDown can put back what the
        // previous test binary state held, whichever fields a test touches later.
        savedSettings_ = RyEngineSettings;
        savedInputs_ = ryShaderPreambleInputs;
        savedOps_ = ryDeferredPassOps;
        savedCamera_ = ryRenderCamera;
        RyEngineSettings.shadowMethod = 2;
        ryShaderLevel = 3;
        RyShaderProgramsReset();
        RyStateCacheReset();
        RyRenderEventReset();
        RyGLContextSection section;
        RyMeshInit();
        // GetBackBuffer adds a reference to the surface it returns. The device record keeps that
        // reference until TearDown releases it.
        ASSERT_EQ(device_.device->GetBackBuffer(0, 0, 0, &ryDeviceRecord.backBuffer), D3D_OK);
        ryPostFilterInputs = RyPostFilterInputs{};
        // Four fractions of the view, 0, 0, 1, 1: the viewport covers the entire target, so every
        // sampled pixel should be reached by the filter.
        ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
        ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
        ryCurrentView = 0;
        scene_ = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
        ASSERT_NE(scene_, nullptr);
        ASSERT_NE(scene_->hardwareRecord, nullptr);
        // As the render core's scene targets: linear, wrapped, no mips.
        scene_->hardwareRecord->samplerPair[0] = 0x012449D0u;
        scene_->hardwareRecord->samplerPair[1] = 0;
        ryDeviceRecord.targetTextures[0] = scene_;
    }
    void TearDown() override
    {
        {
            // The inner block closes this section before the globals are restored and the base
            // class takes the device down. Everything that owns device objects has to be released
            // inside it.
            RyGLContextSection section;
            // The targets go back to the mode the tests render in before any texture is released,
            // so that no texture about to go is still bound by a test's last pass.
            RyRenderTargetModeSet(4);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[0], nullptr, 0, 0, 0);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[1], nullptr, 0, 0, 0);
            if (RyDeferredFilter* d = RyDeferredFilterGet()) {
                d->Release();
                // The tests point this at an array on their own stack, which is gone by now; a
                // pointer left here would dangle.
                d->lights = nullptr;
                d->lightCount = 0;
            }
            if (RyMotionAccumFilter* m = static_cast<RyMotionAccumFilter*>(ryPostFilters[RY_POSTFILTER_MOTION_ACCUM]))
                m->Release();
            RyPostFiltersDestroy();
            ryScreenPrograms = RyScreenPrograms{};
            // The deferred filter's shared textures go with the device.
            RyDeferredNoiseTexture = nullptr;
            RyDeferredNeutralTexture = nullptr;
            ry::test::ReleasePrograms();
            RyShaderPairForget();
            RyFramePoolsReleaseDevice();
            for (RyMeshVertexFormat& format : ryVertexFormatCache) {
                if (format.positionDecl)
                    format.positionDecl->Release();
                // Both members can hold the same declaration. It is then released once, through
                // positionDecl, and a second Release would drop a reference that this entry does
                // not hold.
                if (format.fullDecl && format.fullDecl != format.positionDecl)
                    format.fullDecl->Release();
            }
            // Comes after the loop, which needs the cached pointers, and before the next test,
            // which must not find declarations that have already been released.
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
            // The record lets go of the scene before the texture is destroyed, so the slot never
            // names a dead texture.
            ryDeviceRecord.targetTextures[0] = nullptr;
            if (scene_)
                RyTexDestroy(scene_);
            if (ryDeviceRecord.backBuffer)
                ryDeviceRecord.backBuffer->Release();
            ryDeviceRecord.backBuffer = nullptr;
            if (rySSAORotationTexture)
                rySSAORotationTexture->Release();
            rySSAORotationTexture = nullptr;
        }
        ryDeferredPassOps = savedOps_;
        ryRenderCamera = savedCamera_;
        RyEngineSettings = savedSettings_;
        ryShaderPreambleInputs = savedInputs_;
        RyStateCacheReset();
        RyRenderEventReset();
        ryPostFilterInputs = RyPostFilterInputs{};
        // Runs last because the releases above still need the device.
        TexDeviceTest::TearDown();
    }
    // Makes the filters named by the mask and puts the scene colour in both the scene texture and
    // the back buffer. Shader level and depth formats have to be set before the call, since the
    // programs are chosen from them at creation.
    void Create(uint32_t mask)
    {
        RyPostFiltersCreate(mask);
        RyGLContextSection section;
        // The render core's copy program, made here until its start-up makes it.
        if (!ryScreenPrograms.copy)
            ryScreenPrograms.copy = RyShaderProgramCreate(kRyScreenCopyVS, kRyScreenCopyPS);
        ASSERT_NE(ryScreenPrograms.copy, 0);
        // kScene has a zero alpha byte; the OR makes the fill opaque while the later comparisons
        // look at the colour bytes alone.
        Fill(scene_, 0xFF000000u | kScene);
        RyRenderTargetModeSet(4);
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kScene, 1.0f, 0);
    }
    static void Fill(RyTexture* t, uint32_t argb) { ry::test::FillTarget(t, argb); }
    uint32_t BackBufferPixel(int x, int y) { return ry::test::BackBufferPixel(device_.device, x, y); }
    // Compares the three low bytes one by one and ignores alpha. A difference of 3 passes and 4
    // fails: 0x80 matches 0x83 but not 0x84. This leaves room for rounding in the shaders and the
    // 8-bit targets.
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    }
    // Cleared to the scene colour, then the filter, then every pixel checked.
    void ExpectFlatOutput(RyPostFilter* filter)
    {
        ASSERT_NE(filter, nullptr);
        {
            RyGLContextSection section;
            RyRenderTargetModeSet(4);
            ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0); // the filter must redraw it all
            filter->Render();
        }
        // Samples at 4, 12, up to 60 on both axes, 64 points in all, which covers every region of
        // the 64 by 64 image without reading each pixel.
        for (int y = 4; y < 64; y += 8)
            for (int x = 4; x < 64; x += 8)
                EXPECT_PRED2(Near, BackBufferPixel(x, y), kScene) << x << "," << y;
        // The filter must leave the render event index where it was at the start, at zero.
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    }
    RyTexture* scene_ = nullptr;
    RySettings savedSettings_ = {};
    RyShaderPreambleInputs savedInputs_ = {};
    RyDeferredPassOps savedOps_ = {};
    RyRenderCamera savedCamera_ = {};
};

TEST_F(PostFxDraw, LensWithASmallDistortionReturnsTheInput)
{
    Create(RY_POSTMASK_LENS);
    auto* lens = static_cast<RyLensFilter*>(ryPostFilters[RY_POSTFILTER_LENS]);
    ASSERT_NE(lens, nullptr);
    lens->block.barrelDistortion = 0.005f;
    ExpectFlatOutput(lens);
    // A flat image looks the same with or without distortion, so the picture alone cannot show
    // which way the filter went. The zero pins down that no lens program was recorded for so small
    // a value.
    EXPECT_EQ(lens->lastProgram, 0);
}

TEST_F(PostFxDraw, EdgeAAOnAFlatImageReturnsTheInput)
{
    Create(RY_POSTMASK_EDGE_AA);
    auto* edge = static_cast<RyEdgeAAFilter*>(ryPostFilters[RY_POSTFILTER_EDGE_AA]);
    ASSERT_NE(edge, nullptr);
    // Checked apart from the picture, because a flat image has no edges and would come out
    // unchanged even if no smoothing were done.
    EXPECT_NE(edge->program, 0);
    ExpectFlatOutput(edge);
}

TEST_F(PostFxDraw, MotionAccumulationOfOneSubSampleReproducesTheFrame)
{
    Create(RY_POSTMASK_MOTION_ACCUM);
    auto* accum = static_cast<RyMotionAccumFilter*>(ryPostFilters[RY_POSTFILTER_MOTION_ACCUM]);
    ASSERT_NE(accum, nullptr);
    ASSERT_NE(accum->result, nullptr);
    // One group of one sub-sample in a cycle of one: a single draw is the complete average and
    // must equal the frame.
    accum->groupCount = 1;
    accum->subSamples = 1;
    accum->cycleLength = 1;
    ExpectFlatOutput(accum);
    // Again: the result is replaced, not added to.
    ExpectFlatOutput(accum);
}

TEST_F(PostFxDraw, SpeedBlurWithAZeroVectorReturnsTheInput)
{
    Create(RY_POSTMASK_SPEED_BLUR);
    auto* blur = static_cast<RySpeedBlurFilter*>(ryPostFilters[RY_POSTFILTER_SPEED_BLUR]);
    ASSERT_NE(blur, nullptr);
    RYSPEEDBLURPARAMETERS p;
    // A zero here stands for no movement, so the blur samples should all fall on the same place.
    // The filter keeps only a pointer to p, which therefore has to live until Render returns.
    p.valueB = 0.0f;
    blur->parameters = &p;
    {
        // The work copy is taken from the target: give it the frame.
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        // ExpectFlatOutput is not used here, as it clears the target to black first and the work
        // copy would then be black.
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kScene, 1.0f, 0);
        blur->Render();
    }
    for (int y = 4; y < 64; y += 8)
        for (int x = 4; x < 64; x += 8)
            EXPECT_PRED2(Near, BackBufferPixel(x, y), kScene) << x << "," << y;
}

TEST_F(PostFxDraw, AmbientOcclusionOnAFlatDepthLeavesTheFrameUnchanged)
{
    // Set before Create, so that the occlusion program is built for this depth format.
    ryShaderPreambleInputs.sceneDepthFormat = 1; // depth packed in colour
    Create(RY_POSTMASK_SSAO);
    auto* ssao = static_cast<RySSAOFilter*>(ryPostFilters[RY_POSTFILTER_SSAO]);
    ASSERT_NE(ssao, nullptr);
    ASSERT_NE(ssao->program, 0);
    RYSSAOPARAMETERS p;
    ssao->parameters = &p;
    RyTexture* depth = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    RyTexture* normals = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(normals, nullptr);
    {
        RyGLContextSection section;
        // The depth bytes are the same in each texel, so no neighbour lies in front of another and
        // nothing should be darkened.
        Fill(depth, 0xFF804020u);
        Fill(normals, 0xFF8080FFu);
    }
    ryDeviceRecord.depthTexture = depth;
    ryDeviceRecord.targetTextures[1] = normals;
    // Read with row vectors, this gives depth (z - 0.1) / z: 0 at z = 0.1, 0.5 at z = 0.2, and
    // towards 1 far away. The last element is 0 and the 1 before the final row carries z into w.
    const float projection[16] = {1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, -0.1f, 0};
    std::memcpy(ryRenderCamera.projection, projection, sizeof projection);
    ExpectFlatOutput(ssao);
    // TearDown clears slot 0 only, so these two pointers are dropped here, before their textures
    // are destroyed.
    ryDeviceRecord.depthTexture = nullptr;
    ryDeviceRecord.targetTextures[1] = nullptr;
    RyGLContextSection section;
    RyTexDestroy(depth);
    RyTexDestroy(normals);
}

TEST_F(PostFxDraw, PostMotionBlurOfAStillCameraLeavesTheFrame)
{
    // The speed blur is created as well because this filter works with its copy of the target.
    Create(RY_POSTMASK_POST_MOTION_BLUR | RY_POSTMASK_SPEED_BLUR);
    RyPostFilter* blur = ryPostFilters[RY_POSTFILTER_POST_MOTION_BLUR];
    ASSERT_NE(blur, nullptr);
    for (int i = 0; i < 16; ++i)
        ryRenderCamera.view[i] = ryRenderCamera.previousViews[0][i] = ryRenderCamera.projection[i] =
            i % 5 == 0 ? 1.0f : 0.0f;
    // Selects view 0, the one whose previous matrix was filled in above.
    ryRenderCamera.drawnView = 0;
    {
        // The speed blur's work copy is taken from the target: give it the frame.
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kScene, 1.0f, 0);
        blur->Render();
    }
    for (int y = 4; y < 64; y += 16)
        for (int x = 4; x < 64; x += 16)
            EXPECT_PRED2(Near, BackBufferPixel(x, y), kScene) << x << "," << y;
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

TEST_F(PostFxDraw, TheRingEffectRunsItsPassesAndAlternatesItsPairs)
{
    // Set before Create, as the level decides which of the ring's programs are made; at this level
    // all of them must exist.
    ryShaderLevel = 6;
    Create(RY_POSTMASK_RING);
    auto* ring = static_cast<RyRingEffectFilter*>(ryPostFilters[RY_POSTFILTER_RING]);
    ASSERT_NE(ring, nullptr);
    for (int32_t program : ring->programs)
        EXPECT_NE(program, 0);
    RyRingEffectParams p;
    ring->parameters = &p;
    // The animation advances by the frame time, so a zero step would leave the phase at zero and
    // fail the check after the loop.
    ryRenderFrame.frameTimeStep = 1.0f / 30.0f;
    for (int frame = 0; frame < 2; ++frame) {
        const int32_t pair = ring->currentPair;
        {
            RyGLContextSection section;
            RyRenderTargetModeSet(4);
            ring->Render();
        }
        // The XOR swaps 0 and 1. Two frames go through both accumulation pairs and end on the one
        // they started with, so reading and writing are exercised in each role.
        EXPECT_EQ(ring->currentPair, pair ^ 1);
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
        // The passes switch targets on the way; the filter has to return to the mode it was called
        // in.
        EXPECT_EQ(ryPassMode, 4);
    }
    EXPECT_GT(ring->animation.phase, 0.0f);
    // The fixture does not save ryRenderFrame, so the step is put back by hand for later tests.
    ryRenderFrame.frameTimeStep = 0.0f;
    RyGLContextSection section;
    RyTexDestroy(ring->noiseTexture);
    RyTexDestroy(ring->glassTarget);
    for (auto& pair : ring->accumulation)
        for (RyTexture* t : pair)
            RyTexDestroy(t);
}

TEST_F(PostFxDraw, TheRingEffectWithoutBlurProgramsLeavesTheReducedSceneInTheScreenTexture)
{
    // Low enough that the blur programs are not made, which sends the ring down its shorter path.
    ryShaderLevel = 2;
    Create(RY_POSTMASK_RING);
    auto* ring = static_cast<RyRingEffectFilter*>(ryPostFilters[RY_POSTFILTER_RING]);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ryPostTextures.smallTarget, nullptr);
    {
        RyGLContextSection section;
        // Black beforehand, so the scene colour found later can only have been written by the
        // ring.
        Fill(ryPostTextures.smallTarget, 0xFF000000u);
    }
    // Deliberately different from the 0, 0, 1, 1 expected at the end; otherwise a filter that
    // never touched ryPostColour would pass.
    const float split[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    std::memcpy(ryPostColour, split, sizeof split);
    {
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        ring->Render();
    }
    const std::vector<uint32_t> pixels = ry::test::ReadTarget(ryPostTextures.smallTarget);
    ASSERT_FALSE(pixels.empty());
    // The first and last texels are opposite corners, so a copy that reached only part of the
    // target is caught.
    EXPECT_PRED2(Near, pixels[0] & 0x00FFFFFFu, kScene);
    EXPECT_PRED2(Near, pixels.back() & 0x00FFFFFFu, kScene);
    // The post colour is the whole view again.
    EXPECT_EQ(ryPostColour[0], 0.0f);
    EXPECT_EQ(ryPostColour[1], 0.0f);
    EXPECT_EQ(ryPostColour[2], 1.0f);
    EXPECT_EQ(ryPostColour[3], 1.0f);
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    RyGLContextSection section;
    RyTexDestroy(ring->noiseTexture);
    RyTexDestroy(ring->glassTarget);
    for (auto& pair : ring->accumulation)
        for (RyTexture* t : pair)
            RyTexDestroy(t);
}

// A resolve that marks the left half of the luminance target fully shadowed.
void ResolveLeftHalf(RyDeferredFilter*, const RyLightRenderRecord*, bool)
{
    // The right and bottom edges of a D3DRECT are exclusive: columns 0 to 31 are cleared and
    // column 32 is the first one left alone.
    const D3DRECT left = {0, 0, 32, 64};
    ryDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
}
// Stands in for the shadow map pass, whose result is not needed since ResolveLeftHalf writes the
// shadow directly.
void NoShadowPass(RyDeferredFilter*, const RyLightRenderRecord*) {}
// Adds no light, so any change in the picture comes from the shadow term.
void NoLightDraw(RyDeferredFilter*, const RyLightRenderRecord*, bool, bool) {}

TEST_F(PostFxDraw, AShadowOnlyLightDarkensExactlyTheCoveredPixels)
{
    ryShaderPreambleInputs.sceneDepthFormat = 1;
    ryShaderPreambleInputs.shadowDepthFormat = 1;
    Create(RY_POSTMASK_DEFERRED);
    RyDeferredFilter* filter = RyDeferredFilterGet();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->luminanceTarget, nullptr);
    ASSERT_NE(RyDeferredApplyProgram, nullptr);
    // The members are filled by position: shadow pass, resolve, light draw. TearDown restores the
    // saved table.
    ryDeferredPassOps = {&NoShadowPass, &ResolveLeftHalf, &NoLightDraw};
    RyLightRenderRecord light = {};
    // All other fields stay zero, lightsScene among them, so the light casts a shadow but does not
    // light the scene.
    light.shadow = 1;
    RyLightRenderRecord* list[1] = {&light};
    filter->lights = list;
    filter->lightCount = 1;
    {
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        filter->Render();
    }
    EXPECT_EQ(BackBufferPixel(8, 8), 0u);
    // Columns 31 and 32 lie on either side of the shadow's edge, so an offset of a single pixel
    // between the luminance target and the back buffer shows up here or in the next check.
    EXPECT_EQ(BackBufferPixel(31, 60), 0u);
    EXPECT_PRED2(Near, BackBufferPixel(32, 8), kScene);
    EXPECT_PRED2(Near, BackBufferPixel(60, 60), kScene);
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

// Fills a rectangle of a target texture.
void FillRect(RyTexture* t, int32_t x0, int32_t x1, uint32_t argb)
{
    // Leaves t bound as the render target. The caller must hold a context section and select
    // another target before drawing the picture.
    RyRenderTargetSet(t, nullptr, 0, 0);
    const D3DRECT rect = {x0, 0, x1, 64};
    ryDevice->Clear(1, &rect, D3DCLEAR_TARGET, argb, 1.0f, 0);
}

TEST_F(PostFxDraw, ADirectionalLightAddsItsDiffuseTermOverTheAlbedo)
{
    ryShaderPreambleInputs.sceneDepthFormat = 1;
    ryShaderPreambleInputs.shadowDepthFormat = 1;
    Create(RY_POSTMASK_DEFERRED);
    RyDeferredFilter* filter = RyDeferredFilterGet();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(RyDeferredLightPrograms[1], nullptr);
    RyTexture* normals = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    RyTexture* albedo = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    RyTexture* depth = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    ASSERT_TRUE(normals && albedo && depth);
    {
        RyGLContextSection section;
        // Left half faces the viewer, (0, 0, -1); the right half leans to
        // (0.8, 0, -0.6): red 230 is x = 0.804 and z follows from the unit length.
        FillRect(normals, 0, 32, 0xFF808000u);
        FillRect(normals, 32, 64, 0xFFE68000u);
        Fill(albedo, 0xFFC86432u);
        Fill(depth, 0xFF000000u);
        // A dark scene of 16 per channel leaves headroom: the brightest sum is 16 + 200 = 216, so
        // nothing saturates and hides an error.
        Fill(scene_, 0xFF101010u);
    }
    ryDeviceRecord.targetTextures[1] = normals;
    ryDeviceRecord.targetTextures[2] = albedo;
    ryDeviceRecord.depthTexture = depth;
    // The materials draw their albedo into its target.
    ryShaderOptionFlags = 1u << 5;

    // A white directional light shining along +z in view space, diffuse
    // only (the no-specular program), no ambient.
    RyLightRenderRecord light = {};
    light.type = 0;
    light.lightsScene = 1;
    light.intensities[1] = 1.0f;
    light.lightingVector[2] = 1.0f;
    light.shadingColour[0] = light.shadingColour[1] = light.shadingColour[2] = 1.0f;
    light.shaderIntensities[2] = 1.0f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(light.cameraView, identity, sizeof identity);
    std::memcpy(light.cameraProjection, identity, sizeof identity);
    RyLightRenderRecord* list[1] = {&light};
    filter->lights = list;
    filter->lightCount = 1;
    {
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        filter->Render();
    }
    // The scene colour plus albedo x N.L: N.L = 1.0 on the left and 0.595 on the right.
    const double nl[2] = {1.0, 0.5947};
    const int albedoBytes[3] = {200, 100, 50};
    for (int half = 0; half < 2; ++half) {
        uint32_t expected = 0;
        // Adds half and truncates, which rounds to nearest, and packs red first. On the left that
        // gives 216, 116, 66; on the right 200 x 0.5947 + 16 gives 135, then 75 and 46.
        for (int c = 0; c < 3; ++c)
            expected = (expected << 8) | uint32_t(16.0 + albedoBytes[c] * nl[half] + 0.5);
        for (const int x : {half * 32 + 4, half * 32 + 28})
            for (const int y : {4, 60})
                EXPECT_PRED2(Near, BackBufferPixel(x, y), expected) << x << "," << y;
    }
    EXPECT_EQ(filter->plainLitCount, 1u);
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    // The fixture does not restore these flags, so the test returns them to zero itself.
    ryShaderOptionFlags = 0;

    RyGLContextSection section;
    ryDeviceRecord.targetTextures[1] = nullptr;
    ryDeviceRecord.targetTextures[2] = nullptr;
    ryDeviceRecord.depthTexture = nullptr;
    RyTexDestroy(normals);
    RyTexDestroy(albedo);
    RyTexDestroy(depth);
}

// The floor a view's main layer draws, as a deferred material draws it: its
// colour into the scene colour target (or the back buffer the view draws
// into), its depth packed in colour into the second scene target and its
// albedo into the third, each only where the frame bound that target.
struct Floor {
    // ARGB values in the order of the scene target slots 0, 1 and 2, which DrawFloor relies on
    // when it indexes them.
    uint32_t colour, depthBytes, albedo;
};
// A render operation receives just one integer, so the floor's values reach DrawFloor through this
// global.
Floor gFloor = {};
// Clear writes one colour to all bound targets. To give each its own value, the function notes the
// bindings, binds the surfaces one at a time in slot 0, clears them, and then restores the
// bindings.
void DrawFloor(uint64_t)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    Tevra::IDirect3DSurface9* bound[4] = {};
    for (DWORD slot = 0; slot < 4; ++slot)
        device->GetRenderTarget(slot, &bound[slot]);
    // Starts at 1 because Direct3D 9 does not allow slot 0 to be empty.
    for (DWORD slot = 1; slot < 4; ++slot)
        device->SetRenderTarget(slot, nullptr);
    const uint32_t written[3] = {gFloor.colour, gFloor.depthBytes, gFloor.albedo};
    for (DWORD slot = 0; slot < 4; ++slot) {
        // The back buffer counts as the colour target, but only in slot 0. A surface that matches
        // nothing keeps -1 and is left untouched.
        int k = slot == 0 && bound[0] == ryDeviceRecord.backBuffer ? 0 : -1;
        for (int t = 0; t < 3; ++t)
            if (bound[slot] && bound[slot] == ryDeviceRecord.targetSurfaces[t])
                k = t;
        if (k >= 0) {
            device->SetRenderTarget(0, bound[slot]);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, written[k], 1.0f, 0);
        }
    }
    for (DWORD slot = 0; slot < 4; ++slot) {
        if (slot == 0 || bound[slot])
            device->SetRenderTarget(slot, bound[slot]);
        // Gives back the reference that GetRenderTarget added for each surface found.
        if (bound[slot])
            bound[slot]->Release();
    }
}

// A whole frame of a view whose main layer draws a floor and whose only
// light is a simplified one: the view draws into the scene targets, and the
// deferred pass adds the light's ambient term over the floor's albedo (the
// albedo target when the materials write it, else the floor's own colour).
// Without the light the floor is drawn as it is.
TEST_F(PostFxDraw, AViewLitOnlyByASimplifiedLightDrawsItsFloorLitByItsAmbientTerm)
{
    ryShaderPreambleInputs.sceneDepthFormat = 1;
    ryShaderPreambleInputs.shadowDepthFormat = 1;
    Create(RY_POSTMASK_DEFERRED);
    ASSERT_NE(RyDeferredFilterGet(), nullptr);
    RyTexture* depthBytes = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    RyTexture* albedo = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
    ASSERT_TRUE(depthBytes && albedo);
    RyTexture* targets[3] = {scene_, depthBytes, albedo};
    for (int k = 0; k < 3; ++k) {
        ryDeviceRecord.targetTextures[k] = targets[k];
        auto* texture = static_cast<Tevra::IDirect3DTexture9*>(targets[k]->hardwareRecord->deviceTexture);
        // DrawFloor recognises targets by comparing surface pointers, so the record needs the real
        // level 0 surfaces. Each call adds a reference, released at the end of the test.
        ASSERT_EQ(texture->GetSurfaceLevel(0, &ryDeviceRecord.targetSurfaces[k]), D3D_OK);
    }
    // Four scene outputs, the fourth (not made here) unused.
    ryDeviceRecord.targetCount = ryDeviceRecord.activeTargetCount = 4;
    gFloor = {0xFF404040u, 0xFF000000u, 0xFF808080u};

    // A white-blue sun of the simplified model shining along the view.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RyDynamicLight light;
    light.enabled = 1;
    light.type = 0;
    light.shadowMode = 3;
    light.shadowKind = 0;
    light.wordB = 1; // listed
    light.direction[2] = 1.0f;
    light.colour[0] = light.colour[1] = 0.5f;
    light.colour[2] = 1.0f;
    light.ambientIntensity = 0.0f;
    light.diffuseIntensity = 1.0f; // simplified: the larger of the two lights as ambient
    std::memcpy(light.cameraView[0], identity, sizeof identity);
    std::memcpy(light.cameraProjection[0], identity, sizeof identity);

    RyRenderOpTable ops = ryDefaultRenderOps;
    constexpr uint8_t kFloorOp = 170;
    // The table starts at RY_RENDER_OP_FIRST, so the opcode is shifted down to get its index. Only
    // this local copy is changed; the default table stays as it is.
    ops.handlers[kFloorOp - RY_RENDER_OP_FIRST] = DrawFloor;
    RyDListCmd floorList[2] = {{kFloorOp, 3, 0, 0, 0}, {RY_DL_END, 4, 0, 0, 0}};
    RyDListSceneRecord floorScene = {0, nullptr, floorList};
    // Kept so the global can be put back before ops goes out of scope.
    RyRenderOpTable* const savedOps = ryCurrentRenderOps;
    ryCurrentRenderOps = &ops;
    RyEngineSettings.dynamicLightQuality = 2;
    RyEngineSettings.useHires = 1; // deferred rendering

    struct Case {
        const char* what;
        bool lit, albedoWritten;
        uint32_t picture;
    } cases[] = {
        {"no light", false, true, 0x404040u},
        {"no light, forward materials", false, false, 0x404040u},
        // The floor plus the light's colour times the albedo target's 0x80.
        {"simplified light", true, true, 0x8080C0u},
        // Without an albedo target the floor's own 0x40 stands for it.
        {"simplified light, forward materials", true, false, 0x606080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ryShaderOptionFlags = c.albedoWritten ? 1u << 5 : 0;
        {
            RyGLContextSection section;
            // Black also separates the last two cases: if the pass read this target when no
            // material wrote it, the light would add nothing and the result would stay 0x404040.
            Fill(albedo, 0xFF000000u); // as an earlier frame left it
            RyRenderTargetModeSet(4);
            ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        }
        RyViewInit();
        RYVIEW& view = ryViewTable[0];
        view.enabled = 1;
        view.updated = 1;
        std::memcpy(view.view, identity, sizeof identity);
        view.lights[0] = c.lit ? &light : nullptr;
        view.lightCount = c.lit ? 1 : 0;
        ry::test::DrawViewFrame(&floorScene);
        // Confirms that the light got from the view into the frame, so a wrong picture below
        // points at the drawing and not at the light list.
        ASSERT_EQ(ryRenderFrame.views[0].lightCount, c.lit ? 1 : 0);
        for (const auto& [x, y] : {std::pair{32, 32}, std::pair{2, 2}, std::pair{61, 40}})
            EXPECT_PRED2(Near, BackBufferPixel(x, y), c.picture) << x << "," << y;
        // Two lit cases in a row both expect 1, so the count has to start afresh with each frame.
        EXPECT_EQ(RyDeferredFilterGet()->plainLitCount, c.lit ? 1u : 0u);
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    }

    ry::test::ForgetViewFrame();
    ryShaderOptionFlags = 0;
    ryCurrentRenderOps = savedOps;
    RyGLContextSection section;
    // Takes the scene targets off the device before their surfaces are released.
    RyRenderTargetModeSet(4);
    for (int k = 0; k < 3; ++k) {
        if (ryDeviceRecord.targetSurfaces[k])
            ryDeviceRecord.targetSurfaces[k]->Release();
        ryDeviceRecord.targetSurfaces[k] = nullptr;
        // Slot 0 is cleared too, but scene_ itself is left for TearDown to destroy.
        ryDeviceRecord.targetTextures[k] = nullptr;
    }
    ryDeviceRecord.targetCount = ryDeviceRecord.activeTargetCount = 0;
    RyTexDestroy(depthBytes);
    RyTexDestroy(albedo);
}

TEST_F(PostFxDraw, TheProgramTableIsFilledForTheDevicesSetAndEmptyOutsideTheSets)
{
    struct Case {
        uint8_t s, h;
        uint32_t p;
        bool filled;
    } cases[] = {{1, 1, 0, true}, {2, 3, 0, false}};
    // The filled case runs first on purpose: the program table is global, so the second case also
    // shows that CreateShaders clears entries left by an earlier set.
    for (const Case& c : cases) {
        ryShaderPreambleInputs.sceneDepthFormat = c.s;
        ryShaderPreambleInputs.shadowDepthFormat = c.h;
        ryDeviceRecord.shadowFilterMode = c.p;
        RyDeferredFilter filter;
        {
            RyGLContextSection section;
            filter.CreateShaders();
        }
        // Expected in both cases, because the apply program does not depend on the light program
        // sets.
        EXPECT_NE(RyDeferredApplyProgram, nullptr);
        int made = 0;
        for (RyShaderProgram* p : RyDeferredLightPrograms)
            made += p != nullptr;
        // It is all or nothing: a supported set fills every entry, any other leaves none.
        EXPECT_EQ(made, c.filled ? RY_DEFERRED_PROGRAMS : 0) << int(c.s) << int(c.h) << c.p;
    }
}

} // namespace
