#pragma once

#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"

#include <cstdint>

// The emulation's own dense pixel-format code, 0 to 60, to which every
// D3DFORMAT is mapped, with its property tables and OpenGL parameters.
typedef uint32_t TvrFormat;

enum : TvrFormat {
    kTvrFormatUnknown = 0,
    kTvrFormatR8G8B8 = 1,
    kTvrFormatA8R8G8B8 = 2,
    kTvrFormatX8R8G8B8 = 3,
    kTvrFormatR5G6B5 = 4,
    kTvrFormatA1R5G5B5 = 5,
    kTvrFormatX1R5G5B5 = 6,
    kTvrFormatA4R4G4B4 = 7,
    kTvrFormatX4R4G4B4 = 8,
    kTvrFormatR3G3B2 = 9,
    kTvrFormatA8 = 10,
    kTvrFormatA2B10G10R10 = 13,
    kTvrFormatA8B8G8R8 = 14,
    kTvrFormatX8B8G8R8 = 15,
    kTvrFormatG16R16 = 16,
    kTvrFormatA16B16G16R16 = 17,
    kTvrFormatP8 = 19,
    kTvrFormatL8 = 20,
    kTvrFormatV8U8 = 24,
    kTvrFormatDXT1 = 36,
    kTvrFormatDXT2 = 37,
    kTvrFormatDXT3 = 38,
    kTvrFormatDXT4 = 39,
    kTvrFormatDXT5 = 40,
    kTvrFormatD16 = 43,
    kTvrFormatD24X8 = 44,
    kTvrFormatD32 = 45,
    kTvrFormatD15S1 = 46,
    kTvrFormatD24S8 = 47,
    kTvrFormatD24X4S4 = 48,
    kTvrFormatVertexData = 49,
    kTvrFormatIndex32 = 51,
    kTvrFormatR16F = 52,
    kTvrFormatR32F = 53,
    kTvrFormatA16B16G16R16F = 58,
    kTvrFormatA32B32G32R32F = 60,
    kTvrFormatCount = 61,
};

// D3DFORMAT to code; 0 for a value the table does not hold.
TvrFormat TvrFormatFromD3D(D3DFORMAT format);
TvrFormat TvrFormatFromD3DFormat(D3DFORMAT format);
// The smallest D3DFORMAT that maps to the code; 0 for a code without one.
D3DFORMAT TvrD3DFormatFromFormat(TvrFormat code);

// OpenGL storage of a code; any out pointer may be null. The image code is
// the pixel-format code of CImageBuffer that describes the uploaded pixels
// when they are converted in software (0: none).
void TvrFormatToGL(TvrFormat code, GLenum* internalFormat, GLenum* format, GLenum* type, uint32_t* size,
                   uint32_t* imageCode, bool sRGB);
void TvrGetGLFormat(TvrFormat code, GLenum* internalFormat, GLenum* format, GLenum* type, uint32_t* size,
                    uint32_t* imageCode, bool sRGB);

bool TvrFormatHasStencil(TvrFormat code);
uint32_t TvrMipLevelCount(uint32_t width, uint32_t height);
uint32_t TvrGetMipLevelCount(uint32_t width, uint32_t height);
uint32_t TvrFVFVertexSize(DWORD fvf);
uint32_t TvrGetFVFVertexSize(DWORD fvf);

// Properties of a code (all zero beyond the table).
struct TvrFormatInfo {
    uint8_t bytes;        // 0 for less than one byte a pixel and unsupported codes
    uint8_t red, green, blue, alpha;
    uint8_t depth, stencil;
    bool hasAlpha;
};
const TvrFormatInfo& TvrGetFormatInfo(TvrFormat code);
inline uint32_t TvrFormatBytesPerPixel(TvrFormat code) { return TvrGetFormatInfo(code).bytes; }
inline bool TvrFormatHasAlpha(TvrFormat code) { return TvrGetFormatInfo(code).hasAlpha; }

// Depth class: 43-51 (vertex and index data count here too).
inline bool TvrFormatIsDepth(TvrFormat code) { return code >= 43 && code <= 51; }
inline bool TvrFormatIsCompressed(TvrFormat code) { return code >= 33 && code <= 42; }
inline bool TvrFormatIsPalettised(TvrFormat code) { return code == kTvrFormatP8; }
inline bool TvrFormatIsDXT(TvrFormat code) { return code >= kTvrFormatDXT1 && code <= kTvrFormatDXT5; }

// Pixel-format code of CImageBuffer under which a row of the code is
// converted to 32-bit colour; 0 where there is no conversion.
uint32_t TvrFormatRowConversionCode(TvrFormat code);

// Converts count pixels of the code to 32-bit colours (image code 11);
// formats without alpha bits come out opaque. False without a conversion.
bool TvrConvertRowTo32(const void* source, TvrFormat code, uint32_t count, uint32_t* destination);
