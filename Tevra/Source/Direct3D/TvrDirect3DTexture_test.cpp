/*
 * Checks the texture and cube texture classes from both sides: what the Direct3D methods answer,
 * and what OpenGL ends up holding. A typical test sets capabilities, makes a texture, writes its
 * levels through LockRect, then calls GetGLTexture, which sends changed levels and returns the
 * name. The result is read back with glGetTexImage, or the calls made on the way are counted by a
 * GLCallRecorder. Capabilities, the fake renderer's flags, the settings store and the pending name
 * live outside any texture, so their values have to be in place before the texture or call that
 * depends on them.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrPendingTexture.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "platform/foundation/system/GeometryTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tevra;
using d3dtest::GLCallRecorder;

// Indices for GLCapsSet. The tests set them before constructing a texture, because the expected
// target, level count and resampling differ with them.
constexpr unsigned kCube = 15, kRect = 16, kNPOT = 17;

// The test's reference: the texture goes when it and every surface handed
// out are released.
struct TextureDeleter {
    void operator()(TvrDirect3DTexture9* texture) const { texture->Release(); }
};
using TexturePtr = std::unique_ptr<TvrDirect3DTexture9, TextureDeleter>;

// Fixture with the helpers that make a texture, fill it through Direct3D and read it back through
// OpenGL.
class D3DTextures : public d3dtest::Direct3DTest {
protected:
    // The renderer flag sits in the shared fake, not in the fixture, and a test may end with it
    // still on. It is cleared here so that the next test does not get restricted textures.
    void TearDown() override
    {
        d3dtest::Fake().radeonX1000 = false;
        Direct3DTest::TearDown();
    }

    // Constructs the texture directly, without the argument checks of TvrCreateTexture. A new
    // object starts with no references, so the AddRef here is the one that TextureDeleter later
    // releases; without it the counts expected below would be one too low.
    static TexturePtr Make(UINT width, UINT height, UINT levels, DWORD usage = 0, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        auto* texture = new TvrDirect3DTexture9(nullptr, width, height, levels, usage, format, D3DPOOL_MANAGED);
        texture->AddRef();
        return TexturePtr(texture);
    }

    // Fills a level (or a rectangle of it) with one 32-bit colour.
    static void Fill(TvrDirect3DTexture9& texture, UINT level, uint32_t colour, const RECT* rect = nullptr)
    {
        D3DLOCKED_RECT locked = {};
        // A fatal assertion leaves only this helper, not the calling test, and it needs a function
        // returning void.
        ASSERT_EQ(texture.LockRect(level, &locked, rect, 0), D3D_OK);
        D3DSURFACE_DESC desc = {};
        texture.GetLevelDesc(level, &desc);
        // The right and bottom edges are exclusive: {4, 4, 8, 8} covers 4 by 4 pixels.
        const UINT width = rect ? UINT(rect->right - rect->left) : desc.Width;
        const UINT height = rect ? UINT(rect->bottom - rect->top) : desc.Height;
        for (UINT y = 0; y < height; ++y) {
            // Pitch counts bytes, so the row is found with a byte pointer before the cast. With a
            // rectangle, pBits already points at its top left pixel while Pitch is still that of
            // the whole level, so x and y start from zero in both cases.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < width; ++x)
                row[x] = colour;
        }
        EXPECT_EQ(texture.UnlockRect(level), D3D_OK);
    }

    // A level as OpenGL holds it, as 0xAARRGGBB words.
    static std::vector<uint32_t> Read(TvrDirect3DTexture& texture, GLint level)
    {
        // glGetTexImage reads whatever is bound on the active unit. Binding through the state
        // cache rather than with glBindTexture keeps the cache's record in step with OpenGL. Tests
        // call GetGLTexture beforehand, so that changed levels have already been sent.
        GLGetStateCache()->BindTexture(texture.GetGLTarget(), texture.GetGLName(), COpenGLStateCache::kActiveUnit);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(texture.GetGLTarget(), level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(texture.GetGLTarget(), level, GL_TEXTURE_HEIGHT, &height);
        // The size comes from OpenGL and not from GetLevelDesc, so a resampled level is read at
        // the size it was really stored in.
        std::vector<uint32_t> pixels(size_t(width) * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // BGRA with the reversed packed type puts blue in the lowest byte and alpha in the
        // highest, whatever the byte order of the machine, so the words compare directly with the
        // colours given to Fill.
        glGetTexImage(texture.GetGLTarget(), level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        return pixels;
    }

    // Returns the width unless another level parameter is named; the resampling test passes
    // GL_TEXTURE_HEIGHT.
    static GLint LevelWidth(TvrDirect3DTexture& texture, GLint level, GLenum parameter = GL_TEXTURE_WIDTH)
    {
        GLGetStateCache()->BindTexture(texture.GetGLTarget(), texture.GetGLName(), COpenGLStateCache::kActiveUnit);
        GLint value = 0;
        glGetTexLevelParameteriv(texture.GetGLTarget(), level, parameter, &value);
        return value;
    }

};

// Each row gives a set of capabilities and a request, and the target, level count and restrictions
// that must follow. A requested count of 0 asks for the full chain, which follows the larger side:
// 100 by 60 gives widths 100, 50, 25, 12, 6, 3, 1, so 7 levels. Rectangle textures, restricted
// ones and render targets asked for 0 levels get one level, and a request for 10 levels of a 4 by
// 4 texture is cut to 3.
TEST_F(D3DTextures, TargetsFollowTheCapabilities)
{
    struct Case {
        const char* name;
        bool npot, rect, radeon;
        UINT width, height, levels;
        DWORD usage;
        GLenum target;
        uint32_t levelCount;
        bool resample, restricted;
    };
    const Case cases[] = {
        {"npot on a capable renderer", true, true, false, 100, 60, 0, 0, GL_TEXTURE_2D, 7, false, false},
        {"npot on Radeon X1000", true, false, true, 100, 60, 0, 0, GL_TEXTURE_2D, 1, false, true},
        {"pot on Radeon X1000", true, false, true, 64, 64, 0, 0, GL_TEXTURE_2D, 7, false, false},
        {"npot, rectangles only", false, true, false, 100, 60, 0, 0, GL_TEXTURE_RECTANGLE_ARB, 1, false, false},
        {"pot, rectangles only", false, true, false, 64, 32, 0, 0, GL_TEXTURE_2D, 7, false, false},
        {"render target, rectangles only", false, true, false, 64, 32, 0, D3DUSAGE_RENDERTARGET,
         GL_TEXTURE_RECTANGLE_ARB, 1, false, false},
        {"neither", false, false, false, 100, 60, 0, 0, GL_TEXTURE_2D, 7, true, false},
        {"neither, power of two", false, false, false, 128, 16, 3, 0, GL_TEXTURE_2D, 3, false, false},
        {"render target level count 0", true, true, false, 64, 64, 0, D3DUSAGE_RENDERTARGET, GL_TEXTURE_2D, 1,
         false, false},
        {"requests beyond the chain", true, true, false, 4, 4, 10, 0, GL_TEXTURE_2D, 3, false, false},
    };
    for (const Case& c : cases) {
        // These must precede Make, since the texture picks its target and level count from them.
        // Every row sets all three, so nothing carries over from the row before.
        GLCapsSet(kNPOT, c.npot);
        GLCapsSet(kRect, c.rect);
        d3dtest::Fake().radeonX1000 = c.radeon;
        TexturePtr texture = Make(c.width, c.height, c.levels, c.usage);
        EXPECT_TRUE(texture->IsValid()) << c.name;
        EXPECT_EQ(texture->GetGLTarget(), c.target) << c.name;
        // The qualified name calls the emulation class's own count directly, without virtual
        // dispatch.
        EXPECT_EQ(texture->TvrDirect3DTexture::GetLevelCount(), c.levelCount) << c.name;
        EXPECT_EQ(texture->NeedsResample(), c.resample) << c.name;
        EXPECT_EQ(texture->IsRestrictedNPOT(), c.restricted) << c.name;
        // Rectangle targets cannot repeat their coordinates, so they need clamping just as the
        // restricted textures do.
        EXPECT_EQ(texture->NeedsClampedAddressing(), c.restricted || c.target == GL_TEXTURE_RECTANGLE_ARB) << c.name;
    }
}

// Halving 256 down to 1 gives 9 levels, and each one must have a surface of the matching size.
TEST_F(D3DTextures, FullChainsHaveOneSurfacePerLevel)
{
    TexturePtr texture = Make(256, 256, 0);
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    for (UINT level = 0; level < 9; ++level) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(level, &surface), D3D_OK);
        ASSERT_NE(surface, nullptr) << level;
        D3DSURFACE_DESC desc = {};
        surface->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 256u >> level);
        // One reference is left after the caller's release because the texture keeps its own on
        // every level's surface.
        EXPECT_EQ(surface->Release(), 1u);
    }

    TexturePtr small = Make(64, 64, 0);
    D3DSURFACE_DESC desc = {};
    EXPECT_EQ(small->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(desc.Type, DWORD(D3DRTYPE_SURFACE));
    EXPECT_EQ(desc.MultiSampleQuality, 0u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, DWORD(D3DPOOL_MANAGED));
}

// A level or face beyond the end is answered in two ways: the surface getters and GetLevelDesc
// report success, while LockRect and UnlockRect refuse the call. Callers therefore have to check
// the returned surface and not just the result code.
TEST_F(D3DTextures, LevelsOutOfRangeGiveNullSurfacesAndRefusedLocks)
{
    TexturePtr texture = Make(16, 16, 2);
    // A non-null starting value, never dereferenced, shows that the getter really writes null
    // instead of leaving the pointer alone.
    IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(&texture);
    EXPECT_EQ(texture->GetSurfaceLevel(2, &surface), D3D_OK);
    EXPECT_EQ(surface, nullptr);
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(7), D3DERR_INVALIDCALL);
    D3DSURFACE_DESC desc = {};
    // The marker value must survive: for a missing level the description is left untouched even
    // though the result is D3D_OK.
    desc.Width = 12345;
    EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 12345u);

    GLCapsSet(kCube, 1);
    // An edge of 8 with a level count of 0 gives 8, 4, 2, 1, so 4 levels. Valid faces are 0 to 5
    // and valid levels 0 to 3, which makes face 5 with level 3 the last surface and face 6 the
    // first one missing.
    auto* cube = new TvrDirect3DCubeTexture9(nullptr, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DCubeTexture9* published = cube;
    published->AddRef();
    EXPECT_EQ(published->GetLevelCount(), 4u);
    EXPECT_EQ(cube->GetGLTarget(), GLenum(GL_TEXTURE_CUBE_MAP));
    surface = reinterpret_cast<IDirect3DSurface9*>(&texture);
    EXPECT_EQ(published->GetCubeMapSurface(6, 0, &surface), D3D_OK);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(published->LockRect(6, 0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(published->GetCubeMapSurface(5, 3, &surface), D3D_OK);
    ASSERT_NE(surface, nullptr);
    // A handed-out surface counts on its texture. If this one were kept, the last Release of the
    // test would not reach 0.
    surface->Release();
    EXPECT_EQ(published->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(published->GetType(), DWORD(D3DRTYPE_CUBETEXTURE));
    EXPECT_EQ(published->SetLOD(1), DWORD(D3DERR_INVALIDCALL));
    EXPECT_EQ(published->AddDirtyRect(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(published->Release(), 0u);
}

// A missing capability and a bad argument give different errors: D3DERR_NOTAVAILABLE for cubes
// without cube map support, D3DERR_INVALIDCALL for a zero width or an unknown format.
TEST_F(D3DTextures, CubeTexturesNeedCubeMaps)
{
    // Starts as a non-null pointer so that the failed creation is seen to clear it.
    IDirect3DCubeTexture9* cube = reinterpret_cast<IDirect3DCubeTexture9*>(this);
    GLCapsSet(kCube, 0);
    EXPECT_EQ(TvrCreateCubeTexture(nullptr, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(cube, nullptr);
    GLCapsSet(kCube, 1);
    ASSERT_EQ(TvrCreateCubeTexture(nullptr, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    EXPECT_EQ(cube->Release(), 0u);

    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(TvrCreateTexture(nullptr, 0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(TvrCreateTexture(nullptr, 16, 16, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    ASSERT_EQ(TvrCreateTexture(nullptr, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Unlike the constructor, the creating function hands out an object that already has one
    // reference, so this AddRef makes two.
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

// Follows the dirty mask through its cycle: a writing lock sets the level's bit, GetGLTexture
// sends what changed and clears it, and levels the application did not write are rebuilt from the
// level above.
TEST_F(D3DTextures, UploadsDirtyRectanglesAndRegeneratesCleanLevels)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(8, 8, 0);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    Fill(*texture, 0, 0xFFFF0000u);
    const GLuint name = texture->GetGLTexture();
    ASSERT_NE(name, 0u);
    // Only level 0 was filled, so the colour in levels 1 to 3 shows that they were generated.
    for (GLint level = 0; level < 4; ++level)
        for (uint32_t pixel : Read(*texture, level))
            ASSERT_EQ(pixel, 0xFFFF0000u) << level;
    EXPECT_EQ(texture->GetDirtyMask(), 0u);

    // Unchanged: the name comes back without an upload.
    {
        GLCallRecorder recorder;
        EXPECT_EQ(texture->GetGLTexture(), name);
        EXPECT_EQ(recorder.Count("TexSubImage2D"), 0);
    }

    // A rectangle of level 0, then the whole of level 0 again: the upper
    // levels follow both times.
    const RECT rect = {4, 4, 8, 8};
    Fill(*texture, 0, 0xFF0000FFu, &rect);
    // Bit 0 stands for level 0. The generated levels are not marked, although they will be sent
    // too.
    EXPECT_EQ(texture->GetDirtyMask(), 1u);
    {
        GLCallRecorder recorder;
        EXPECT_EQ(texture->GetGLTexture(), name);
        // The recorded text lists target, level, x, y, width and height, and part of a line is
        // enough to match. Level 0 is sent as just the 4 by 4 rectangle at (4, 4), while level 1
        // is sent whole, which here is also 4 by 4 but at (0, 0).
        EXPECT_EQ(recorder.Count("TexSubImage2D 3553 0 4 4 4 4"), 1);
        EXPECT_EQ(recorder.Count("TexSubImage2D 3553 1 0 0 4 4"), 1);
    }
    const std::vector<uint32_t> level0 = Read(*texture, 0);
    EXPECT_EQ(level0[0], 0xFFFF0000u);
    // Pixels are indexed as y * width + x, so this is the bottom right corner, inside the
    // rectangle, and index 0 lies outside it.
    EXPECT_EQ(level0[7 * 8 + 7], 0xFF0000FFu);
    // Pixel (3, 3) of level 1 covers pixels 6 and 7 of level 0 in both directions, all of the new
    // colour. Pixel (0, 0) covers only old ones, so neither value depends on how the filter mixes
    // colours.
    EXPECT_EQ(Read(*texture, 1)[3 * 4 + 3], 0xFF0000FFu);
    EXPECT_EQ(Read(*texture, 1)[0], 0xFFFF0000u);

    Fill(*texture, 0, 0xFF00FF00u);
    texture->GetGLTexture();
    for (GLint level = 0; level < 4; ++level)
        for (uint32_t pixel : Read(*texture, level))
            ASSERT_EQ(pixel, 0xFF00FF00u) << level;

    // A read-only lock leaves the texture clean.
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(texture->GetDirtyMask(), 0u);
}

// With neither capability, 100 by 60 is stored as 64 by 32, the largest powers of two that fit
// within each side. The level has a single colour, so filtering cannot change it and the
// comparison can be exact.
TEST_F(D3DTextures, LevelsWithoutSupportAreResampledToPowersOfTwo)
{
    GLCapsSet(kNPOT, 0);
    GLCapsSet(kRect, 0);
    TexturePtr texture = Make(100, 60, 1);
    ASSERT_TRUE(texture->NeedsResample());
    Fill(*texture, 0, 0xFF336699u);
    texture->GetGLTexture();
    EXPECT_EQ(LevelWidth(*texture, 0), 64);
    EXPECT_EQ(LevelWidth(*texture, 0, GL_TEXTURE_HEIGHT), 32);
    for (uint32_t pixel : Read(*texture, 0))
        ASSERT_EQ(pixel, 0xFF336699u);
}

// A restricted texture has a single level, so its minifying filter must not ask for mipmaps and
// its highest level is 0.
TEST_F(D3DTextures, RestrictedNonPowerOfTwoTexturesClampAndFilterLinearly)
{
    GLCapsSet(kNPOT, 1);
    d3dtest::Fake().radeonX1000 = true;
    TexturePtr texture = Make(100, 60, 0);
    // Recording starts after construction, so the parameters counted are those set within
    // GetGLTexture, and each must be set exactly once.
    GLCallRecorder recorder;
    texture->GetGLTexture();
    const std::string prefix = "TexParameterf 3553 ";
    EXPECT_EQ(recorder.Count(prefix + std::to_string(GL_TEXTURE_WRAP_S) + " " + std::to_string(GL_CLAMP_TO_EDGE)), 1);
    EXPECT_EQ(recorder.Count(prefix + std::to_string(GL_TEXTURE_WRAP_T) + " " + std::to_string(GL_CLAMP_TO_EDGE)), 1);
    EXPECT_EQ(recorder.Count(prefix + std::to_string(GL_TEXTURE_MIN_FILTER) + " " + std::to_string(GL_LINEAR)), 1);
    EXPECT_EQ(recorder.Count(prefix + std::to_string(GL_TEXTURE_MAX_LEVEL) + " 0"), 1);
}

// Sampling a depth texture has to return a comparison, not the stored depth. With GL_LEQUAL a
// reference of 0.4 against a stored 0.5 gives 1 and a reference of 0.6 gives 0, and GL_LUMINANCE
// spreads that result over red, green and blue.
TEST_F(D3DTextures, DepthTexturesCompareAgainstTheReference)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8);
    ASSERT_EQ(texture->GetKind(), TvrDirect3DTexture::kKindDepthStencil);
    ASSERT_NE(texture->GetGLTexture(), 0u);
    GLint mode = 0, compare = 0, function = 0;
    GLGetStateCache()->BindTexture(GL_TEXTURE_2D, texture->GetGLName(), COpenGLStateCache::kActiveUnit);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, &mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &function);
    EXPECT_EQ(mode, GL_LUMINANCE);
    EXPECT_EQ(compare, GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(function, GL_LEQUAL);
}

TEST_F(D3DTextures, RenderTargetTexturesAreBackedByTheirFramebufferTexture)
{
    GLCapsSet(kNPOT, 1);
    // The render target flag decides the kind even when the dynamic flag comes with it.
    TexturePtr mixed = Make(16, 16, 1, D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC);
    EXPECT_EQ(mixed->GetKind(), TvrDirect3DTexture::kKindRenderTarget);
    ASSERT_NE(mixed->GetSurface(0), nullptr);

    TexturePtr target = Make(16, 16, 1, D3DUSAGE_RENDERTARGET);
    EXPECT_TRUE(target->GetSurface(0)->IsRenderTargetSurface());
    EXPECT_TRUE(target->IsFramebufferBacked());
    EXPECT_NE(target->GetGLName(), 0u); // the target surface asked for its texture
}

// DXT1 keeps each 4 by 4 block in 8 bytes. A 12 by 12 level has 3 blocks in a row, hence the pitch
// of 24, and 9 blocks in all. Its size is not a power of two, so it is decoded and sent as RGBA8;
// the 16 by 16 level goes out compressed, as 16 blocks of 8 bytes, 128 in total.
TEST_F(D3DTextures, CompressedNonPowerOfTwoLevelsGoThroughTheConvertedImage)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(12, 12, 1, 0, D3DFMT_DXT1);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 24);
    // Every block opaque white: both colours 0xFFFF, indices 0.
    for (int i = 0; i < 9; ++i) {
        uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + i * 8, block, 8);
    }
    GLCallRecorder recorder;
    texture->GetGLTexture();
    EXPECT_EQ(recorder.Count("CompressedTexImage2DARB"), 0);
    EXPECT_EQ(recorder.Count("TexImage2D 3553 0 " + std::to_string(GL_RGBA8) + " 12 12"), 1);
    for (uint32_t pixel : Read(*texture, 0))
        ASSERT_EQ(pixel, 0xFFFFFFFFu);

    TexturePtr square = Make(16, 16, 1, 0, D3DFMT_DXT1);
    // Drops the calls of the first texture so that the count covers only the square one.
    recorder.Clear();
    square->GetGLTexture();
    EXPECT_EQ(recorder.Count("CompressedTexImage2DARB 3553 0 " +
                             std::to_string(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) + " 16 16 0 128"),
              1);
}

// The palette number acts as the key: the same number without a change to the pixels sends
// nothing, while a new number sends the level again even if the colours are the same.
TEST_F(D3DTextures, PalettedTexturesAreSentAgainOnlyForANewPaletteOrChange)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(4, 4, 1, 0, D3DFMT_P8);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Every pixel uses index 1, the one entry the palette below fills in.
    std::memset(locked.pBits, 1, 16);
    texture->GetGLTexture();
    for (uint32_t pixel : Read(*texture, 0))
        ASSERT_EQ(pixel, 0xFFFFFFFFu); // no palette yet

    std::vector<uint32_t> palette(256, 0);
    palette[1] = 0x80402010u;
    GLCallRecorder recorder;
    texture->UpdatePalette(7, palette.data());
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 1);
    // This packed type is not the reversed one that Read uses: here blue is taken from the highest
    // byte of each word.
    EXPECT_EQ(recorder.Count("TexSubImage2D 3553 0 0 0 4 4 " + std::to_string(GL_BGRA) + " " +
                             std::to_string(GL_UNSIGNED_INT_8_8_8_8)),
              1);
    texture->UpdatePalette(7, palette.data());
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 1);
    EXPECT_EQ(texture->GetGLTexture(), texture->GetGLName()); // P8 is not uploaded by binding
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 1);
    texture->UpdatePalette(8, palette.data());
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 2);
    // A lock that is not read-only counts as a change, so the next update sends the level although
    // palette 8 is already in use.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UpdatePalette(8, palette.data());
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 3);
}

// The pending name and flag are taken by the first texture constructed after they are set, and
// then cleared. The order of the two Make calls is therefore what the test is about.
TEST_F(D3DTextures, PendingNameAndSRGBGoToTheNextTextureOnly)
{
    TvrSetPendingTextureName("hero_diffuse");
    TvrSetPendingTextureFlag(1);
    TexturePtr first = Make(4, 4, 1);
    TexturePtr second = Make(4, 4, 1);
    EXPECT_STREQ(first->GetDebugName().GetUTF8(), "hero_diffuse");
    EXPECT_TRUE(first->IsSRGB());
    EXPECT_TRUE(second->GetDebugName().IsEmpty());
    EXPECT_FALSE(second->IsSRGB());
    EXPECT_EQ(TvrGetPendingTextureName(), nullptr);

    std::string longName(2000, 'x');
    TvrSetPendingTextureName(longName.c_str());
    // A name of 2000 characters is kept as its first 1023.
    EXPECT_EQ(std::strlen(TvrGetPendingTextureName()), 1023u);
    // Clears the name so that it does not end up on the first texture of a later test.
    TvrSetPendingTextureName(nullptr);
}

// Many published methods only return a constant. Some of them return DWORD rather than HRESULT, so
// the error code is cast to compare with the same signedness.
TEST_F(D3DTextures, FixedAnswersOfThePublishedTexture)
{
    auto* texture = new TvrDirect3DTexture9(nullptr, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DTexture9* published = texture;
    published->AddRef();
    EXPECT_EQ(published->GetType(), DWORD(D3DRTYPE_TEXTURE));
    EXPECT_EQ(published->SetPriority(1), DWORD(D3DERR_INVALIDCALL));
    EXPECT_EQ(published->SetPrivateData(GUID{}, nullptr, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(published->GetLOD(), DWORD(D3DERR_INVALIDCALL));
    EXPECT_EQ(published->SetAutoGenFilterType(2), D3DERR_INVALIDCALL);
    EXPECT_EQ(published->GetAutoGenFilterType(), 0u);
    EXPECT_EQ(published->AddDirtyRect(nullptr), D3DERR_INVALIDCALL);
    published->GenerateMipSubLevels();
    // Set to a real pointer first, to show that the refused query clears it.
    void* out = published;
    EXPECT_EQ(published->QueryInterface(GUID{}, &out), HRESULT(0x80000004));
    EXPECT_EQ(out, nullptr);
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(published->GetDevice(&device), D3DERR_INVALIDCALL);

    // A surface handed out outlives nothing: the texture holds its own reference.
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(published->GetSurfaceLevel(0, &surface), D3D_OK);
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(published->Release(), 0u);
}

// The face number goes into the lowest byte of the colour, so a face uploaded to the wrong target
// would read back with another face's number.
TEST_F(D3DTextures, CubeFacesUploadToTheirOwnTargets)
{
    GLCapsSet(kCube, 1);
    auto* cube = new TvrDirect3DCubeTexture9(nullptr, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(cube->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
        for (int i = 0; i < 16; ++i)
            static_cast<uint32_t*>(locked.pBits)[i] = 0xFF000000u | face;
        EXPECT_EQ(cube->UnlockRect(face, 0), D3D_OK);
    }
    ASSERT_NE(cube->GetGLTexture(), 0u);
    GLGetStateCache()->BindTexture(GL_TEXTURE_CUBE_MAP, cube->GetGLName(), COpenGLStateCache::kActiveUnit);
    for (GLenum face = 0; face < 6; ++face) {
        std::vector<uint32_t> pixels(16);
        // The whole cube is bound to one target, but images are read per face; the six face
        // constants are consecutive, so adding the face number selects each one.
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        EXPECT_EQ(pixels[5], 0xFF000000u | face) << face;
    }
    // The object was made without a reference, so one is taken here for Release to drop to 0 and
    // free it.
    static_cast<IDirect3DCubeTexture9*>(cube)->AddRef();
    EXPECT_EQ(static_cast<IDirect3DCubeTexture9*>(cube)->Release(), 0u);
}

// Rows of 3 bytes are packed without padding. If OpenGL read them with an alignment of 4, the
// second row would start at byte 4, giving 50 where 40 is expected.
TEST_F(D3DTextures, NarrowRowsAreReadAsTheSurfaceKeepsThem)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(3, 3, 1, 0, D3DFMT_L8);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(locked.Pitch, 3);
    for (int i = 0; i < 9; ++i)
        static_cast<uint8_t*>(locked.pBits)[i] = uint8_t(10 * (i + 1));
    texture->GetGLTexture();
    GLGetStateCache()->BindTexture(GL_TEXTURE_2D, texture->GetGLName(), COpenGLStateCache::kActiveUnit);
    uint8_t pixels[9] = {};
    // With an alignment of 4, OpenGL would write rows 4 bytes apart, 11 bytes in all, past the end
    // of the 9-byte array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pixels[i], 10 * (i + 1)) << i;
}

TEST_F(D3DTextures, ExpandedLevelsAreSentAsBytesInRGBAOrder)
{
    d3dtest::SettingsStore::SetDWORD("ExpandTextures", 1);
    // Settings are cached once read, so the reset is needed for the new value to be seen by the
    // read that follows.
    TvrResetSettingsForTesting();
    ASSERT_TRUE(TvrReadDeviceSettings().expandTextures); // as a device reads them
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(2, 2, 1, 0, D3DFMT_R5G6B5);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The five red bits are all set, and the 8-bit value they expand to is 0xFF, which is why the
    // result is exactly 0xFFFF0000.
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<uint16_t*>(locked.pBits)[i] = 0xF800; // pure red
    GLCallRecorder recorder;
    texture->GetGLTexture();
    EXPECT_EQ(recorder.Count("TexImage2D 3553 0 " + std::to_string(GL_RGBA8) + " 2 2 0 " + std::to_string(GL_RGBA) +
                             " " + std::to_string(GL_UNSIGNED_BYTE)),
              1);
    for (uint32_t pixel : Read(*texture, 0))
        EXPECT_EQ(pixel, 0xFFFF0000u);
    // Puts the setting back and drops the cached copy, so later tests upload 16-bit textures as
    // usual.
    d3dtest::SettingsStore::SetDWORD("ExpandTextures", 0);
    TvrResetSettingsForTesting();
}

// A handed-out surface counts on its texture, which lives until the last of
// them is released; a surface only the emulation still holds is detached.
TEST_F(D3DTextures, SurfacesKeepTheirTextureAndOrphansAreDetached)
{
    GLCapsSet(kNPOT, 1);
    TexturePtr texture = Make(8, 8, 2);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    auto* held = static_cast<TvrDirect3DSurface9*>(surface);
    TvrSurfaceContainer* container = texture.get();
    EXPECT_EQ(held->GetContainerObject(), container);
    // Takes the pointer out of the smart pointer, so its deleter will not run, and gives up the
    // test's reference by hand. The remaining 1 is the one held through the surface.
    EXPECT_EQ(texture.release()->Release(), 1u);
    EXPECT_EQ(held->GetContainerObject(), container);
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    // The emulation's own hold (a target slot's) outlives the texture.
    held->TvrDirect3DSurface::AddRef();
    // The surface has two separate counts. The published one reaches 0 here and lets the texture
    // go, while the emulation's hold keeps the surface itself alive, now without a container.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(held->GetContainerObject(), nullptr);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK); // no mask of a freed texture is touched
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(held->TvrDirect3DSurface::Release(), 0u);
}

} // namespace
