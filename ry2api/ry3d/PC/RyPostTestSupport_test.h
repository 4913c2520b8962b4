#pragma once

// Reading a render-target texture's level 0 back from the emulated device,
// for the post-filter tests.

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <cstdint>
#include <set>
#include <vector>

namespace ry::test {

// The target's pixels as 0xAARRGGBB, row by row; empty when it cannot be read.
inline std::vector<uint32_t> ReadTarget(RyTexture* target)
{
    std::vector<uint32_t> pixels;
    if (!target || !target->hardwareRecord || !target->hardwareRecord->deviceTexture)
        return pixels;
    RyGLContextSection section;
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    Tevra::IDirect3DSurface9* level = nullptr;
    Tevra::IDirect3DSurface9* memory = nullptr;
    Tevra::IDirect3DSurface9* bound = nullptr;
    auto* texture = static_cast<Tevra::IDirect3DTexture9*>(target->hardwareRecord->deviceTexture);
    const uint32_t w = target->width, h = target->height;
    device->GetRenderTarget(0, &bound);
    // The emulation reads a target texture back afresh only once it was bound
    // as a target since the last read.
    if (texture->GetSurfaceLevel(0, &level) == D3D_OK && device->SetRenderTarget(0, level) == D3D_OK &&
        device->SetRenderTarget(0, bound) == D3D_OK &&
        device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) == D3D_OK &&
        device->GetRenderTargetData(level, memory) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
            for (uint32_t y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    size_t(y) * size_t(locked.Pitch));
                pixels.insert(pixels.end(), row, row + w);
            }
            memory->UnlockRect();
        }
    }
    if (memory)
        memory->Release();
    if (level)
        level->Release();
    if (bound)
        bound->Release();
    return pixels;
}

// Releases the shaders of every program made so far (each once) and empties
// the program records: programs live for the run, a test's device does not.
inline void ReleasePrograms()
{
    std::set<Tevra::IDirect3DVertexShader9*> vertex;
    std::set<Tevra::IDirect3DPixelShader9*> pixel;
    for (int32_t handle = 1; handle <= RY_SHADER_PROGRAMS; ++handle)
        if (RyShaderProgram* p = RyShaderProgramGet(handle)) {
            if (p->vertexShader)
                vertex.insert(p->vertexShader);
            if (p->pixelShader)
                pixel.insert(p->pixelShader);
        }
    for (Tevra::IDirect3DVertexShader9* shader : vertex)
        shader->Release();
    for (Tevra::IDirect3DPixelShader9* shader : pixel)
        shader->Release();
    RyShaderProgramsReset();
}

// Fills a target texture with one colour.
inline void FillTarget(RyTexture* target, uint32_t argb)
{
    RyRenderTargetSet(target, nullptr, 0, 0);
    ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
}

// One pixel (0x00RRGGBB) of the device's 64 x 64 back buffer; 0xDEADBEEF's low
// bytes when it cannot be read.
inline uint32_t BackBufferPixel(Tevra::IDirect3DDevice9* device, int x, int y)
{
    Tevra::IDirect3DSurface9* memory = nullptr;
    uint32_t pixel = 0xDEADBEEFu;
    if (device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(ryDeviceRecord.backBuffer, memory) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
            pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                      size_t(y) * size_t(locked.Pitch))[x];
            memory->UnlockRect();
        }
    }
    if (memory)
        memory->Release();
    return pixel & 0x00FFFFFFu;
}

} // namespace ry::test
