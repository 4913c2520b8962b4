#include "ry2api/ry3d/ryrendercontext_gen.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An entry of the frame's scene list as the hand-over leaves it for the frame.
void AddEntry(uint8_t view, uint8_t layer, uint8_t pass)
{
    ASSERT_LT(ryRenderFrame.frameSceneCount, 32);
    ryRenderFrame.frameScenes[ryRenderFrame.frameSceneCount++] = RyFrameSceneEntry{view, layer, pass};
}

// Keeps the viewports it is given by value.
class ViewportDevice : public rytest::RecordingDevice {
public:
    std::vector<D3DVIEWPORT9> viewports;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override
    {
        viewports.push_back(*viewport);
        return RecordingDevice::SetViewport(viewport);
    }
};

class DrawFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHires_ = RyEngineSettings.useHires;
        RyEngineSettings.useHires = 1; // the main layer's post passes are tested on their own
        ryDeviceRecord.device = &device_;
        ryScreenWidth = 100;
        ryScreenHeight = 50;
        ryRenderFrame.frameSceneCount = 0;
        for (auto& c : ryRenderContexts)
            c = RyRenderContext{};
    }
    void TearDown() override
    {
        RyEngineSettings.useHires = savedHires_;
        // The frame bound the view's target on the recording device.
        for (auto& bound : ryDeviceRecord.boundSurfaces)
            bound = nullptr;
        ryDeviceRecord.boundDepthSurface = kRyDeviceSurfaceUnset;
        ryDeviceRecord.device = nullptr;
        ryRenderFrame.frameSceneCount = 0;
        for (auto& c : ryRenderContexts)
            c = RyRenderContext{};
    }
    ViewportDevice device_;
    uint8_t savedHires_ = 0;
};

TEST_F(DrawFrameTest, ContextWithoutMainLayerIsClearedToOpaqueBlackOverItsClampedRectangle)
{
    RyRenderContext& c = ryRenderContexts[1];
    c.active = 1;
    c.viewport[0] = -0.5f;
    c.viewport[1] = 0.5f;
    c.viewport[2] = 1.0f;
    c.viewport[3] = 1.0f;
    c.clearColour = 0xFF123456u;
    RyDrawFrame();
    const auto clears = device_.Named("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[2].u, 1u);          // colour target only
    EXPECT_EQ(clears[0].args[3].u, 0xFF000000u); // not the context's own colour
    // The last viewport, after the view's target was selected.
    ASSERT_FALSE(device_.viewports.empty());
    const D3DVIEWPORT9& v = device_.viewports.back();
    EXPECT_EQ(v.X, 0u);
    EXPECT_EQ(v.Y, 25u);
    EXPECT_EQ(v.Width, 50u);
    EXPECT_EQ(v.Height, 25u);
    EXPECT_EQ(device_.Count("EndScene"), 1u);
}

TEST_F(DrawFrameTest, AViewWithoutPostEffectsDrawsIntoTheBackBufferSoItsCameraGetsTheWholeTarget)
{
    const int32_t savedMode = ryPassMode, savedWidth = ryDeviceRecord.backBufferWidth,
                  savedHeight = ryDeviceRecord.backBufferHeight;
    ryDeviceRecord.backBufferWidth = 96;
    ryDeviceRecord.backBufferHeight = 48;
    ryPassMode = 0; // nothing selected a target yet
    ryRenderContexts[0].active = 1;
    RyDrawFrame();
    EXPECT_EQ(ryPassMode, 4) << "the view's first phase draws into the back buffer";
    // A camera the view's lists apply sizes its viewport by that target.
    RyCameraRecord record{};
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(record.viewportFractions, whole, sizeof whole);
    RyApplyCamera(&record);
    EXPECT_EQ(ryDeviceViewport.Width, 96u);
    EXPECT_EQ(ryDeviceViewport.Height, 48u);
    ryPassMode = savedMode;
    ryDeviceRecord.backBufferWidth = savedWidth;
    ryDeviceRecord.backBufferHeight = savedHeight;
    ryRenderCamera.lastRecord = nullptr;
}

TEST_F(DrawFrameTest, EarlierEntryWinsItsSlotAndTheLastOverlayEntryIsTheFinalOne)
{
    AddEntry(0, 4, 3);
    AddEntry(0, 5, 3);
    AddEntry(255, 6, 255);
    AddEntry(2, 7, 8);
    AddEntry(255, 9, 255);
    RyDrawFrame();
    ASSERT_NE(ryPassSlots[0][3], nullptr);
    EXPECT_EQ(ryPassSlots[0][3]->layer, 4);
    ASSERT_NE(ryPassSlots[2][8], nullptr);
    EXPECT_EQ(ryPassSlots[2][8]->layer, 7);
    EXPECT_EQ(ryPassSlots[1][3], nullptr);
    ASSERT_NE(ryFinalOverlayEntry, nullptr);
    EXPECT_EQ(ryFinalOverlayEntry->layer, 9);
}

TEST_F(DrawFrameTest, AfterTheFrameTheEventStackIsBackAtItsBase)
{
    ryRenderContexts[0].active = 1;
    ryRenderContexts[2].active = 1;
    RyDrawFrame();
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    for (int i = 1; i < RY_RENDER_EVENT_SLOTS; ++i)
        EXPECT_EQ(g_renderContext_events[i], -1) << i;
    EXPECT_EQ(device_.Count("Clear"), 2u);
}

TEST_F(DrawFrameTest, ThePostDrawSceneIsDrawnOverTheWholeScreenAfterTheContexts)
{
    RyRenderContext& c = ryRenderContexts[1];
    c.active = 1;
    c.viewport[0] = 0.0f;
    c.viewport[1] = 0.5f;
    c.viewport[2] = 0.5f;
    c.viewport[3] = 0.5f;
    RyDListSceneRecord scene{};
    ryRenderFrame.sceneRecords[0] = &scene;
    ryRenderFrame.sceneRecordCount = 1;
    // A first frame selects the view's target; the frames counted below then
    // differ only by the post-draw scene, as they do in a running game.
    ryRenderFrame.postDrawScene = -1;
    RyDrawFrame();
    // The hook's scene index, then one the frame does not hold, then none.
    size_t viewports[3] = {};
    const int32_t scenes[3] = {0, 1, -1};
    for (int i = 0; i < 3; ++i) {
        device_.viewports.clear();
        device_.Clear();
        ryRenderFrame.postDrawScene = scenes[i];
        RyDrawFrame();
        viewports[i] = device_.viewports.size();
        if (i == 0) {
            ASSERT_FALSE(device_.viewports.empty());
            const D3DVIEWPORT9& v = device_.viewports.back();
            EXPECT_EQ(v.X, 0u);
            EXPECT_EQ(v.Y, 0u);
            EXPECT_EQ(v.Width, 100u) << "over the whole screen";
            EXPECT_EQ(v.Height, 50u);
        }
    }
    EXPECT_EQ(viewports[0], viewports[2] + 1) << "drawn once, after the context";
    EXPECT_EQ(viewports[1], viewports[2]) << "a scene the frame does not hold is not drawn";
    ryRenderFrame.postDrawScene = -1;
    ryRenderFrame.sceneRecords[0] = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
}

int32_t gHookCalls = 0;

TEST(PostDrawRecord, TheHookRunsOnceIntoAClosedSceneOutsideTheFrameList)
{
    ASSERT_EQ(RyPostDrawHook, nullptr);
    std::vector<uint8_t> memory(1 << 14);
    uint8_t* cursor = memory.data();
    RyFrameMemorySet(&cursor, memory.data() + memory.size());
    EXPECT_EQ(RyPostDrawRecord(), -1) << "no hook";
    gHookCalls = 0;
    RyPostDrawHook = [] {
        ++gHookCalls;
        EXPECT_EQ(ryFrameScenes.alreadyInScene, 1) << "recording into a scene";
    };
    const int32_t entries = ryFrameScenes.count;
    EXPECT_EQ(RyPostDrawRecord(), -1) << "a hook that draws nothing leaves no scene";
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(ryFrameScenes.alreadyInScene, 0) << "the scene is closed";
    EXPECT_EQ(ryFrameScenes.count, entries) << "and is no entry of the frame's list";
    ryFrameScenes.alreadyInScene = 1; // a client's scene still open: not run into it
    EXPECT_EQ(RyPostDrawRecord(), -1);
    EXPECT_EQ(gHookCalls, 1);
    ryFrameScenes.alreadyInScene = 0;
    RyPostDrawHook = nullptr;
    EXPECT_EQ(ryFrameMemory.exhausted, 0);
    RyFrameMemorySet(nullptr, nullptr);
}

TEST(RenderEvents, PushPopAndCurrent)
{
    RyRenderEventPush(1);
    RyRenderEventPush(8);
    EXPECT_EQ(RyRenderEventCurrent(), 8);
    RyRenderEventPop();
    EXPECT_EQ(RyRenderEventCurrent(), 1);
    RyRenderEventPop();
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    EXPECT_EQ(g_renderContext_events[1], -1);
    EXPECT_EQ(g_renderContext_events[2], -1);
}

TEST(RenderViewport, EdgesAreClampedAndSizesRecomputed)
{
    struct Case {
        float in[4];
        float out[4];
    } cases[] = {
        {{0.25f, 0.25f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.5f, 0.5f}},
        {{-0.5f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.5f, 0.5f}},
        {{0.5f, -1.0f, 2.0f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.0f}},
        {{1.5f, 1.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        float out[4];
        RyViewportClamp(c.in, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << i;
    }
}

} // namespace

namespace {

TEST(RenderCapture, OnlyHandlesInsideTheTextureTableCaptureAndScreenSizedOnesUsePointFiltering)
{
    RyTexture texture{};
    texture.width = 64;
    texture.height = 32;
    RyTexture* table[3] = {nullptr, &texture, nullptr}; // handle h is slot h - 1
    ryTexSystem.handles = table;
    ryTexSystem.capacity = 3;
    struct Case {
        uint32_t handle;
        RyTexture* expected;
    } cases[] = {{0, nullptr}, {1, nullptr}, {2, &texture}, {3, nullptr}, {4, nullptr}, {0xFFFFFFFFu, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(RyCaptureTexture(c.handle), c.expected) << c.handle;
    EXPECT_EQ(RyCaptureFilter(&texture, 64, 32), 1u);
    EXPECT_EQ(RyCaptureFilter(&texture, 64, 64), 2u);
    EXPECT_EQ(RyCaptureFilter(&texture, 32, 32), 2u);
    ryTexSystem.handles = nullptr;
    ryTexSystem.capacity = 0;
}

// Keeps the source rectangles of its copies and the viewports by value.
class CopyDevice : public ViewportDevice {
public:
    struct Copy {
        bool whole;
        RECT rect;
        DWORD filter;
    };
    std::vector<Copy> copies;
    HRESULT StretchRect(Tevra::IDirect3DSurface9* source, const RECT* sourceRect, Tevra::IDirect3DSurface9* destination,
                        const RECT* destinationRect, DWORD filter) override
    {
        copies.push_back(Copy{sourceRect == nullptr, sourceRect ? *sourceRect : RECT{}, filter});
        return ViewportDevice::StretchRect(source, sourceRect, destination, destinationRect, filter);
    }
};

// The split-capture context's after-slot-8 capture is taken once per
// rectangle with a size, from the rectangle mapped into the context, with the
// viewport on it; other contexts and the other captures take one copy.
TEST(RenderCapture, SplitCaptureCopiesEachRectangleOfTheContext)
{
    CopyDevice device;
    ryDeviceRecord.device = &device;
    auto* surface = reinterpret_cast<Tevra::IDirect3DSurface9*>(uintptr_t(0x40)); // never dereferenced by the recorder
    ryDeviceRecord.currentColourSurface = surface;
    // The view draws into the back buffer, which the captures copy.
    Tevra::IDirect3DSurface9* const savedBackBuffer = ryDeviceRecord.backBuffer;
    ryDeviceRecord.backBuffer = surface;
    ryScreenWidth = 100;
    ryScreenHeight = 50;
    RyTexHardware hardware{};
    hardware.surface = surface; // a target keeps its own surface
    auto* readBack = reinterpret_cast<Tevra::IDirect3DSurface9*>(uintptr_t(0x80));
    hardware.readBackSurface = readBack; // each capture is read back into it
    RyTexture texture{};
    texture.width = 100;
    texture.height = 50;
    texture.hardwareRecord = &hardware;
    RyTexture* table[1] = {&texture};
    ryTexSystem.handles = table;
    ryTexSystem.capacity = 1;
    const uint8_t savedHires = RyEngineSettings.useHires;
    RyEngineSettings.useHires = 1;
    ryRenderFrame.frameSceneCount = 0;
    for (auto& c : ryRenderContexts)
        c = RyRenderContext{};
    RyRenderContext& c = ryRenderContexts[1];
    c.active = 1;
    c.viewport[0] = 0.5f;
    c.viewport[2] = 0.5f;
    c.viewport[3] = 1.0f;
    c.captureTextures[2] = 1;
    const float rects[RY_SPLIT_CAPTURE_RECTS][4] = {{0, 0, 0.5f, 1}, {0.5f, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {}};
    std::memcpy(rySplitCaptureRects, rects, sizeof rects);
    rySplitCaptureOn = 1;

    struct Case {
        int32_t context;
        std::vector<RECT> expected;
    } cases[] = {
        {1, {RECT{50, 0, 75, 50}, RECT{75, 25, 100, 50}}},
        {0, {RECT{}}}, // another context's split capture: one copy of the whole surface
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.context);
        rySplitCaptureContext = k.context;
        device.copies.clear();
        device.viewports.clear();
        device.Clear();
        RyDrawFrame();
        ASSERT_EQ(device.copies.size(), k.expected.size());
        const auto reads = device.Named("GetRenderTargetData");
        ASSERT_EQ(reads.size(), k.expected.size());
        EXPECT_EQ(reads[0].args[0].u, uint64_t(reinterpret_cast<uintptr_t>(surface)));
        EXPECT_EQ(reads[0].args[1].u, uint64_t(reinterpret_cast<uintptr_t>(readBack)));
        for (size_t i = 0; i < k.expected.size(); ++i) {
            const RECT& e = k.expected[i];
            const CopyDevice::Copy& copy = device.copies[i];
            EXPECT_EQ(copy.whole, e.right == 0) << i;
            EXPECT_EQ(copy.rect.left, e.left) << i;
            EXPECT_EQ(copy.rect.top, e.top) << i;
            EXPECT_EQ(copy.rect.right, e.right) << i;
            EXPECT_EQ(copy.rect.bottom, e.bottom) << i;
            EXPECT_EQ(copy.filter, 1u) << i; // the texture is the screen's size
        }
        if (k.context == 1) {
            // The viewport went onto each rectangle, then back onto the context.
            std::vector<DWORD> xs;
            for (const D3DVIEWPORT9& v : device.viewports)
                xs.push_back(v.X);
            ASSERT_GE(xs.size(), 3u);
            EXPECT_EQ(xs[xs.size() - 3], 50u);
            EXPECT_EQ(xs[xs.size() - 2], 75u);
            EXPECT_EQ(xs.back(), 50u);
        }
        EXPECT_EQ(ryCaptureRect[0], 0.0f);
        EXPECT_EQ(ryCaptureRect[2], 1.0f);
    }
    rySplitCaptureOn = 0;
    std::memset(rySplitCaptureRects, 0, sizeof rySplitCaptureRects);
    ryDeviceRecord.backBuffer = savedBackBuffer;
    c = RyRenderContext{};
    RyEngineSettings.useHires = savedHires;
    ryTexSystem.handles = nullptr;
    ryTexSystem.capacity = 0;
    ryDeviceRecord.currentColourSurface = nullptr;
    for (auto& bound : ryDeviceRecord.boundSurfaces)
        bound = nullptr;
    ryDeviceRecord.boundDepthSurface = kRyDeviceSurfaceUnset;
    ryDeviceRecord.device = nullptr;
}

} // namespace

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/rysettings.h"

namespace {

void OneVolume(int32_t, RyShadowVolumes* v)
{
    v->vertexCount = 3;
}

TEST_F(DrawFrameTest, StencilShadowPassCountsVolumesByDepthFailThenShadesAndClearsTheStencil)
{
    rytest::RecordingDevice* device = &device_;
    ryDevice = device;
    RyStateCacheReset();
    RyRenderContext& context = ryRenderContexts[0];
    context.casterCount = 1;
    ryShadowVolumeBuilder = OneVolume;

    // Off unless shadows are on, the method is 1 and the context has casters.
    RyEngineSettings.shadowsEnabled = 0;
    RyEngineSettings.shadowMethod = 1;
    RyStencilShadowPass(&context);
    EXPECT_EQ(device->Count("SetRenderState"), 0u);

    RyEngineSettings.shadowsEnabled = 1;
    RyStencilShadowPass(&context);
    std::vector<std::pair<uint64_t, uint64_t>> states;
    for (const auto& c : device->Named("SetRenderState"))
        states.emplace_back(c.args[0].u, c.args[1].u);
    auto index = [&](DWORD state, DWORD value, size_t from = 0) {
        for (size_t i = from; i < states.size(); ++i)
            if (states[i] == std::make_pair(uint64_t(state), uint64_t(value)))
                return i;
        return states.size();
    };
    const size_t incr = index(D3DRS_STENCILZFAIL, 4), decr = index(D3DRS_STENCILZFAIL, 5);
    EXPECT_LT(index(D3DRS_CULLMODE, 2), incr);
    EXPECT_LT(incr, decr);
    EXPECT_LT(decr, states.size());
    EXPECT_LT(index(D3DRS_STENCILWRITEMASK, 0x7F), incr); // volumes count in bits 0-6 only
    const size_t shade = index(D3DRS_STENCILMASK, 0x7F, decr);
    EXPECT_LT(shade, states.size());
    EXPECT_LT(index(D3DRS_STENCILPASS, 2, decr), states.size()); // shaded pixels go back to 0
    EXPECT_LT(index(D3DRS_SRCBLEND, 5, decr), states.size());
    EXPECT_EQ(states.back(), std::make_pair(uint64_t(D3DRS_CULLMODE), uint64_t(3)));
    EXPECT_EQ(device->Count("DrawPrimitiveUP"), 1u); // the shade quad
    EXPECT_EQ(ryShadowVolumes.vertexCount, 0u);

    ryShadowVolumeBuilder = RyShadowCastersExtrude;
    RyEngineSettings.shadowsEnabled = 0;
    ryDevice = nullptr;
}

} // namespace

namespace {

TEST_F(DrawFrameTest, PostPassesRunTheShadowPassOnlyForShadowedContextsOfPassKindOne)
{
    ryDevice = &device_;
    RyStateCacheReset();
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 1;
    RyEngineSettings.useHires = 0;
    RyRenderContext& c = ryRenderContexts[0];
    c.casterCount = 1;
    c.postPassStencilShadows = 1;
    struct Case {
        uint8_t noShadow;
        int32_t work, kind, result;
        bool shadowStates;
    } cases[] = {
        {0, 0, 1, 1, true},   // the stencil-shadow pass
        {1, 0, 1, 0, false},  // shadows off for the context, no work
        {1, 1, 4, 1, false},  // post filters with work
        {1, 1, 2, 0, false},  // no such pass kind
    };
    // The passes bind their own shaders behind the shader manager: once they
    // drew, the next material binds its shaders again.
    RyShaderManagerPC manager;
    static RyShaderObjectPC bound{};
    RyShaderManagerPC* const savedManager = ryShaderManager;
    ryShaderManager = &manager;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        device_.Clear();
        RyStateCacheReset();
        c.noShadow = k.noShadow;
        manager.current = &bound;
        EXPECT_EQ(RyViewPostPasses(&c, k.work, k.kind, 0), k.result);
        EXPECT_EQ(device_.Count("SetRenderState", D3DRS_STENCILZFAIL) > 0, k.shadowStates);
        EXPECT_EQ(manager.current == nullptr, k.result == 1);
    }
    ryShaderManager = savedManager;
    RyEngineSettings.shadowsEnabled = 0;
    ryDevice = nullptr;
}

} // namespace

namespace {

TEST_F(DrawFrameTest, StencilMaskPassReadsBitsSevenAndSixThenTheSixBitNumber)
{
    ryDevice = &device_;
    RyRenderContext& c = ryRenderContexts[0];
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.dynamicLightQuality = 2;

    // No mask flag: nothing at all, not even the texture bindings.
    RyStateCacheReset();
    device_.Clear();
    RyStencilMaskPass(&c);
    EXPECT_TRUE(device_.calls.empty());

    c.maskFlags[0] = c.maskFlags[1] = 1;
    RyStateCacheReset();
    device_.Clear();
    RyStencilMaskPass(&c);
    std::vector<uint64_t> masks, writes;
    for (const auto& call : device_.Named("SetRenderState")) {
        if (call.args[0].u == D3DRS_STENCILMASK)
            masks.push_back(call.args[1].u);
        if (call.args[0].u == D3DRS_COLORWRITEENABLE)
            writes.push_back(call.args[1].u);
    }
    const std::vector<uint64_t> expectedMasks = {0x80, 0x40, 1, 2, 4, 8, 16, 32, 0xFFFFFFFFu};
    EXPECT_EQ(masks, expectedMasks);
    const std::vector<uint64_t> expectedWrites = {1, 2, 8, 15};
    EXPECT_EQ(writes, expectedWrites);
    EXPECT_EQ(device_.Count("DrawPrimitiveUP"), 8u);
    EXPECT_EQ(device_.LastRenderState(D3DRS_STENCILENABLE), 0u);

    // Without shadows the red and green quads are left out; with another
    // dynamic-light quality the alpha ones are.
    RyEngineSettings.shadowsEnabled = 0;
    device_.Clear();
    RyStencilMaskPass(&c);
    EXPECT_EQ(device_.Count("DrawPrimitiveUP"), 6u);
    RyEngineSettings.dynamicLightQuality = 1;
    device_.Clear();
    RyStencilMaskPass(&c);
    EXPECT_EQ(device_.Count("DrawPrimitiveUP"), 0u);
    c = RyRenderContext{};
    ryDevice = nullptr;
}

} // namespace

namespace {

// Point lights grow from the inner to the outer radius over their samples
// (one sample: the outer radius) at the light's position; a spot light's cone
// is range x tan(angle / 2) wide along its direction, widening from 0.6 of
// the angle over its samples.
TEST(DynamicLights, VolumeTransformsScaleAndPlaceTheVolume)
{
    RyDynamicLight point;
    point.type = 1;
    point.attenuationStart = 0.5f;
    point.range = 1.0f;
    point.position[0] = 3.0f;
    point.position[1] = -2.0f;
    point.position[2] = 7.0f;
    struct Case {
        int32_t sample, samples;
        float radius;
    } const cases[] = {{0, 1, 1.0f}, {0, 3, 0.5f}, {1, 3, 0.75f}, {2, 3, 1.0f}};
    for (const Case& c : cases) {
        float m[16];
        RyDynamicLightVolumeTransform(&point, c.sample, c.samples, m);
        EXPECT_FLOAT_EQ(m[0], c.radius) << c.sample << "/" << c.samples;
        EXPECT_FLOAT_EQ(m[5], c.radius);
        EXPECT_FLOAT_EQ(m[10], c.radius);
        EXPECT_EQ(m[12], 3.0f);
        EXPECT_EQ(m[13], -2.0f);
        EXPECT_EQ(m[14], 7.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
    RyDynamicLight spot;
    spot.type = 2;
    spot.range = 2.0f;
    spot.coneAngle = 90.0f;
    spot.direction[2] = 1.0f;
    float m[16];
    RyDynamicLightVolumeTransform(&spot, 0, 1, m);
    const float width = std::hypot(m[0], std::hypot(m[1], m[2]));
    EXPECT_NEAR(width, 2.0f, 1e-3f); // 2 x tan(45 degrees)
    EXPECT_NEAR(m[10], 2.0f, 1e-6f);  // along the direction, the range
    RyDynamicLightVolumeTransform(&spot, 0, 5, m);
    EXPECT_NEAR(std::hypot(m[0], std::hypot(m[1], m[2])), 2.0f * std::tan(0.3f * 3.14159265f / 2.0f), 1e-3f);
}

TEST(DynamicLights, SampleCountFollowsTheRadiusSpread)
{
    struct Case {
        int32_t quality, type;
        float inner, outer;
        int32_t samples;
    } cases[] = {
        {1, 1, 1.0f, 1.09f, 1}, {1, 1, 1.0f, 1.35f, 7}, {1, 1, 1.0f, 3.0f, 7}, {1, 1, 1.0f, 1.17f, 3},
        {0, 1, 1.0f, 3.0f, 1},  {1, 2, 1.0f, 1.0f, 5},  {1, 1, 2.0f, 1.0f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyDynamicLightSampleCount(c.quality, c.type, c.inner, c.outer), c.samples)
            << c.quality << " " << c.type << " " << c.inner << " " << c.outer;
}

} // namespace

namespace {

// Each view's render context comes from the view's snapshot: drawn only when
// the view is enabled, over the view's rectangle, cleared as it asks, with
// the view's camera matrices.
TEST(RenderContextFromView, TakesTheViewsSwitchRectangleClearAndCamera)
{
    struct Case {
        uint8_t enabled;
        uint8_t updated;
        float offset[2], scale[2];
        uint32_t clearFlags, clearColour;
    };
    const Case cases[] = {
        {1, 1, {0.0f, 0.0f}, {1.0f, 1.0f}, 0xB00, 0xFF102030u},
        {1, 0, {0.5f, 0.0f}, {0.5f, 1.0f}, 0x200, 0xFF808080u},
        {0, 1, {0.0f, 0.5f}, {1.0f, 0.5f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.enabled) * 10 + c.updated);
        RYVIEW view{};
        view.enabled = c.enabled;
        view.updated = c.updated;
        std::memcpy(view.screenOffset, c.offset, sizeof c.offset);
        std::memcpy(view.screenScale, c.scale, sizeof c.scale);
        view.clearFlags = c.clearFlags;
        view.clearColour = c.clearColour;
        for (int i = 0; i < 16; ++i)
            view.viewProjection[i] = float(i + 1);
        RyViewSnapshot snapshot;
        RyViewSnapshotTake(&snapshot, &view, 2);
        RyRenderContext context;
        context.active = uint8_t(1 - c.enabled); // every field is overwritten
        RyRenderContextFromView(&context, snapshot);
        EXPECT_EQ(context.active, c.enabled);
        EXPECT_EQ(context.viewNumber, 2);
        EXPECT_EQ(context.viewport[0], c.offset[0]);
        EXPECT_EQ(context.viewport[1], c.offset[1]);
        EXPECT_EQ(context.viewport[2], c.scale[0]);
        EXPECT_EQ(context.viewport[3], c.scale[1]);
        EXPECT_EQ(context.clearFlags, c.clearFlags);
        EXPECT_EQ(context.clearColour, c.clearColour);
        // A view the frame never set a camera for has zero matrices.
        EXPECT_EQ(context.viewProjection[5], c.updated ? 6.0f : 0.0f);
    }
    RyRenderContextFromView(nullptr, RyViewSnapshot{});
}

} // namespace

namespace {

// A post filter that notes each time it draws and the forward shadow light
// the view had then.
struct NotingFilter : RyPostFilter {
    int renders = 0;
    const RyLightRenderRecord* forwardLight = nullptr;
    void Render() override
    {
        ++renders;
        forwardLight = ryForwardShadowLight;
    }
};

// A view whose post effect applies has it drawn by the post filters at the
// frame's screen-space step, inside the view, which draws with its main
// directional light as the forward shadow light; a view whose effect does
// not apply runs no filter, and after the frame no view's light is left.
TEST_F(DrawFrameTest, TheScreenSpaceStepRunsTheFiltersOfTheViewsPostEffectsWithinTheViewsForwardLight)
{
    ryDevice = &device_;
    RyStateCacheReset();
    // The filters select targets of the recording device: the mode and the
    // viewport it fitted are given back.
    const int32_t savedMode = ryPassMode;
    float savedFractions[4];
    std::memcpy(savedFractions, ryViewportFractions, sizeof savedFractions);
    const D3DVIEWPORT9 savedViewport = ryDeviceViewport;
    NotingFilter filter;
    RyPostFilter* const savedFilter = ryPostFilters[RY_POSTFILTER_SPEED_BLUR];
    const RyPostFilterInputs savedInputs = ryPostFilterInputs;
    const RyFramePostEffects savedEffects = ryRenderFrame.postEffects;
    ryPostFilters[RY_POSTFILTER_SPEED_BLUR] = &filter;
    ryPostFilterInputs.createdMask = RY_FILTERSET_SPEED_BLUR;
    ryRenderFrame.postEffects.master = 1;
    ryRenderFrame.postEffects.switches.speedBlurEnabled = 1;
    RyViewSnapshot& view = ryRenderFrame.views[1];
    RyLightRenderRecord sun{};
    view.mainDirectionalLight = &sun;
    RyRenderContext& c = ryRenderContexts[0];
    c.active = 1;
    c.viewNumber = 1;

    struct Case {
        uint8_t effect, master;
        int renders;
    } cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.effect) * 10 + k.master);
        filter.renders = 0;
        filter.forwardLight = nullptr;
        view.settings.speedBlur.head.enabled = k.effect;
        ryRenderFrame.postEffects.master = k.master;
        const uint32_t runs = ryPostFilterFrameCount;
        RyDrawFrame();
        EXPECT_EQ(filter.renders, k.renders);
        EXPECT_EQ(ryPostFilterFrameCount - runs, uint32_t(k.renders)) << "the post pass ran only with work";
        if (k.renders) {
            EXPECT_EQ(filter.forwardLight, &sun);
        }
        EXPECT_EQ(ryForwardShadowLight, nullptr);
    }

    view.mainDirectionalLight = nullptr;
    view.settings.speedBlur.head.enabled = 0;
    ryRenderFrame.postEffects = savedEffects;
    ryPostFilterInputs = savedInputs;
    ryPostFilters[RY_POSTFILTER_SPEED_BLUR] = savedFilter;
    ryDevice = nullptr;
    // What the frame set went to the recording device only.
    RyStateCacheReset();
    ryPassMode = savedMode;
    std::memcpy(ryViewportFractions, savedFractions, sizeof savedFractions);
    ryDeviceViewport = savedViewport;
}

} // namespace
