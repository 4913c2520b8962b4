/*
 * Loads bitmaps, icons and cursors in the manner of the Win32 calls and returns their handles. The
 * narrow-character functions convert the name and pass it to the wide ones, keeping numeric ids as
 * numbers. LoadImageW resolves a file name to a game path and hands bitmap bytes to
 * BitmapFromFileData, which checks the sizes the header claims against the bytes present before it
 * allocates. Standard cursors are made directly from their id, and failures come back as null.
 */
#include "Pellum/CHBitmap.h"
#include "Pellum/CHModule.h"
#include "Pellum/GamePath.h"
#include "Pellum/GdiObjects.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <span>
#include <vector>

namespace {

bool IsStandardCursor(UInt32 id)
{
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32640: case 32641:
    case 32642: case 32643: case 32644: case 32645: case 32646: case 32648: case 32650:
        return true;
    default:
        return false;
    }
}

// Built byte by byte, so neither the alignment of the data nor the byte order of the machine
// matters.
UInt32 Le32(const uint8_t* p)
{
    return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
}
UInt16 Le16(const uint8_t* p)
{
    return UInt16(p[0] | (p[1] << 8));
}

} // namespace

// A DIB from BMP bytes; null for anything malformed.
HANDLE BitmapFromFileData(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> file(data, size);
    size_t start = 0, pixelOffset = 0;
    // Data may start with the 14-byte file header or directly with the info header. From here on
    // offsets count from the info header, so a stored pixel offset of 54 becomes 40; 0 means that
    // none was given.
    if (file.size() >= 15 && file[0] == 'B' && file[1] == 'M') {
        UInt32 offBits = Le32(&file[10]);
        start = 14;
        pixelOffset = offBits > 14 ? offBits - 14 : 0;
    }
    if (file.size() < start + 40)
        return nullptr;
    const uint8_t* h = &file[start];
    size_t available = file.size() - start;
    BITMAPINFOHEADER header{Le32(h), LONG(Le32(h + 4)), LONG(Le32(h + 8)), Le16(h + 12), Le16(h + 14),
                            Le32(h + 16), Le32(h + 20), LONG(Le32(h + 24)), LONG(Le32(h + 28)), Le32(h + 32),
                            Le32(h + 36)};
    // Height may be negative, for rows stored top-down, so its size is tested, widened first
    // because the lowest LONG has no positive counterpart. The limits also keep the later products
    // small.
    if (header.biSize < 40 || header.biSize > available || header.biWidth <= 0 || header.biWidth > 32768 ||
        header.biHeight == LONG(0x80000000) || std::abs(int64_t(header.biHeight)) > 32768)
        return nullptr;
    UInt32 colours = 0;
    switch (header.biBitCount) {
    case 1: colours = 2; break;
    case 4: colours = header.biClrUsed ? header.biClrUsed : 16; break;
    case 8: colours = header.biClrUsed ? header.biClrUsed : 256; break;
    // With BI_BITFIELDS three colour masks of four bytes take the table's place, so they are
    // counted like colours.
    case 16: case 32: colours = header.biCompression == BI_BITFIELDS ? 3 : 0; break;
    default: break;
    }
    // Checked after biClrUsed has been taken from the file, which can claim any number.
    if (colours > 256)
        return nullptr;
    size_t tableOffset = header.biSize;
    size_t tableBytes = size_t(colours) * 4;
    if (tableOffset + tableBytes > available)
        return nullptr;
    WORD bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    // The file's own pixel bytes bound the section: refuse before allocating.
    size_t rowSize = CHBitmap::RowSize(header, 4);
    size_t rows = size_t(std::abs(int64_t(header.biHeight)));
    // With no stored offset the pixels are taken to follow the table: 256 colours give 40 + 1024 =
    // 1064.
    size_t offset = pixelOffset ? pixelOffset : ((40 + tableBytes + 3) / 4 * 4);
    // The order matters: offset is checked first so that the subtraction cannot wrap, and dividing
    // avoids a product that could overflow.
    if (offset > available || rows > (available - offset) / (rowSize ? rowSize : 1))
        return nullptr;
    bool isPalette = bits <= 8;
    CHBitmap* bitmap;
    try {
        bitmap = new CHBitmap(header, isPalette ? h + tableOffset : nullptr, isPalette ? tableBytes : 0, nullptr, true,
                              nullptr, nullptr, 0, 4);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The object can exist without a usable section, so it is given up through Release before null
    // is returned.
    if (!bitmap->IsValid()) {
        bitmap->Release();
        return nullptr;
    }
    if (bits != 4)
        std::memcpy(bitmap->Section().dsBm.bmBits, h + offset, rowSize * rows);
    return bitmap->GetHandle();
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags)
{
    // The type also indexes kResourceTypes below, which has entries for 0 to 2 only.
    if (type > IMAGE_CURSOR)
        return nullptr;
    if (!(flags & LR_LOADFROMFILE)) {
        static const UInt16 kResourceTypes[] = {2, 3, 1}; // RT_BITMAP, RT_ICON, RT_CURSOR
        const LPCWSTR resourceType = reinterpret_cast<LPCWSTR>(uintptr_t(kResourceTypes[type]));
        if (!instance || !FindResourceW(instance, name, resourceType))
            return nullptr;
        return nullptr; // a found resource would be read here; modules carry none
    }
    // A value below 0x10000 is a numeric resource id in pointer form, not the address of a path.
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000)
        return nullptr;
    std::string path;
    if (!Pellum::ResolveGamePath(CString(reinterpret_cast<const UniChar*>(name)), path))
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (type) {
    case IMAGE_BITMAP: return BitmapFromFileData(data.data(), data.size());
    case IMAGE_ICON: return (new CHIcon)->GetHandle();
    default: return (new CHCursor)->GetHandle();
    }
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    CWinResourceID id(name);
    // The number travels on as a pointer value, so LoadImageW can still tell it from a string.
    if (id.IsNumber())
        return LoadImageW(instance, reinterpret_cast<LPCWSTR>(uintptr_t(id.GetNumber())), type, cx, cy, flags);
    const CString& text = id.GetNameString();
    std::u16string wide(reinterpret_cast<const char16_t*>(text.GetUTF16()), text.GetLength());
    return LoadImageW(instance, wide.c_str(), type, cx, cy, flags);
}

HANDLE LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    // These ids belong to the system rather than a module, so they work with a null instance.
    // Other names go to the resource lookup, as the flags are 0.
    if (value < 0x10000 && IsStandardCursor(UInt32(value))) {
        CWinResourceID id;
        id.SetNumber(UInt32(value));
        return (new CHCursor(id))->GetHandle();
    }
    return LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, 0);
}

HANDLE LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    CWinResourceID id(name);
    if (id.IsNumber())
        return LoadCursorW(instance, reinterpret_cast<LPCWSTR>(uintptr_t(id.GetNumber())));
    const CString& text = id.GetNameString();
    std::u16string wide(reinterpret_cast<const char16_t*>(text.GetUTF16()), text.GetLength());
    return LoadCursorW(instance, wide.c_str());
}

HANDLE LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // LR_LOADFROMFILE is not set, so the name is looked up as a resource and not as a path.
    return LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
}
