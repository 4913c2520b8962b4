/*
 * Renders a vertex and pixel shader pair into an offscreen target and hands the pixels back as
 * floats a test can compare. SetUp builds the device, vertex layout and depth surface for each
 * test; Draw then makes its own target, shaders and textures, draws two triangles and copies the
 * result out through a system-memory surface; At picks one pixel from that image. Interfaces made
 * from the device go through Keep into objects_, which TearDown releases. Draw does not undo its
 * bindings, so a second Draw in the same test starts with the shader constants and textures of the
 * first.
 */
#pragma once

// Draws fixed programs (ARB program text held as code) through the emulated
// device into a 16 x 16 A8R8G8B8 render-target texture: a full-target quad
// of clip-space positions with texture coordinates 0 to 1, textures of given
// texels on any stage with point sampling, constants by register.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace ry::test {

class ProgramDrawTest : public ::testing::Test {
public:
    static constexpr int kSize = 16;
    using Bytes = std::array<uint8_t, 4>;   // r, g, b, a
    using Pixel = std::array<float, 4>;     // r, g, b, a in [0, 1]

    struct Stage {
        DWORD stage;
        // Needs at least one entry. A list shorter than width times height repeats from its start,
        // so a single entry gives a texture of one colour.
        std::vector<Bytes> texels;   // row by row
        int width = 1, height = 1;
    };
    struct Inputs {
        // Each pair fills one four-float register. Pairs are applied in order, so the later of two
        // for the same register wins.
        std::vector<std::pair<int, std::array<float, 4>>> vertexRegisters, pixelRegisters;
        std::vector<Stage> textures;
        // Clip-space corners of the quad; z 0.5, w 1.
        float left = -1, right = 1, bottom = -1, top = 1;
    };

protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        ResetEmulationForTesting();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        // A module that is already current is kept, and no second one is added.
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(CreateDeviceOnTestWindow(kSize, kSize, &d3d_, &device_));
        // Held until TearDown, so Texture and Draw run without acquiring the context themselves.
        RyGLContextAcquire();
        // Matches the Vertex struct in Draw: four position floats at byte 0, two texture
        // coordinates at byte 16, 24 bytes in all. Change both together.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration_), D3D_OK);
        Keep(declaration_);
        // A render-target texture draws only with a depth surface of its own size.
        ASSERT_EQ(device_->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, 0, 0, FALSE, &depth_, nullptr),
                  D3D_OK);
        Keep(depth_);
    }
    void TearDown() override
    {
        if (device_) {
            // Unbinds shaders and textures first, so the device no longer refers to them when
            // objects_ drops its references.
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            for (DWORD s = 0; s < 16; ++s)
                device_->SetTexture(s, nullptr);
        }
        // Newest first: a surface taken from a texture goes before that texture, and all of them
        // go before the device.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        objects_.clear();
        RyGLContextRelease();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        ResetEmulationForTesting();
        DestroyDeviceTestWindow();
    }

    // Takes over the reference the creating call returned, so callers must not release the object.
    // Null is passed through unstored, which lets callers test the result for a failed creation.
    template <typename T> T* Keep(T* object)
    {
        if (object)
            objects_.push_back(object);
        return object;
    }

    // Returns null when creation fails; otherwise the texture lives until TearDown.
    Tevra::IDirect3DTexture9* Texture(const Stage& s)
    {
        Tevra::IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(UINT(s.width), UINT(s.height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t,
                                         nullptr),
                  D3D_OK);
        if (!Keep(t))
            return nullptr;
        D3DLOCKED_RECT r{};
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const Bytes& b = s.texels[size_t(y * s.width + x) % s.texels.size()];
                // A8R8G8B8 is alpha in the top byte and blue in the lowest: {0x11, 0x22, 0x33,
                // 0x44} becomes 0x44112233.
                const uint32_t v = uint32_t(b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
                // Rows are stepped by Pitch, which may be larger than four times the width.
                std::memcpy(static_cast<uint8_t*>(r.pBits) + size_t(y) * size_t(r.Pitch) + 4 * size_t(x), &v, 4);
            }
        t->UnlockRect(0);
        return t;
    }

    // Clears the target to (0, 0, 0, 0), draws once and reads the target back.
    std::vector<Pixel> Draw(const uint32_t* vertexCode, const uint32_t* pixelCode, const Inputs& in)
    {
        // Stays empty on the early returns below; At turns an empty image into its marker pixel.
        std::vector<Pixel> out;
        Tevra::IDirect3DTexture9* target = nullptr;
        EXPECT_EQ(device_->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &target, nullptr),
                  D3D_OK);
        if (!Keep(target))
            return out;
        Tevra::IDirect3DSurface9* surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        if (!Keep(surface))
            return out;
        EXPECT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        EXPECT_EQ(device_->SetDepthStencilSurface(depth_), D3D_OK);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        // Value 1 is no culling. Both triangles of the quad wind counter-clockwise, which the
        // default Direct3D cull mode would drop.
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);

        Tevra::IDirect3DVertexShader9* vs = nullptr;
        Tevra::IDirect3DPixelShader9* ps = nullptr;
        EXPECT_EQ(device_->CreateVertexShader(vertexCode, &vs), D3D_OK);
        EXPECT_EQ(device_->CreatePixelShader(pixelCode, &ps), D3D_OK);
        if (!Keep(vs) || !Keep(ps))
            return out;
        device_->SetVertexShader(vs);
        device_->SetPixelShader(ps);
        for (const auto& [reg, value] : in.vertexRegisters)
            device_->SetVertexShaderConstantF(UINT(reg), value.data(), 1);
        for (const auto& [reg, value] : in.pixelRegisters)
            device_->SetPixelShaderConstantF(UINT(reg), value.data(), 1);
        for (const Stage& s : in.textures) {
            device_->SetTexture(s.stage, Texture(s));
            // Filter value 0 turns mipmapping off and 1 is point sampling, so a sample returns a
            // given texel unblended.
            device_->SetSamplerState(s.stage, D3DSAMP_MIPFILTER, 0);
            device_->SetSamplerState(s.stage, D3DSAMP_MINFILTER, 1);
            device_->SetSamplerState(s.stage, D3DSAMP_MAGFILTER, 1);
            // Clamp in U and V (sampler states 1 and 2).
            device_->SetSamplerState(s.stage, D3DSAMP_ADDRESSU, 3);
            device_->SetSamplerState(s.stage, 2, 3);
        }

        struct Vertex {
            float position[4];
            float uv[2];
        };
        // Texture coordinates follow the quad, not the target: with left 0 and right 1, x = 0
        // gives u = 0 and x = 1 gives u = 1. V runs downward, 0 at top and 1 at bottom, so the
        // first texel row lands at the top.
        auto v = [&](float x, float y) {
            return Vertex{{x, y, 0.5f, 1}, {(x - in.left) / (in.right - in.left), (in.top - y) / (in.top - in.bottom)}};
        };
        const Vertex quad[6] = {v(in.left, in.bottom), v(in.right, in.bottom), v(in.right, in.top),
                                v(in.left, in.bottom), v(in.right, in.top),    v(in.left, in.top)};
        device_->SetVertexDeclaration(declaration_);
        EXPECT_EQ(device_->DrawPrimitiveUP(4 /* triangle list */, 2, quad, sizeof quad[0]), D3D_OK);

        // The target is in the default pool and cannot be locked, so its pixels are copied to a
        // system-memory surface of the same size and format.
        Tevra::IDirect3DSurface9* memory = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                                       nullptr),
                  D3D_OK);
        if (!Keep(memory))
            return out;
        EXPECT_EQ(device_->GetRenderTargetData(surface, memory), D3D_OK);
        D3DLOCKED_RECT read{};
        EXPECT_EQ(memory->LockRect(&read, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t p = 0;
                std::memcpy(&p, static_cast<const uint8_t*>(read.pBits) + size_t(y) * size_t(read.Pitch) + 4 * size_t(x),
                            4);
                // Undoes the A8R8G8B8 packing: 0x80FF0000 reads as r 1, g 0, b 0, a 128/255.
                out.push_back({((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f,
                               (p >> 24) / 255.0f});
            }
        memory->UnlockRect();
        return out;
    }

    // Row 0 is the top of the target, so (5, 3) is element 3 * 16 + 5 = 53. An image that is not
    // 256 pixels long yields -1 in each channel, which no real pixel can equal. x and y must lie
    // in 0 to 15. The reference points into the image, so the image must outlive it.
    static const Pixel& At(const std::vector<Pixel>& image, int x, int y)
    {
        static const Pixel none = {-1, -1, -1, -1};
        return image.size() == size_t(kSize * kSize) ? image[size_t(y * kSize + x)] : none;
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    Tevra::IDirect3DVertexDeclaration9* declaration_ = nullptr;
    Tevra::IDirect3DSurface9* depth_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
};

}  // namespace ry::test
