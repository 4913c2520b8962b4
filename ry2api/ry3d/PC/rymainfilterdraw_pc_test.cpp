// The main filter's composite programs on the emulated device: a scene
// colour texture and a bloom texture of known texels, drawn into the back
// buffer through the composite of each component combination, and the
// colour table as a volume texture of the device.

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyPostTestSupport_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Sets up the device, the screen meshes, a main filter without depth of field and a 64 x 64 scene
// texture for each test. The renderer keeps these in globals, so TearDown has to give back
// whatever SetUp or a test placed there.
class MainFilterDraw : public ry::test::TexDeviceTest {
protected:
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        ryShaderLevel = 3;
        // Programs are made once per code block: forget those of an earlier device.
        RyShaderProgramsReset();
        // The state cache skips settings it believes are already on the device. A new device
        // starts from defaults, so the cache must forget the earlier one.
        RyStateCacheReset();
        RyGLContextSection section;
        RyMeshInit();
        // GetBackBuffer adds a reference, which TearDown releases.
        ASSERT_EQ(device_.device->GetBackBuffer(0, 0, 0, &ryDeviceRecord.backBuffer), D3D_OK);
        ryPostFilterInputs = RyPostFilterInputs{};
        // The viewport covers the whole target: offset 0, 0 and size 1, 1.
        ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
        ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
        ryCurrentView = 0;
        // The depth-of-field bit is left out, so a test that needs those textures has to remake
        // the filters.
        RyPostFiltersCreate(RY_POSTMASK_WATER | RY_POSTMASK_BLOOM | RY_POSTMASK_EXPOSURE | RY_POSTMASK_COLOUR);
        ASSERT_NE(ryMainFilter, nullptr);
        scene_ = RyTexCreate(103, 64, 64, 0, 1, false, false, 1, nullptr, nullptr);
        ASSERT_NE(scene_, nullptr);
        // The passes compare their source with this entry to choose between the view's quad and
        // the plain screen quad.
        ryDeviceRecord.targetTextures[0] = scene_;
    }
    // Undoes SetUp while the device still exists. The inner block ends the GL section before the
    // base class takes the device down.
    void TearDown() override
    {
        {
            RyGLContextSection section;
            // Targets and effect surfaces are unbound first, so that nothing about to be destroyed
            // is still in use as a render target.
            RyRenderTargetModeSet(4);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[0], nullptr, 0, 0, 0);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[1], nullptr, 0, 0, 0);
            RyPostFiltersDestroy();
            ry::test::ReleasePrograms();
            RyShaderPairForget();
            RyFramePoolsReleaseDevice();
            // The screen meshes' declarations belong to this test's device.
            for (RyMeshVertexFormat& format : ryVertexFormatCache) {
                if (format.positionDecl)
                    format.positionDecl->Release();
                // Both pointers may name the same declaration, which must then be released once
                // and not twice.
                if (format.fullDecl && format.fullDecl != format.positionDecl)
                    format.fullDecl->Release();
            }
            // The cache is emptied after its declarations are released. Otherwise the next test
            // would find stale pointers from this device.
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
            ryDeviceRecord.targetTextures[0] = nullptr;
            if (scene_)
                RyTexDestroy(scene_);
            if (ryDeviceRecord.backBuffer)
                ryDeviceRecord.backBuffer->Release();
            ryDeviceRecord.backBuffer = nullptr;
        }
        // Exposure scale and value are globals that the tests change, so they go back to 1.
        ryExposureScale[0] = ryExposureValue[0] = 1.0f;
        RyStateCacheReset();
        ryPostFilterInputs = RyPostFilterInputs{};
        TexDeviceTest::TearDown();
    }
    static void Fill(RyTexture* t, uint32_t argb) { ry::test::FillTarget(t, argb); }
    uint32_t BackBufferPixel(int x, int y) { return ry::test::BackBufferPixel(device_.device, x, y); }
    // Created in SetUp and destroyed in TearDown. The device record holds the same pointer without
    // owning it.
    RyTexture* scene_ = nullptr;
};

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFFu); }

// Draws known flat colours through each composite and compares the back buffer with sums done by
// hand.
TEST_F(MainFilterDraw, CompositesGiveWhatTheirComponentsFormulasPredict)
{
    struct Case {
        const char* name;
        bool water, bloom;
        // Scales the result where bloom takes part. With 2.0 red is (64 + 64 / 2) x 2 = 192, and
        // green (128 + 16) x 2 = 288 saturates at 255. Water alone leaves the scene as it is.
        float hdr;
        // Expected red, green, blue of S = (64, 128, 32) and bloom = (64, 32, 0).
        int r, g, b;
    } cases[] = {
        {"water alone: the scene unscaled", true, false, 2.0f, 64, 128, 32},
        {"bloom: scene plus half the bloom", false, true, 1.0f, 96, 144, 32},
        {"bloom with the HDR range 2", false, true, 2.0f, 192, 255, 64},
        {"water and bloom", true, true, 1.0f, 96, 144, 32},
    };
    RyGLContextSection section;
    RyMainFilter& f = *ryMainFilter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(scene_, 0xFF408020u);
        Fill(f.bloomTexture, 0xFF402000u);
        RyRenderTargetModeSet(4);
        // Starting from black makes a composite that draws nothing fail, rather than pass on the
        // previous case's pixels.
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        f.changed[RY_MAIN_COMPONENT_WATER] = c.water;
        f.changed[RY_MAIN_COMPONENT_BLOOM] = c.bloom;
        ryExposureScale[0] = c.hdr;
        // A program handle of 0 means that none was made for this combination.
        ASSERT_NE(f.compositePrograms[f.CompositeIndex()], 0);
        f.Composite(scene_);
        // Rows near the top, middle and bottom catch a quad that covers just part of the target.
        for (int y : {5, 32, 60}) {
            const uint32_t p = BackBufferPixel(32, y);
            EXPECT_NEAR(Channel(p, 16), c.r, 2) << std::hex << p;
            EXPECT_NEAR(Channel(p, 8), c.g, 2) << std::hex << p;
            EXPECT_NEAR(Channel(p, 0), c.b, 2) << std::hex << p;
        }
    }
}

// Fills the scene with one colour, so the counted fraction must be 0 or 1, and runs one query from
// issue to result.
TEST_F(MainFilterDraw, ExposureQueryCountsThePixelsAtOrAboveTheThreshold)
{
    RyGLContextSection section;
    RyMainFilter& f = *ryMainFilter;
    ryPostRenderState.occlusionQueries = 1;
    struct Case {
        uint32_t colour;
        int32_t threshold;
        // 0x1C is 28 / 255 = 0.110. That is below threshold 1, which is 1 / 8 = 0.125, so no pixel
        // counts, but it is above threshold 0, so all of them do.
        float fraction;
    } cases[] = {{0xFFFFFFFFu, 1, 1.0f}, {0xFF000000u, 1, 0.0f}, {0xFF1C1C1Cu, 1, 0.0f}, {0xFF1C1C1Cu, 0, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " threshold " << c.threshold);
        Fill(scene_, c.colour);
        RyRenderTargetModeSet(4);
        // A fresh view has empty bins and no pixel total, so the checks below see this case's
        // values alone.
        f.exposureViews[0] = RyExposureView{};
        f.exposureViews[0].thresholdIndex = c.threshold; // k / 8
        EXPECT_TRUE(f.ReadLuminanceQuery()); // none pending
        f.IssueLuminanceQuery(scene_, 0, nullptr);
        ASSERT_NE(f.queries[0], nullptr);
        // The centre square: half the smaller side below 512.
        EXPECT_EQ(f.exposureViews[0].pixelTotal, 32 * 32);
        EXPECT_EQ(ryDeviceViewport.Width, 64u); // the full viewport is back
        // The query is read without flushing, as a frame does; the frame's
        // end finishes the work.
        bool read = false;
        // A result may arrive later than the query, so reading is tried again. The limit of 100
        // turns a query that never completes into a failure instead of a hang.
        for (int i = 0; i < 100 && !read; ++i) {
            GLCalls().Finish();
            read = f.ReadLuminanceQuery();
        }
        ASSERT_TRUE(read);
        // The bin holds the passed pixels divided by the pixel total: 1024 / 1024 = 1 for white.
        EXPECT_FLOAT_EQ(f.exposureViews[0].bins[c.threshold], c.fraction);
        // A finished read moves on to the next threshold, so one histogram is gathered over
        // several queries.
        EXPECT_EQ(f.exposureViews[0].thresholdIndex, c.threshold + 1);
    }
    // The queries belong to this test's device and are released while it is still there.
    f.ReleaseQueries();
}

// The alternate measure takes the whole output against the configured pixel
// count and draws the render core's measuring mesh (here the screen grid)
// with the threshold program; without a mesh it draws the full-screen quad.
TEST_F(MainFilterDraw, AlternateMeasureDrawsItsMeshOverTheWholeOutput)
{
    RyGLContextSection section;
    RyMainFilter& f = *ryMainFilter;
    ASSERT_NE(ryScreenGrid, nullptr);
    ryPostRenderState.occlusionQueries = 1;
    ryPostRenderState.alternateMeasure = 1;
    ryPostRenderState.measurePixelCount = 2048;
    struct Case {
        uint32_t colour;
        RyRenderMesh* mesh;
        // White passes on all 64 x 64 = 4096 pixels, and 4096 / 2048 = 2. The fraction is not
        // limited to 1 when the configured count is smaller than the area drawn.
        float fraction;
    } cases[] = {{0xFFFFFFFFu, ryScreenGrid, 2.0f}, {0xFF000000u, ryScreenGrid, 0.0f}, {0xFFFFFFFFu, nullptr, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << (c.mesh ? " mesh" : " quad"));
        ryPostRenderState.measureMesh = c.mesh;
        Fill(scene_, c.colour);
        RyRenderTargetModeSet(4);
        f.exposureViews[0] = RyExposureView{};
        f.exposureViews[0].thresholdIndex = 1;
        EXPECT_TRUE(f.ReadLuminanceQuery());
        f.IssueLuminanceQuery(scene_, 0, nullptr);
        ASSERT_NE(f.queries[0], nullptr);
        // 2048 x (64 x 64) / (64 x 64): the output is the scene texture's size.
        EXPECT_EQ(f.exposureViews[0].pixelTotal, 2048);
        bool read = false;
        for (int i = 0; i < 100 && !read; ++i) {
            GLCalls().Finish();
            read = f.ReadLuminanceQuery();
        }
        ASSERT_TRUE(read);
        EXPECT_FLOAT_EQ(f.exposureViews[0].bins[1], c.fraction);
    }
    f.ReleaseQueries();
    // These settings are global, and the next test expects the normal centre-square measure.
    ryPostRenderState.alternateMeasure = 0;
    ryPostRenderState.measurePixelCount = 0;
    ryPostRenderState.measureMesh = nullptr;
}

// Follows the depth-of-field textures through a quality change, a repeated frame and a frame in
// which the effect is off.
TEST_F(MainFilterDraw, SlowHdModeRecreatesTheDepthOfFieldTexturesOnce)
{
    RyGLContextSection section;
    // The fixture's filter was made at shader level 3 without depth of field, so it is replaced by
    // one made at level 6 with it.
    RyPostFiltersDestroy();
    ryShaderLevel = 6;
    RyPostFiltersCreate(RY_POSTMASK_DOF | RY_POSTMASK_BLOOM);
    ASSERT_NE(ryMainFilter, nullptr);
    RyMainFilter& f = *ryMainFilter;
    ASSERT_NE(f.dofColour, nullptr);
    EXPECT_EQ(f.dofColour->width, 512);
    EXPECT_EQ(f.dofLevels, 3);
    EXPECT_EQ(f.dofCoC->levels, 3); // blur passes + 1
    // The blur's scratch texture is half as wide as the colour texture, so its level 0 matches
    // level 1 of that texture.
    EXPECT_EQ(f.dofHalf->width, 256);
    // Index 6 is the composite for depth of field alone.
    EXPECT_NE(f.compositePrograms[6], 0);
    EXPECT_NE(f.cocPrograms[0], 0);
    EXPECT_NE(f.mipBlendPrograms[1], 0);
    Fill(scene_, 0xFF808080u);
    RyRenderTargetModeSet(4);
    f.changed[RY_MAIN_COMPONENT_DOF] = 1;
    // The component flag and count are set by hand because the test does not go through
    // TakeInputs.
    f.componentCount = 1;
    f.fStop = 5.0f;
    f.focalScale = 35.0f;
    f.focalPlane = 10.0f;
    // The requested quality now differs from the built one, which makes the next Render remake the
    // textures at 2048 with 4 levels.
    f.dofQuality = 1;
    f.Render();
    ASSERT_NE(f.dofColour, nullptr);
    EXPECT_EQ(f.dofColour->width, 2048);
    EXPECT_EQ(f.dofLevels, 4);
    EXPECT_EQ(f.dofQualityBuilt, 1);
    EXPECT_EQ(f.blurPasses, 3);
    // Both the pointer and the id are kept, since a remade texture could land at the same address.
    RyTexture* built = f.dofColour;
    const int32_t handle = built->id;
    f.Render();
    EXPECT_EQ(f.dofColour, built);
    EXPECT_EQ(f.dofColour->id, handle);
    // Wide open: not effective, nothing remade even when the mode changes.
    f.fStop = 64.0f;
    f.dofQuality = 0;
    f.Render();
    EXPECT_EQ(f.dofColour, built);
    EXPECT_EQ(f.dofQualityBuilt, 1);
    // The shader level is global and goes back to the fixture's value.
    ryShaderLevel = 3;
}

// The colour composites look the scene up in the 64 x 32 x 16 table. Scene
// channels of 0, 1/2 and 1 fall where filtering between cells gives the
// cell function itself, so each pixel is the table cell of its colour.
TEST_F(MainFilterDraw, ColourCompositesLookTheSceneUpInTheColourTable)
{
    RyMainFilter& f = *ryMainFilter;
    ASSERT_NE(f.colourTable, nullptr);
    ASSERT_NE(f.colourTable->hardwareRecord, nullptr) << "the table is a volume texture of the device";
    ASSERT_NE(f.colourTable->hardwareRecord->deviceTexture, nullptr);
    struct Case {
        const char* name;
        // The bytes are 0x00, 0x40, 0x80 and 0xFF. 0x80 is 128 / 255 = 0.502, near enough to one
        // half for the comparison's tolerance.
        uint32_t scene;
        float saturation, cyanRed, contrast, gamma;
        uint8_t distorted; // the second colour program (flag set)
        float hdr;
    } cases[] = {
        {"the default table is the identity", 0xFFFF8000u, 1.0f, 0.5f, 1.0f, 1.0f, 0, 1.0f},
        {"saturation 0 gives the luminance grey", 0xFFFF8000u, 0.0f, 0.5f, 1.0f, 1.0f, 0, 1.0f},
        {"cyan-red 1 reddens mid-grey", 0xFF808080u, 1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f},
        {"contrast and gamma", 0xFFFF8000u, 1.0f, 0.5f, 1.5f, 2.2f, 0, 1.0f},
        {"the second program with no grain", 0xFF808080u, 0.0f, 1.0f, 1.0f, 1.0f, 1, 1.0f},
        {"the HDR range scales before the lookup", 0xFF804000u, 1.0f, 0.5f, 1.0f, 1.0f, 0, 2.0f},
    };
    RyGLContextSection section;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(scene_, c.scene);
        RyRenderTargetModeSet(4);
        ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        f.changed[RY_MAIN_COMPONENT_WATER] = 0;
        f.changed[RY_MAIN_COMPONENT_BLOOM] = 0;
        f.changed[RY_MAIN_COMPONENT_COLOUR] = 1;
        // A reference to the filter's own values. Changing them makes the table out of date, so it
        // has to be rebuilt before the lookup can match.
        RYPROCESSCOLOURPARAMETERS& p = f.colour;
        p.saturation = c.saturation;
        p.cyanRed = c.cyanRed;
        p.magentaGreen = p.yellowBlue = 0.5f;
        p.contrast = c.contrast;
        p.brightness = 1.0f;
        p.gain = 1.0f;
        p.gamma = c.gamma;
        p.filmGrainNoise = 0.0f; // no grain: the lookup alone
        p.flag = c.distorted;
        ryExposureScale[0] = c.hdr;
        ASSERT_NE(f.compositePrograms[f.CompositeIndex()], 0);
        f.Composite(scene_);
        // The HDR range is applied and clamped before the lookup. With range 2, 0x80 becomes 1.004
        // and is cut to 1, and 0x40 becomes 0.502.
        const float in[3] = {std::min(1.0f, float((c.scene >> 16) & 0xFF) / 255.0f * c.hdr),
                             std::min(1.0f, float((c.scene >> 8) & 0xFF) / 255.0f * c.hdr),
                             std::min(1.0f, float(c.scene & 0xFF) / 255.0f * c.hdr)};
        // The expected colour comes from the same cell function that defines the table, so this
        // checks the upload, the coordinates and the filtering, not the colour formula.
        const uint32_t want = RyColourTableCell(p, in[0], in[1], in[2]);
        for (int y : {5, 32, 60}) {
            const uint32_t got = BackBufferPixel(32, y);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 3)
                    << std::hex << got << " want " << want << " channel " << std::dec << shift;
        }
    }
}

} // namespace
