// Render targets as a Direct3D 9 program uses them: the device's own hold on
// its back buffer and automatic depth-stencil surface, texture surfaces that
// keep their texture, renderbuffer targets read back, the contexts a Reset
// leaves, and pre-transformed draws that convert their vertices once.
#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using d3dtest::DeviceTest;
using d3dtest::SettingsDrawTest;
using Tevra::IDirect3DSurface9;
using Tevra::IDirect3DTexture9;
using Tevra::IDirect3DVertexBuffer9;

constexpr DWORD kTriangleList = 4, kTriangleStrip = 5;

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

struct TexturedScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The texture drawn unlit over the whole 64 x 64 target, in screen coordinates.
void DrawTexturedQuad(Tevra::IDirect3DDevice9* device, Tevra::IDirect3DBaseTexture9* texture)
{
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    const TexturedScreenVertex quad[4] = {
        {0, 0, 0.5f, 1, ~0u, 0, 0}, {64, 0, 0.5f, 1, ~0u, 1, 0}, {0, 64, 0.5f, 1, ~0u, 0, 1}, {64, 64, 0.5f, 1, ~0u, 1, 1}};
    ASSERT_EQ(device->SetFVF(0x144), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(quad[0])), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
}

// The pixels of a render target through a system-memory copy (empty when the
// copy fails).
std::vector<uint32_t> ReadTarget(Tevra::IDirect3DDevice9* device, IDirect3DSurface9* target, UINT side = 64)
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* memory = nullptr;
    if (device->CreateOffscreenPlainSurface(side, side, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) !=
        D3D_OK)
        return pixels;
    D3DLOCKED_RECT locked{};
    if (device->GetRenderTargetData(target, memory) == D3D_OK &&
        memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        for (UINT y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                size_t(y) * size_t(locked.Pitch));
            pixels.insert(pixels.end(), row, row + side);
        }
        memory->UnlockRect();
    }
    memory->Release();
    return pixels;
}

class TargetTest : public DeviceTest {
protected:
    void TearDown() override
    {
        if (surface_)
            surface_->Release();
        if (texture_)
            texture_->Release();
        surface_ = nullptr;
        texture_ = nullptr;
        DeviceTest::TearDown();
    }

    // A 64 x 64 render-target texture and its level 0.
    void MakeTargetTexture()
    {
        ASSERT_EQ(device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &texture_, nullptr),
                  D3D_OK);
        ASSERT_EQ(texture_->GetSurfaceLevel(0, &surface_), D3D_OK);
    }

    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DSurface9* surface_ = nullptr;
};

// The first SetRenderTarget of a program that never asked for the back
// buffer neither frees it nor the context; clears reach the texture, and
// the back buffer, set again, is drawn to.
TEST_F(TargetTest, ATextureTargetSetFirstIsClearedAndTheBackBufferComesBack)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    const size_t contexts = COpenGLContext::GetLiveContextCount();
    MakeTargetTexture();
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2040C0u, 1.0f, 0), D3D_OK);
    std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[0], 0xFF2040C0u);
    EXPECT_EQ(pixels[63 * 64 + 63], 0xFF2040C0u);
    EXPECT_EQ(COpenGLContext::GetLiveContextCount(), contexts);

    // Asked for now: the back buffer, not the current target.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, surface_);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF10E010u, 1.0f, 0), D3D_OK);
    pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFF10E010u);
    EXPECT_EQ(ReadTarget(device_, surface_)[0], 0xFF2040C0u);
    back->Release();
    EXPECT_EQ(COpenGLContext::GetLiveContextCount(), contexts);
}

// GetBackBuffer adds one reference and Release takes it again; the caller's
// Release never frees the back buffer, whatever target 0 is.
TEST_F(TargetTest, TheBackBufferCountsTheCallersReferencesOnly)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    const ULONG held = back->AddRef();
    EXPECT_EQ(back->Release(), held - 1);
    EXPECT_EQ(back->Release(), held - 2);
    EXPECT_GE(held - 2, 1u);
    MakeTargetTexture();
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    IDirect3DSurface9* again = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &again), D3D_OK);
    EXPECT_EQ(again, back);
    // The device's own reference is all that is left besides the caller's.
    EXPECT_EQ(again->Release(), 1u);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(again->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // A surface no device made, as another device's is, is refused.
    Tevra::TvrDirect3DSurface9 foreign(nullptr, {D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
                                                 D3DPOOL_DEFAULT, 0, 0, 64, 64},
                                       0, true, false, nullptr);
    EXPECT_EQ(device_->SetRenderTarget(0, &foreign), D3DERR_INVALIDCALL);
    IDirect3DSurface9* current = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, surface_);
    current->Release();
}

// Each colour slot hands back its own surface with a reference for the
// caller; a slot with nothing bound is not found.
TEST_F(TargetTest, EachTargetSlotHandsBackItsOwnSurface)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    MakeTargetTexture();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(2, surface_), D3D_OK);
    IDirect3DSurface9* got[4] = {};
    EXPECT_EQ(device_->GetRenderTarget(0, &got[0]), D3D_OK);
    EXPECT_EQ(got[0], back);
    got[1] = back; // overwritten
    EXPECT_EQ(device_->GetRenderTarget(1, &got[1]), D3DERR_NOTFOUND);
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(device_->GetRenderTarget(2, &got[2]), D3D_OK);
    EXPECT_EQ(got[2], surface_);
    EXPECT_EQ(device_->GetRenderTarget(4, &got[3]), D3DERR_INVALIDCALL);
    // The caller's reference goes with its Release; the slot keeps the surface.
    const ULONG held = surface_->AddRef();
    EXPECT_EQ(got[2]->Release(), held - 1);
    surface_->Release();
    got[0]->Release();
    ASSERT_EQ(device_->SetRenderTarget(2, nullptr), D3D_OK);
    EXPECT_EQ(device_->GetRenderTarget(2, &got[2]), D3DERR_NOTFOUND);
    back->Release();
}

// A textured quad drawn into a render-target texture with the automatic
// depth-stencil surface, with one of the program's own, and after a Reset.
enum class DepthCase { Automatic, Own, AfterReset };

class TexturedTargetTest : public TargetTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(TexturedTargetTest, ATexturedQuadReachesTheTargetTexture)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    if (GetParam() == DepthCase::AfterReset) {
        D3DPRESENT_PARAMETERS again = Windowed();
        ASSERT_EQ(device_->Reset(&again), D3D_OK);
    }
    MakeTargetTexture();
    IDirect3DSurface9* depth = nullptr;
    if (GetParam() == DepthCase::Own) {
        ASSERT_EQ(device_->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, 0, 0, FALSE, &depth, nullptr), D3D_OK);
        ASSERT_EQ(device_->SetDepthStencilSurface(depth), D3D_OK);
    }
    IDirect3DTexture9* image = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &image, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            static_cast<uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] = 0xFF30A050u;
    ASSERT_EQ(image->UnlockRect(0), D3D_OK);

    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    DrawTexturedQuad(device_, image);
    image->Release();

    const std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int i : {1 * 64 + 1, 32 * 64 + 32, 62 * 64 + 62, 10 * 64 + 50})
        EXPECT_EQ(pixels[size_t(i)], 0xFF30A050u) << i;
    if (depth) {
        EXPECT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
        depth->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Depth, TexturedTargetTest,
                         testing::Values(DepthCase::Automatic, DepthCase::Own, DepthCase::AfterReset));

// A texture released while one of its surfaces is held answers a non-zero
// count and lives on: the surface still clears and reads back; the
// surface's last Release frees both (the device loses their references).
TEST_F(TargetTest, ATextureLivesWhileItsSurfaceIsHeld)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    const ULONG deviceCount = device_->AddRef() - 1;
    device_->Release();
    MakeTargetTexture();
    EXPECT_NE(texture_->Release(), 0u);
    texture_ = nullptr;
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC08020u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[17 * 64 + 40], 0xFFC08020u);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    EXPECT_EQ(surface_->Release(), 0u);
    surface_ = nullptr;
    EXPECT_EQ(device_->AddRef() - 1, deviceCount);
    device_->Release();
}

// GetRenderTargetData reads a renderbuffer-backed target as it reads a
// texture-backed one.
TEST_F(TargetTest, ARenderTargetOfItsOwnReadsBack)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    ASSERT_EQ(device_->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, 0, 0, FALSE, &surface_, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020u, 1.0f, 0), D3D_OK);
    const D3DRECT corner = {0, 0, 8, 8};
    ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    const std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0xFF0000FFu);   // row 0 is the top
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF804020u);
}

// StretchRect from the window's back buffer into a render-target texture
// copies the pixels, the top rows staying at the top.
TEST_F(TargetTest, TheBackBufferStretchesIntoATargetTexture)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    MakeTargetTexture();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF30A050u, 1.0f, 0), D3D_OK);
    const D3DRECT corner = {0, 0, 8, 8};
    ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->StretchRect(back, nullptr, surface_, nullptr, 0), D3D_OK);
    std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0xFF0000FFu);
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF30A050u);
    EXPECT_EQ(pixels[62 * 64 + 2], 0xFF30A050u);

    // A part of the back buffer into a part of the texture; the rest stays.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC08020u, 1.0f, 0), D3D_OK);
    const RECT from = {0, 0, 16, 16};
    const RECT to = {32, 32, 64, 64};
    ASSERT_EQ(device_->StretchRect(back, &from, surface_, &to, 2), D3D_OK); // linear
    pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[48 * 64 + 48], 0xFFC08020u);
    EXPECT_EQ(pixels[40 * 64 + 10], 0xFF30A050u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0xFF0000FFu);

    // And the texture back into the window, the right way up.
    ASSERT_EQ(device_->StretchRect(surface_, nullptr, back, nullptr, 0), D3D_OK);
    pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0xFF0000FFu);
    EXPECT_EQ(pixels[48 * 64 + 48], 0xFFC08020u);
    EXPECT_EQ(pixels[40 * 64 + 10], 0xFF30A050u);
    back->Release();
}

// Under the memory-transfer method a target texture has neither a framebuffer
// object nor a context: the copy goes through its pixels in memory, and the
// texture drawn afterwards shows them.
TEST_F(TargetTest, UnderTheMemoryMethodTheBackBufferStillReachesATargetTexture)
{
    d3dtest::SettingsStore::SetDWORD("RenderTargetMethod", 3);
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_EQ(Tevra::TvrGetRenderTargetMethod(), 3u);
    MakeTargetTexture();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF30A050u, 1.0f, 0), D3D_OK);
    const D3DRECT corner = {0, 0, 8, 8};
    ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->StretchRect(back, nullptr, surface_, nullptr, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadTarget(device_, surface_);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0xFF0000FFu);
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF30A050u);

    // The texture drawn over the cleared window.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    DrawTexturedQuad(device_, texture_);
    const std::vector<uint32_t> drawn = ReadBack();
    ASSERT_EQ(drawn.size(), 64u * 64u);
    EXPECT_EQ(drawn[2 * 64 + 2], 0xFF0000FFu);
    EXPECT_EQ(drawn[40 * 64 + 40], 0xFF30A050u);
    back->Release();
}

// With UseAllFBOs every Reset gives the last context back.
TEST_F(SettingsDrawTest, ResetsLeaveAsManyContextsAsTheFirst)
{
    CreateWith({{"UseAllFBOs", 1}});
    D3DPRESENT_PARAMETERS p = Windowed();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    const size_t contexts = COpenGLContext::GetLiveContextCount();
    for (int i = 0; i < 49; ++i) {
        p = Windowed();
        ASSERT_EQ(device_->Reset(&p), D3D_OK) << i;
    }
    EXPECT_EQ(COpenGLContext::GetLiveContextCount(), contexts);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF4080C0u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFF4080C0u);
}

// A pre-transformed XYZRHW | DIFFUSE vertex buffer without the prepared-data
// hints, drawn twice (a list, then the same vertices as a strip), gives the
// same pixels each time and keeps its bytes as written.
struct BufferCase {
    DWORD useVBO, preserve;
};

class PreTransformedBufferTest : public SettingsDrawTest, public testing::WithParamInterface<BufferCase> {
protected:
    void TearDown() override
    {
        if (device_)
            device_->SetStreamSource(0, nullptr, 0, 0);
        if (buffer_)
            buffer_->Release();
        buffer_ = nullptr;
        SettingsDrawTest::TearDown();
    }
    IDirect3DVertexBuffer9* buffer_ = nullptr;
};

TEST_P(PreTransformedBufferTest, DrawnTwiceItGivesTheSamePixels)
{
    CreateWith({{"UseVBO", GetParam().useVBO}, {"PreserveVertexState", GetParam().preserve}});
    // rhw 4: a second conversion would shrink the triangle to a quarter.
    const ScreenVertex vertices[4] = {{0, 0, 0.5f, 4, 0xFFFF0000u},
                                      {64, 0, 0.5f, 4, 0xFFFF0000u},
                                      {0, 64, 0.5f, 4, 0xFFFF0000u},
                                      {64, 64, 0.5f, 4, 0xFFFF0000u}};
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, 0, 0x044, D3DPOOL_MANAGED, &buffer_, nullptr), D3D_OK);
    void* bytes = nullptr;
    ASSERT_EQ(buffer_->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, vertices, sizeof vertices);
    ASSERT_EQ(buffer_->Unlock(), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer_, 0, sizeof(ScreenVertex)), D3D_OK);
    std::vector<uint32_t> first;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        // Frames 0 and 1: the upper-left triangle as a list; frame 2: the
        // whole quad as a strip.
        if (frame < 2)
            ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 1), D3D_OK);
        else
            ASSERT_EQ(device_->DrawPrimitive(kTriangleStrip, 0, 2), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        EXPECT_EQ(pixels[4 * 64 + 50] & 0xFFFFFFu, 0xFF0000u) << frame;
        EXPECT_EQ(pixels[50 * 64 + 4] & 0xFFFFFFu, 0xFF0000u) << frame;
        EXPECT_EQ(pixels[60 * 64 + 60] & 0xFFFFFFu, frame < 2 ? 0u : 0xFF0000u) << frame;
        if (frame == 0) {
            first = pixels;
        } else if (frame == 1) {
            EXPECT_EQ(pixels, first);
        }
    }
    ASSERT_EQ(buffer_->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(bytes, vertices, sizeof vertices), 0);
    ASSERT_EQ(buffer_->Unlock(), D3D_OK);
}

INSTANTIATE_TEST_SUITE_P(Paths, PreTransformedBufferTest,
                         testing::Values(BufferCase{1, 0}, BufferCase{1, 1}, BufferCase{0, 0}, BufferCase{0, 1}));

} // namespace
