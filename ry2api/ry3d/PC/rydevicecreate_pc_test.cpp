#include "ry2api/ry3d/PC/rydevicecreate_pc.h"

#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "host/gl/GLContext.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using ry::test::DeviceCreateTest;
using ry::test::g_fatalTexts;
using ry::test::g_window;
using ry::test::kWindowHandle;

using Tevra::IDirect3DDevice9;
using Tevra::IDirect3DSurface9;


// The emulated Direct3D object, except that device creation answers a set result.
class RefusingDirect3D : public Tevra::TvrDirect3D9 {
public:
    HRESULT result = HRESULT(0x8876086A);
    std::vector<std::pair<UINT, UINT>> attempts; // back-buffer sizes asked for
    HRESULT CreateDevice(UINT, DWORD, HWND, DWORD, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override
    {
        attempts.emplace_back(parameters->BackBufferWidth, parameters->BackBufferHeight);
        *device = nullptr;
        return result;
    }
};



TEST_F(DeviceCreateTest, CreationFillsThePresentParametersForBothVerticalSyncSettings)
{
    struct Case {
        uint8_t verticalSync;
        UINT backBuffers;
        UINT interval;
    } cases[] = {{0, 1, 0x80000000u}, {1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.verticalSync));
        if (ryDeviceRecord.device) {
            RyRenderTargetsRelease(&ryDeviceRecord);
            ryDeviceRecord.device->Release();
            ryDeviceRecord.device = nullptr;
        }
        ryDisplayDevice.requested.verticalSync = c.verticalSync;
        ASSERT_TRUE(Create());
        const D3DPRESENT_PARAMETERS& p = ryDisplayDevice.presentParameters;
        EXPECT_EQ(p.SwapEffect, 1u);
        EXPECT_EQ(p.AutoDepthStencilFormat, D3DFORMAT(75));
        EXPECT_EQ(p.Flags, 2u);
        EXPECT_TRUE(p.EnableAutoDepthStencil);
        EXPECT_EQ(p.BackBufferCount, c.backBuffers);
        EXPECT_EQ(p.PresentationInterval, c.interval);
        EXPECT_EQ(p.BackBufferWidth, 64u);
        EXPECT_EQ(ryScreenWidth, 64);
        EXPECT_EQ(ryScreenHalfHeight, 32);
        EXPECT_EQ(ryDisplayDevice.modeInUse, 1);
        EXPECT_TRUE(g_fatalTexts.empty());
    }
}

TEST_F(DeviceCreateTest, AspectClassFollowsTheWindowAndTheSettingChoosesBetweenItAndItself)
{
    struct Case {
        int32_t width, height, setting;
        uint32_t detected;
        int32_t effective;
    } cases[] = {
        {1440, 900, 3, 2, 2}, {1280, 1024, 3, 0, 0}, {1366, 768, 3, 1, 1},
        {1366, 768, 0, 1, 0}, {1440, 900, 1, 2, 1},  {64, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RyEngineSettings.windowWidth = c.width;
        RyEngineSettings.windowHeight = c.height;
        RyEngineSettings.aspectRatio = c.setting;
        ASSERT_TRUE(Create());
        EXPECT_EQ(ryDeviceRecord.aspectClass, c.detected);
        EXPECT_EQ(ryEffectiveAspect, c.effective);
    }
}

TEST(DeviceMultisample, UnsupportedRequestFallsBackToTheIndexInUseThenToNone)
{
    const int32_t table[RY_MULTISAMPLE_LEVELS] = {0, 3, -1, -1, -1};
    struct Case {
        int32_t requested, inUse, chosen;
    } cases[] = {{1, 0, 1}, {2, 1, 1}, {2, 3, 0}, {7, 1, 1}, {-1, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RyDeviceChooseMultisample(table, c.requested, c.inUse), c.chosen)
            << c.requested << " " << c.inUse;
}

TEST(DeviceModes, NearestModeByWidthThenHeightThenRefreshLaterEntriesWinTies)
{
    const RyDisplayMode modes[] = {
        {800, 600, 60, D3DFORMAT(22)},  {1024, 768, 60, D3DFORMAT(22)}, {1024, 768, 75, D3DFORMAT(22)},
        {1024, 600, 60, D3DFORMAT(22)}, {1280, 720, 60, D3DFORMAT(22)},
    };
    EXPECT_EQ(RyDeviceNearestMode(modes, 5, 1000, 700, 0), 2); // 1 and 2 tie: the later wins
    EXPECT_EQ(RyDeviceNearestMode(modes, 5, 1000, 700, 72), 2);
    EXPECT_EQ(RyDeviceNearestMode(modes, 5, 1024, 610, 0), 3);
    EXPECT_EQ(RyDeviceNearestMode(modes, 5, 4000, 3000, 0), 4);
    EXPECT_EQ(RyDeviceNearestMode(modes, 0, 1024, 768, 60), 0);
}

TEST_F(DeviceCreateTest, RefusedCreationRetriesThenTriesSmallModeThenReportsByResult)
{
    struct Case {
        HRESULT result;
        const char* text;
    } cases[] = {
        {HRESULT(0x88760868), "\nLost d3d device. Application will now exit\n"},
        {HRESULT(0x8876086A), "\nd3d device unavailable. Application will now exit\n"},
        {HRESULT(0x8876017C), "\nOut of Video Memory. Application will now exit\n"},
        {HRESULT(0x80004005), "\nFailed to create d3d device. Application will now exit.\nError = 0x80004005\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* refusing = new RefusingDirect3D;
        refusing->AddRef();
        refusing->result = c.result;
        g_fatalTexts.clear();
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.direct3d = refusing;
        EXPECT_FALSE(RyDeviceCreateOrReset(&ryDeviceRecord, 0));
        ASSERT_EQ(refusing->attempts.size(), 7u);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(refusing->attempts[size_t(i)], std::make_pair(UINT(64), UINT(64)));
        EXPECT_EQ(refusing->attempts[6], std::make_pair(UINT(640), UINT(480)));
        EXPECT_EQ(ryDisplayDevice.presentParameters.FullScreen_RefreshRateInHz, 60u);
        ASSERT_EQ(g_fatalTexts.size(), 1u);
        EXPECT_EQ(g_fatalTexts[0], c.text);
        EXPECT_EQ(ryGLSectionCount, 0);
        ryDeviceRecord.direct3d = nullptr;
        refusing->Release();
    }
}

// A display whose mode table is empty (a driver without a screen): a window
// asked for at a size is made at that size; without a request the device
// falls back to 640 x 480. A full-screen request has no mode to take.
TEST_F(DeviceCreateTest, WithoutListedModesAWindowedRequestKeepsItsSize)
{
    struct Case {
        const char* name;
        bool request;
        int windowed;
        std::pair<UINT, UINT> size;
    } cases[] = {
        {"windowed request", true, 1, {1280, 720}},
        {"no request", false, 1, {640, 480}},
        {"full-screen request", true, 0, {640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* refusing = new RefusingDirect3D;
        refusing->AddRef();
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.direct3d = refusing;
        ryDisplayDevice.modeCount = 0;
        ryDisplayDevice.windowedSize[0] = ryDisplayDevice.windowedSize[1] = 0;
        ryDisplayDevice.requested.windowed = 1;
        g_fatalTexts.clear();
        if (c.request)
            RyDeviceSetMode(1280, 720, 60, c.windowed, 0);
        else
            RyDeviceCreateOrReset(&ryDeviceRecord, 0);
        ASSERT_FALSE(refusing->attempts.empty());
        EXPECT_EQ(refusing->attempts[0], c.size);
        ryDeviceRecord.direct3d = nullptr;
        refusing->Release();
    }
    ryDisplayDevice.windowedSize[0] = ryDisplayDevice.windowedSize[1] = 0;
}

// A window's back buffer is the window's size, whatever display mode the
// settings name, so the present shows it pixel for pixel; a full-screen one
// takes the mode's. A windowed mode change sizes the window with it.
TEST_F(DeviceCreateTest, AWindowedBackBufferTakesTheWindowsSizeAndFullScreenTheModes)
{
    struct Case {
        const char* name;
        int windowed;
        bool change;
        std::pair<UINT, UINT> size;
    } cases[] = {
        {"windowed", 1, false, {1024, 768}},
        {"full screen", 0, false, {1280, 1024}},
        {"windowed mode change", 1, true, {800, 600}},
    };
    const RyDisplayMode saved[2] = {ryDisplayDevice.modes[0], ryDisplayDevice.modes[1]};
    const int32_t savedCount = ryDisplayDevice.modeCount;
    const int32_t savedSize[2] = {RyEngineSettings.windowWidth, RyEngineSettings.windowHeight};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* refusing = new RefusingDirect3D;
        refusing->AddRef();
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.direct3d = refusing;
        ryDisplayDevice.modes[0] = {640, 480, 60, D3DFMT_X8R8G8B8};
        ryDisplayDevice.modes[1] = {1280, 1024, 60, D3DFMT_X8R8G8B8};
        ryDisplayDevice.modeCount = 2;
        ryDisplayDevice.requested.modeIndex = 1;
        ryDisplayDevice.requested.windowed = uint8_t(c.windowed);
        RyEngineSettings.windowWidth = 1024;
        RyEngineSettings.windowHeight = 768;
        g_fatalTexts.clear();
        if (c.change) {
            RyDeviceSetMode(800, 600, 60, 1, 0);
            EXPECT_EQ(RyEngineSettings.windowWidth, 800);
            EXPECT_EQ(RyEngineSettings.windowHeight, 600);
        } else {
            RyDeviceCreateOrReset(&ryDeviceRecord, 0);
        }
        ASSERT_FALSE(refusing->attempts.empty());
        EXPECT_EQ(refusing->attempts[0], c.size);
        ryDeviceRecord.direct3d = nullptr;
        refusing->Release();
    }
    ryDisplayDevice.modes[0] = saved[0];
    ryDisplayDevice.modes[1] = saved[1];
    ryDisplayDevice.modeCount = savedCount;
    RyEngineSettings.windowWidth = savedSize[0];
    RyEngineSettings.windowHeight = savedSize[1];
}

TEST_F(DeviceCreateTest, RestoreMakesTheShadowVolumeBuffer)
{
    ASSERT_TRUE(Create());
    RyGLContextSection section;
    RyDeviceRestore(1);
    ASSERT_NE(ryDisplayDevice.shadowVolumeBuffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(ryDisplayDevice.shadowVolumeBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, RY_SHADOW_VOLUME_VB_BYTES);
    EXPECT_EQ(desc.Usage, 0x218u); // no shader model checked: software processing too
}

// ---------------------------------------------------------------------------
// OpenGL-context sections and the render thread.

TEST_F(DeviceCreateTest, SectionsNestAndTheOutermostReleaseLeavesNoContextCurrent)
{
    ASSERT_TRUE(Create());
    EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
    RyGLContextAcquire();
    host::gl::GLContext* context = host::gl::GLContext::Current();
    ASSERT_NE(context, nullptr);
    RyGLContextAcquire();
    EXPECT_EQ(ryGLSectionCount, 2);
    RyGLContextRelease();
    EXPECT_EQ(host::gl::GLContext::Current(), context);
    RyGLContextRelease();
    EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
    EXPECT_EQ(ryGLSectionCount, 0);
}

TEST_F(DeviceCreateTest, ASecondThreadWaitsForTheOutermostReleaseThenOwnsTheContext)
{
    ASSERT_TRUE(Create());
    std::atomic<int> stage{0};
    bool otherMadeCurrent = false;
    RyGLContextAcquire();
    std::thread other([&] {
        stage = 1;
        RyGLContextAcquire();
        stage = 2;
        otherMadeCurrent = host::gl::GLContext::Current() != nullptr &&
                           ryDeviceRecord.device->Clear(0, nullptr, 1, 0xFF00FF00u, 1.0f, 0) == D3D_OK;
        RyGLContextRelease();
    });
    while (stage.load() < 1)
        std::this_thread::yield();
    RyGLContextAcquire(); // nested on this thread while the other one waits
    RyGLContextRelease();
    EXPECT_EQ(stage.load(), 1);
    RyGLContextRelease();
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_TRUE(otherMadeCurrent);
    // And back on this thread.
    RyGLContextSection section;
    EXPECT_EQ(ryDeviceRecord.device->Clear(0, nullptr, 1, 0, 1.0f, 0), D3D_OK);
}

std::vector<uint32_t> g_framePixels;
std::atomic<uint32_t> g_frameThread{0};

// The 64 x 64 pixels of a render-target surface, top row first.
void ReadSurface(IDirect3DSurface9* surface, D3DFORMAT format, std::vector<uint32_t>& out)
{
    IDirect3DDevice9* device = ryDeviceRecord.device;
    IDirect3DSurface9* memory = nullptr;
    out.clear();
    if (surface && device->CreateOffscreenPlainSurface(64, 64, format, D3DPOOL_SYSTEMMEM, &memory, nullptr) == D3D_OK &&
        device->GetRenderTargetData(surface, memory) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < 64; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    size_t(y) * size_t(locked.Pitch));
                out.insert(out.end(), row, row + 64);
            }
            memory->UnlockRect();
        }
    }
    if (memory)
        memory->Release();
}

// Reads the back buffer at the end of each drawn frame, before its present.
void ReadFrame()
{
    g_frameThread = RyThreadGetCurrentId();
    IDirect3DSurface9* back = nullptr;
    ryDeviceRecord.device->GetBackBuffer(0, 0, 0, &back);
    ReadSurface(back, D3DFMT_A8R8G8B8, g_framePixels);
    if (back)
        back->Release();
}

class RenderKickTest : public DeviceCreateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RenderKickTest, EachKickedFrameIsClearedAndPresentedWithTheContextTakenInTurn)
{
    ASSERT_TRUE(Create());
    const bool threaded = GetParam();
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded)
        RyRenderThreadStart();
    ryFrameScenes.count = 0;
    ryRenderContexts[0] = RyRenderContext{};
    ryRenderContexts[0].active = 1;
    ryPostFrameCallback = ReadFrame;
    const uint32_t presentsBefore = ryDisplayDevice.presentCount;
    const uint32_t framesBefore = ryRenderedFrames;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // The main thread's share of the frame: GPU work under the render lock.
        RyRenderLock();
        ASSERT_EQ(ryDeviceRecord.device->Clear(0, nullptr, 1, 0xFFFF0000u, 1.0f, 0), D3D_OK);
        RyRenderUnlock();
        EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
        RyRenderKick();
        RyWaitRenderHandle();
        ASSERT_EQ(g_framePixels.size(), 64u * 64u);
        for (uint32_t pixel : g_framePixels) {
            ASSERT_EQ(pixel & 0x00FFFFFFu, 0u);
        }
        if (threaded) {
            EXPECT_EQ(g_frameThread.load(), ryRenderThreadId);
        }
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    }
    EXPECT_EQ(ryDisplayDevice.presentCount - presentsBefore, 4u);
    EXPECT_EQ(ryRenderedFrames - framesBefore, 8u);
    EXPECT_GE(ryDisplayDevice.lastPresentResult, 0);
    RyRenderThreadStop();
    EXPECT_EQ(ryRenderThreadId, 0u);
    ryPostFrameCallback = nullptr;
    ryRenderContexts[0] = RyRenderContext{};
    ryThreadedRender = 1;
    RyRenderLock(); // the context is free again for the main thread
    EXPECT_EQ(ryDeviceRecord.device->Clear(0, nullptr, 1, 0, 1.0f, 0), D3D_OK);
    RyRenderUnlock();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndInline, RenderKickTest, ::testing::Values(true, false));

// ---------------------------------------------------------------------------
// Whole frames as the frame end hands them over: cleared by the render
// context, drawn into, presented, and the picture read from where the device
// presents it.

constexpr uint32_t kFrameClear = 0xFF3366CCu;
constexpr D3DRECT kMarkedRect = {8, 40, 24, 56}; // x1, y1, x2, y2 from the top left

using ry::test::g_presented;
using ry::test::g_presentedWidth;
using ry::test::KeepPresented;

RyQFnt* ryTextFont = nullptr;       // the font the overlay callback prints with

// A draw of the frame's own at its end: stencil bits 7 and 6 marked in a
// rectangle, shown by the stencil mask pass as red and green (over black).
void MaskPassAtFrameEnd()
{
    ryDeviceRecord.device->Clear(1, &kMarkedRect, D3DCLEAR_STENCIL, 0, 1.0f, 0xC0);
    RyRenderContext context;
    context.maskFlags[0] = 1;
    RyStencilMaskPass(&context);
}

// The device's targets made again in a fresh texture table (the targets made
// with the device go with the table they are in), and the textures of that
// table destroyed, so the device goes with the fixture.
void TargetsInAFreshTextureTable()
{
    {
        RyGLContextSection section;
        RyRenderTargetsRelease(&ryDeviceRecord);
    }
    RyTexInit(64);
    RyGLContextSection section;
    RyDeviceRestore(1);
}
void DestroyTableTextures()
{
    RyRenderTargetsRelease(&ryDeviceRecord);
    for (uint32_t h = 1; h <= ryTexSystem.capacity; ++h)
        if (RyTexture* texture = RyTexFromHandle(int32_t(h)))
            RyTexDestroy(texture);
}

class ScreenFrameTest : public DeviceCreateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset(); // the frame memory is handed out again
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
    }
    void TearDown() override
    {
        RyRenderThreadStop();
        if (ryRenderThreadWakeup)
            CloseHandle(ryRenderThreadWakeup);
        ryRenderThreadWakeup = nullptr;
        ryThreadedRender = 1;
        ryFrameEndCallback = nullptr;
        ryFrameScenes.count = 0;
        ryRenderContexts[0] = RyRenderContext{};
        RyEngineSettings.shadowsEnabled = 0;
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        RyFrameMemorySet(nullptr, nullptr);
        DeviceCreateTest::TearDown();
    }
    // The device as the start-up leaves it, with the mesh draw caches cleared;
    // the caller holds the GL section.
    static void ResetDrawState()
    {
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        m_vbMaskBits = 0xFFFFFFFFu;
    }
    // The frame end's hand-over, the kick and the wait for the drawn frame.
    static uint32_t At(int x, int y) { return g_presented[size_t(y) * size_t(g_presentedWidth) + size_t(x)]; }
    // One frame whose main layer of context 0 draws the mesh with the
    // material, recorded on this thread, drawn and presented.
    void DrawMeshFrame(RYMTL* material, RyRenderMesh* mesh)
    {
        cursor_ = memory_.data();
        RyRenderStateEmitReset(); // the frame memory is handed out again
        RyRndrBeginScene();
        RyDListMarkDrawn(material->dlistRecord);
        const RyDListDrawItem item = {179, mesh};
        RyDListRecordDraw(material, material->dlistRecord, &item, nullptr, 0, nullptr, 1.0f);
        RyRndrEndScene();
        ASSERT_EQ(ryFrameScenes.count, 1);
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        g_presented.clear();
        EndFrame();
        ASSERT_EQ(g_presented.size(), 64u * 64u);
    }
    // A material that draws both faces of its meshes.
    static RYMTL* UnculledMaterial()
    {
        RYMTL* material = RyMtlCreate(1, 1, 1, 0);
        if (material) {
            RyMtlUpdate(material);
            material->stateA = (material->stateA & ~(3u << 20)) | (2u << 20);
        }
        return material;
    }
    // Frames drawn on the render thread, or inline.
    static void StartFrames(bool threaded)
    {
        if (ryRenderLockId <= 0)
            ryRenderLockId = RyCriticalSectionCreate();
        ryThreadedRender = threaded ? 1 : 0;
        if (threaded)
            RyRenderThreadStart();
    }
    // What the light tests' frames leave in the engine goes back.
    static void ForgetLightFrames()
    {
        RyRenderThreadStop();
        ryAmbientLevel = 1.0f;
        ryLightVolumeMeshes[0] = ryLightVolumeMeshes[1] = nullptr;
        ryCurrentMaterial = nullptr;
        ryRenderFrame.sceneRecordCount = 0;
        ryRenderFrame.frameSceneCount = 0;
        RyLayerBucketsFill(nullptr, 0);
        ryRenderContexts[0] = RyRenderContext{};
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

TEST_P(ScreenFrameTest, PresentedPictureIsTheClearColourWithTheFramesDrawsOnIt)
{
    ASSERT_TRUE(Create());
    {
        // As the start-up leaves the device: targets bound, render defaults set.
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
    }
    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();
    const bool threaded = GetParam();
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded)
        RyRenderThreadStart();
    RyEngineSettings.shadowsEnabled = 1;
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200; // colour, depth and stencil
    context.clearColour = kFrameClear;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);

    struct Case {
        const char* name;
        void (*frameEnd)();
        uint32_t outside, inside; // 0x00RRGGBB
    } cases[] = {
        {"clear only", nullptr, kFrameClear & 0x00FFFFFFu, kFrameClear & 0x00FFFFFFu},
        {"stencil mask pass", MaskPassAtFrameEnd, 0x000000u, 0xFFFF00u},
        {"clear only again", nullptr, kFrameClear & 0x00FFFFFFu, kFrameClear & 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ryFrameEndCallback = c.frameEnd;
        g_presented.clear();
        // Each frame records its scene list anew: the main layer of context 0, no scene.
        ryFrameScenes.count = 1;
        ryFrameScenes.entries[0] = RyFrameSceneEntry{0, 0xFF, 0};
        EndFrame();
        ASSERT_EQ(g_presented.size(), 64u * 64u);
        ASSERT_EQ(g_presentedWidth, 64);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= kMarkedRect.x1 && x < kMarkedRect.x2 && y >= kMarkedRect.y1 &&
                                    y < kMarkedRect.y2;
                const uint32_t expected = inside ? c.inside : c.outside;
                if (At(x, y) != expected && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(x, y) << " not "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
}

// A scene recorded on the main thread as the frame step records it: one
// material's display list holding a render mesh over the left half of the
// target in green, in the main layer of context 0. The hand-over passes the
// scene to the frame, which draws it on the render thread (or inline).
TEST_P(ScreenFrameTest, RecordedSceneIsDrawnInItsContextsMainLayer)
{
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyVertexBuffer vb;
    RyRenderMesh mesh;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    {
        RyGLContextSection section;
        ResetDrawState();
        uint16_t desc[16] = {};
        desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
        desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
        ASSERT_TRUE(RyVertexBufferCreate(&vb, RYVB_STATIC, 6, desc));
        uint8_t* at = RyVertexBufferLock(&vb);
        ASSERT_NE(at, nullptr);
        // Clip-space corners (the transforms are the identity).
        const float corners[6][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, -1}, {-1, 1}, {0, 1}};
        for (int v = 0; v < 6; ++v) {
            const float p[3] = {corners[v][0], corners[v][1], 0.5f};
            std::memcpy(at + v * 16, p, 12);
            std::memcpy(at + v * 16 + 12, &kGreen, 4);
        }
        RyVertexBufferUnlock(&vb);
        RyRenderMeshConstruct(&mesh, &ryMeshNeverFreedArena, 0, 1, 0);
        ASSERT_TRUE(RyRenderMeshAddStream(&mesh, &vb));
        RyRenderMeshUpdateVertexFormat(&mesh);
        ASSERT_NE(mesh.m_vformat, nullptr);
    }
    RYMTL* material = RyMtlCreate(1, 1, 1, 0);
    ASSERT_NE(material, nullptr);
    RyMtlUpdate(material);
    material->stateA = (material->stateA & ~(3u << 20)) | (2u << 20); // no culling
    ASSERT_NE(material->dlistRecord, nullptr);

    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();
    const bool threaded = GetParam();
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded)
        RyRenderThreadStart();
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = kFrameClear;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);

    // The middle frame records the scene without drawing into it: its layer is none.
    for (bool drawn : {true, false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "nothing recorded");
        cursor_ = memory_.data(); // the frame memory of the frame drawn last is free again
        RyRenderStateEmitReset();  // as the frame step does when it hands the memory out again
        RyRndrBeginScene();
        if (drawn) {
            RyDListMarkDrawn(material->dlistRecord);
            const RyDListDrawItem item = {179, &mesh};
            RyDListRecordDraw(material, material->dlistRecord, &item, nullptr, 0, nullptr, 1.0f);
        }
        RyRndrEndScene();
        ASSERT_EQ(ryFrameScenes.count, 1);
        EXPECT_EQ(ryFrameScenes.entries[0].scene, drawn ? 0 : 0xFF);
        ryFrameScenes.entries[0].view = 0; // as the view loop fills it: context 0, main layer
        ryFrameScenes.entries[0].pass = 0;
        g_presented.clear();
        EndFrame();
        ASSERT_EQ(g_presented.size(), 64u * 64u);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t expected = drawn && x < 32 ? kGreen & 0xFFFFFFu : kFrameClear & 0xFFFFFFu;
                if (At(x, y) != expected && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(x, y) << " not "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    }
    RyRenderThreadStop();
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    RyGLContextSection section;
    RyRenderMeshDestroy(&mesh);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

// A render mesh of one rectangle {left, bottom, right, top} in clip space at
// depth z (the transforms are the identity), counter-clockwise on the screen,
// which the light pass keeps (it culls clockwise faces).
struct ClipRect {
    float left, bottom, right, top;
};
void MakeQuadMesh(RyVertexBuffer* vb, RyRenderMesh* mesh, ClipRect r, float z, uint32_t colour)
{
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    ASSERT_TRUE(RyVertexBufferCreate(vb, RYVB_STATIC, 6, desc));
    uint8_t* at = RyVertexBufferLock(vb);
    ASSERT_NE(at, nullptr);
    const float corners[6][2] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.left, r.top},
                                 {r.right, r.bottom}, {r.right, r.top},  {r.left, r.top}};
    for (int v = 0; v < 6; ++v) {
        const float p[3] = {corners[v][0], corners[v][1], z};
        std::memcpy(at + v * 16, p, 12);
        std::memcpy(at + v * 16 + 12, &colour, 4);
    }
    RyVertexBufferUnlock(vb);
    RyRenderMeshConstruct(mesh, &ryMeshNeverFreedArena, 0, 1, 0);
    ASSERT_TRUE(RyRenderMeshAddStream(mesh, vb));
    RyRenderMeshUpdateVertexFormat(mesh);
    ASSERT_NE(mesh->m_vformat, nullptr);
}

// The dynamic-light pass over a frame whose main layer drew the left half in
// green at depth 0.5: a light volume over the whole target at depth 0.7 is
// marked only where the scene lies in front of it, and at quality 0 the light
// multiplies those pixels by its colour; with no lights an ambient level
// below 1 dims the whole picture, and an ambient level of exactly 1 draws
// nothing.
TEST_P(ScreenFrameTest, DynamicLightsLightTheMarkedPixelsAndAmbientDims)
{
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyVertexBuffer sceneBuffer, volumeBuffer;
    RyRenderMesh scene, volume;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    {
        RyGLContextSection section;
        ResetDrawState();
        MakeQuadMesh(&sceneBuffer, &scene, {-1.0f, -1.0f, 0.0f, 1.0f}, 0.5f, kGreen);
        MakeQuadMesh(&volumeBuffer, &volume, {-1.0f, -1.0f, 1.0f, 1.0f}, 0.7f, 0xFFFFFFFFu);
    }
    ryLightVolumeMeshes[0] = &volume;
    RYMTL* material = UnculledMaterial();
    ASSERT_NE(material, nullptr);
    StartFrames(GetParam());
    // The light: a point light at the origin with equal radii (one sample),
    // half-strength green: the marked green pixels keep half their green.
    RyDynamicLight light;
    light.type = 1;
    light.range = light.attenuationStart = 1.0f;
    light.colour[0] = 0.0f;
    light.colour[1] = 0.5f;
    light.colour[2] = 0.0f;
    light.diffuseIntensity = 1.0f;
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = kFrameClear;
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.useHires = 0; // the forward path, which runs the pass
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);

    struct Case {
        const char* name;
        int32_t lights;
        float ambient;
        uint32_t left, right; // 0x00RRGGBB
    } const cases[] = {
        {"one light", 1, 1.0f, 0x008000u, kFrameClear & 0xFFFFFFu},
        {"ambient 1.0 without lights", 0, 1.0f, 0x00FF00u, kFrameClear & 0xFFFFFFu},
        {"ambient 0.5 without lights", 0, 0.5f, 0x008000u, 0x193366u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RyEngineSettings.dynamicLightQuality = 0;
        ryAmbientLevel = c.ambient;
        context.lights[0] = c.lights ? &light : nullptr;
        context.lightCount = c.lights;
        DrawMeshFrame(material, &scene);
        if (HasFatalFailure())
            return;
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
                    return false;
            return true;
        };
        for (const auto& [x, y, expected] : {std::tuple{8, 32, c.left}, std::tuple{24, 4, c.left},
                                              std::tuple{40, 32, c.right}, std::tuple{60, 60, c.right}})
            EXPECT_TRUE(near(At(x, y), expected)) << x << "," << y << ": " << std::hex << At(x, y) << " not "
                                                  << expected;
    }
    ForgetLightFrames();
    RyEngineSettings = saved;
    RyGLContextSection section;
    RyRenderMeshDestroy(&scene);
    RyRenderMeshDestroy(&volume);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

// A point light and a spot light through the dynamic-light pass, at both
// qualities, over a grey scene drawn into the back buffer (the remembered
// target mode is the back buffer's, 4). The point light's volume covers the
// left quarter, the spot's cone (a quad scaled by the cone's width and moved
// to the light) a small square right of the middle; both lie behind the
// scene, so the scene's pixels inside them are marked. Quality 0 modulates the
// marked pixels by the light; quality 1 adds the lights into a grey light
// buffer (the spot as five widening cones, weaker each time) and composites
// it as 2 x light x scene. A second light marks its volume too, with the
// depth test the first light's lighting step turned off back on; the
// composite quad is drawn whatever faces the light draws left culled.
std::vector<uint32_t> g_lightBuffer; // 0x00RRGGBB, top row first

void KeepLightBuffer()
{
    g_lightBuffer.clear();
    RyTexture* t = RyTexFromHandle(int32_t(ryLightBufferTexture));
    auto* texture = t && t->hardwareRecord ? static_cast<Tevra::IDirect3DTexture9*>(t->hardwareRecord->deviceTexture)
                                           : nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (texture && texture->GetSurfaceLevel(0, &surface) == D3D_OK) {
        ReadSurface(surface, D3DFMT_X8R8G8B8, g_lightBuffer);
        surface->Release();
    }
    for (uint32_t& pixel : g_lightBuffer)
        pixel &= 0x00FFFFFFu;
}

TEST_P(ScreenFrameTest, PointAndSpotLightsBrightenTheirMarkedPixelsAtBothQualities)
{
    // As the game sets the emulation up: every target a framebuffer object.
    // Without that the back buffer's depth-stencil is the window's, which a
    // texture target cannot share, and quality 1's light buffer (the scene
    // target with the scene's depth and stencil) is drawn into the window.
    d3dtest::SettingsStore::SetDWORD("UseAllFBOs", 1);
    ASSERT_TRUE(Create());
    if (!Tevra::TvrGetDeviceSettings().useAllFBOs)
        GTEST_SKIP() << "no framebuffer objects";
    ry::test::MaterialPool pool;
    RyVertexBuffer sceneBuffer, pointBuffer, spotBuffer;
    RyRenderMesh scene, pointVolume, spotVolume;
    constexpr uint32_t kGrey = 0xFF404040u;
    constexpr int kScene = 0x40;
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.useHires = 0; // the forward path, which runs the pass
    // A texture table: the scene target that quality 1 draws the light buffer
    // into, and the light-buffer texture, are its textures. Without the scene
    // target, mode 3 falls back to the back buffer and the light buffer is
    // drawn over the scene.
    TargetsInAFreshTextureTable();
    {
        RyGLContextSection section;
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        m_vbMaskBits = 0xFFFFFFFFu;
        MakeQuadMesh(&sceneBuffer, &scene, {-1.0f, -1.0f, 1.0f, 1.0f}, 0.5f, kGrey);
        MakeQuadMesh(&pointBuffer, &pointVolume, {-1.0f, -1.0f, -0.5f, 1.0f}, 0.7f, ~0u);
        MakeQuadMesh(&spotBuffer, &spotVolume, {-1.0f, -1.0f, 1.0f, 1.0f}, 0.7f, ~0u);
        // The scene is drawn where the frame's main layer draws it here: the back buffer.
        RyRenderTargetModeSet(4);
    }
    ASSERT_NE(ryDeviceRecord.targetTextures[0], nullptr);
    // The pass makes its light buffer when it first needs one.
    ryLightBufferTexture = 0;
    ryLightVolumeMeshes[0] = &pointVolume;
    ryLightVolumeMeshes[1] = &spotVolume;
    RYMTL* material = UnculledMaterial();
    ASSERT_NE(material, nullptr);
    StartFrames(GetParam());
    // Equal radii: one sample at either quality.
    RyDynamicLight point;
    point.type = 1;
    point.range = point.attenuationStart = 1.0f;
    point.colour[0] = 1.5f, point.colour[1] = 1.0f, point.colour[2] = 1.0f;
    // A cone whose width at its range (1) is 0.25, pointing into the screen.
    RyDynamicLight spot;
    spot.type = 2;
    spot.range = 1.0f;
    spot.coneAngle = float(2.0 * std::atan(0.25) * 180.0 / 3.14159265358979);
    spot.position[0] = 0.5f, spot.position[1] = 0.0f, spot.position[2] = 0.0f;
    spot.direction[0] = 0.0f, spot.direction[1] = 0.0f, spot.direction[2] = 1.0f;
    spot.colour[0] = 1.0f, spot.colour[1] = 1.0f, spot.colour[2] = 1.5f;
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = kFrameClear;
    context.lights[0] = &point;
    context.lights[1] = &spot;
    context.lightCount = 2;
    ryAmbientLevel = 1.0f;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);
    ryFrameEndCallback = KeepLightBuffer;

    auto channel = [](uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    auto byte = [](float v) { return int(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
    // Pixels: lit by the point light; the spot's middle (inside all five
    // cones); the spot's rim (inside the widest only); and two unlit ones.
    struct At2 {
        int x, y;
    };
    const At2 pointLit[] = {{8, 32}, {8, 4}}, spotMiddle = {48, 32}, spotRim = {40, 32};
    const At2 unlit[] = {{28, 32}, {48, 8}, {60, 60}};

    for (int32_t quality : {0, 1}) {
        SCOPED_TRACE(quality);
        RyEngineSettings.dynamicLightQuality = quality;
        // Quality 1 adds onto a half-grey buffer: weaker lights keep it unsaturated.
        point.diffuseIntensity = spot.diffuseIntensity = quality == 0 ? 1.0f : 0.2f;
        DrawMeshFrame(material, &scene);
        if (HasFatalFailure())
            return;
        auto shown = [&](At2 p) { return At(p.x, p.y); };
        for (At2 p : unlit)
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(shown(p), shift), kScene, 2) << p.x << "," << p.y << " " << std::hex << shown(p);
        if (quality == 0) {
            EXPECT_EQ(ryLightBufferTexture, 0u) << "quality 0 lights the scene without a buffer";
            // 2 x (colour x strength / 2) x scene, per channel.
            auto modulated = [&](const RyDynamicLight& l, int c) { return 2 * byte(l.colour[c] * 0.5f) * kScene / 255; };
            for (At2 p : {pointLit[0], pointLit[1]})
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(channel(shown(p), 16 - 8 * c), modulated(point, c), 2)
                        << p.x << "," << p.y << " " << std::hex << shown(p);
            for (At2 p : {spotMiddle, spotRim})
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(channel(shown(p), 16 - 8 * c), modulated(spot, c), 2)
                        << p.x << "," << p.y << " " << std::hex << shown(p);
            continue;
        }
        // The light buffer, made by the pass: the grey of the clear where no
        // light reached, more where one did. A pixel takes a light once, from
        // the narrowest of the spot's cones that holds it: the middle from the
        // first (full strength), the rim from the last (a fifth).
        ASSERT_NE(ryLightBufferTexture, 0u);
        ASSERT_EQ(g_lightBuffer.size(), 64u * 64u);
        auto light = [&](At2 p) { return g_lightBuffer[size_t(p.y) * 64 + size_t(p.x)]; };
        for (At2 p : unlit)
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(light(p), shift), 127, 1) << p.x << "," << p.y << " " << std::hex << light(p);
        for (int shift : {0, 8, 16}) {
            for (At2 p : pointLit)
                EXPECT_GT(channel(light(p), shift), 127 + 20) << p.x << "," << p.y << " " << std::hex << light(p);
            EXPECT_GT(channel(light(spotRim), shift), 127) << std::hex << light(spotRim);
            EXPECT_GE(channel(light(spotMiddle), shift) - 127, 4 * (channel(light(spotRim), shift) - 127))
                << std::hex << light(spotMiddle) << " " << light(spotRim);
        }
        // The composite: 2 x light x scene, everywhere.
        for (At2 p : {pointLit[0], pointLit[1], spotMiddle, spotRim, unlit[0], unlit[1], unlit[2]})
            for (int shift : {0, 8, 16}) {
                const int expected = std::min(255, 2 * channel(light(p), shift) * kScene / 255);
                EXPECT_NEAR(channel(shown(p), shift), expected, 2)
                    << p.x << "," << p.y << " " << std::hex << shown(p) << " light " << light(p);
                if (channel(light(p), shift) > 140) {
                    EXPECT_GT(channel(shown(p), shift), kScene + 2) << p.x << "," << p.y;
                }
            }
    }
    ForgetLightFrames();
    RyEngineSettings = saved;
    ryFrameEndCallback = nullptr;
    RyGLContextSection section;
    ryLightBufferTexture = 0;
    ryPassMode = 0;
    RyRenderMeshDestroy(&scene);
    RyRenderMeshDestroy(&pointVolume);
    RyRenderMeshDestroy(&spotVolume);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
    DestroyTableTextures();
}

// Frames as the engine makes them: cleared to opaque black, a line of text
// in the built-in font drawn into the final overlay layer, the frame's pool
// uploaded at its end, handed over, drawn and presented. The picture is black
// outside the box the text's vertices span and not black inside it.
TEST_P(ScreenFrameTest, TextInTheBuiltInFontReachesTheScreen)
{
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyStateCacheReset(); // the cache knows nothing of this device yet
    ryStateCacheEnabled = 1;
    TargetsInAFreshTextureTable();
    {
        RyGLContextSection section;
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        RyFramePoolsInit();
        RyFramePoolsCreateDevice();
    }
    RyQFnt* font = RyBuiltInFontLoad();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->material, nullptr);
    ASSERT_NE(font->textState, nullptr);
    font->textState->colour = 0xFFFFFFFFu;
    ASSERT_NE(font->scale, nullptr);
    ASSERT_NE(font->horizontalFactor, nullptr);
    *font->scale = 2.0f; // a line some 20 pixels wide on the 64-pixel target
    *font->horizontalFactor = 4.0f;
    RyPrimInitFormats();
    ryFrameMeshArena = &ryMeshTransientArena; // one-frame meshes from the engine's transient arena
    ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
    for (auto& c : g_PrimContext)
        c = RyPrimContext{};
    ryQFntState = RyQFntState{};
    std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
    RyPrim2DModePush(0, 0); // the engine's base 2-D mode
    RYMTL* material2D = RyMtlCreate(1, 1, 1, 0);
    RyMtlUpdate(material2D);
    ryPrimDefaultMaterial2D = material2D;

    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();
    const bool threaded = GetParam();
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded)
        RyRenderThreadStart();
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = 0xFF000000u;
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.useHires = 1; // no post passes
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);
    ryOverlays.overlayLayer = 1;
    ryTextFont = font;

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        cursor_ = memory_.data();
        RyRenderStateEmitReset(); // the frame memory is handed out again
        const uint32_t before = ryDynamicVertexBuffer.used;
        // In the 640 x 224 units of 2-D mode 0, left of the centre.
        ryOverlays.callback = [] { RyQFontPrintfAt(ryTextFont, 120.0f, 60.0f, 0, "%s", "HELLO"); };
        RyDrawScreenOverlays();
        const uint32_t after = ryDynamicVertexBuffer.used;
        ASSERT_GT(after, before);
        // The text's box in pixels, from the positions the batch wrote.
        float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        const uint32_t stride = g_PrimVertexFormats[37].stride;
        for (uint32_t at = before; at + stride <= after; at += stride) {
            float p[2];
            std::memcpy(p, ryDynamicVertexBuffer.base + at + g_PrimVertexFormats[37].position, sizeof p);
            const float x = (p[0] * 0.5f + 0.5f) * 64.0f, y = (0.5f - p[1] * 0.5f) * 64.0f;
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        }
        {
            RyGLContextSection section;
            RyFramePoolsUpload();
        }
        g_presented.clear();
        EndFrame();
        ASSERT_EQ(g_presented.size(), 64u * 64u);
        int outside = 0, lit = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= int(box[0]) - 1 && x <= int(box[2]) + 1 && y >= int(box[1]) - 1 &&
                                y <= int(box[3]) + 1;
                if (!in && At(x, y) != 0)
                    ++outside;
                if (in && At(x, y) != 0)
                    ++lit;
            }
        EXPECT_EQ(outside, 0) << "box " << box[0] << "," << box[1] << " " << box[2] << "," << box[3];
        EXPECT_GT(lit, 10);
    }
    RyRenderThreadStop();
    RyEngineSettings = saved;
    ryOverlays = RyOverlaySwitches{};
    ryTextFont = nullptr;
    ryPrimDefaultMaterial2D = nullptr;
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    context = RyRenderContext{};
    std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
    RyGLContextSection section;
    // The frames' text meshes go as the frame step lets them go.
    RyMeshEndFrame();
    RyMeshEndFrame();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
    RyFramePoolsReleaseDevice();
    RyMeshDrawStateReset();
    DestroyTableTextures();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndInline, ScreenFrameTest, ::testing::Values(true, false));

} // namespace




// Stencil shadows as the game gets them: a model with one caster entry (an
// ellipsoid over a grey floor) records its caster while the view is drawn,
// the hand-over gives the view's render context its caster and its post
// pass's stencil-shadows byte, and the frame's shadow pass extrudes the
// ellipsoid away from the view's shadow lamp, which leans toward +x. The
// view looks straight down on the floor (x across, z up the picture, depth
// from the height). The floor below the ellipsoid, a little toward +x, is
// darkened by 40 %; the floor round it keeps its grey; a frame with the
// frame's shadows switched off, or a model that casts none, darkens nothing.
TEST_P(ScreenFrameTest, ACastersStencilShadowDarkensTheFloorBelowItOnly)
{
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyVertexBuffer floorBuffer;
    RyRenderMesh floor;
    constexpr uint32_t kGrey = 0xFF808080u;
    {
        RyGLContextSection section;
        ResetDrawState();
        MakeQuadMesh(&floorBuffer, &floor, {-1.0f, -1.0f, 1.0f, 1.0f}, 0.5f, kGrey);
    }
    RYMTL* material = UnculledMaterial();
    ASSERT_NE(material, nullptr);
    StartFrames(GetParam());
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.useHires = 0; // stencil shadows
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 1;
    RyEngineSettings.dynamicLightQuality = 1;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPresented);

    // The caster: an ellipsoid of radius 0.25 half a unit above the floor.
    RyShadowEllipsoid shape{};
    shape.centre[1] = 0.5f;
    shape.axis[0][0] = shape.axis[1][1] = shape.axis[2][2] = 0.25f;
    // The entry's other work buffers are the test's own, so the draw makes none.
    alignas(16) uint8_t work[2][112] = {};
    RyModelCasterEntry entry{};
    entry.buffers[0] = &shape;
    entry.buffers[1] = work[0];
    entry.buffers[2] = work[1];
    entry.counts[0] = 1;
    RyModelBlock block{};
    block.casters = &entry;
    block.casterCount = 1;
    RyModel model{};
    model.block = &block;
    model.jointCount = 1;
    const float joints[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    RyDynamicLight lamp;
    lamp.enabled = 1;
    lamp.type = 0;
    lamp.shadowMode = 1;
    lamp.direction[0] = 0.6f, lamp.direction[1] = -0.8f, lamp.direction[2] = 0.0f;
    // Straight down: x across, z up the picture, height y to depth 0.5 - 0.02 y.
    const float lookDown[16] = {1, 0, 0, 0, 0, 0, -0.02f, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1};

    struct Case {
        const char* name;
        uint32_t shadowsOff;
        uint8_t noCasters;
        bool shadowed;
    } const cases[] = {
        {"shadows on", 0, 0, true},
        {"the frame's shadows off", 1, 0, false},
        {"a model without casters", 0, 1, false},
        {"shadows on again", 0, 0, true},
    };
    auto grey = [](uint32_t pixel) { return int(pixel & 0xFF); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ryShadowsOffWord = c.shadowsOff;
        model.noCasters = c.noCasters;
        RYVIEW& view = ryViewTable[0];
        view.enabled = 1;
        view.screenOffset[0] = view.screenOffset[1] = 0.0f;
        view.screenScale[0] = view.screenScale[1] = 1.0f;
        view.clearFlags = 0x100 | 0x200;
        view.clearColour = kFrameClear;
        view.updated = 1;
        std::memcpy(view.viewProjection, lookDown, sizeof lookDown);
        view.lights[0] = &lamp;
        view.lightCount = 1;
        ryCurrentView = 0;
        RyModelAddShadowCasters(&model, nullptr, joints, nullptr);
        ryViewsRecorded = 1;
        DrawMeshFrame(material, &floor);
        if (HasFatalFailure())
            break;
        EXPECT_EQ(ryRenderContexts[0].casterCount, c.noCasters ? 0 : 1);
        EXPECT_EQ(ryRenderContexts[0].postPassStencilShadows, c.shadowed ? 1 : 0);
        // The ellipsoid's outline (8 pixels round) falls on the floor 0.075
        // toward +x, with the lamp (2.4 pixels, from 26.4 to 42.4 across):
        // its middle and inside its rim are shadowed, the far side's rim
        // (41) too, and the near side's (25) not.
        EXPECT_NEAR(grey(At(25, 32)), 0x80, 3) << std::hex << At(25, 32);
        for (const auto& [x, y] : {std::pair{34, 32}, std::pair{29, 32}, std::pair{41, 32}, std::pair{34, 27},
                                   std::pair{34, 37}}) {
            const int expected = c.shadowed ? 0x80 * 6 / 10 : 0x80;
            EXPECT_NEAR(grey(At(x, y)), expected, 3) << x << "," << y << " " << std::hex << At(x, y);
        }
        // Nothing beyond its outline is: every darker pixel lies within 11
        // pixels of the shadow's middle, and the floor far from it is grey.
        int stray = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                stray += grey(At(x, y)) < 0x7C && std::hypot(x - 34.0, y - 32.0) > 11.0;
        EXPECT_EQ(stray, 0);
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{60, 32}, std::pair{34, 60}})
            EXPECT_NEAR(grey(At(x, y)), 0x80, 2) << x << "," << y;
    }
    ryShadowsOffWord = 0;
    ryViewTable[0] = RYVIEW{};
    ForgetLightFrames();
    RyEngineSettings = saved;
    RyGLContextSection section;
    RyRenderMeshDestroy(&floor);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"

namespace {

TEST_F(DeviceCreateTest, PresentResetsANotResetDeviceAndWaitsOnALostOne)
{
    rytest::RecordingDevice recorder;
    ryDeviceRecord.direct3d = d3d_;
    ryDeviceRecord.device = &recorder;
    ryDevice = &recorder;
    struct Case {
        HRESULT present, level;
        size_t resets;
    } cases[] = {
        {D3D_OK, D3D_OK, 0},
        {HRESULT(0x88760868), HRESULT(0x88760869), 1}, // lost, resettable: reset now
        {HRESULT(0x88760868), HRESULT(0x88760868), 0}, // lost: a later frame tries again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        recorder.Clear();
        recorder.answers["Present"] = c.present;
        recorder.answers["TestCooperativeLevel"] = c.level;
        const uint32_t presents = ryDisplayDevice.presentCount;
        ryDeviceRecord.boundSurfaces[0] = nullptr;
        RyDevicePresent(&ryDeviceRecord, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(ryDisplayDevice.lastPresentResult, c.present);
        EXPECT_EQ(ryDisplayDevice.presentCount, presents + 1);
        EXPECT_EQ(recorder.Count("Reset"), c.resets);
        if (c.resets == 0) {
            EXPECT_EQ(ryDeviceRecord.boundSurfaces[0], kRyDeviceSurfaceUnset);
        }
    }
    ryDeviceRecord.device = nullptr;
    ryDevice = nullptr;
}

} // namespace

namespace {

// Screen copies on the device: the current colour target is one of the
// device's own off-screen targets, red on its left half and green on its right.
class ScreenCopyTest : public DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        ASSERT_TRUE(Create());
        {
            RyGLContextSection section;
            RyRenderTargetsRelease(&ryDeviceRecord);
        }
        RyTexInit(64);
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyStateCacheReset();
        ryStateCacheEnabled = 1;
        source_ = RyTexCreate(103u, 64u, 64u, 1u, 0u, RY_TEX_USAGE_TARGET);
        capture_ = RyTexCreate(103u, 64u, 64u, 1u, 0u, RY_TEX_USAGE_TARGET);
        ASSERT_NE(source_, nullptr);
        ASSERT_NE(capture_, nullptr);
        ASSERT_NE(source_->hardwareRecord, nullptr);
        auto* texture = static_cast<Tevra::IDirect3DTexture9*>(source_->hardwareRecord->deviceTexture);
        ASSERT_EQ(texture->GetSurfaceLevel(0, &sourceSurface_), D3D_OK);
        // The source takes the place of the device's first target.
        if (ryDeviceRecord.targetSurfaces[0])
            ryDeviceRecord.targetSurfaces[0]->Release();
        if (ryDeviceRecord.targetTextures[0])
            RyTexDestroy(ryDeviceRecord.targetTextures[0]);
        ryDeviceRecord.targetTextures[0] = source_;
        ryDeviceRecord.targetSurfaces[0] = sourceSurface_;
        ryDeviceRecord.activeTargetCount = 1;
        IDirect3DDevice9* device = ryDeviceRecord.device;
        ASSERT_EQ(device->SetRenderTarget(0, sourceSurface_), D3D_OK);
        ryDeviceRecord.boundSurfaces[0] = sourceSurface_;
        ryDeviceRecord.currentColourSurface = sourceSurface_;
        const D3DRECT left{0, 0, 32, 64}, right{32, 0, 64, 64};
        device->Clear(1, &left, 1, 0xFFFF0000u, 1.0f, 0);
        device->Clear(1, &right, 1, 0xFF00FF00u, 1.0f, 0);
    }
    void TearDown() override
    {
        {
            RyGLContextSection section;
            // The device lets go of the source target, which holds the device.
            ryDeviceRecord.device->SetRenderTarget(0, ryDeviceRecord.backBuffer);
            RyRenderTargetsBindDefault(&ryDeviceRecord);
            ryDeviceRecord.targetTextures[0] = nullptr;
            ryDeviceRecord.targetSurfaces[0] = nullptr;
            if (sourceSurface_)
                sourceSurface_->Release();
            RyRenderTargetsRelease(&ryDeviceRecord);
            for (uint32_t h = 1; h <= ryTexSystem.capacity; ++h)
                if (RyTexture* texture = RyTexFromHandle(int32_t(h)))
                    RyTexDestroy(texture);
        }
        ryScreenCopyDrawn = 0;
        const float whole[4] = {0, 0, 1, 1};
        std::memcpy(ryCaptureRect, whole, sizeof whole);
        DeviceCreateTest::TearDown();
    }
    // The captured texture's pixels (0x00RRGGBB), row by row.
    std::vector<uint32_t> Captured()
    {
        RyGLContextSection section;
        IDirect3DDevice9* device = ryDeviceRecord.device;
        IDirect3DSurface9* level = nullptr;
        IDirect3DSurface9* memory = nullptr;
        std::vector<uint32_t> pixels;
        auto* texture = static_cast<Tevra::IDirect3DTexture9*>(capture_->hardwareRecord->deviceTexture);
        // The emulation reads a target texture back afresh only once it was
        // bound as a target since the last read (a copy into it does not count).
        if (texture->GetSurfaceLevel(0, &level) == D3D_OK && device->SetRenderTarget(0, level) == D3D_OK &&
            device->SetRenderTarget(0, ryDeviceRecord.boundSurfaces[0]) == D3D_OK &&
            device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) ==
                D3D_OK &&
            device->GetRenderTargetData(level, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < 64; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                        size_t(y) * size_t(locked.Pitch));
                    for (int x = 0; x < 64; ++x)
                        pixels.push_back(row[x] & 0x00FFFFFFu);
                }
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        if (level)
            level->Release();
        return pixels;
    }
    RyTexture* source_ = nullptr;
    RyTexture* capture_ = nullptr;
    IDirect3DSurface9* sourceSurface_ = nullptr;
};

// A StretchRect and the drawn quad give the same picture: the whole surface,
// or the capture rectangle's pixels stretched over the whole texture. The
// drawn copy leaves the current target and the full viewport as it found them.
TEST_F(ScreenCopyTest, BothCopyMethodsCopyTheCaptureRectangleOverTheWholeTexture)
{
    struct Case {
        uint8_t drawn;
        float rect[4];
        uint32_t left, right; // at x = 8 and x = 56
    } cases[] = {
        {0, {0, 0, 1, 1}, 0xFF0000u, 0x00FF00u},
        {1, {0, 0, 1, 1}, 0xFF0000u, 0x00FF00u},
        {0, {0, 0, 0.5f, 1}, 0xFF0000u, 0xFF0000u},
        {1, {0, 0, 0.5f, 1}, 0xFF0000u, 0xFF0000u},
        {1, {0.5f, 0, 0.5f, 1}, 0x00FF00u, 0x00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawn " << int(c.drawn) << " x " << c.rect[0] << " w " << c.rect[2]);
        {
            // The capture starts black each time.
            RyGLContextSection section;
            IDirect3DSurface9* level = nullptr;
            auto* texture = static_cast<Tevra::IDirect3DTexture9*>(capture_->hardwareRecord->deviceTexture);
            ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
            ryDeviceRecord.device->ColorFill(level, nullptr, 0xFF000000u);
            level->Release();
        }
        ryScreenCopyDrawn = c.drawn;
        std::memcpy(ryCaptureRect, c.rect, sizeof c.rect);
        {
            RyGLContextSection section;
            RyTextureCaptureScreen(&ryDeviceRecord, capture_);
        }
        EXPECT_EQ(ryDeviceRecord.boundSurfaces[0], sourceSurface_);
        EXPECT_EQ(ryDeviceRecord.viewport.Width, 64u);
        EXPECT_EQ(ryDeviceRecord.viewport.Height, 64u);
        const std::vector<uint32_t> pixels = Captured();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        for (int y : {4, 32, 60}) {
            EXPECT_EQ(pixels[size_t(y) * 64 + 8], c.left) << y;
            EXPECT_EQ(pixels[size_t(y) * 64 + 56], c.right) << y;
        }
    }
}

// The after-slot-8 capture of the split-capture context is taken once per
// rectangle with a size, the rectangles mapped into the context's viewport.
TEST(SplitCapture, RectanglesAreMappedIntoTheContextAndEmptyOnesSkipped)
{
    const float context[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    struct Case {
        float rect[4];
        float expected[4];
    } cases[] = {
        {{0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.25f, 0.5f}},
        {{0.5f, 0, 1, 1}, {0.75f, 0, 0.25f, 1}}, // clipped to the target
    };
    for (const Case& c : cases) {
        float out[4];
        RySplitCaptureRect(context, c.rect, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.rect[0] << "," << c.rect[1] << " " << i;
    }
}

} // namespace
