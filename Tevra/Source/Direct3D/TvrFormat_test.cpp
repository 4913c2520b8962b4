/*
 * Pins the format tables and the OpenGL choices to literal values, so a changed entry or
 * capability rule fails an expectation. The tests without a fixture cover code mapping,
 * properties, row conversion, vertex sizes and mip counts. The fixture test switches capability
 * entries between calls, because one code can yield different OpenGL storage. Functions that exist
 * under two names are called under both.
 */
#include "Tevra/Source/Direct3D/TvrFormat.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TvrFormat, D3DFormatsMapBothWays)
{
    struct Case {
        D3DFORMAT d3d;
        TvrFormat code;
        // Several D3DFORMATs share a code, so the way back can differ from the way in: D3DFMT_NULL
        // gives 2, but 2 gives D3DFMT_A8R8G8B8.
        D3DFORMAT back;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 2, D3DFMT_A8R8G8B8},  {D3DFMT_NULL, 2, D3DFMT_A8R8G8B8},
        {D3DFMT_X8R8G8B8, 3, D3DFMT_X8R8G8B8},  {D3DFMT_X1R5G5B5, 6, D3DFMT_X1R5G5B5},
        {D3DFMT_A1R5G5B5, 5, D3DFMT_A1R5G5B5},  {D3DFMT_D16, 43, D3DFMT_D16_LOCKABLE},
        {D3DFMT_DF16, 43, D3DFMT_D16_LOCKABLE}, {D3DFMT_D24X8, 44, D3DFMT_D24X8},
        {D3DFMT_INTZ, 47, D3DFMT_D24S8},        {D3DFMT_DXT1, 36, D3DFMT_DXT1},
        {D3DFMT_DXT5, 40, D3DFMT_DXT5},         {D3DFMT_NVDB, 0, D3DFMT_UNKNOWN},
        {65, 26, 65},                           {D3DFMT_CxV8U8, 29, D3DFMT_CxV8U8},
        {D3DFMT_A32B32G32R32F, 60, D3DFMT_A32B32G32R32F},
        {12345, 0, D3DFMT_UNKNOWN},             {D3DFMT_A2R10G10B10, 0, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvrFormatFromD3D(c.d3d), c.code) << c.d3d;
        EXPECT_EQ(TvrFormatFromD3DFormat(c.d3d), c.code) << c.d3d;
        EXPECT_EQ(TvrD3DFormatFromFormat(c.code), c.back) << c.code;
    }
    // Code 12 lies within the range but has no D3DFORMAT, while 1000 lies beyond it; both give 0.
    EXPECT_EQ(TvrD3DFormatFromFormat(12), 0u);
    EXPECT_EQ(TvrD3DFormatFromFormat(1000), 0u);
}

TEST(TvrFormat, PropertyTableAndClasses)
{
    EXPECT_EQ(TvrFormatBytesPerPixel(kTvrFormatR8G8B8), 3u);
    // DXT1 packs a pixel into half a byte, which the whole-byte field holds as 0; DXT5 takes a
    // full byte.
    EXPECT_EQ(TvrFormatBytesPerPixel(kTvrFormatDXT1), 0u);
    EXPECT_EQ(TvrFormatBytesPerPixel(kTvrFormatDXT5), 1u);
    EXPECT_EQ(TvrFormatBytesPerPixel(kTvrFormatD24X8), 3u);
    EXPECT_EQ(TvrFormatBytesPerPixel(kTvrFormatA32B32G32R32F), 16u);
    // 61 equals kTvrFormatCount, the first code past the table, and must read as an all-zero
    // entry.
    EXPECT_EQ(TvrFormatBytesPerPixel(61), 0u);
    EXPECT_EQ(TvrGetFormatInfo(kTvrFormatD24S8).stencil, 8u);
    EXPECT_TRUE(TvrFormatHasAlpha(kTvrFormatA8R8G8B8));
    EXPECT_FALSE(TvrFormatHasAlpha(kTvrFormatX8R8G8B8));
    EXPECT_TRUE(TvrFormatHasAlpha(kTvrFormatX8B8G8R8));
    EXPECT_FALSE(TvrFormatHasAlpha(kTvrFormatDXT1));
    EXPECT_TRUE(TvrFormatHasAlpha(kTvrFormatDXT2));
    // Both ends of each class range are tested with their outer neighbours, since the classes are
    // plain comparisons of code numbers.
    EXPECT_TRUE(TvrFormatIsDepth(43) && TvrFormatIsDepth(51) && !TvrFormatIsDepth(42) && !TvrFormatIsDepth(52));
    EXPECT_TRUE(TvrFormatIsCompressed(33) && TvrFormatIsCompressed(42) && !TvrFormatIsCompressed(43));
    for (TvrFormat code = 0; code < 60; ++code)
        EXPECT_EQ(TvrFormatHasStencil(code), code == 46 || code == 47 || code == 48) << code;
}

TEST(TvrFormat, RowConversionCodesMatchTheImageLibraryLayouts)
{
    // An image code of 0 means that rows of the format have no conversion to 32-bit colour.
    const std::pair<TvrFormat, uint32_t> cases[] = {
        {1, 10}, {2, 11}, {3, 12}, {4, 9}, {5, 7}, {6, 8}, {7, 5}, {8, 6}, {10, 2},
        {14, 18}, {15, 19}, {16, 0}, {17, 0}, {20, 20}, {58, 16}, {60, 17}, {19, 0}, {36, 0},
    };
    for (auto [code, image] : cases)
        EXPECT_EQ(TvrFormatRowConversionCode(code), image) << code;
}

TEST(TvrFormat, VertexSizesAndMipChains)
{
    // Position 12 + normal 12 + diffuse 4 + one two-float texture set 8 = 36 bytes.
    EXPECT_EQ(TvrFVFVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1), 36u);
    EXPECT_EQ(TvrGetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2), 40u);
    // Position 12 + five blend floats 20 + point size 4 = 36 bytes.
    EXPECT_EQ(TvrFVFVertexSize(D3DFVF_XYZB5 | D3DFVF_PSIZE), 36u);
    EXPECT_EQ(TvrFVFVertexSize(0), 32u);
    // Per-set coordinate sizes are not read.
    EXPECT_EQ(TvrFVFVertexSize(D3DFVF_XYZ | D3DFVF_TEX1 | (3u << 16)), 20u);
    // The longer side decides: 256 halves eight times to reach 1, which makes nine levels. A zero
    // size still counts as one level.
    EXPECT_EQ(TvrGetMipLevelCount(256, 64), 9u);
    EXPECT_EQ(TvrMipLevelCount(256, 256), 9u);
    EXPECT_EQ(TvrMipLevelCount(1, 1), 1u);
    EXPECT_EQ(TvrMipLevelCount(0, 0), 1u);
    EXPECT_EQ(TvrMipLevelCount(0xFFFFFFFFu, 1), 32u);
}

// The OpenGL choices depend on the capability table.
class TvrFormatGL : public d3dtest::GLContextTest {};

TEST_F(TvrFormatGL, SRGBAndTwoChannelChoicesFollowTheCapabilities)
{
    GLenum internal = 0, format = 0, type = 0;
    // The start value 99 is none of the expected codes, so a missing write would show.
    uint32_t size = 0, image = 99;
    // Entry 41 gates sRGB storage: at 1 the request gives GL_SRGB8, at 0 the same request falls
    // back to GL_RGB8.
    GLCapsSet(41, 1);
    TvrFormatToGL(kTvrFormatX8R8G8B8, &internal, &format, &type, &size, &image, true);
    EXPECT_EQ(internal, GLenum(GL_SRGB8));
    EXPECT_EQ(format, GLenum(GL_BGRA));
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_INT_8_8_8_8_REV));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(image, 12u);
    TvrFormatToGL(kTvrFormatX8R8G8B8, &internal, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_RGB8));
    GLCapsSet(41, 0);
    TvrGetGLFormat(kTvrFormatX8R8G8B8, &internal, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(internal, GLenum(GL_RGB8));

    // Without entry 40 the two channels are widened to a four-channel upload of 8 bytes a pixel;
    // with it they stay at 4 bytes.
    GLCapsSet(40, 0);
    TvrFormatToGL(kTvrFormatG16R16, &internal, &format, &type, &size, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_RGB16));
    EXPECT_EQ(format, GLenum(GL_RGBA));
    EXPECT_EQ(size, 8u);
    GLCapsSet(40, 1);
    TvrFormatToGL(kTvrFormatG16R16, &internal, &format, nullptr, &size, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_RG16));
    EXPECT_EQ(size, 4u);

    // Entry 23 decides whether the stencil bits are kept: at 0 the storage is depth alone.
    GLCapsSet(23, 1);
    TvrFormatToGL(kTvrFormatD24S8, &internal, &format, &type, nullptr, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_DEPTH24_STENCIL8_EXT));
    GLCapsSet(23, 0);
    TvrFormatToGL(kTvrFormatD24S8, &internal, &format, &type, nullptr, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_INT));

    TvrFormatToGL(kTvrFormatDXT3, &internal, &format, &type, &size, nullptr, false);
    EXPECT_EQ(internal, GLenum(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT));
    EXPECT_EQ(format, internal);
    EXPECT_EQ(size, 2u);
    // A code beyond the table falls back to GL_RGBA8 with image code 11.
    TvrFormatToGL(1000, &internal, &format, &type, &size, &image, false);
    EXPECT_EQ(internal, GLenum(GL_RGBA8));
    EXPECT_EQ(image, 11u);
}

} // namespace
