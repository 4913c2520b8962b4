/*
 * Open starts the timer and display module, creates the window with its device, publishes the
 * device through the globals ryDevice and ryDeviceRecord and then sets up the texture table. Close
 * goes the other way: textures first, then the globals, then the device references and the window.
 * ReadLevel copies the bytes of a level out through a lock. TexDeviceTest wraps one such device
 * around each of its tests.
 */
#pragma once

// The texture table on the emulated device (Mesa) on a hidden window, for
// tests that write texture levels and read them back.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rytimer.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ry::test {

// The emulated device on a hidden 64 x 64 window with a texture table of
// kSlots records; usable from any fixture.
struct TexDevice {
    static constexpr uint32_t kSlots = 64;
    d3dtest::SettingsStore store;
    Tevra::IDirect3D9* d3d = nullptr;
    Tevra::IDirect3DDevice9* device = nullptr;

    bool Open()
    {
        EnsureMainThread();
        RyTimerInit();
        if (!store.Opened())
            return false;
        Reset();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        // Close does not remove the module, so a later Open in the same process may find one
        // already in place.
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        if (!CreateDeviceOnTestWindow(64, 64, &d3d, &device))
            return false;
        // The globals take the plain pointer without adding a reference; the reference stays with
        // this struct and is dropped in Close.
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = device;
        ryDeviceRecord.backBufferWidth = 64;
        ryDeviceRecord.backBufferHeight = 64;
        ryDevice = device;
        RyTexInit(kSlots);
        RyTexSetLevelMark(0);
        return true;
    }
    void Close()
    {
        // Textures are destroyed while ryDevice still points to a live device. After an Open that
        // failed early the handle table may be null, and the loop then does nothing.
        for (uint32_t i = 0; ryTexSystem.handles && i < ryTexSystem.capacity; ++i)
            if (ryTexSystem.handles[i])
                RyTexDestroy(ryTexSystem.handles[i]);
        RyTexReducePass();
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        // With both pointers null, a second Close skips the Release calls.
        device = nullptr;
        d3d = nullptr;
        Reset();
        DestroyDeviceTestWindow();
    }
    static void Reset()
    {
        ry::test::ResetEmulationForTesting();
    }
    // The bytes of one level as the device holds them (size bytes from the lock).
    static std::string ReadLevel(RyTexture* t, uint32_t level, uint32_t face, size_t size)
    {
        // A null texture, a missing device texture and a failed lock all come back as an empty
        // string, so a comparison with expected bytes fails instead of crashing.
        RyTexHardware* hw = t ? t->hardwareRecord : nullptr;
        if (!hw || !hw->deviceTexture)
            return {};
        D3DLOCKED_RECT locked{};
        // Declared ahead of the lock so that it spans the lock, the copy and the unlock.
        RyGLContextSection section;
        // The cast rests on the cube flag alone, and the unlock below has to take the same branch.
        // For a plain texture, face is ignored.
        HRESULT r = (t->flags & RY_TEX_FLAG_CUBE)
                        ? static_cast<Tevra::IDirect3DCubeTexture9*>(hw->deviceTexture)->LockRect(face, level, &locked,
                                                                                                   nullptr, 0)
                        : static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture)->LockRect(level, &locked, nullptr, 0);
        if (r != D3D_OK || !locked.pBits)
            return {};
        // The bytes are taken as one run and the pitch is not looked at, so size must fit the
        // level as locked, any row padding included.
        std::string bytes(static_cast<const char*>(locked.pBits), size);
        if (t->flags & RY_TEX_FLAG_CUBE)
            static_cast<Tevra::IDirect3DCubeTexture9*>(hw->deviceTexture)->UnlockRect(face, level);
        else
            static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture)->UnlockRect(level);
        return bytes;
    }
};

class TexDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device_.Open()); }
    // Google Test calls TearDown even when the assertion in SetUp fails, so Close can meet a null
    // device, d3d or handle table.
    void TearDown() override { device_.Close(); }
    static std::string ReadLevel(RyTexture* t, uint32_t level, uint32_t face, size_t size)
    {
        return TexDevice::ReadLevel(t, level, face, size);
    }
    static constexpr uint32_t kSlots = TexDevice::kSlots;
    TexDevice device_;
};

} // namespace ry::test
