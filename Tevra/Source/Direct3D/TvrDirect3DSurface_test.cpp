/*
 * Checks how a surface stores, locks, converts and compresses its pixels, on small images whose
 * pitches, sizes and colours can be worked out by hand. The tests build a published surface
 * through MakeSurface and act on it from two sides: interface calls such as LockRect, and the
 * implementation part's storage, dirty state and converted image. Several write pixels straight
 * into GetStorage and then compare what GetConvertedImage makes of them. One test also sends
 * compressed blocks through OpenGL and reads them back, and another steps through the stored DXT
 * setting, so those two depend on state outside the surface.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDXT.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <gtest/gtest.h>

#include <squish.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using d3dtest::SettingsStore;
using Tevra::TvrDirect3DSurface;
using Tevra::TvrDirect3DSurface9;

using d3dtest::SurfacePtr;

SurfacePtr MakeSurface(D3DFORMAT format, UINT width, UINT height)
{
    return d3dtest::MakeSurface(format, width, height);
}

class SurfaceTest : public d3dtest::Direct3DTest {};

TEST_F(SurfaceTest, ResourceShape)
{
    SurfacePtr surface = MakeSurface(D3DFMT_A8R8G8B8, 4, 4);
    Tevra::IDirect3DSurface9* face = surface.get();
    // AddRef and Release return the new count, so a fresh surface goes from 1 to 2 and back. The
    // implementation part's own count must then read 1 as well.
    EXPECT_EQ(face->AddRef(), 2u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(static_cast<TvrDirect3DSurface*>(surface.get())->GetRefCount(), 1);
    // The values 1 and 0x20 used as pointers in this test are markers that are never dereferenced.
    // They show whether a failing call writes its out parameter: QueryInterface sets it to null,
    // while GetDevice leaves it as it was.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(face->QueryInterface(IID{}, &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(face->GetType(), DWORD(D3DRTYPE_SURFACE));
    // The priority is accepted but not kept: setting 3 returns 0, and reading it back still gives
    // 0.
    EXPECT_EQ(face->SetPriority(3), 0u);
    EXPECT_EQ(face->GetPriority(), 0u);
    EXPECT_EQ(face->SetPrivateData(IID{}, nullptr, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(face->GetContainer(IID{}, &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(face->GetDC(nullptr), D3DERR_INVALIDCALL);
    Tevra::IDirect3DDevice9* device = reinterpret_cast<Tevra::IDirect3DDevice9*>(0x20);
    EXPECT_EQ(face->GetDevice(&device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, reinterpret_cast<Tevra::IDirect3DDevice9*>(0x20));
    D3DSURFACE_DESC desc;
    ASSERT_EQ(face->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Width, 4u);
}

TEST_F(SurfaceTest, LockingRectanglesGrowsTheDirtyRectangle)
{
    SurfacePtr surface = MakeSurface(D3DFMT_A8R8G8B8, 16, 16);
    ASSERT_TRUE(surface->IsValid());
    uint32_t mask = 0;
    // The surface is told it is level 3, so a dirtying lock has to set bit 3 of the shared mask,
    // which is the 8 expected below.
    surface->SetDirtyMaskTarget(&mask, 3);
    D3DLOCKED_RECT locked{};
    const RECT rect{4, 4, 8, 8};
    ASSERT_EQ(surface->LockRect(&locked, &rect, 0), D3D_OK);
    auto* base = static_cast<uint8_t*>(surface->GetStorage().GetPtr());
    EXPECT_EQ(locked.Pitch, 64);
    // A row is 16 pixels of 4 bytes, so the pitch is 64. The rectangle starts at row 4, column 4,
    // which puts the pointer at 4 * 64 + 4 * 4 = 272 bytes into the storage.
    EXPECT_EQ(locked.pBits, base + 4 * 64 + 16);
    EXPECT_EQ(mask, 8u);
    CGRect dirty = surface->GetDirtyRect();
    EXPECT_EQ(dirty.origin.x, 4);
    EXPECT_EQ(dirty.size.width, 4);
    const RECT small{0, 0, 2, 2};
    ASSERT_EQ(surface->LockRect(&locked, &small, 0), D3D_OK);
    dirty = surface->GetDirtyRect();
    // The dirty rectangle is the bounding box of both locks: (4,4)-(8,8) joined with (0,0)-(2,2)
    // gives (0,0)-(8,8), even though neither lock touched its other two corners.
    EXPECT_EQ(dirty.origin.x, 0);
    EXPECT_EQ(dirty.origin.y, 0);
    EXPECT_EQ(dirty.size.width, 8);
    EXPECT_EQ(dirty.size.height, 8);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    // Unlocking does not clean the surface. The dirty state stays until SetDirty(false), which
    // also clears this surface's bit in the shared mask.
    EXPECT_TRUE(surface->HasDirtyRect());
    surface->SetDirty(false);
    EXPECT_EQ(mask, 0u);
}

TEST_F(SurfaceTest, ReadOnlyLocksLeaveTheSurfaceClean)
{
    SurfacePtr surface = MakeSurface(D3DFMT_X8R8G8B8, 8, 8);
    uint32_t mask = 0;
    surface->SetDirtyMaskTarget(&mask, 0);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Either flag alone is enough to keep the lock from marking anything. The plain lock of the
    // whole surface that follows sets bit 0, which shows that the mask was connected all along.
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    EXPECT_FALSE(surface->HasDirtyRect());
    EXPECT_EQ(mask, 0u);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(mask, 1u);
}

TEST_F(SurfaceTest, BadRectanglesAndFormatsAreRefused)
{
    SurfacePtr surface = MakeSurface(D3DFMT_A8R8G8B8, 16, 16);
    D3DLOCKED_RECT locked{};
    // In order: a negative left edge, a right edge before the left, a right edge one past the
    // width of 16, an empty rectangle, a bottom edge past the height, and a pair of edges whose
    // difference does not fit in 32 signed bits. The last one needs the edges checked before any
    // width is computed from them.
    const RECT bad[] = {{-1, 0, 4, 4}, {4, 4, 2, 8}, {0, 0, 17, 4}, {8, 8, 8, 8}, {0, 12, 4, 20},
                        {INT32_MIN, 0, INT32_MAX, 4}};
    for (const RECT& rect : bad)
        EXPECT_EQ(surface->LockRect(&locked, &rect, 0), D3DERR_INVALIDCALL);
    EXPECT_FALSE(surface->HasDirtyRect());
    EXPECT_EQ(surface->LockRect(nullptr, nullptr, 0), D3DERR_INVALIDCALL);

    // An unknown format, an oversized side and a zero side still yield a surface object, so
    // callers must ask IsValid rather than test for null. A DXT1 side below one block is accepted.
    EXPECT_FALSE(MakeSurface(12345, 16, 16)->IsValid());
    EXPECT_FALSE(MakeSurface(D3DFMT_A8R8G8B8, 100000, 100000)->IsValid());
    EXPECT_FALSE(MakeSurface(D3DFMT_A8R8G8B8, 0, 16)->IsValid());
    EXPECT_TRUE(MakeSurface(D3DFMT_DXT1, 2, 2)->IsValid());
}

TEST_F(SurfaceTest, DepthLocksOnlyForD16)
{
    D3DLOCKED_RECT locked{};
    SurfacePtr d24 = MakeSurface(D3DFMT_D24S8, 8, 8);
    EXPECT_TRUE(d24->IsDepthSurface());
    EXPECT_EQ(d24->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    SurfacePtr d16 = MakeSurface(D3DFMT_D16, 8, 8);
    EXPECT_EQ(d16->LockRect(&locked, nullptr, 0), D3D_OK);
    // A D16 lock of the whole surface succeeds yet gives no pixel pointer, so D3D_OK alone does
    // not mean that pBits can be used. With a rectangle the same lock is refused.
    EXPECT_EQ(locked.pBits, nullptr);
    const RECT rect{0, 0, 2, 2};
    EXPECT_EQ(d16->LockRect(&locked, &rect, 0), D3DERR_INVALIDCALL);
    SurfacePtr index = MakeSurface(D3DFMT_INDEX16, 8, 1);
    EXPECT_EQ(index->GetKind(), TvrDirect3DSurface::kKindData);
}

TEST_F(SurfaceTest, CompressedSurfacesAreStoredInWholeBlocks)
{
    SurfacePtr small = MakeSurface(D3DFMT_DXT1, 2, 2);
    // A 2x2 request grows to one whole 4x4 block, and a DXT1 block takes 8 bytes. GetWidth and
    // GetHeight report the grown size.
    EXPECT_EQ(small->GetWidth(), 4u);
    EXPECT_EQ(small->GetHeight(), 4u);
    EXPECT_EQ(small->GetStorage().GetSize(), 8u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(small->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 8);
    SurfacePtr dxt5 = MakeSurface(D3DFMT_DXT5, 16, 8);
    ASSERT_EQ(dxt5->LockRect(&locked, nullptr, 0), D3D_OK);
    // The pitch of a compressed surface covers one row of blocks, not of pixels: 16 / 4 = 4 blocks
    // of 16 bytes are 64. Two such rows make the 128 bytes of storage.
    EXPECT_EQ(locked.Pitch, 64);
    EXPECT_EQ(dxt5->GetStorage().GetSize(), 128u);
    const RECT part{0, 0, 4, 4};
    // A rectangle inside a compressed surface is refused even when it lies on block edges. One
    // that covers the whole surface counts as a full lock.
    EXPECT_EQ(dxt5->LockRect(&locked, &part, 0), D3DERR_INVALIDCALL);
    const RECT whole{0, 0, 16, 8};
    ASSERT_EQ(dxt5->LockRect(&locked, &whole, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 64);
}

TEST_F(SurfaceTest, NewStorageIsZeroed)
{
    SurfacePtr surface = MakeSurface(D3DFMT_A8R8G8B8, 8, 8);
    const auto* bytes = static_cast<const uint8_t*>(surface->GetStorage().GetPtr());
    EXPECT_TRUE(std::all_of(bytes, bytes + 256, [](uint8_t b) { return b == 0; }));
}

TEST_F(SurfaceTest, ConvertedImagesOfEachLayout)
{
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> pixel;
        uint32_t argb;
    };
    // The pixel bytes are in memory order, low byte first, so R5G6B5 {0x00, 0xF8} is the word
    // 0xF800, full red. Formats without alpha must come out opaque, and narrow channels must widen
    // to the full range: a 5-bit 31 or a 4-bit 15 becomes 0xFF.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030u},
        {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030u},
        {D3DFMT_A8B8G8R8, {0x10, 0x20, 0x30, 0x80}, 0x80102030u},
        {D3DFMT_X8B8G8R8, {0x10, 0x20, 0x30, 0x00}, 0xFF102030u},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFF0000FFu},
        {D3DFMT_A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FFu},
        {D3DFMT_X4R4G4B4, {0x0F, 0x00}, 0xFF0000FFu},
        {D3DFMT_R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030u},
        {D3DFMT_L8, {0x40}, 0xFF404040u},
    };
    for (const Case& c : cases) {
        SurfacePtr surface = MakeSurface(c.format, 1, 1);
        ASSERT_TRUE(surface->IsValid()) << c.format;
        // The pixel goes in before the first GetConvertedImage call, because a write through the
        // raw storage pointer cannot tell the surface that an image built earlier is out of date.
        std::memcpy(surface->GetStorage().GetPtr(), c.pixel.data(), c.pixel.size());
        CImageBuffer* image = surface->GetConvertedImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetPixelFormat(), kPixelFormatARGB32);
        EXPECT_EQ(*static_cast<const uint32_t*>(image->GetBaseAddress()), c.argb) << c.format;
    }
}

TEST_F(SurfaceTest, PalettedImages)
{
    SurfacePtr surface = MakeSurface(D3DFMT_P8, 2, 2);
    CImageBuffer* image = surface->GetConvertedImage();
    ASSERT_NE(image, nullptr);
    const auto* pixels = static_cast<const uint32_t*>(image->GetBaseAddress());
    // Until a palette has been applied, a paletted surface converts to opaque white.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixels[i], 0xFFFFFFFFu);
    uint32_t palette[256] = {};
    palette[1] = 0xFF00FF00u;
    auto* indexes = static_cast<uint8_t*>(surface->GetStorage().GetPtr());
    indexes[3] = 1;
    surface->ConvertPalettedImage(7, palette, false);
    EXPECT_TRUE(surface->HasPaletteKey(7));
    EXPECT_FALSE(surface->HasPaletteKey(0));
    // The pointer taken before the palette was applied is still used here, so the test also relies
    // on the conversion writing into the same image buffer. Index 1 gives green and index 0 gives
    // palette entry 0, which is zero.
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    EXPECT_EQ(pixels[0], 0u);
    palette[1] = 0xFFFF0000u;
    // The key, not the palette's contents, decides whether to convert again. With key 7 already
    // applied, the changed entry is ignored until force is true, so a caller that edits a palette
    // under the same key has to force it.
    surface->ConvertPalettedImage(7, palette, false);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    surface->ConvertPalettedImage(7, palette, true);
    EXPECT_EQ(pixels[3], 0xFFFF0000u);
    // The image keeps the last palette's colours.
    surface->GetConvertedImage();
    EXPECT_EQ(pixels[3], 0xFFFF0000u);
}

std::vector<uint32_t> Solid(uint32_t argb, size_t count)
{
    return std::vector<uint32_t>(count, argb);
}

TEST_F(SurfaceTest, RedCompressesToDXT1AndReadsBackRedFromOpenGL)
{
    SurfacePtr surface = MakeSurface(D3DFMT_DXT1, 8, 8);
    const auto red = Solid(0xFFFF0000u, 64);
    // The source pitch is 8 pixels * 4 bytes = 32. Pure red has an exact 5:6:5 value, so the
    // comparisons can demand equality in spite of lossy compression.
    surface->CompressDXT(red.data(), 32, kTvrFormatA8R8G8B8, 8, 8);
    CImageBuffer* image = surface->GetConvertedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*static_cast<const uint32_t*>(image->GetBaseAddress()), 0xFFFF0000u);

    GLuint texture = 0;
    GLCalls().GenTextures(1, &texture);
    GLCalls().BindTexture(GL_TEXTURE_2D, texture);
    // An 8x8 DXT1 image has four blocks of 8 bytes, the 32 passed as its size. Reading back as
    // GL_BGRA with the reversed 8_8_8_8 type gives words laid out like the source, 0xAARRGGBB.
    GLCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 8, 0, 32,
                           surface->GetStorage().GetPtr());
    std::vector<uint32_t> back(64, 0);
    GLCalls().GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, back.data());
    GLCalls().DeleteTextures(1, &texture);
    for (uint32_t pixel : back)
        EXPECT_EQ(pixel, 0xFFFF0000u);
}

TEST_F(SurfaceTest, CompressionFromConvertedFormatsAndSettings)
{
    SurfacePtr surface = MakeSurface(D3DFMT_DXT5, 4, 4);
    std::vector<uint16_t> blue(16, 0x001F);   // R5G6B5
    // The settings may choose different compression options, but a block of one exact colour must
    // decode to the same opaque blue under each of those listed. The source pitch is 4 pixels * 2
    // bytes = 8.
    for (int setting : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
        SettingsStore::SetDWORD("DXTCompressionSetting", DWORD(setting));
        surface->CompressDXT(blue.data(), 8, kTvrFormatR5G6B5, 4, 4);
        CImageBuffer* image = surface->GetConvertedImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(*static_cast<const uint32_t*>(image->GetBaseAddress()), 0xFF0000FFu) << setting;
    }
    Tevra::TvrDXTOptions options;
    ASSERT_TRUE(Tevra::TvrDXTCompressionOptions(kTvrFormatDXT1, 9, &options));
    Tevra::TvrDXTOptions absent;
    // Here -1 stands for a setting that is not present. Setting 9 must lead to the same flags for
    // DXT1.
    ASSERT_TRUE(Tevra::TvrDXTCompressionOptions(kTvrFormatDXT1, -1, &absent));
    EXPECT_EQ(options.flags, absent.flags);
    EXPECT_EQ(options.flags, int(squish::kDxt1));
    EXPECT_NE(absent.metric, nullptr);
    ASSERT_TRUE(Tevra::TvrDXTCompressionOptions(kTvrFormatDXT3, 6, &options));
    EXPECT_EQ(options.metric, nullptr);
    EXPECT_EQ(options.flags, int(squish::kDxt3));
    ASSERT_TRUE(Tevra::TvrDXTCompressionOptions(kTvrFormatDXT5, 8, &options));
    EXPECT_EQ(options.flags, int(squish::kDxt5 | squish::kColourClusterFit | squish::kWeightColourByAlpha));
    EXPECT_FALSE(Tevra::TvrDXTCompressionOptions(kTvrFormatDXT2, 0, &options));
    // DXT2 surfaces are not compressed into.
    SurfacePtr dxt2 = MakeSurface(D3DFMT_DXT2, 4, 4);
    const auto red = Solid(0xFFFF0000u, 16);
    // The storage began zeroed, so 16 zero bytes afterwards show that the call wrote nothing.
    dxt2->CompressDXT(red.data(), 16, kTvrFormatA8R8G8B8, 4, 4);
    const auto* bytes = static_cast<const uint8_t*>(dxt2->GetStorage().GetPtr());
    EXPECT_TRUE(std::all_of(bytes, bytes + 16, [](uint8_t b) { return b == 0; }));
}

} // namespace
