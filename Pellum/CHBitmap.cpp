/*
 * Builds device-independent bitmaps from Windows headers and gives access to their pixels as
 * top-first 32-bit rows. The constructor fills a DIBSECTION record and an image view over the same
 * pixel memory; a refused header leaves bmBits null, which IsValid reports and CreateDIBSection
 * turns into a null handle. Lock expands the stored rows into a work buffer and Unlock writes that
 * buffer back, so they are used as a pair, and Lock's readOnly choice holds until Unlock.
 */
#include "Pellum/CHBitmap.h"

#include "Pellum/GdiObjects.h"

#include <cstdlib>
#include <cstring>

namespace {

// A depth of 4 has a colour table but no pixel format here, so such a bitmap can be created and
// queried while Lock returns null for it.
uint32_t FormatOf(WORD bits)
{
    switch (bits) {
    case 1: return kPixelFormat1Bit;
    case 8: return kPixelFormatIndexed8;
    case 16: return kPixelFormatX1R5G5B5;
    case 24: return kPixelFormatRGB24;
    case 32: return kPixelFormatXRGB32;
    default: return kPixelFormatNone;
    }
}

// Refuses sizes whose pixels could not be addressed: the caller's numbers
// come from files.
constexpr int64_t kMaxDimension = 32768;

} // namespace

// A biClrUsed of 0 means the full table, and larger claims are cut to what the depth can index:
// 1000 at 8 bits gives 256. At 1 bit the field is ignored.
UInt32 CHBitmap::ColourTableEntries(const BITMAPINFOHEADER& h)
{
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return h.biClrUsed ? std::min<UInt32>(h.biClrUsed, 16) : 16;
    case 8: return h.biClrUsed ? std::min<UInt32>(h.biClrUsed, 256) : 256;
    default: return 0;
    }
}

// Rounds bits up to bytes, then bytes up to the alignment, which must not be 0. Width 3 at 24 bits
// is 72 bits, 9 bytes, and 12 when aligned to 4. The width is widened before abs because the most
// negative LONG has no positive counterpart.
size_t CHBitmap::RowSize(const BITMAPINFOHEADER& h, UInt32 alignment)
{
    size_t bytes = (size_t(h.biBitCount) * size_t(std::abs(int64_t(h.biWidth))) + 7) / 8;
    return (bytes + alignment - 1) / alignment * alignment;
}

CHBitmap::CHBitmap(const BITMAPINFOHEADER& header, const void* colours, size_t colourBytes, const void* pixels,
                   bool ownPixels, CHPalette* palette, HANDLE section, DWORD offset, UInt32 alignment)
    : CHObject(kHandleBitmap, CString())
{
    int64_t height = std::abs(int64_t(header.biHeight));
    // Returning here leaves the zeroed fSection, so IsValid is false. A negative height is
    // accepted and means top-down rows; a negative width is refused. The alignment test must
    // precede RowSize, which divides by it.
    if (header.biWidth <= 0 || header.biWidth > kMaxDimension || height > kMaxDimension || alignment == 0)
        return;
    size_t rowSize = RowSize(header, alignment);
    fSection.dsBm.bmWidth = header.biWidth;
    // Holds the height without its sign; the sign survives in dsBmih, where IsBottomUp reads it.
    fSection.dsBm.bmHeight = LONG(height);
    fSection.dsBm.bmWidthBytes = LONG(rowSize);
    fSection.dsBm.bmPlanes = header.biPlanes;
    fSection.dsBm.bmBitsPixel = header.biBitCount;
    fSection.dsBmih = header;
    switch (header.biBitCount) {
    case 16: fSection.dsBitfields[0] = 0x7C00; fSection.dsBitfields[1] = 0x03E0; fSection.dsBitfields[2] = 0x001F; break;
    case 32: fSection.dsBitfields[0] = 0xFF0000; fSection.dsBitfields[1] = 0xFF00; fSection.dsBitfields[2] = 0xFF; break;
    case 8:
    case 24: fSection.dsBitfields[0] = fSection.dsBitfields[1] = fSection.dsBitfields[2] = 255; break;
    default: break;
    }
    fSection.dshSection = section;
    fSection.dsOffset = offset;
    size_t total = rowSize * size_t(height);
    if (ownPixels || !pixels) {
        // At least one byte is kept so that a bitmap of height 0 still has a non-null bmBits and
        // counts as valid.
        fPixels.assign(std::max<size_t>(total, 1), 0);
        if (pixels)
            std::memcpy(fPixels.data(), pixels, total);
        fSection.dsBm.bmBits = fPixels.data();
    } else {
        // Borrowed pixels must outlive the bitmap, and Unlock writes into them unless the lock was
        // read-only.
        fSection.dsBm.bmBits = const_cast<void*>(pixels);
    }
    UInt32 entries = ColourTableEntries(header);
    // Entries that the supplied colour bytes do not reach stay opaque black when there is no
    // palette.
    fColours.assign(entries, 0xFF000000u);
    const auto* bytes = static_cast<const uint8_t*>(colours);
    for (UInt32 i = 0; i < entries && bytes; ++i) {
        if (palette) {
            if (colourBytes >= (i + 1) * 2)
                fColours[i] = PaletteLookup(palette, UInt16(bytes[i * 2] | (bytes[i * 2 + 1] << 8)));
            else
                fColours[i] = PaletteLookup(palette, 0xFFFF);
        } else if (colourBytes >= (i + 1) * 4) {
            // Table bytes run blue, green, red, and the fourth is ignored: 10 20 30 00 in hex
            // becomes 0xFF302010.
            fColours[i] = 0xFF000000u | (uint32_t(bytes[i * 4 + 2]) << 16) | (uint32_t(bytes[i * 4 + 1]) << 8) |
                          bytes[i * 4];
        }
    }
    if (!colours && palette)
        for (auto& c : fColours)
            c = PaletteLookup(palette, 0xFFFF);
    // Comes last because it hands over pointers into fPixels and fColours, which must have their
    // final size by then.
    fImage.Set(UInt32(header.biWidth), UInt32(height), FormatOf(header.biBitCount), UInt32(rowSize),
               fSection.dsBm.bmBits, UInt32(fColours.size()), fColours.empty() ? nullptr : fColours.data());
}

CHBitmap::~CHBitmap() = default;

uint32_t* CHBitmap::Lock(bool readOnly)
{
    if (!IsValid() || fImage.GetPixelFormat() == kPixelFormatNone)
        return nullptr;
    fReadOnly = readOnly;
    UInt32 w = fImage.GetWidth(), h = fImage.GetHeight();
    fWork.assign(size_t(w) * h, 0);
    for (UInt32 y = 0; y < h; ++y) {
        // For a bottom-up bitmap of height 4, top row 0 is stored row 3.
        UInt32 row = IsBottomUp() ? h - 1 - y : y;
        CImageBuffer::ReadPixels(fImage.GetPixelAddress(0, row), fImage.GetPixelFormat(), w, &fWork[size_t(y) * w],
                                 UInt32(fColours.size()), fColours.data());
    }
    return fWork.data();
}

void CHBitmap::Unlock()
{
    UInt32 w = fImage.GetWidth(), h = fImage.GetHeight();
    // Without a preceding Lock the buffer is empty and its size does not match, so nothing is
    // written. Clearing it below makes a second Unlock harmless in the same way.
    if (!fReadOnly && fWork.size() == size_t(w) * h)
        for (UInt32 y = 0; y < h; ++y) {
            UInt32 row = IsBottomUp() ? h - 1 - y : y;
            CImageBuffer::WritePixels(fImage.GetPixelAddress(0, row), fImage.GetPixelFormat(), w,
                                      &fWork[size_t(y) * w], UInt32(fColours.size()), fColours.data());
        }
    fWork.clear();
}

HBITMAP CreateDIBSection(HANDLE dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    // Cleared before the first check, so a failed call leaves the caller with null and not an old
    // pointer.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    CHPalette* palette = usage == DIB_PAL_COLORS ? DeviceContextPalette(dc) : nullptr;
    // The caller's table must really hold this many entries: 2 bytes each as palette indices,
    // otherwise 4, so 512 or 1024 bytes for 256 entries.
    UInt32 entries = CHBitmap::ColourTableEntries(info->bmiHeader);
    auto* bitmap = new CHBitmap(info->bmiHeader, info->bmiColors, entries * (palette ? 2 : 4), nullptr, true, palette,
                                section, offset, 4);
    if (!bitmap->IsValid()) {
        bitmap->Release();
        return nullptr;
    }
    if (bits)
        *bits = bitmap->Section().dsBm.bmBits;
    return bitmap->GetHandle();
}

int GetObjectA(HANDLE object, int size, void* out)
{
    THandleRef<CHBitmap> bitmap(object, kHandleBitmap);
    if (!bitmap || !out)
        return 0;
    // BITMAP is the first member of DIBSECTION, so a caller passing sizeof(BITMAP) gets just that
    // part. The return value is the number of bytes copied.
    int n = std::min<int>(size, int(sizeof(DIBSECTION)));
    std::memcpy(out, &bitmap->Section(), size_t(n));
    return n;
}
