// The render lock between frames: a frame handed over and drawn on the
// "Render" thread, and GPU work of the main thread in between, on the
// emulated device over Mesa.

#include "ry2api/ry3d/ryrenderlock.h"

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CHSyncObject.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/gl/GLContext.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Gives a test its own 64 by 64 device and points the render core's globals at it. SetUp leaves
// the GL context current on no thread, so that either thread can take it through the lock. The
// texture records in pool_ and the frame memory in memory_ belong to the fixture while global
// state points into them, so TearDown has to detach both before the members are destroyed.
class RenderLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryViewsRecorded = 0; // the contexts are this fixture's own
        ASSERT_TRUE(store_.Opened());
        ry::test::EnsureMainThread();
        Reset();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        // A fatal assert returns from SetUp here; GoogleTest skips the test body but still runs
        // TearDown, so device_ and d3d_ can be null there.
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(64, 64, &d3d_, &device_));
        // The device starts out current on this thread; sections hand it over.
        host::gl::GLContext::ReleaseCurrent();
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = device_;
        ryDeviceRecord.backBufferWidth = 64;
        ryDeviceRecord.backBufferHeight = 64;
        ryDevice = device_;
        savedScreen_[0] = ryScreenWidth;
        savedScreen_[1] = ryScreenHeight;
        ryScreenWidth = 64;
        ryScreenHeight = 64;
        for (auto& c : ryRenderContexts)
            c = RyRenderContext{};
        ryLayerEntryCount = 0;
        RyViewInit();
        // The limits handed over next are raw pointers into these 65536 bytes, so the vector must
        // not be resized while they are set.
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        ryRenderNoPresentRequest = 1; // draws are read back, not shown
    }
    void TearDown() override
    {
        // The thread goes first: the event, the frame memory, the contexts and the device it works
        // with are all taken away below.
        RyRenderThreadStop();
        if (ryRenderThreadWakeup)
            CloseHandle(ryRenderThreadWakeup);
        ryRenderThreadWakeup = nullptr;
        ryThreadedRender = 1;
        ryRenderNoPresentRequest = 0;
        RyFrameMemorySet(nullptr, nullptr);
        for (auto& c : ryRenderContexts)
            c = RyRenderContext{};
        // The device textures of the pool records are released with the context held and while the
        // device still exists.
        RyGLContextAcquire();
        for (RyTexHardware& hw : pool_)
            RyTexHwReleaseDevice(&hw);
        RyGLContextRelease();
        // Empties the global pool list, which may still point at this fixture's pool_ records.
        while (RyTexHwPoolPop()) {
        }
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        ryScreenWidth = savedScreen_[0];
        ryScreenHeight = savedScreen_[1];
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        Reset();
        ry::test::DestroyDeviceTestWindow();
    }
    static void Reset()
    {
        ry::test::ResetEmulationForTesting();
    }

    // Clears the back buffer to a colour from the main thread, under the lock.
    void ClearTo(DWORD colour)
    {
        RyRenderLock();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        RyRenderUnlock();
    }

    // Reads the middle pixel by copying the back buffer into a system-memory surface, which the
    // CPU can lock. The pitch is in bytes, so it is divided by 4 to count pixels: with a pitch of
    // 256 the index is 32 * 64 + 32 = 2080. Alpha is masked off. A failed read also gives 0, the
    // same value as black.
    uint32_t CentrePixel()
    {
        RyRenderLock();
        Tevra::IDirect3DSurface9* back = nullptr;
        Tevra::IDirect3DSurface9* memory = nullptr;
        uint32_t pixel = 0;
        device_->GetBackBuffer(0, 0, 0, &back);
        device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr);
        if (back && memory && device_->GetRenderTargetData(back, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
                pixel = static_cast<const uint32_t*>(locked.pBits)[32 * (locked.Pitch / 4) + 32];
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        if (back)
            back->Release();
        RyRenderUnlock();
        return pixel & 0x00FFFFFFu;
    }

    // One hand-over as the per-frame update makes it, then the kick.
    void HandOverAndKick()
    {
        // Lock first, then context, the same order as RyRenderLock. Both are given back before the
        // kick, because the frame is drawn inside the render critical section and the wait below
        // would otherwise hold up the thread it waits for.
        if (ryRenderLockId > 0)
            RyCriticalSectionEnter(ryRenderLockId, 1);
        RyGLContextAcquire();
        RyRenderThreadSync();
        RyGLContextRelease();
        if (ryRenderLockId > 0)
            RyCriticalSectionLeave(ryRenderLockId);
        RyRenderKick();
        RyWaitRenderHandle();
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    RyTexHardware pool_[2] = {};
    int32_t savedScreen_[2] = {};
};

// The counter rises by two for each hand-over, so it reads 2, 4 and 6. It is compared after the
// wait in HandOverAndKick, when the frame in flight is done.
TEST_F(RenderLockTest, FrameIsDrawnOnTheRenderThread)
{
    ryRenderContexts[0].active = 1;
    ryRenderedFrames = 0;
    RyRenderThreadStart();
    ASSERT_NE(ryRenderThreadId, 0u);
    for (int frame = 1; frame <= 3; ++frame) {
        HandOverAndKick();
        EXPECT_EQ(ryRenderedFrames, 2u * uint32_t(frame));
    }
    EXPECT_EQ(ryRenderFrame.renderThreadId, ryRenderThreadId);
    // The main thread holds no context outside its sections.
    EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
}

// With threading off and no thread started, the frame is drawn by the calling thread, and the
// wake-up event stays null. Red is read back before the hand-over, which proves that the clear and
// the read work; the black found afterwards therefore comes from the frame.
TEST_F(RenderLockTest, InlineFramesDrawWithoutAnEvent)
{
    ryRenderContexts[0].active = 1;
    ryThreadedRender = 0;
    ryRenderedFrames = 0;
    for (int i = 0; i < 2; ++i) {
        ClearTo(0xFFFF0000u);
        ASSERT_EQ(CentrePixel(), 0x00FF0000u);
        HandOverAndKick();
        EXPECT_EQ(CentrePixel(), 0x00000000u) << i;
    }
    EXPECT_EQ(ryRenderedFrames, 4u);
    EXPECT_EQ(ryRenderThreadWakeup, nullptr);
}

// The pool gets two records, matching the two textures made in frames 0 and 1. The third pass
// creates none and checks just that the context still arrives with the lock and leaves with it.
TEST_F(RenderLockTest, MainThreadCreatesATextureBetweenFrames)
{
    RyRenderThreadStart();
    ASSERT_GT(ryRenderLockId, 0);
    for (RyTexHardware& hw : pool_)
        RyTexHwPoolPush(&hw);
    for (int frame = 0; frame < 3; ++frame) {
        HandOverAndKick();
        RyRenderLock();
        EXPECT_NE(host::gl::GLContext::Current(), nullptr);
        RyTexture texture{};
        texture.format = 7;
        texture.width = 16;
        texture.height = 16;
        texture.requestedLevels = 1;
        if (frame < 2) {
            RyTexHardware* hw = RyTexHwCreate(&texture);
            EXPECT_NE(hw, nullptr);
            EXPECT_NE(hw ? hw->deviceTexture : nullptr, nullptr);
        }
        RyRenderUnlock();
        EXPECT_EQ(host::gl::GLContext::Current(), nullptr);
    }
}

} // namespace
