#pragma once

// A test of the render core's display device: the emulated Direct3D object
// and a hidden 64 x 64 window, a private settings store and engine settings,
// a display record with a 640 x 480 and a 64 x 64 mode (the second chosen,
// windowed), and fatal errors recorded instead of ending the process.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ry::test {

inline std::vector<std::string> g_fatalTexts;
inline void RecordFatal(const char* text) { g_fatalTexts.emplace_back(text); }
inline void NoSleep(uint32_t) {}

inline SDL_Window* g_window = nullptr;
inline const HWND kWindowHandle = reinterpret_cast<HWND>(uintptr_t(0x5000));
inline SDL_Window* LookUpTestWindow(HWND window) { return window == kWindowHandle ? g_window : nullptr; }

// The emulated device on a hidden 64 x 64 window, with a private settings store.
class DeviceCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        GLCapsResetForTesting();
        ResetTevra();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        g_window = CreateDeviceTestWindow(64, 64);
        ASSERT_NE(g_window, nullptr);
        Tevra::TvrSetWindowLookup(LookUpTestWindow);
        d3d_ = Direct3DCreate9(32);
        ASSERT_NE(d3d_, nullptr);
        static bool threads = [] {
            RyThreadInitMain();
            return true;
        }();
        (void)threads;
        savedSettings_ = RyEngineSettings;
        RySettingsInit(&RyEngineSettings, "C10 Device Tests", 0, 1);
        RySettingsDefaults(&RyEngineSettings);
        RyEngineSettings.windowWidth = 64;
        RyEngineSettings.windowHeight = 64;
        RyEngineSettings.aspectRatio = 0;
        ryDeviceRecord = RYDEVICE{};
        // These tests set the render contexts themselves: no view loop of an
        // earlier test hands its views over.
        ryViewsRecorded = 0;
        ryDisplayDevice = RyDisplayDevice{};
        ryDisplayDevice.window = kWindowHandle;
        ryDisplayDevice.modeCount = 2;
        ryDisplayDevice.modes[0] = {640, 480, 60, D3DFMT_X8R8G8B8};
        ryDisplayDevice.modes[1] = {64, 64, 60, D3DFMT_X8R8G8B8};
        ryDisplayDevice.requested.modeIndex = 1;
        ryDisplayDevice.requested.windowed = 1;
        ryDeviceRetrySleep = NoSleep;
        RyD3D.d3d = d3d_;
        g_fatalTexts.clear();
        previousFatal_ = RySetFatalHandler(RecordFatal);
    }
    void TearDown() override
    {
        RySetFatalHandler(previousFatal_);
        RyGLContextAcquire();
        if (ryDisplayDevice.shadowVolumeBuffer)
            ryDisplayDevice.shadowVolumeBuffer->Release();
        ryDisplayDevice.shadowVolumeBuffer = nullptr;
        if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device) {
            // What the device holds bound holds the device: unbind it all.
            for (DWORD stage = 0; stage < 16; ++stage)
                device->SetTexture(stage, nullptr);
            for (UINT stream = 0; stream < 4; ++stream)
                device->SetStreamSource(stream, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetVertexDeclaration(nullptr);
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            RyRenderTargetsRelease(&ryDeviceRecord);
            device->Release();
        }
        RyGLContextRelease();
        ryDeviceRecord = RYDEVICE{};
        ryDevice = nullptr;
        RyD3D.d3d = nullptr;
        RyD3D.caps = D3DCAPS9{}; // the device's copy of its capabilities goes with it
        RyEngineSettings = savedSettings_;
        ryGLSectionCount = 0;
        if (d3d_)
            d3d_->Release();
        Tevra::TvrSetWindowLookup(nullptr);
        ResetTevra();
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
    // Ends a frame: asks for the presented picture, hands the frame's work to
    // the render thread and waits until it has drawn and presented it.
    static void EndFrame()
    {
        Tevra::TvrDirect3DDevice::RequestScreenshot();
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
    static void ResetTevra()
    {
        ry::test::ResetEmulationForTesting();
    }

    bool Create()
    {
        ryDeviceRecord.direct3d = d3d_;
        return RyDeviceCreateOrReset(&ryDeviceRecord, 0);
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    RyFatalHandler previousFatal_ = nullptr;
    RySettings savedSettings_{};
};

} // namespace ry::test
