/*
 * Translates pixel formats between D3DFORMAT values, the internal TvrFormat codes, OpenGL formats
 * and the codes of the image library. The TvrFormat code is the hub: a D3DFORMAT is turned into a
 * code first, and the code then selects channel sizes, GL upload parameters or a row conversion.
 * The tables are constant and the two lookup maps are built once, on first use; the GL parameters
 * also depend on the capability flags at the time of the call. Unknown formats give 0, an empty
 * record or a default instead of an error. Size helpers for mip chains and FVF vertices complete
 * it.
 */
#include "Tevra/Source/Direct3D/TvrFormat.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "platform/media/images/CImageBuffer.h"

#include <map>

namespace {


// One row of the table from which both lookup directions are built.
struct FormatPair {
    D3DFORMAT d3d;
    TvrFormat code;
};

// Several D3D formats may share a code: 70, 80 and D3DFMT_DF16 are all 43. Some codes, such as 12,
// 21 and 28, have a row in kInfo but no D3D format here.
constexpr FormatPair kPairs[] = {
    {20, 1}, {21, 2}, {22, 3}, {23, 4}, {24, 6}, {25, 5}, {26, 7}, {27, 9}, {28, 10}, {29, 11}, {30, 8},
    {31, 13}, {32, 14}, {33, 15}, {34, 16}, {36, 17}, {40, 18}, {41, 19}, {50, 20}, {51, 22}, {52, 23},
    {60, 24}, {61, 30}, {62, 31}, {63, 25}, {64, 27}, {65, 26}, {67, 32}, {70, 43}, {71, 45}, {73, 46},
    {75, 47}, {77, 44}, {79, 48}, {80, 43}, {100, 49}, {101, 50}, {102, 51}, {111, 52}, {112, 54},
    {113, 58}, {114, 53}, {115, 55}, {116, 60}, {117, 29},
    {D3DFMT_DXT1, 36}, {D3DFMT_DXT2, 37}, {D3DFMT_DXT3, 38}, {D3DFMT_DXT4, 39}, {D3DFMT_DXT5, 40},
    {D3DFMT_UYVY, 41}, {D3DFMT_YUY2, 42}, {D3DFMT_DF16, 43}, {D3DFMT_DF24, 44}, {D3DFMT_INTZ, 47},
    {D3DFMT_NVDB, 0}, {D3DFMT_NULL, 2}, {0, 0},
};

struct FormatMaps {
    std::map<D3DFORMAT, TvrFormat> toCode;
    std::map<TvrFormat, D3DFORMAT> toD3D;   // smallest D3DFORMAT per code
};

// Both maps come from kPairs, so a new format needs one row there. The static is initialised on
// the first call, which C++ makes safe against concurrent first calls, and is only read
// afterwards.
const FormatMaps& Maps()
{
    static const FormatMaps maps = [] {
        FormatMaps m;
        for (const FormatPair& pair : kPairs) {
            m.toCode[pair.d3d] = pair.code;
            auto found = m.toD3D.find(pair.code);
            // Keeping the smallest value makes the result independent of the row order: for code
            // 43 the candidates are 70, 80 and D3DFMT_DF16, and 70 stays.
            if (found == m.toD3D.end() || pair.d3d < found->second)
                m.toD3D[pair.code] = pair.d3d;
        }
        return m;
    }();
    return maps;
}

// bytes, red, green, blue, alpha, depth, stencil, alpha flag
constexpr TvrFormatInfo kInfo[kTvrFormatCount] = {
    /* 0 */ {0, 0, 0, 0, 0, 0, 0, false},
    /* 1 */ {3, 8, 8, 8, 0, 0, 0, false},
    /* 2 */ {4, 8, 8, 8, 8, 0, 0, true},
    /* 3 */ {4, 8, 8, 8, 0, 0, 0, false},
    /* 4 */ {2, 5, 6, 5, 0, 0, 0, false},
    /* 5 */ {2, 5, 5, 5, 1, 0, 0, true},
    /* 6 */ {2, 5, 5, 5, 0, 0, 0, false},
    /* 7 */ {2, 4, 4, 4, 4, 0, 0, true},
    /* 8 */ {2, 4, 4, 4, 0, 0, 0, false},
    /* 9 */ {1, 3, 3, 3, 0, 0, 0, false},
    /* 10 */ {1, 0, 0, 0, 8, 0, 0, true},
    /* 11 */ {2, 3, 3, 3, 8, 0, 0, true},
    /* 12 */ {4, 10, 10, 10, 2, 0, 0, true},
    /* 13 */ {4, 10, 10, 10, 2, 0, 0, true},
    /* 14 */ {4, 8, 8, 8, 8, 0, 0, true},
    /* 15 */ {4, 8, 8, 8, 0, 0, 0, true},
    /* 16 */ {4, 16, 16, 0, 0, 0, 0, false},
    /* 17 */ {8, 16, 16, 16, 16, 0, 0, true},
    /* 18 */ {2, 0, 0, 0, 8, 0, 0, true},
    /* 19 */ {1, 0, 0, 0, 0, 0, 0, false},
    /* 20 */ {1, 0, 0, 0, 0, 0, 0, false},
    /* 21 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 22 */ {2, 0, 0, 0, 8, 0, 0, true},
    /* 23 */ {1, 0, 0, 0, 4, 0, 0, true},
    /* 24 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 25 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 26 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 27 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 28 */ {8, 0, 0, 0, 0, 0, 0, false},
    /* 29 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 30 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 31 */ {4, 0, 0, 0, 8, 0, 0, true},
    /* 32 */ {4, 0, 0, 0, 2, 0, 0, true},
    /* 33 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 34 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 35 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 36 */ {0, 0, 0, 0, 0, 0, 0, false},
    /* 37 */ {0, 0, 0, 0, 0, 0, 0, true},
    /* 38 */ {1, 0, 0, 0, 0, 0, 0, true},
    /* 39 */ {1, 0, 0, 0, 0, 0, 0, true},
    /* 40 */ {1, 0, 0, 0, 0, 0, 0, true},
    /* 41 */ {0, 0, 0, 0, 0, 0, 0, false},
    /* 42 */ {0, 0, 0, 0, 0, 0, 0, false},
    /* 43 */ {2, 0, 0, 0, 0, 16, 0, false},
    /* 44 */ {3, 0, 0, 0, 0, 24, 0, false},
    /* 45 */ {4, 0, 0, 0, 0, 32, 0, false},
    /* 46 */ {2, 0, 0, 0, 0, 15, 1, false},
    /* 47 */ {4, 0, 0, 0, 0, 24, 8, false},
    /* 48 */ {0, 0, 0, 0, 0, 24, 4, false},
    /* 49 */ {0, 0, 0, 0, 0, 0, 0, false},
    /* 50 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 51 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 52 */ {2, 0, 0, 0, 0, 0, 0, false},
    /* 53 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 54 */ {4, 0, 0, 0, 0, 0, 0, false},
    /* 55 */ {8, 0, 0, 0, 0, 0, 0, false},
    /* 56 */ {8, 0, 0, 0, 0, 0, 0, false},
    /* 57 */ {8, 16, 16, 16, 16, 0, 0, false},
    /* 58 */ {8, 16, 16, 16, 16, 0, 0, true},
    /* 59 */ {16, 32, 32, 32, 32, 0, 0, false},
    /* 60 */ {16, 32, 32, 32, 32, 0, 0, true},
};

// Returned for codes past the end of kInfo, so TvrGetFormatInfo always has a record to refer to.
constexpr TvrFormatInfo kNoInfo = {0, 0, 0, 0, 0, 0, 0, false};

// Image-library codes (kPixelFormat... of CImageBuffer).
constexpr uint32_t kImageAlpha8 = 2;
constexpr uint32_t kImageA4R4G4B4 = 5;
constexpr uint32_t kImageX4R4G4B4 = 6;
constexpr uint32_t kImageA1R5G5B5 = 7;
constexpr uint32_t kImageX1R5G5B5 = 8;
constexpr uint32_t kImageR5G6B5 = 9;
constexpr uint32_t kImageRGB24 = 10;
constexpr uint32_t kImageARGB32 = 11;
constexpr uint32_t kImageXRGB32 = 12;
constexpr uint32_t kImageRGBA16F = 16;
constexpr uint32_t kImageRGBA32F = 17;
constexpr uint32_t kImageABGR32 = 18;   // memory R, G, B, A
constexpr uint32_t kImageXBGR32 = 19;
constexpr uint32_t kImageLuminance8 = 20;

// Result of TvrFormatToGL before it is handed out. size describes the data as passed to OpenGL,
// which can differ from the bytes in kInfo: code 44 has 3 there and 4 here. type is 0 for
// compressed formats, which have no pixel transfer type, and imageCode is 0 where no image-library
// layout is given.
struct GLFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t size;
    uint32_t imageCode;
};

} // namespace

// Gives 0 for a format that is not in the table. Format 0 and D3DFMT_NVDB map to 0 as well, so the
// result does not tell these cases apart.
TvrFormat TvrFormatFromD3D(D3DFORMAT format)
{
    const auto& map = Maps().toCode;
    auto found = map.find(format);
    return found == map.end() ? 0 : found->second;
}

TvrFormat TvrFormatFromD3DFormat(D3DFORMAT format)
{
    return TvrFormatFromD3D(format);
}

// Not an exact inverse of TvrFormatFromD3D: D3DFMT_INTZ becomes code 47, and 47 comes back as 75.
// A code without a D3D format gives 0.
D3DFORMAT TvrD3DFormatFromFormat(TvrFormat code)
{
    const auto& map = Maps().toD3D;
    auto found = map.find(code);
    return found == map.end() ? 0 : found->second;
}

// The reference points into constant tables, so callers may keep it.
const TvrFormatInfo& TvrGetFormatInfo(TvrFormat code)
{
    return code < kTvrFormatCount ? kInfo[code] : kNoInfo;
}

// Names the source layout that TvrConvertRowTo32 passes to ConvertPixelRow, with 0 for no
// conversion. It is separate from the imageCode of TvrFormatToGL: codes 19 and 24 give 0 here but
// have an image code there. Adding a case here also makes TvrConvertRowTo32 accept the format.
uint32_t TvrFormatRowConversionCode(TvrFormat code)
{
    switch (code) {
    case 1: return kImageRGB24;
    case 2: return kImageARGB32;
    case 3: return kImageXRGB32;
    case 4: return kImageR5G6B5;
    case 5: return kImageA1R5G5B5;
    case 6: return kImageX1R5G5B5;
    case 7: return kImageA4R4G4B4;
    case 8: return kImageX4R4G4B4;
    case 10: return kImageAlpha8;
    // A8B8G8R8 and X8B8G8R8 are bytes R, G, B, A in memory.
    case 14: return kImageABGR32;
    case 15: return kImageXBGR32;
    case 20: return kImageLuminance8;
    case 58: return kImageRGBA16F;
    case 60: return kImageRGBA32F;
    default: return 0;
    }
}

// Picks one record by code and copies the parts the caller asked for. A code without a case gets
// the 32-bit ARGB layout, so callers cannot detect an unsupported format from the result.
void TvrFormatToGL(TvrFormat code, GLenum* internalFormat, GLenum* format, GLenum* type, uint32_t* size,
                   uint32_t* imageCode, bool sRGB)
{
    // The sRGB request is dropped quietly without the capability, and also for formats whose case
    // has no sRGB variant, such as code 4.
    const bool srgb = sRGB && GLCapsGet(kGLCapTextureSRGB);
    // Without RG textures the one- and two-channel formats below fall back to three-channel
    // textures fed with four-channel data.
    const bool rg = GLCapsGet(kGLCapTextureRG) != 0;
    GLFormat f;
    switch (code) {
    case 1: f = {GLenum(srgb ? GL_SRGB8 : GL_RGB8), GL_RGB, GL_UNSIGNED_BYTE, 3, kImageRGB24}; break;
    case 2:
    // GL_BGRA with the reversed packed type puts blue in the lowest byte and alpha in the highest,
    // which is the word 0xAARRGGBB.
    case 19: f = {GLenum(srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kImageARGB32}; break;
    // The data still has four bytes per pixel, but the internal format has no alpha, so the unused
    // byte is ignored and sampling gives alpha 1.
    case 3: f = {GLenum(srgb ? GL_SRGB8 : GL_RGB8), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kImageXRGB32}; break;
    case 4: f = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, kImageR5G6B5}; break;
    case 5:
    // With the reversed type blue takes the low five bits and alpha is the top bit.
    case 24: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, kImageA1R5G5B5}; break;
    case 6: f = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, kImageX1R5G5B5}; break;
    case 7: f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, kImageA4R4G4B4}; break;
    case 8: f = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, kImageX4R4G4B4}; break;
    case 10: f = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 1, kImageAlpha8}; break;
    // GL_RGBA in place of GL_BGRA puts red in the lowest byte, the word 0xAABBGGRR.
    case 14: f = {GLenum(srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8), GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kImageABGR32}; break;
    case 15: f = {GLenum(srgb ? GL_SRGB8 : GL_RGB8), GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kImageXBGR32}; break;
    // 16-bit integer channels have no software conversion.
    case 16: f = rg ? GLFormat{GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, 0} : GLFormat{GL_RGB16, GL_RGBA, GL_UNSIGNED_SHORT, 8, 0}; break;
    case 17: f = {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, 0}; break;
    case 20: f = {GLenum(srgb ? GL_SLUMINANCE8 : GL_LUMINANCE8), GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, kImageLuminance8}; break;
    case 36: {
        GLenum internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        // The sRGB choice affects only the internal format; format stays the linear compressed
        // one.
        f = {internal, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 1, 0};
        break;
    }
    case 37:
    // DXT2 and DXT3 share one block layout and differ only in whether the colour is premultiplied
    // by alpha, so both use the DXT3 format. DXT4 and DXT5 are paired in the same way below.
    case 38: {
        GLenum internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        f = {internal, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 2, 0};
        break;
    }
    case 39:
    case 40: {
        GLenum internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        f = {internal, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 2, 0};
        break;
    }
    case 43: f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, 0}; break;
    case 44: f = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, 0}; break;
    case 45: f = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, 0}; break;
    case 47:
        // Without packed depth-stencil support the texture keeps its 24 depth bits and carries no
        // stencil.
        f = GLCapsGet(kGLCapPackedDepthStencil)
                ? GLFormat{GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, 4, 0}
                : GLFormat{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, 0};
        break;
    // The fallback changes the size of a pixel: 2 bytes with a red texture, 8 bytes as four half
    // floats. size and imageCode then describe the wider layout, so an upload has to use them and
    // not the bytes from kInfo.
    case 52: f = rg ? GLFormat{GL_R16F, GL_RED, GL_HALF_FLOAT_ARB, 2, 0} : GLFormat{GL_RGB16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB, 8, kImageRGBA16F}; break;
    case 53: f = rg ? GLFormat{GL_R32F, GL_RED, GL_FLOAT, 4, 0} : GLFormat{GL_RGB32F_ARB, GL_RGBA, GL_FLOAT, 16, kImageRGBA32F}; break;
    case 54: f = rg ? GLFormat{GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB, 4, 0} : GLFormat{GL_RGB16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB, 8, kImageRGBA16F}; break;
    case 55: f = rg ? GLFormat{GL_RG32F, GL_RG, GL_FLOAT, 8, 0} : GLFormat{GL_RGB32F_ARB, GL_RGBA, GL_FLOAT, 16, kImageRGBA32F}; break;
    case 58: f = {GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB, 8, kImageRGBA16F}; break;
    case 60: f = {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, 16, kImageRGBA32F}; break;
    default: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kImageARGB32}; break;
    }
    // Every output is optional; a null pointer skips it.
    if (internalFormat)
        *internalFormat = f.internalFormat;
    if (format)
        *format = f.format;
    if (type)
        *type = f.type;
    if (size)
        *size = f.size;
    if (imageCode)
        *imageCode = f.imageCode;
}

void TvrGetGLFormat(TvrFormat code, GLenum* internalFormat, GLenum* format, GLenum* type, uint32_t* size,
                    uint32_t* imageCode, bool sRGB)
{
    TvrFormatToGL(code, internalFormat, format, type, size, imageCode, sRGB);
}

// Has to agree with kInfo: these are the rows with stencil bits, 1, 8 and 4 of them.
bool TvrFormatHasStencil(TvrFormat code)
{
    return code == 46 || code == 47 || code == 48;
}

// Counts levels until both sides have shifted down to zero, so the longer side decides. For 256 x
// 64, 256 >> 8 is 1 and 256 >> 9 is 0, which gives 9 levels. A size of 0 x 0 gives 1.
uint32_t TvrMipLevelCount(uint32_t width, uint32_t height)
{
    uint32_t n = 1;
    // The limit of 32 keeps the shift below the width of the type; shifting a 32-bit value by 32
    // is undefined.
    while (n < 32 && ((width >> n) != 0 || (height >> n) != 0))
        ++n;
    return n;
}

uint32_t TvrGetMipLevelCount(uint32_t width, uint32_t height)
{
    return TvrMipLevelCount(width, height);
}

// Adds up the parts of a vertex named by the FVF bits. For 0x142, position, diffuse and one
// texture set, that is 12 + 4 + 8 = 24 bytes.
uint32_t TvrFVFVertexSize(DWORD fvf)
{
    uint32_t size;
    // The position type is a value in these bits, not a set of flags, so it needs a switch. Each
    // blend weight adds 4 bytes to the 12 of the position.
    switch (fvf & 0xE) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: size = 32; break;
    }
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    // The count is a number stored in the FVF; a texture set is taken as two floats, 8 bytes.
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

uint32_t TvrGetFVFVertexSize(DWORD fvf)
{
    return TvrFVFVertexSize(fvf);
}

// Converts count pixels to 32-bit values with alpha in the top byte; destination needs room for
// all of them. Returns false before writing anything if a pointer is null or the format has no
// conversion.
bool TvrConvertRowTo32(const void* source, TvrFormat code, uint32_t count, uint32_t* destination)
{
    const uint32_t imageCode = TvrFormatRowConversionCode(code);
    if (!imageCode || !source || !destination)
        return false;
    ConvertPixelRow(source, imageCode, count, destination);
    // Formats without alpha bits are made opaque, so 0x00123456 becomes 0xFF123456. The test uses
    // the bit count and not the alpha flag, because code 15 has the flag set with 0 alpha bits.
    if (TvrGetFormatInfo(code).alpha == 0)
        for (uint32_t i = 0; i < count; ++i)
            destination[i] |= 0xFF000000u;
    return true;
}
