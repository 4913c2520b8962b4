// The GUI drawn on the real emulated device: a page with a flat panel and a
// boxed text object, read by the GUI thing from files and a font written
// into a temporary data root, rendered through the primitive batches into
// the frame's main layer, presented, and the picture read back.
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIBlock_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0xFF3366CCu;

class GUIEndToEnd : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
    }
    void TearDown() override
    {
        RyRenderThreadStop();
        ryFrameScenes.count = 0;
        ryRenderContexts[0] = RyRenderContext{};
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        RyFrameMemorySet(nullptr, nullptr);
        DeviceCreateTest::TearDown();
    }
    // The frame end's hand-over, drawn inline, and the picture presented.
    static void EndFrame()
    {
        Tevra::TvrDirect3DDevice::RequestScreenshot();
        RyGLContextAcquire();
        RyRenderThreadSync();
        RyGLContextRelease();
        RyRenderKick();
        RyWaitRenderHandle();
    }
    static uint32_t At(int x, int y) { return ry::test::PresentedAt(x, y); }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

TEST_F(GUIEndToEnd, APageReadFromFilesIsDrawnByTheGUIThingIntoTheFrame)
{
    ASSERT_TRUE(Create());
    // A material pool and display lists of the test's own, with the real shaders.
    std::vector<RYMTL> materials(32);
    RyMtlPoolSet(materials.data(), 32);
    RyDListGlobalInit(64);
    std::memset(&ryRenderState, 0, sizeof ryRenderState);
    std::memset(&ryShaderTable, 0, sizeof ryShaderTable);
    ryMtlVariantCache.invalid = 1;
    ryShaderLevel = 3;
    ryShaderOptionFlags = 0;
    ryMtlDefaultLayer = 0;
    {
        RyGLContextSection section;
        RyRenderTargetsRelease(&ryDeviceRecord);
    }
    RyTexInit(64);
    {
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        RyFramePoolsInit();
        RyFramePoolsCreateDevice();
    }
    RyPrimInitFormats();
    ryFrameMeshArena = &ryMeshTransientArena;
    ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
    for (auto& c : g_PrimContext)
        c = RyPrimContext{};
    const RyQFntState savedText = ryQFntState;
    ryQFntState = RyQFntState{};
    {
        // The engine's default material: what flat quads draw with.
        RyGLContextSection section;
        RyDefaultMaterialCreate(-1);
    }
    ASSERT_NE(ryPrimDefaultMaterial3D, nullptr);

    ry::test::FileLayerRoot files;
    files.Write("gui\\font\\main_RUV.ft2",
                std::string(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize));
    const std::string font = GUIBlock("font", {{"Name", "\"Main\""}, {"FullPath", "\"gui\\font\\main.ft2\""},
                                               {"DefaultFont", "1"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                               {"Language", "-1"}, {"Platforms", "-1"}});
    // The panel over the middle of the view, the text above it.
    const std::string panel = GUIBlock("panel", {{"Name", "\"Panel\""}, {"Colour", "255 255 128 64"},
                                                 {"HorizontalAlign", "Centre"}, {"VerticalAlign", "Centre"},
                                                 {"Scale", "0.4 0.4 1"}});
    const std::string text = GUIBlock("text", {{"Name", "\"Label\""}, {"Text", "\"AB~1CD\""},
                                               {"Position", "0 0.6 0"}, {"SmartTextMaxWidth", "1.2"}, {"Scale", "25 25 1"}});
    const std::string pages =
        GUIBlock("page", {{"Name", "\"Main\""}}, "begin\nobjects\n" + panel + text + "end\n");
    const std::string collection = GUIBlock("collection", {{"Name", "\"C\""}}, "begin\nPages\n" + pages + "end\n");
    files.Write("gui\\e2e.gix", "FileVersion 40\nbegin\ngui\n" + font + "begin\nPageCollections\n" + collection +
                                    "end\nend\n");

    auto* gui = new GameGUIThing;
    ASSERT_NE(gui->LoadGUIFile("gui\\e2e.gix", false, false), nullptr);
    gui->LoadPendingAssets();
    ASSERT_NE(gGUIDefaultFont, nullptr);
    ASSERT_NE(gGUIDefaultFont->layerFonts[0], nullptr) << "the font file loads";
    gui->skipCounter = 0;
    GUIPage* page = PlayEngine::ShowPage("Main", false, true, 0, false);
    ASSERT_NE(page, nullptr);

    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = kBackground;
    ryThreadedRender = 0;
    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.useHires = 1; // no post passes
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(ry::test::KeepPresented);

    auto frame = [&] {
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyRndrBeginScene();
        gui->RenderFrame();
        RyRndrEndScene();
        ASSERT_EQ(ryFrameScenes.count, 1);
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        {
            RyGLContextSection section;
            RyFramePoolsUpload();
        }
        ry::test::g_presented.clear();
        EndFrame();
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    };
    frame();
    const uint32_t background = kBackground & 0xFFFFFFu;
    // The panel's rectangle (0.4 units across the middle) is drawn; the
    // background stays outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= 27 && x <= 36 && y >= 27 && y <= 36;
            const bool out = x < 24 || x > 39 || y < 24 || y > 39;
            if (in && At(x, y) != background)
                ++inside;
            if (out && At(x, y) != background)
                ++outside;
        }
    EXPECT_EQ(inside, 100) << "every pixel of the panel's rectangle";
    EXPECT_EQ(outside, 0) << "nothing outside it";
    PlayEngine::ClearDisplay(-1);
    RyEngineSettings = saved;
    delete gui;
    GUI_Fonts().assets.DeleteAll();
    GUI_PendingAssets().clear();
    gGUIDefaultFont = nullptr;
    ryQFntState = savedText;
    ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = nullptr;
    ryFixedMaterials.defaultMaterial = nullptr;
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    context = RyRenderContext{};
    RyGLContextSection section;
    RyMeshEndFrame();
    RyMeshEndFrame();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
    RyFramePoolsReleaseDevice();
    RyMeshDrawStateReset();
    RyRenderTargetsRelease(&ryDeviceRecord);
    for (uint32_t h = 1; h <= ryTexSystem.capacity; ++h)
        if (RyTexture* texture = RyTexFromHandle(int32_t(h)))
            RyTexDestroy(texture);
    RyDListGlobalInit(0);
    RyMtlPoolSet(nullptr, 0);
}

} // namespace
