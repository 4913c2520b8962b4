#pragma once

// The engine's stencil shadow-volume pass as it reaches the device (position-
// only volumes from a vertex buffer, counted by depth failure, then a
// pre-transformed shade strip over the marked pixels), for the device's
// tests and its benchmark.

#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace d3dtest {

// A closed box volume in clip space (x, y in [cx - half, cx + half], z in
// [zNear, zFar]) as a position-only triangle list, 36 vertices appended.
inline void AppendBoxVolume(std::vector<float>& out, float cx, float cy, float half, float zNear, float zFar)
{
    const float x[2] = {cx - half, cx + half}, y[2] = {cy - half, cy + half}, z[2] = {zNear, zFar};
    auto corner = [&](int i) { return std::vector<float>{x[i & 1], y[(i >> 1) & 1], z[(i >> 2) & 1]}; };
    // Each face's corners in order around its outward normal.
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces)
        for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]})
            for (float v : corner(i))
                out.push_back(v);
}

// A vertex buffer of the volumes (12-byte vertices), or null.
inline Tevra::IDirect3DVertexBuffer9* MakeVolumeBuffer(Tevra::IDirect3DDevice9* device, const std::vector<float>& volumes)
{
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT bytes = UINT(volumes.size() * sizeof(float));
    if (device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0x002, D3DPOOL_DEFAULT, &buffer, nullptr) != D3D_OK)
        return nullptr;
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(data, volumes.data(), bytes);
    buffer->Unlock();
    return buffer;
}

// The pass: both volume sides into the stencil, then the shade (black at
// 40 %) where the stencil is marked. False when a call is refused.
inline bool DrawStencilShadowPass(Tevra::IDirect3DDevice9* device, Tevra::IDirect3DVertexBuffer9* volumes,
                                  UINT vertexCount, UINT width, UINT height)
{
    bool ok = true;
    auto set = [&](std::initializer_list<std::pair<DWORD, DWORD>> states) {
        for (const auto& [state, value] : states)
            ok = device->SetRenderState(state, value) == D3D_OK && ok;
    };
    set({{D3DRS_FOGENABLE, 0},        {D3DRS_ZWRITEENABLE, 0},        {D3DRS_ZENABLE, 1},
         {D3DRS_ZFUNC, 4},            {D3DRS_ALPHATESTENABLE, 0},     {D3DRS_ALPHABLENDENABLE, 0},
         {D3DRS_COLORWRITEENABLE, 0}, {D3DRS_STENCILENABLE, 1},       {D3DRS_TWOSIDEDSTENCILMODE, 0},
         {D3DRS_STENCILFUNC, 6},      {D3DRS_STENCILPASS, 1},         {D3DRS_STENCILFAIL, 1},
         {D3DRS_STENCILREF, 0x80},    {D3DRS_STENCILMASK, 0x80},      {D3DRS_STENCILWRITEMASK, 0x7F}});
    ok = device->SetStreamSource(0, volumes, 0, 12) == D3D_OK && ok;
    ok = device->SetFVF(0x002) == D3D_OK && ok;
    set({{D3DRS_CULLMODE, 2}, {D3DRS_STENCILZFAIL, 4}});
    ok = device->DrawPrimitive(4, 0, vertexCount / 3) == D3D_OK && ok;
    set({{D3DRS_CULLMODE, 3}, {D3DRS_STENCILZFAIL, 5}});
    ok = device->DrawPrimitive(4, 0, vertexCount / 3) == D3D_OK && ok;
    device->SetStreamSource(0, nullptr, 0, 0);

    set({{D3DRS_COLORWRITEENABLE, 15}, {D3DRS_ZENABLE, 0},       {D3DRS_STENCILFUNC, 6},
         {D3DRS_STENCILPASS, 2},       {D3DRS_STENCILFAIL, 2},   {D3DRS_STENCILZFAIL, 2},
         {D3DRS_STENCILREF, 0},        {D3DRS_STENCILMASK, 0x7F}, {D3DRS_STENCILWRITEMASK, 0xFF},
         {D3DRS_CULLMODE, 1},          {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, 5},
         {D3DRS_DESTBLEND, 6}});
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const float w = float(width), h = float(height);
    const uint32_t shade = 0x66000000u;
    const Vertex strip[4] = {{0, 0, 0, 1, shade}, {w, 0, 0, 1, shade}, {0, h, 0, 1, shade}, {w, h, 0, 1, shade}};
    ok = device->SetFVF(0x044) == D3D_OK && ok;
    ok = device->SetTextureStageState(0, D3DTSS_COLOROP, 2 /* SELECTARG1 */) == D3D_OK && ok;
    ok = device->SetTextureStageState(0, D3DTSS_COLORARG1, 0 /* DIFFUSE */) == D3D_OK && ok;
    ok = device->SetTextureStageState(0, D3DTSS_ALPHAOP, 2) == D3D_OK && ok;
    ok = device->SetTextureStageState(0, D3DTSS_ALPHAARG1, 0) == D3D_OK && ok;
    ok = device->DrawPrimitiveUP(5, 2, strip, sizeof(Vertex)) == D3D_OK && ok;
    set({{D3DRS_ZENABLE, 1}, {D3DRS_STENCILENABLE, 0}, {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0},
         {D3DRS_CULLMODE, 3}});
    return ok;
}

} // namespace d3dtest
