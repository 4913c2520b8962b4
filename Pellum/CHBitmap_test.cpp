/*
 * Drives bitmaps, file loading, cursors, fonts and raster transfers through the Windows-style
 * calls and checks the results in raw pixel memory. Headers are built either as structures for
 * CreateDIBSection or as file bytes for LoadImageA. Expected pixel positions depend on the sign of
 * the height: positive stores the bottom row first, negative the top row. Where a bitmap is
 * selected into a device context, the context is released before the bitmap is deleted.
 */
#include "Pellum/CHBitmap.h"
#include "Pellum/FilesTestSupport.h"
#include "Pellum/GdiObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Has room for a single colour and leaves biClrUsed at 0, so it suits depths without a colour
// table: 16, 24 and 32 here.
BITMAPINFO Info(LONG width, LONG height, WORD bits)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, bits, 0, 0, 0, 0, 0, 0};
    return info;
}

TEST(DIBSections, LayoutAndMasks)
{
    BITMAPINFO info = Info(3, 2, 24);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    DIBSECTION ds;
    ASSERT_EQ(GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
    // 3 pixels of 3 bytes make 9, padded to a multiple of 4.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_TRUE(DeleteObject(bmp));

    info = Info(4, -4, 16);
    bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_EQ(GetObjectA(bmp, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBitfields[0], 0x7C00u);
    EXPECT_EQ(ds.dsBitfields[1], 0x03E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    // The height was given as -4 and is reported without its sign.
    EXPECT_EQ(ds.dsBm.bmHeight, 4);
    DeleteObject(bmp);

    info = Info(-1, 4, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // bits still pointed at the previous bitmap's pixels, so null here shows that the failed call
    // reset it.
    EXPECT_EQ(bits, nullptr);
}

TEST(DIBSections, PaletteColoursOnDefaultPaletteAreBlack)
{
    HDC dc = GetDC(nullptr);
    // BITMAPINFO declares only one colour, so this layout puts 256 indices directly after the
    // header, where bmiColors begins. With biClrUsed 0 at 8 bits, CreateDIBSection reads the full
    // 256.
    struct {
        BITMAPINFOHEADER header;
        WORD indices[256];
    } info{};
    info.header = BITMAPINFOHEADER{40, 2, 2, 1, 8, 0, 0, 0, 0, 0, 0};
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    THandleRef<CHBitmap> b(bmp, kHandleBitmap);
    ASSERT_EQ(b->ColourCount(), 256u);
    // The indices are all 0, and looking them up in the context's default palette gives opaque
    // black.
    EXPECT_EQ(b->Image().GetPalette()[0], 0xFF000000u);
    EXPECT_EQ(b->Image().GetPalette()[255], 0xFF000000u);
    DeleteObject(bmp);
    ReleaseDC(nullptr, dc);
}

TEST(DIBSections, PatBltIntoBottomUpBitmapKeepsRowOrder)
{
    BITMAPINFO info = Info(4, 4, 32);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // 4 rows of 4 pixels at 4 bytes each.
    std::memset(bits, 0, 64);
    HDC dc = GetDC(nullptr);
    SelectObject(dc, bmp);
    HBRUSH red = CreateSolidBrush(0xFFFF0000u);
    SelectObject(dc, red);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 1, PATCOPY)); // the top row
    auto* pixels = static_cast<uint32_t*>(bits);
    EXPECT_EQ(pixels[12] & 0xFFFFFF, 0xFF0000u); // stored last in a bottom-up bitmap
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
    // Also takes the red brush out of the context before it is deleted below. With the null brush
    // PatBlt succeeds but leaves the pixels alone.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    std::memset(bits, 0, 64);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(pixels[5], 0u);
    ReleaseDC(nullptr, dc);
    DeleteObject(red);
    DeleteObject(bmp);
}

// Writes the low byte first, whatever the host's byte order, and works at unaligned offsets such
// as 2. The vector must already reach at + 4, as the index is not checked.
void Put32(std::vector<uint8_t>& v, size_t at, UInt32 x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// Makes a 24-bit BMP with a 14-byte file header, a 40-byte info header and padded rows. A 3 by 2
// image has rows of 12 bytes, so 54 + 24 = 78 bytes in total. The width must not be negative; a
// negative height only affects the header field.
std::vector<uint8_t> Bmp24(int width, int height)
{
    size_t row = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> v(54 + row * size_t(std::abs(height)), 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, UInt32(v.size()));
    Put32(v, 10, 54);
    Put32(v, 14, 40);
    Put32(v, 18, UInt32(width));
    Put32(v, 22, UInt32(height));
    v[26] = 1;
    v[28] = 24;
    // Bytes numbered by their offset make a shifted or misaligned copy show up in the comparison.
    for (size_t i = 54; i < v.size(); ++i)
        v[i] = uint8_t(i);
    return v;
}

// The stream is a temporary, so the file is flushed and closed before the load starts. Only the
// bare file name is passed on, which means the loader must find it in the folder that GameFolders
// set up.
HANDLE LoadFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return LoadImageA(nullptr, path.filename().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

TEST(LoadImage, BitmapFromFileAndMalformedFiles)
{
    GameFolders folders;
    std::vector<uint8_t> good = Bmp24(3, 2);
    HANDLE bmp = LoadFile(folders.root() / "good.bmp", good);
    ASSERT_NE(bmp, nullptr);
    DIBSECTION ds;
    GetObjectA(bmp, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(std::memcmp(ds.dsBm.bmBits, good.data() + 54, 24), 0);
    DeleteObject(bmp);

    EXPECT_EQ(LoadImageA(nullptr, "missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // Keeps both headers but drops the last 5 of the 24 pixel bytes.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> pastEnd = good;
    Put32(pastEnd, 10, 0x7FFFFFF0);
    std::vector<uint8_t> negativeWidth = Bmp24(3, 2);
    Put32(negativeWidth, 18, UInt32(-3));
    std::vector<uint8_t> absurd = Bmp24(3, 2);
    // A height of 0x40000000 is far above the 32768 that CHBitmap accepts.
    Put32(absurd, 22, 0x40000000);
    // 30 bytes end inside the info header, which runs to byte 54.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 30);
    // A bare 40-byte header claiming 30000 x 30000 at 32 bits: refused before
    // the 3.6 GB section is allocated.
    std::vector<uint8_t> huge(40, 0);
    Put32(huge, 0, 40);
    // 30000 is below CHBitmap's limit of 32768, so the refusal has to come from the loader and not
    // from the bitmap's own size check.
    Put32(huge, 4, 30000);
    Put32(huge, 8, 30000);
    huge[12] = 1;
    huge[14] = 32;
    std::vector<uint8_t> oddBits = Bmp24(3, 2);
    // The low byte alone is 16, a supported depth, so a loader that read only one byte of the
    // field would accept this file.
    oddBits[28] = 0x10; // 272 bits per pixel
    oddBits[29] = 0x01;
    std::vector<uint8_t> fourBitShort = Bmp24(3, 2000);
    fourBitShort[28] = 4;
    // At 4 bits a 3-pixel row takes 4 bytes, so 2000 rows need 8000. The file has its headers, 64
    // bytes for 16 colours and only 10 more.
    fourBitShort.resize(54 + 64 + 10);
    const std::pair<const char*, std::vector<uint8_t>*> cases[] = {{"truncated", &truncated},
                                                                    {"pastEnd", &pastEnd},
                                                                    {"negativeWidth", &negativeWidth},
                                                                    {"absurd", &absurd},
                                                                    {"headerOnly", &headerOnly},
                                                                    {"huge", &huge},
                                                                    {"oddBits", &oddBits},
                                                                    {"fourBitShort", &fourBitShort}};
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(LoadFile(folders.root() / (std::string(name) + ".bmp"), *bytes), nullptr) << name;
}

// The ids are integers passed in the name pointer, not addresses of text. Loading the same id
// twice gives two handles, and both must be closed.
TEST(Cursors, StandardIdsAndSetCursor)
{
    HANDLE arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(32512)));
    HANDLE again = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(32512)));
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, again);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(32649))), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(1))), nullptr);
    THandleRef<CHCursor> wait(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(32514))), kHandleCursor);
    ASSERT_TRUE(wait);
    // SetCursor returns the previous cursor, so this puts the state at none, whatever ran before.
    SetCursor(nullptr);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(arrow), arrow);
    // Leaves no cursor set before the handles are closed.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    CloseHandle(wait->GetHandle());
    CloseHandle(arrow);
    CloseHandle(again);
}

// A height of -12 comes out as size 16. The top byte of a colour picks its meaning: 0x01 looks up
// a palette index, black in this palette; 0x02 is dropped, leaving the plain colour; 0xFF passes
// through unchanged.
TEST(Fonts, SizeAndPaletteColours)
{
    THandleRef<CHFont> font(CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva"), kHandleFont);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size, 16);
    CloseHandle(font->GetHandle());
    THandleRef<CHPalette> empty(GetStockObject(DEFAULT_PALETTE), kHandlePalette);
    EXPECT_EQ(ResolveColour(0x01000003u, empty.Get()), 0xFF000000u);
    EXPECT_EQ(ResolveColour(0x02123456u, nullptr), 0x123456u);
    EXPECT_EQ(ResolveColour(0xFF123456u, nullptr), 0xFF123456u);
}

} // namespace

namespace {

// Owns a 2-pixel-wide 32-bit bitmap and a context with it selected. pixels points into the
// bitmap's own memory, so it is valid only while the Surface lives.
struct Surface {
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
    HDC dc = nullptr;
    explicit Surface(LONG height)
    {
        BITMAPINFO info = Info(2, height, 32);
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        dc = GetDC(nullptr);
        SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        // The bitmap is still selected into the context, so the context goes first.
        ReleaseDC(nullptr, dc);
        DeleteObject(bitmap);
    }
};

// Expected values follow bit by bit: 0x0F and 0x3C give 0x0C, 0x0F or 0x30 gives 0x3F, and
// 0x00220326 keeps destination bits where the source is clear, 0xF0 and 0x3C giving 0x30.
// ROP_MAKEMASK ignores the destination: background pixels turn black, others white.
TEST(BitmapTransfer, RasterOperationsAndInvert)
{
    const struct {
        DWORD rop;
        uint32_t src, dst, expected;
    } cases[] = {
        {SRCCOPY, 0xFF123456u, 0xFF000000u, 0xFF123456u},
        {SRCAND, 0xFF0F0F0Fu, 0xFF3C3C3Cu, 0xFF0C0C0Cu},
        {SRCPAINT, 0xFF0F0F0Fu, 0xFF303030u, 0xFF3F3F3Fu},
        {0x00220326u, 0xFF0F0F0Fu, 0xFF3C3C3Cu, 0xFF303030u},
        {ROP_MAKEMASK, 0xFFFFFFFFu, 0xFF123456u, 0xFF000000u}, // the source background colour
        {ROP_MAKEMASK, 0xFF00FF00u, 0xFF123456u, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        Surface src(-2), dst(-2);
        for (int i = 0; i < 4; ++i) {
            src.pixels[i] = c.src;
            dst.pixels[i] = c.dst;
        }
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop));
        // The last pixel is checked, which shows that the transfer covered the whole 2 by 2 area.
        EXPECT_EQ(dst.pixels[3] & 0xFFFFFF, c.expected & 0xFFFFFF) << std::hex << c.rop; // 32-bit DIBs keep no alpha
    }
    Surface s(2);
    std::memset(s.pixels, 0, 16);
    // Right and bottom are exclusive, so this covers row 1 only. With 2 pixels per row, that row
    // is pixels 0 and 1, and the untouched top row starts at pixel 2.
    RECT bottomRow{0, 1, 2, 2};
    EXPECT_TRUE(InvertRect(s.dc, &bottomRow));
    EXPECT_EQ(s.pixels[0] & 0xFFFFFF, 0xFFFFFFu); // bottom-up: the bottom row is stored first
    EXPECT_EQ(s.pixels[2] & 0xFFFFFF, 0u);
}

} // namespace
