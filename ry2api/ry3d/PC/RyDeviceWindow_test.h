#pragma once

// The hidden window the device tests hand to the emulated device. A window's
// OpenGL configuration is fixed when it is made, so it is made for the pixel
// format the device asks for an X8R8G8B8 back buffer with a D24S8 depth
// surface, whatever windows or contexts the process made before.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "host/gl/GLContext.h"

#include <SDL.h>

#include <cstdint>

namespace ry::test {

inline SDL_Window* CreateDeviceTestWindow(int width, int height)
{
    host::gl::PixelFormatRequest format;
    format.doubleBuffer = true;
    format.redBits = format.greenBits = format.blueBits = format.alphaBits = 8;
    format.depthBits = 24;
    format.stencilBits = 8;
    return host::gl::CreateWindowForFormat(format, width, height, SDL_WINDOW_HIDDEN);
}

// One test window at a time, under a fixed handle the emulation looks up.
inline SDL_Window* gDeviceTestWindow = nullptr;
inline const HWND kDeviceTestWindow = reinterpret_cast<HWND>(uintptr_t(0x5100));
inline SDL_Window* LookUpDeviceTestWindow(HWND window)
{
    return window == kDeviceTestWindow ? gDeviceTestWindow : nullptr;
}

// Makes the test window, lets the emulation find it and creates a windowed
// X8R8G8B8 device with a D24S8 depth surface on it; false when any step fails.
inline bool CreateDeviceOnTestWindow(int width, int height, Tevra::IDirect3D9** d3d, Tevra::IDirect3DDevice9** device)
{
    gDeviceTestWindow = CreateDeviceTestWindow(width, height);
    if (!gDeviceTestWindow) return false;
    Tevra::TvrSetWindowLookup(LookUpDeviceTestWindow);
    *d3d = Direct3DCreate9(32);
    if (!*d3d) return false;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = TRUE;
    p.hDeviceWindow = kDeviceTestWindow;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return (*d3d)->CreateDevice(0, 1, kDeviceTestWindow, 0, &p, device) == D3D_OK;
}

// Puts the emulation's process-wide switches back as a new process has them.
inline void ResetEmulationForTesting()
{
    Tevra::TvrResetSystemForTesting();
    Tevra::TvrResetRenderTargetMethodForTesting();
    Tevra::TvrRenderTargetFBO::ResetForTesting();
    Tevra::TvrDirect3DSurface::ResetClientStorageSettingForTesting();
}

// Forgets the lookup and destroys the test window.
inline void DestroyDeviceTestWindow()
{
    Tevra::TvrSetWindowLookup(nullptr);
    if (gDeviceTestWindow) SDL_DestroyWindow(gDeviceTestWindow);
    gDeviceTestWindow = nullptr;
}

} // namespace ry::test
