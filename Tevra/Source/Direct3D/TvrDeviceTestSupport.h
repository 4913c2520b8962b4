/*
 * Gives each test a real device on its own hidden window and takes both down afterwards. Device
 * creation is given a stand-alone handle value, which a lookup function installed in set-up turns
 * into the SDL window. The base fixture stops short of creating the device, so a test can first
 * choose its presentation parameters or store settings; the derived fixtures add creation, a first
 * clear and unlit drawing. Drawn pixels come back as a plain vector that tests index by row and
 * column.
 */
#pragma once

// Fixtures of the device tests: a device on a hidden 64x64 window, the back
// buffer read back through system memory, and a cleared target for draws.

#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/gl/GLContext.h"

#include <SDL.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace d3dtest {

using Tevra::IDirect3DDevice9;
using Tevra::IDirect3DSurface9;

// Inline, so every source file that includes this header shares one variable. It is null outside a
// running test.
inline SDL_Window* g_window = nullptr;
// Must not be null: TvrWindowFromHandle answers null for a null handle without asking the lookup.
inline const HWND kWindowHandle = reinterpret_cast<HWND>(uintptr_t(0x5000));

inline SDL_Window* LookUpTestWindow(HWND window)
{
    return window == kWindowHandle ? g_window : nullptr;
}

class DeviceTest : public Direct3DTest {
protected:
    void SetUp() override
    {
        Direct3DTest::SetUp();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        COpenGLProfiler::Get().ResetForTesting();
        // The window's OpenGL configuration is the device's default format,
        // whatever context was made last.
        host::gl::PixelFormatRequest format;
        format.doubleBuffer = true;
        format.redBits = format.greenBits = format.blueBits = format.alphaBits = 8;
        // Depth and stencil bits match the D24S8 surface that Windowed() requests.
        format.depthBits = 24;
        format.stencilBits = 8;
        g_window = host::gl::CreateWindowForFormat(format, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(g_window, nullptr);
        // Has to come before any CreateDevice, because the default lookup knows nothing of
        // kWindowHandle.
        Tevra::TvrSetWindowLookup(LookUpTestWindow);
        d3d_ = Direct3DCreate9(32);
        ASSERT_NE(d3d_, nullptr);
    }
    void TearDown() override
    {
        // Null when the test never created a device or creation failed; TearDown runs after a
        // failed SetUp too.
        if (device_)
            device_->Release();
        device_ = nullptr;
        if (d3d_)
            d3d_->Release();
        // Null puts the default lookup back.
        Tevra::TvrSetWindowLookup(nullptr);
        COpenGLProfiler::Get().ResetForTesting();
        Direct3DTest::TearDown();
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }

    D3DPRESENT_PARAMETERS Windowed(bool depth = true)
    {
        // Back buffer width and height stay 0, which in windowed mode means the window's client
        // size, here 64 x 64.
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.Windowed = TRUE;
        p.hDeviceWindow = kWindowHandle;
        p.EnableAutoDepthStencil = depth;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return p;
    }

    void Create(D3DPRESENT_PARAMETERS& p)
    {
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, kWindowHandle, 0, &p, &device_), D3D_OK);
        ASSERT_NE(device_, nullptr);
    }

    // The back buffer's pixels through a system-memory copy.
    std::vector<uint32_t> ReadBack(UINT width = 64, UINT height = 64)
    {
        IDirect3DSurface9* back = nullptr;
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A failed step
        // leaves the vector empty, so callers check its size before indexing.
        EXPECT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
        IDirect3DSurface9* memory = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                                       nullptr),
                  D3D_OK);
        std::vector<uint32_t> pixels;
        if (back && memory && device_->GetRenderTargetData(back, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (UINT y = 0; y < height; ++y) {
                    // Rows are Pitch bytes apart, which may exceed width * 4. The result is
                    // packed: at width 64, x 50 of row 4 is element 4 * 64 + 50 = 306.
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                        size_t(y) * size_t(locked.Pitch));
                    pixels.insert(pixels.end(), row, row + width);
                }
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        if (back)
            back->Release();
        return pixels;
    }

    Tevra::IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

// A 64x64 device, cleared to black with lighting off, for the draw cases.
class DrawTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        D3DPRESENT_PARAMETERS p = Windowed();
        Create(p);
        // The depth clear relies on the automatic depth-stencil surface that Windowed() asks for
        // by default.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        // Lighting starts enabled in Direct3D 9; with it off, vertex colours are used as given.
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
};

// A device made after the given settings are stored, cleared to black with lighting off.
class SettingsDrawTest : public DeviceTest {
protected:
    // SetUp leaves device_ null here, so a test calls this before it touches the device.
    void CreateWith(std::initializer_list<std::pair<const char*, DWORD>> settings)
    {
        for (const auto& [name, value] : settings)
            SettingsStore::SetDWORD(name, value);
        D3DPRESENT_PARAMETERS p = Windowed();
        Create(p);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
    Tevra::TvrDirect3DDevice9* Device() { return Tevra::TvrDeviceFromInterface(device_); }
};

} // namespace d3dtest
