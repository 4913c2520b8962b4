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
#include "ry2api/ry3d/ryshadersystem.h"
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
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"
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
    // The shader manager over the engine's own material source: materials draw
    // with the shaders a running game builds for them.
    std::vector<uint8_t> shaderBlock(RY_SHADER_MANAGER_BYTES, 0);
    RyShaderManagerPC* const previousManager = ryShaderManager;
    RyShaderManagerCreate(shaderBlock.data(), RyEmbeddedShaderSource, uint32_t(RyEmbeddedShaderSourceLength));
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
                                                 {"Scale", "0.1 0.1 1"}});
    const std::string text = GUIBlock("text", {{"Name", "\"Label\""}, {"Text", "\"AB~1CD\""},
                                               {"Position", "0 -0.1 0"}, {"SmartTextMaxWidth", "1.2"}, {"Scale", "5 5 1"}});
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
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFFu); };
    // The panel, 0.1 units across the middle of the GUI view (rows 24-39,
    // columns 26-37), in its colour as the primitive batch stores it for an
    // untextured material (halved: 255, 128, 64 becomes 127, 64, 32).
    int inside = 0, outside = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= 28 && x <= 35 && y >= 26 && y <= 37 && At(x, y) == 0x7F4020u)
                ++inside;
            if ((x < 24 || x > 39 || y < 22) && At(x, y) != background)
                ++outside;
        }
    EXPECT_EQ(inside, 8 * 12) << "every pixel of the panel's rectangle";
    EXPECT_EQ(outside, 0) << "nothing outside it";
    // The text below it: its box is not background, its white part lighter
    // than the background in every channel, the part after "~1" red.
    int drawn = 0, white = 0, red = 0;
    for (int y = 42; y < 58; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t c = At(x, y);
            if (c == background)
                continue;
            ++drawn;
            const int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
            if (r > channel(background, 16) + 16 && g > channel(background, 8) + 8 && b < channel(background, 0))
                ++white;
            if (x >= 32 && r > channel(background, 16) + 16 && g < channel(background, 8) - 24 &&
                b < channel(background, 0) - 48)
                ++red;
        }
    EXPECT_GT(drawn, 20) << "the text's box";
    EXPECT_GT(white, 5) << "the text before the colour code";
    EXPECT_GT(red, 5) << "the text after it";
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
    for (RyShaderObjectPC& o : ryShaderTable.entries)
        RyShaderObjectReleaseShaders(&o);
    ryShaderManager->~RyShaderManagerPC();
    ryShaderManager = previousManager;
}

} // namespace
