#pragma once

// The small D3DX functions the engine calls beside the device: shader sizes,
// result-code names, saving surfaces as image files in memory.

#include "Pellum/GdiObjects.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"

namespace Tevra {

class IDirect3DSurface9;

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
