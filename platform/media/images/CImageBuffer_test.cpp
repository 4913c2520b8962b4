/*
 * Pins down the byte-level results of the CImageBuffer pixel readers and writers, the tables they
 * convert with, and the bounds checks of a buffer object. ReadPixels turns stored pixels into
 * 32-bit ARGB values, with alpha in the top byte, and WritePixels goes the other way; the
 * table-driven tests check the two directions separately, then chained as round trips. Buffers are
 * prefilled with a marker pattern wherever a skipped write has to show. The last tests build
 * buffer objects over local memory and check derived fields, edge coordinates and row sizes that
 * are too small.
 */
#include "platform/media/images/CImageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One stored pixel and the ARGB value that reading it must give.
struct ReadCase {
    uint32_t format;
    std::vector<uint8_t> bytes; // one pixel, memory order
    uint32_t argb;
};

// Low byte first, so a 16-bit pixel is laid out as a little-endian machine stores it: 0x8F1E
// becomes 0x1E, 0x8F.
std::vector<uint8_t> Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(CImageBufferTest, ReadsOnePixelOfEveryFormat)
{
    // Narrow channels are widened to 8 bits: in 0x8F1E the nibbles 8, F, 1, E become 88, FF, 11,
    // EE. Formats without alpha differ in what they report, so both cases are pinned: X4R4G4B4 and
    // R5G6B5 read alpha as 0, X1R5G5B5 and RGB24 as 0xFF. The None and Count rows expect 0, so an
    // unknown format must still overwrite the output.
    const ReadCase cases[] = {
        {kPixelFormatAlpha8, {0x7F}, 0x7F000000},
        {kPixelFormatGrey8, {0x40}, 0xFF404040},
        {kPixelFormatA4R4G4B4, Le16(0x8F1E), 0x88FF11EE},
        {kPixelFormatX4R4G4B4, Le16(0x8F1E), 0x00FF11EE},
        {kPixelFormatA1R5G5B5, Le16(0x8000), 0xFF000000},
        {kPixelFormatA1R5G5B5, Le16(0x7FFF), 0x00FFFFFF},
        {kPixelFormatX1R5G5B5, Le16(0x0421), 0xFF080808},
        {kPixelFormatR5G6B5, Le16(0xFFFF), 0x00FFFFFF},
        {kPixelFormatR5G6B5, Le16(0x0020), 0x00000400},
        {kPixelFormatRGB24, {0x11, 0x22, 0x33}, 0xFF332211},
        {kPixelFormatARGB32, Le32(0x12345678), 0x12345678},
        {kPixelFormatXRGB32, Le32(0x12345678), 0xFF345678},
        {kPixelFormatRGBA32, Le32(0x11223344), 0x44112233},
        {kPixelFormatRGBX32, Le32(0x11223344), 0xFF112233},
        {kPixelFormatARGB32Reversed, Le32(0x11223344), 0x44332211},
        {kPixelFormatABGR32, {0x11, 0x22, 0x33, 0x44}, 0x44112233},
        {kPixelFormatXBGR32, {0x11, 0x22, 0x33, 0x44}, 0xFF112233},
        {kPixelFormatLuminance8, {0x80}, 0xFF808080},
        {kPixelFormatNone, {0x12, 0x34}, 0},
        {kPixelFormatCount, {0x12, 0x34}, 0},
    };
    for (const ReadCase& c : cases) {
        // A value no case expects, so a reader that leaves the output alone fails the comparison.
        uint32_t out = 0xDEADBEEF;
        std::vector<uint8_t> bytes = c.bytes;
        // Padded to 16 bytes, the size of the widest pixel, so a reader that takes more than the
        // listed bytes stays inside the vector.
        bytes.resize(16);
        CImageBuffer::ReadPixels(bytes.data(), c.format, 1, &out);
        EXPECT_EQ(out, c.argb) << "format " << c.format;
    }
}

// One ARGB value and the exact bytes that writing it must leave.
struct WriteCase {
    uint32_t format;
    uint32_t argb;
    std::vector<uint8_t> bytes;
};

TEST(CImageBufferTest, WritesOnePixelOfEveryWritableFormat)
{
    // Reductions truncate: 0x08 becomes 8 × 31 / 255 = 0 in five bits but 8 × 63 / 255 = 1 in six,
    // hence 0x0020 for R5G6B5. Any non-zero alpha, even 0x01, sets the A1R5G5B5 bit. Alpha8 stores
    // the low byte of the value, not its top byte, and the unused X bits are written as zero.
    const WriteCase cases[] = {
        {kPixelFormatAlpha8, 0x12345678, {0x78}},
        {kPixelFormatA4R4G4B4, 0x88FF11EE, Le16(0x8F1E)},
        {kPixelFormatX4R4G4B4, 0x88FF11EE, Le16(0x0F1E)},
        {kPixelFormatA1R5G5B5, 0x01FFFFFF, Le16(0xFFFF)},
        {kPixelFormatA1R5G5B5, 0x00080808, Le16(0x0000)},
        {kPixelFormatX1R5G5B5, 0xFFFFFFFF, Le16(0x7FFF)},
        {kPixelFormatR5G6B5, 0xFF080808, Le16(0x0020)},
        {kPixelFormatRGB24, 0xFF332211, {0x11, 0x22, 0x33}},
        {kPixelFormatARGB32, 0x12345678, Le32(0x12345678)},
        {kPixelFormatXRGB32, 0x12345678, Le32(0x00345678)},
        {kPixelFormatRGBA32, 0x44112233, Le32(0x11223344)},
        {kPixelFormatRGBX32, 0x44112233, Le32(0x11223300)},
        {kPixelFormatABGR32, 0x44112233, {0x11, 0x22, 0x33, 0x44}},
        {kPixelFormatXBGR32, 0x44112233, {0x11, 0x22, 0x33, 0x00}},
        {kPixelFormatLuminance8, 0xFFFFFFFF, {0xFF}},
    };
    for (const WriteCase& c : cases) {
        // The 0xAA fill exposes bytes the writer skips, such as the fourth byte of XBGR32, which
        // must become 0x00.
        std::vector<uint8_t> bytes(c.bytes.size(), 0xAA);
        CImageBuffer::WritePixels(bytes.data(), c.format, 1, &c.argb);
        EXPECT_EQ(bytes, c.bytes) << "format " << c.format;
    }
}

TEST(CImageBufferTest, ReadOnlyAndUnknownFormatsWriteNothing)
{
    for (uint32_t format : {kPixelFormatNone, kPixelFormatGrey8, kPixelFormatARGB32Reversed, uint32_t(99)}) {
        // Room for the widest pixel, filled with a byte that does not occur in the value written,
        // so a write of that value would show.
        uint8_t bytes[16];
        std::memset(bytes, 0x5A, sizeof bytes);
        const uint32_t value = 0x11223344;
        CImageBuffer::WritePixels(bytes, format, 1, &value);
        for (uint8_t b : bytes)
            EXPECT_EQ(b, 0x5A) << "format " << format;
    }
}

TEST(CImageBufferTest, LosslessFormatsRoundTrip)
{
    // The exclusive-ors leave alpha and blue equal to i, red at 0xFF and green at 0; i = 1 gives
    // 0x01FF0001. Alpha and blue therefore run through all 256 levels.
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 256; ++i)
        values.push_back(i * 0x01010101u ^ (i << 8) ^ (0xFFu - i) << 16);
    for (uint32_t format : {kPixelFormatARGB32, kPixelFormatRGBA32, kPixelFormatABGR32, kPixelFormatRGBA16F,
                            kPixelFormatRGBA32F}) {
        // 16 bytes a pixel covers RGBA32F, the widest format in the list; narrower ones use only
        // the front of the row.
        std::vector<uint8_t> row(values.size() * 16);
        std::vector<uint32_t> back(values.size());
        CImageBuffer::WritePixels(row.data(), format, uint32_t(values.size()), values.data());
        CImageBuffer::ReadPixels(row.data(), format, uint32_t(values.size()), back.data());
        EXPECT_EQ(back, values) << "format " << format;
    }
    // Formats that drop alpha keep the colour and read alpha back as opaque.
    for (uint32_t format : {kPixelFormatXRGB32, kPixelFormatRGBX32, kPixelFormatXBGR32, kPixelFormatRGB24}) {
        std::vector<uint8_t> row(values.size() * 4);
        std::vector<uint32_t> back(values.size());
        CImageBuffer::WritePixels(row.data(), format, uint32_t(values.size()), values.data());
        CImageBuffer::ReadPixels(row.data(), format, uint32_t(values.size()), back.data());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(back[i], values[i] | 0xFF000000u) << "format " << format;
    }
    // The 4-bit formats expand exactly (v × 17); the 5- and 6-bit reductions
    // truncate, so those formats do not round-trip.
    for (uint32_t format : {kPixelFormatA4R4G4B4}) {
        // Covers every possible 16-bit pixel. Level v expands to v × 17, and v × 17 × 15 / 255 is
        // v again, so nothing is lost to truncation.
        std::vector<uint16_t> pixels(65536);
        for (uint32_t i = 0; i < 65536; ++i)
            pixels[i] = uint16_t(i);
        std::vector<uint32_t> argb(65536);
        std::vector<uint16_t> back(65536);
        CImageBuffer::ReadPixels(pixels.data(), format, 65536, argb.data());
        CImageBuffer::WritePixels(back.data(), format, 65536, argb.data());
        EXPECT_EQ(back, pixels) << "format " << format;
    }
}

TEST(CImageBufferTest, FloatFormatsClampOutOfRangeChannels)
{
    // Channels lie in memory as red, green, blue, alpha. Values below 0 and the NaN become 0, and
    // 2.0 becomes 0xFF. In-range values are rounded, not truncated: 0.5 gives 127.5 and so 0x80,
    // 0.25 gives 63.75 and so 0x40.
    const float row[8] = {-1.0f, 2.0f, 0.5f, 1.0f, __builtin_nanf(""), 0.0f, 1.0f / 255.0f, 0.25f};
    uint32_t out[2];
    CImageBuffer::ReadPixels(row, kPixelFormatRGBA32F, 2, out);
    EXPECT_EQ(out[0], 0xFF00FF80u);
    EXPECT_EQ(out[1], 0x40000001u);
}

TEST(CImageBufferTest, ConversionTablesTruncate)
{
    // Each entry is an integer division rounded down: from5[5] is 5 × 255 / 31 = 41 and from6[20]
    // is 20 × 255 / 63 = 80, while from6[21] is exactly 85. The dithering in CImageFilter depends
    // on this rounding.
    const PixelConversionTables& t = GetPixelConversionTables();
    EXPECT_EQ(t.to5[8], 0);
    EXPECT_EQ(t.to5[255], 31);
    EXPECT_EQ(t.to6[8], 1);
    EXPECT_EQ(t.from5[5], 41);
    EXPECT_EQ(t.from6[20], 80);
    EXPECT_EQ(t.from6[21], 85);
    EXPECT_EQ(t.from4[15], 255);
    EXPECT_FLOAT_EQ(t.unitFloats[255], 1.0f);
}

TEST(CImageBufferTest, OneBitRowsUseTwoEntryPalettesOnly)
{
    const uint8_t bits[1] = {0xA0}; // pixels 0 and 2 set
    uint32_t out[3];
    // A set bit picks entry 0 and a clear bit entry 1. With a palette of another size the entries
    // are ignored: set reads as opaque white and clear as opaque black.
    uint32_t two[2] = {0xFF112233, 0xFF445566};
    CImageBuffer::ReadPixels(bits, kPixelFormat1Bit, 3, out, 2, two);
    EXPECT_EQ(out[0], two[0]);
    EXPECT_EQ(out[1], two[1]);
    uint32_t three[3] = {1, 2, 3};
    CImageBuffer::ReadPixels(bits, kPixelFormat1Bit, 3, out, 3, three);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFF000000u);

    uint8_t target[1] = {0x0F};
    const uint32_t values[2] = {0xFF000000u, 0x12345678u};
    CImageBuffer::WritePixels(target, kPixelFormat1Bit, 2, values);
    EXPECT_EQ(target[0], 0x4F); // bit 7 cleared, bit 6 set, the rest untouched
}

TEST(CImageBufferTest, IndexedWritesOnlyMatchingValuesAndTheLastEqualEntryWins)
{
    // Entries 0 and 2 are equal, so the search result shows which one is kept: the value is stored
    // as index 2. White has no entry, and its byte keeps the old 9 instead of a nearest match.
    uint32_t palette[3] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF};
    uint8_t row[3] = {9, 9, 9};
    const uint32_t values[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF};
    CImageBuffer::WritePixels(row, kPixelFormatIndexed8, 3, values, 3, palette);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[1], 1);
    EXPECT_EQ(row[2], 9);
    uint32_t out[3];
    row[2] = 200; // beyond the palette
    CImageBuffer::ReadPixels(row, kPixelFormatIndexed8, 3, out, 3, palette);
    EXPECT_EQ(out[1], palette[1]);
    EXPECT_EQ(out[2], 0u);
}

TEST(CImageBufferTest, DescriptionDerivesFieldsFromTheFormat)
{
    struct Case {
        uint32_t format, bytes, alpha, channel, bits;
    };
    // Bits per pixel cannot be taken as bytes × 8: format 1 reports one byte but one bit. Format
    // 99 is unknown and must give zeros throughout. The null base address shows that the
    // description does not depend on having memory.
    const Case cases[] = {{1, 1, 0, 1, 1},  {3, 0, 0, 0, 0},   {5, 2, 4, 4, 16},  {9, 2, 0, 0, 16},
                          {10, 3, 0, 8, 24}, {13, 4, 8, 8, 32}, {16, 8, 16, 16, 64}, {17, 16, 32, 32, 128},
                          {99, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        CImageBuffer buffer(4, 4, c.format, 64, nullptr);
        EXPECT_EQ(buffer.GetBytesPerPixel(), c.bytes) << c.format;
        EXPECT_EQ(buffer.GetAlphaBits(), c.alpha) << c.format;
        EXPECT_EQ(buffer.GetChannelBits(), c.channel) << c.format;
        EXPECT_EQ(buffer.GetBitsPerPixel(), c.bits) << c.format;
    }
    CImageBuffer empty;
    EXPECT_EQ(empty.GetPalette(), nullptr);
    EXPECT_FALSE(empty.HasAlphaBits(0));
}

TEST(CImageBufferTest, PixelAccessStaysInsideTheBuffer)
{
    std::vector<uint16_t> pixels(4 * 3, 0);
    // Rows are 8 bytes, four 16-bit pixels, so (1, 2) lands at element 9. Column 4 and row 3 are
    // the first coordinates outside; column 4 must read 0 rather than wrap to the next row.
    CImageBuffer buffer(4, 3, kPixelFormatA1R5G5B5, 8, pixels.data());
    buffer.SetPixel(1, 2, 0xFFFFFFFF);
    EXPECT_EQ(pixels[2 * 4 + 1], 0xFFFF);
    EXPECT_EQ(buffer.GetPixel(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.GetPixel(4, 0), 0u);
    buffer.SetPixel(0, 3, 0xFFFFFFFF); // outside
    buffer.Fill(0xFF000000);
    for (uint16_t p : pixels)
        EXPECT_EQ(p, 0x8000);

    // Row bytes too small for a row: refused, memory untouched.
    std::vector<uint32_t> small(4, 0x5A5A5A5A);
    // Four 32-bit pixels need 16 bytes, and 12 are offered.
    CImageBuffer tooNarrow(4, 1, kPixelFormatARGB32, 12, small.data());
    EXPECT_FALSE(tooNarrow.IsAccessible());
    tooNarrow.Fill(0);
    tooNarrow.SetPixel(0, 0, 0);
    EXPECT_EQ(tooNarrow.GetPixel(0, 0), 0u);
    for (uint32_t p : small)
        EXPECT_EQ(p, 0x5A5A5A5Au);

    // 1-bit buffers: a row of 9 pixels needs 2 bytes.
    uint8_t bits[2] = {0, 0};
    CImageBuffer oneBit(9, 1, kPixelFormat1Bit, 2, bits);
    EXPECT_TRUE(oneBit.IsAccessible());
    // The top bit of a byte is its leftmost pixel, so pixel 8 is bit 7 of the second byte.
    oneBit.SetPixel(8, 0, 0xFFFFFFFF);
    EXPECT_EQ(bits[1], 0x80);
    EXPECT_EQ(oneBit.GetPixel(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(oneBit.GetPixel(7, 0), 0xFF000000u);
    EXPECT_FALSE(CImageBuffer(9, 1, kPixelFormat1Bit, 1, bits).IsAccessible());

    // A grey buffer reads one byte a pixel and ignores writes.
    uint8_t grey[2] = {0x10, 0x20};
    CImageBuffer greyBuffer(2, 1, kPixelFormatGrey8, 2, grey);
    EXPECT_EQ(greyBuffer.GetPixel(1, 0), 0xFF202020u);
    greyBuffer.Fill(0xFFFFFFFF);
    EXPECT_EQ(grey[0], 0x10);
}

} // namespace
