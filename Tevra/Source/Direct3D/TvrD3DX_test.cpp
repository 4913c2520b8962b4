// D3DX buffers, shader sizes, result names and surfaces saved as BMP files.

#include "Tevra/Source/Direct3D/TvrD3DX.h"

#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace shadertest;
using Tevra::ID3DXBuffer;

// Takes each buffer through its whole life: creation, pointer and size, reference counts and the
// last release.
TEST(D3DXBuffer, SizesAndAlignment)
{
    for (DWORD size : {0u, 1u, 17u, 4096u}) {
        ID3DXBuffer* buffer = nullptr;
        ASSERT_EQ(Tevra::D3DXCreateBuffer(size, &buffer), D3D_OK);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetBufferSize(), size);
        if (size == 0) {
            // An empty buffer is still a valid object, but it has no memory to point at.
            EXPECT_EQ(buffer->GetBufferPointer(), nullptr);
        } else {
            ASSERT_NE(buffer->GetBufferPointer(), nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->GetBufferPointer()) % 16, 0u);
            // Writing the full size touches each byte, so a block shorter than the reported size
            // can show up under a memory checker.
            std::memset(buffer->GetBufferPointer(), 0x5A, size);
        }
        EXPECT_EQ(buffer->AddRef(), 2u);
        EXPECT_EQ(buffer->Release(), 1u);
        // out starts non-null to prove that the refused query clears it. The query must not add a
        // reference either, or the last Release would return 1 instead of 0.
        void* out = buffer;
        EXPECT_EQ(buffer->QueryInterface(IID{}, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(buffer->Release(), 0u);
    }
    EXPECT_EQ(Tevra::D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

TEST(D3DXFunctions, ShaderSizes)
{
    // A program given as text is measured as a string with its terminator: 14 characters and the
    // zero make 15.
    EXPECT_EQ(Tevra::D3DXGetShaderSize(reinterpret_cast<const DWORD*>("!!ARBvp1.0abcd")), 15u);
    // Five tokens of 4 bytes, with the version and end tokens counted.
    const uint32_t code[] = {VS(2, 0), 0x02000001u, Dst(kRastOut, 0), Src(kInput, 0), kEnd};
    EXPECT_EQ(Tevra::D3DXGetShaderSize(code), 20u);
    // The upper half of a comment token holds its length in tokens, here 2. The words 1 and 2 are
    // skipped as data, and the total is again five tokens, 20 bytes.
    const uint32_t withComment[] = {PS(2, 0), 0x0002FFFEu, 1, 2, kEnd};
    EXPECT_EQ(Tevra::D3DXGetShaderSize(withComment), 20u);
    // A first token that is no known shader version gives 0, as a null pointer does.
    const uint32_t other[] = {0x12345678u, kEnd};
    EXPECT_EQ(Tevra::D3DXGetShaderSize(other), 0u);
    EXPECT_EQ(Tevra::D3DXGetShaderSize(nullptr), 0u);
}

TEST(D3DXFunctions, ResultNamesPerThread)
{
    EXPECT_STREQ(Tevra::DXGetErrorString9(D3D_OK), "D3D_OK");
    const char* mine = Tevra::DXGetErrorString9(D3DERR_INVALIDCALL);
    std::string other;
    // The other thread copies its text into a std::string before it ends, so the check does not
    // depend on how long the returned pointer lasts. The join comes before both checks: mine must
    // still read the same after another thread has asked for a name.
    std::thread([&other] { other = Tevra::DXGetErrorString9(HRESULT(0x12345678)); }).join();
    EXPECT_STREQ(mine, "D3DERR_INVALIDCALL");
    EXPECT_EQ(other, "Unknown error 0x12345678");
}

class SaveSurface : public d3dtest::DrawTest {};

TEST_F(SaveSurface, BmpReadsBackWithItsPixels)
{
    Tevra::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
    // The alpha values differ, 0xFF, 0x80 and 0, so a writer that dropped or forced alpha would
    // fail the byte comparison.
    const uint32_t pixels[4] = {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels + 2 * y, 8);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);

    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(&buffer, Tevra::D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    ASSERT_NE(buffer, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    // The headers take 14 + 40 bytes and the four pixels 4 bytes each.
    ASSERT_EQ(buffer->GetBufferSize(), 54u + 16u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[10], 54);   // pixel data offset
    EXPECT_EQ(bytes[14], 40);   // header size
    EXPECT_EQ(bytes[28], 32);   // bits per pixel
    // Bottom-up rows of B, G, R, A.
    EXPECT_EQ(std::memcmp(bytes + 54, pixels + 2, 8), 0);
    // The surface's pixels already lie as B, G, R, A in memory, so rows compare directly: the
    // lower row, pixels 2 and 3, at 54 and the upper row at 62.
    EXPECT_EQ(std::memcmp(bytes + 62, pixels, 8), 0);
    // The closing 1 makes SDL free the stream. The stream reads straight from the buffer, so the
    // buffer is released after the load.
    SDL_Surface* image = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, int(buffer->GetBufferSize())), 1);
    ASSERT_NE(image, nullptr) << SDL_GetError();
    EXPECT_EQ(image->w, 2);
    EXPECT_EQ(image->h, 2);
    SDL_FreeSurface(image);
    buffer->Release();

    // A rectangle of one pixel.
    const RECT one{1, 1, 2, 2};
    ASSERT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(&buffer, Tevra::D3DXIFF_BMP, surface, nullptr, &one), D3D_OK);
    ASSERT_EQ(buffer->GetBufferSize(), 58u);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(buffer->GetBufferPointer()) + 54, pixels + 3, 4), 0);
    buffer->Release();

    // Formats without a writer, bad rectangles and missing arguments.
    buffer = reinterpret_cast<ID3DXBuffer*>(uintptr_t(1));
    EXPECT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(&buffer, Tevra::D3DXIFF_PNG, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer, nullptr);
    // The right edge, 3, lies beyond the surface's width of 2.
    const RECT outside{1, 1, 3, 2};
    EXPECT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(&buffer, Tevra::D3DXIFF_BMP, surface, nullptr, &outside),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(&buffer, Tevra::D3DXIFF_BMP, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Tevra::D3DXSaveSurfaceToFileInMemory(nullptr, Tevra::D3DXIFF_BMP, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    surface->Release();
}

} // namespace
