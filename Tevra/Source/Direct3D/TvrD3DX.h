#pragma once

// The small D3DX functions the engine calls beside the device: shader sizes,
// result-code names, saving surfaces as image files in memory.

#include "Pellum/GdiObjects.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"

#include <cstddef>
#include <vector>

namespace Tevra {

class IDirect3DDevice9;
class IDirect3DSurface9;
class IDirect3DTexture9;

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

enum : DWORD {
    D3DX_FILTER_NONE = 1,
    D3DX_FILTER_POINT = 2,
    D3DX_FILTER_LINEAR = 3,
    D3DX_FILTER_TRIANGLE = 4,
    D3DX_FILTER_BOX = 5,
};
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_SHIFT = 26;
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS_MASK = 0x1F;
constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS(DWORD levels, DWORD filter)
{
    return ((levels & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | filter;
}

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    DWORD ResourceType;
    DWORD ImageFileFormat;
};

// The 128 bytes that start a DDS file: the magic, then the 124-byte header
// with its 32-byte pixel format.
struct TvrDDSPixelFormat {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t rgbBitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

struct TvrDDSHeader {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    TvrDDSPixelFormat pixelFormat;
    uint32_t caps;
    uint32_t caps2;
};

constexpr size_t kTvrDDSHeaderBytes = 128;

// True when the data starts with a DDS header the loader takes.
bool TvrParseDDSHeader(const void* data, size_t size, TvrDDSHeader* header);
// The format code of a DDS pixel format; 0 when it is not one of the known ones.
TvrFormat TvrFormatFromDDSPixelFormat(const TvrDDSPixelFormat& format);

// Where each level of a DDS file lies, for up to levels levels: the chain
// stops at the first level that runs past the file. False when the first
// level does not fit.
struct TvrDDSLevelSpan {
    size_t offset;
    size_t bytes;
};
bool TvrDDSLevelSpans(const TvrDDSHeader& header, size_t fileSize, uint32_t levels,
                      std::vector<TvrDDSLevelSpan>& spans);

// What an image file in memory holds (DDS, or any format the image decoder reads).
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, DWORD pool,
                                            DWORD filter, DWORD mipFilter, DWORD colourKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
// Pixels in memory into a surface, converted and scaled into its rectangle.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* surface, const PALETTEENTRY* surfacePalette,
                                  const RECT* surfaceRect, const void* bits, D3DFORMAT format, UINT pitch,
                                  const PALETTEENTRY* palette, const RECT* rect, DWORD filter, DWORD colourKey);

// Bytes of a shader function: ARB text measures its length plus one, byte
// code up to and including its end token; 0 for anything else.
UINT D3DXGetShaderSize(const DWORD* function);

// The name of a result code ("D3DERR_INVALIDCALL", or "Unknown error 0x%X").
// The text belongs to the calling thread and lasts until its next call.
const char* DXGetErrorString9(HRESULT result);

// The surface (or its rectangle) encoded as an image file in a new buffer.
// BMP only, in the legacy form (40-byte header, pixels at byte 54, 32-bit
// B, G, R, A rows); other formats give D3DERR_INVALIDCALL and a null buffer.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, DWORD format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY* palette, const RECT* rect);

} // namespace Tevra
