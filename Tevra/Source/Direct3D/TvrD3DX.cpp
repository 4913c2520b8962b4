#include "Tevra/Source/Direct3D/TvrD3DX.h"

#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrResultCodeName.h"
#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tevra {

UINT D3DXGetShaderSize(const DWORD* function)
{
    return TvrShaderByteSize(function);
}

const char* DXGetErrorString9(HRESULT result)
{
    thread_local std::string text;
    const CString name = TvrResultCodeName(result);
    text.assign(name.GetUTF8());
    return text.c_str();
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, DWORD format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY*, const RECT* rect)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (!surface || format != D3DXIFF_BMP)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (surface->GetDesc(&desc) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    const int width = int(area.right - area.left), height = int(area.bottom - area.top);
    if (width <= 0 || height <= 0)
        return D3DERR_INVALIDCALL;

    D3DLOCKED_RECT locked{};
    if (surface->LockRect(&locked, &area, D3DLOCK_READONLY) != D3D_OK || !locked.pBits)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch;
        uint8_t* out = &pixels[size_t(y) * width * 4];
        std::memcpy(out, row, size_t(width) * 4);
        if (desc.Format == D3DFMT_X8R8G8B8)
            for (int x = 0; x < width; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    surface->UnlockRect();

    // A8R8G8B8 in memory is B, G, R, A: the BMP file's own 32-bit order.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
    if (!image)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> file(size_t(width) * height * 4 + 256);
    SDL_RWops* stream = SDL_RWFromMem(file.data(), int(file.size()));
    const char* previous = SDL_GetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT);
    const std::string kept = previous ? previous : "";
    SDL_SetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT, "1");
    const int saved = stream ? SDL_SaveBMP_RW(image, stream, 0) : -1;
    SDL_SetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT, previous ? kept.c_str() : "0");
    const Sint64 written = stream ? SDL_RWtell(stream) : -1;
    if (stream)
        SDL_RWclose(stream);
    SDL_FreeSurface(image);
    if (saved != 0 || written <= 0)
        return D3DERR_INVALIDCALL;
    ID3DXBuffer* result = nullptr;
    if (D3DXCreateBuffer(DWORD(written), &result) != D3D_OK)
        return D3DERR_INVALIDCALL;
    std::memcpy(result->GetBufferPointer(), file.data(), size_t(written));
    *buffer = result;
    return D3D_OK;
}

} // namespace Tevra
