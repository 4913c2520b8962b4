#pragma once

#include "Pellum/CHObject.h"
#include "platform/media/images/CImageBuffer.h"

#include <vector>

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
typedef HANDLE HBITMAP;
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u
#define BI_BITFIELDS 3u

class CHPalette;

// A device-independent bitmap: Windows row layout (bottom-up unless the
// height is negative), pixels owned or borrowed, a colour table of 0xAARRGGBB
// values.
class CHBitmap : public CHObject {
public:
    // colourCount entries follow the header in info (RGBQUADs, or 16-bit
    // palette indices with a palette). Pixels null: left zeroed.
    CHBitmap(const BITMAPINFOHEADER& header, const void* colours, size_t colourBytes, const void* pixels,
             bool ownPixels, CHPalette* palette, HANDLE section, DWORD offset, UInt32 rowAlignment);
    ~CHBitmap() override;

    bool IsValid() const { return fSection.dsBm.bmBits != nullptr; }
    LONG Width() const { return fSection.dsBm.bmWidth; }
    LONG Height() const { return fSection.dsBm.bmHeight; }
    bool IsBottomUp() const { return fSection.dsBmih.biHeight >= 0; }
    UInt32 RowBytes() const { return UInt32(fSection.dsBm.bmWidthBytes); }
    const DIBSECTION& Section() const { return fSection; }
    CImageBuffer& Image() { return fImage; }
    UInt32 ColourCount() const { return UInt32(fColours.size()); }

    // Rows in top-first order as 32-bit ARGB while locked; Unlock writes
    // them back unless read-only.
    uint32_t* Lock(bool readOnly);
    void Unlock();

    static UInt32 ColourTableEntries(const BITMAPINFOHEADER& header);
    static size_t RowSize(const BITMAPINFOHEADER& header, UInt32 alignment);

private:
    DIBSECTION fSection{};
    CImageBuffer fImage;
    std::vector<uint8_t> fPixels;
    std::vector<uint32_t> fColours;
    std::vector<uint32_t> fWork;
    bool fReadOnly = false;
};

HBITMAP CreateDIBSection(HANDLE dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
int GetObjectA(HANDLE object, int size, void* out);
