/*
 * Tests the level-size rule, the reading of stored texture blocks and the bitmap loader against
 * data built in memory. Block writes a numbered pattern in file order and LevelBytes cuts the
 * expected part back out, so misplaced reads show up as wrong bytes. The marker NEXT after a block
 * shows whether the file position ended exactly behind it. TexBlockFile works without device
 * objects, TexLevels reads real levels back, and TexBitmap writes its files below a temporary
 * root.
 */
#include "ry2api/ry3d/rytexlevel.h"

#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The record is zeroed apart from these fields, so it has no hardware record. It serves as a
// description of stored data, not as a texture to fill.
RyTexture Stored(uint32_t type, uint16_t w, uint16_t h, uint8_t levels, bool cube = false)
{
    RyTexture t{};
    t.format = type;
    t.width = w;
    t.height = h;
    t.levels = levels;
    t.flags = cube ? RY_TEX_FLAG_CUBE : 0;
    return t;
}

// Each level's bytes numbered after the level (and face) so a misplaced
// read shows.
std::string Block(const RyTexture& s, bool withTrailer = true)
{
    std::string b(RY_TEX_BLOCK_HEADER, char(0xAA));
    const uint32_t faces = (s.flags & RY_TEX_FLAG_CUBE) ? 6 : 1;
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < s.levels; ++l) {
            const size_t size = size_t(RyTexLevelSize(s.format, s.width, s.height, l));
            // Face, level and position each shift the value: byte 3 of face 1, level 2 is 40 + 14
            // + 39 = 93. The header and the palette use constant fillers instead.
            for (size_t i = 0; i < size; ++i)
                b.push_back(char(f * 40 + l * 7 + i * 13));
        }
    b.append(RyTexBlockPaletteBytes(s.format), char(0x55));
    if (withTrailer)
        b += "NEXT";
    return b;
}

// Walks the faces and levels in the same order as Block, adding up sizes until the wanted level is
// reached.
std::string LevelBytes(const std::string& block, const RyTexture& s, uint32_t face, uint32_t level)
{
    size_t at = RY_TEX_BLOCK_HEADER;
    const uint32_t faces = (s.flags & RY_TEX_FLAG_CUBE) ? 6 : 1;
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < s.levels; ++l) {
            const size_t size = size_t(RyTexLevelSize(s.format, s.width, s.height, l));
            if (f == face && l == level)
                return block.substr(at, size);
            at += size;
        }
    return {};
}

TEST(TexLevelSize, RuleByTypeAndLevel)
{
    struct Case {
        uint32_t type, w, h;
        std::vector<uint64_t> sizes;
    } cases[] = {
        {1, 8, 8, {32, 8, 8, 8}},            // the 2 x 2 and 1 x 1 levels are one block
        {2, 16, 4, {32, 16, 8}},
        {6, 8, 8, {64, 16, 16}},
        {7, 4, 1, {16, 0, 0}},               // a side shifted to 0 is empty
        {11, 2, 2, {16, 4}},
        {8, 2, 2, {32, 8}},
        {9, 2, 2, {64, 16}},
        {12, 4, 4, {16, 4}},
        {13, 4, 4, {8, 2}},
        {14, 4, 4, {32, 8}},
        {16, 64, 64, {0, 0}},                // no size rule
        {103, 64, 64, {0, 0}},
    };
    // Worked case: type 1 at 8 x 8 gives 64 * 4 / 8 = 32 bytes, then 8 for each smaller level,
    // since sides below 4 count as 4. The size lists end before a block type could reach 0,
    // because its levels never do.
    for (const Case& c : cases)
        for (uint32_t l = 0; l < c.sizes.size(); ++l)
            EXPECT_EQ(RyTexLevelSize(c.type, c.w, c.h, l), c.sizes[l]) << "type " << c.type << " level " << l;
    EXPECT_EQ(RyTexBlockPaletteBytes(12), 512u);
    EXPECT_EQ(RyTexBlockPaletteBytes(13), 32u);
    EXPECT_EQ(RyTexBlockPaletteBytes(7), 0u);
}

TEST(TexLevelSize, BlockDescriptionsThatCannotBeStored)
{
    // The expected sums are header plus levels plus palette. Type 1 at 8 x 8 has 32 + 8 + 8 + 8 =
    // 56 bytes of levels, the 2 x 2 cube map 6 * (16 + 4). Type 16 has no size rule, so just the
    // 128 header bytes remain.
    struct Case {
        RyTexture s;
        uint64_t bytes;
    } cases[] = {
        {Stored(1, 8, 8, 4), 128 + 56},
        {Stored(7, 2, 2, 2, true), 128 + 6 * 20},
        {Stored(12, 2, 2, 1), 128 + 4 + 512},
        {Stored(0, 8, 8, 1), 0},
        {Stored(116, 8, 8, 1), 0},
        {Stored(7, 0, 8, 1), 0},
        {Stored(7, 16385, 1, 1), 0},
        {Stored(7, 8, 8, 5), 0},     // 8 x 8 has 4 levels at most
        {Stored(7, 8, 4, 1, true), 0},
        {Stored(16, 64, 64, 7), 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyTexBlockBytes(&c.s), c.bytes) << c.s.format << " " << c.s.width << "x" << c.s.height;
}

// Blocks read from memory files into records without device objects.
class TexBlockFile : public ::testing::Test {
protected:
    // The handle is also kept in the fixture, so TearDown closes the file when an ASSERT leaves
    // the test early.
    uint32_t Open(std::string& bytes) { return handle_ = RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0); }
    void TearDown() override
    {
        if (handle_)
            RyFileClose(handle_);
    }
    uint32_t handle_ = 0;
};

TEST_F(TexBlockFile, SkippedBlocksConsumeHeaderLevelsAndPalette)
{
    // The cases cover both palette sizes, a cube map and a type whose levels are empty. For type
    // 13 at 4 x 4 the levels take 8, 2 and 0 bytes, as the last one rounds down from 4 bits.
    const RyTexture cases[] = {Stored(1, 16, 16, 5), Stored(12, 8, 8, 4), Stored(13, 4, 4, 3),
                               Stored(7, 4, 4, 3, true), Stored(16, 32, 32, 2)};
    for (const RyTexture& s : cases) {
        std::string bytes = Block(s);
        const uint32_t f = Open(bytes);
        ASSERT_NE(f, 0u);
        // A null destination is allowed here because skip is set; without skip it would be
        // refused.
        EXPECT_TRUE(RyTexReadBlock(f, &s, nullptr, 0, true));
        char next[4];
        ASSERT_EQ(RyFileRead(f, next, 4), 4);
        EXPECT_EQ(std::string(next, 4), "NEXT") << "type " << s.format;
        RyFileClose(f);
        // The file is already closed, so the handle is cleared to keep TearDown from closing it a
        // second time.
        handle_ = 0;
    }
}

TEST_F(TexBlockFile, ABlockLongerThanTheFileReadsNothing)
{
    const RyTexture s = Stored(7, 16, 16, 3);
    std::string bytes = Block(s, false);
    // The block needs 128 + 1024 + 256 + 64 = 1472 bytes and the file now holds 1471. One missing
    // byte has to be enough for a refusal.
    bytes.pop_back();
    const uint32_t f = Open(bytes);
    RyTexture created = Stored(7, 16, 16, 3);
    EXPECT_FALSE(RyTexReadBlock(f, &s, &created, 0, false));
    EXPECT_FALSE(RyTexReadBlock(f, &s, nullptr, 0, true));
    // Position 0 shows that both refusals came before the header was read.
    EXPECT_EQ(RyFileGetPos(f), 0);
    // An 8 x 8 texture has 4 levels at most, so 9 fails on the description alone, whatever the
    // file holds.
    const RyTexture bad = Stored(7, 8, 8, 9);
    EXPECT_FALSE(RyTexReadBlock(f, &bad, nullptr, 0, true));
    EXPECT_EQ(RyFileGetPos(f), 0);
}

class TexLevels : public ry::test::TexDeviceTest {};

TEST_F(TexLevels, BlocksReadBackByteForByte)
{
    struct Case {
        RyTexture stored;
    } cases[] = {{Stored(1, 16, 16, 5)}, {Stored(6, 8, 8, 4)}, {Stored(7, 8, 4, 4)}, {Stored(7, 4, 4, 3, true)}};
    for (const Case& c : cases) {
        const RyTexture& s = c.stored;
        std::string bytes = Block(s);
        const uint32_t f = RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0);
        RyTexture* t = RyTexCreate(int32_t(s.format), s.width, s.height, 0, s.levels, (s.flags & RY_TEX_FLAG_CUBE) != 0,
                                   false, 0, nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        // Without a device texture the levels would merely be consumed and the read would still
        // return true, so this is checked before the block is read.
        ASSERT_NE(t->hardwareRecord->deviceTexture, nullptr) << "type " << s.format;
        ASSERT_EQ(t->levels, s.levels);
        EXPECT_TRUE(RyTexReadBlock(f, &s, t, 0, false));
        // A cleared flag shows that RyTexReadBlock got as far as unlocking the levels, which the
        // read-back below relies on.
        EXPECT_EQ(t->flags & RY_TEX_FLAG_LEVELS_LOCKED, 0u);
        char next[4];
        ASSERT_EQ(RyFileRead(f, next, 4), 4);
        EXPECT_EQ(std::string(next, 4), "NEXT");
        const uint32_t faces = (s.flags & RY_TEX_FLAG_CUBE) ? 6 : 1;
        for (uint32_t face = 0; face < faces; ++face)
            for (uint32_t l = 0; l < s.levels; ++l) {
                // Level 3 of the 8 x 4 case is 1 x 0, so the expected string there has no bytes.
                const std::string want = LevelBytes(bytes, s, face, l);
                EXPECT_EQ(ReadLevel(t, l, face, want.size()), want)
                    << "type " << s.format << " face " << face << " level " << l;
            }
        RyFileClose(f);
        RyTexDestroy(t);
    }
}

TEST_F(TexLevels, DroppedLevelsArePassedOver)
{
    const RyTexture s = Stored(1, 32, 32, 6);
    std::string bytes = Block(s);
    const uint32_t f = RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0);
    // The texture is created with the sides of stored level 2, 32 >> 2 = 8, and the 4 levels that
    // remain after dropping 2 of 6.
    RyTexture* t = RyTexCreate(1, 8, 8, 0, 4, false, false, 0, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(RyTexReadBlock(f, &s, t, 2, false));
    for (uint32_t l = 0; l < 4; ++l) {
        // Created level l has to hold stored level l + 2, because the two largest were passed
        // over.
        const std::string want = LevelBytes(bytes, s, 0, l + 2);
        EXPECT_EQ(ReadLevel(t, l, 0, want.size()), want) << l;
    }
    char next[4];
    ASSERT_EQ(RyFileRead(f, next, 4), 4);
    EXPECT_EQ(std::string(next, 4), "NEXT");
    RyFileClose(f);

    // A drop larger than the stored levels passes over all of them.
    std::string again = Block(s);
    const uint32_t g = RyFileMemOpen(again.data(), uint32_t(again.size()), 0);
    // The drop is cut to the 6 stored levels, which leaves none for the texture; the marker check
    // shows that the file still moved past the whole block.
    EXPECT_TRUE(RyTexReadBlock(g, &s, t, 99, false));
    ASSERT_EQ(RyFileRead(g, next, 4), 4);
    EXPECT_EQ(std::string(next, 4), "NEXT");
    RyFileClose(g);
}

TEST_F(TexLevels, SharedRecordsSeeThePixelsAfterOneGoes)
{
    const uint8_t id[16] = {7, 7, 7};
    RyTexture* a = RyTexCreate(7, 4, 4, 0, 1, false, false, 0, id, nullptr);
    RyTexture* b = RyTexCreate(7, 4, 4, 0, 1, false, false, 0, id, nullptr);
    ASSERT_TRUE(a && b);
    // Creating both textures with the same id makes them share one hardware record, with a
    // reference count of 2.
    ASSERT_EQ(a->hardwareRecord, b->hardwareRecord);
    EXPECT_EQ(a->hardwareRecord->referenceCount, 2);
    auto* bits = static_cast<uint8_t*>(RyTexLockLevel(a, 0, 0));
    ASSERT_NE(bits, nullptr);
    // Level 0 is 4 x 4 texels of 4 bytes, 64 in all. The largest value, 63 * 3 = 189, still fits a
    // byte, so the values are all distinct.
    for (int i = 0; i < 64; ++i)
        bits[i] = uint8_t(i * 3);
    RyTexUnlockLevels(a);
    // Destroying one owner must only lower the count to 1; the pixels are then read through the
    // other.
    RyTexDestroy(a);
    EXPECT_EQ(b->hardwareRecord->referenceCount, 1);
    const std::string got = ReadLevel(b, 0, 0, 64);
    ASSERT_EQ(got.size(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(uint8_t(got[i]), uint8_t(i * 3));
}

// Bitmap files below a temporary data root.
class TexBitmap : public ::testing::Test {
protected:
    static std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
    static std::string Le16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
    // Builds the 14-byte file header and the 40-byte info header by hand. offsetDelta changes only
    // the declared pixel offset, not where the pixels really are, so a test can point it past the
    // end.
    static std::string Bitmap(int32_t w, int32_t h, uint32_t bits, const std::string& palette, const std::string& pixels,
                              int32_t offsetDelta = 0)
    {
        const uint32_t offset = uint32_t(54 + palette.size()) + uint32_t(offsetDelta);
        std::string b = "BM" + Le32(uint32_t(offset + pixels.size())) + Le32(0) + Le32(offset);
        b += Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bits) + Le32(0) +
             Le32(uint32_t(pixels.size())) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
        return b + palette + pixels;
    }
    ry::test::FileLayerRoot root_;
};

TEST_F(TexBitmap, RowsTurnTopDownAndPalettesSwapRedAndBlue)
{
    // 24 bits, 2 x 3, rows stored bottom-up.
    const std::string rows = "aaaaaa" "bbbbbb" "cccccc";
    // Each row is 2 pixels of 3 bytes, and the three rows have different letters, so the expected
    // string shows the reversed order with the middle row in place.
    root_.Write("img\\rgb.bmp", Bitmap(2, 3, 24, "", rows));
    RyImage image{};
    ASSERT_EQ(RyTexLoadBMP("img\\rgb.bmp", 1, &image), 1);
    EXPECT_EQ(image.format, 2u);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(image.levels, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pixels), 18), "cccccc" "bbbbbb" "aaaaaa");
    RyImageRelease(&image);

    std::string palette;
    // Only byte 0 varies with the index, and byte 2 is the constant 0xF0. After the exchange,
    // entry 9 must start with 0xF0 and have 9 in byte 2.
    for (int i = 0; i < 256; ++i)
        palette += std::string{char(i), char(0x10), char(0xF0), 0};
    root_.Write("img\\pal.bmp", Bitmap(4, 2, 8, palette, "ABCDEFGH"));
    ASSERT_EQ(RyTexLoadBMP("img\\pal.bmp", 0, &image), 1);
    EXPECT_EQ(image.format, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pixels), 8), "EFGHABCD");
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette[4 * 9 + 0], 0xF0);
    EXPECT_EQ(image.palette[4 * 9 + 2], 9);
    RyImageRelease(&image);
}

TEST_F(TexBitmap, OpenTestAndMissingFile)
{
    root_.Write("img\\one.bmp", Bitmap(1, 1, 32, "", "wxyz"));
    // With a null image the call reports only whether the file opens; the contents are not parsed.
    EXPECT_EQ(RyTexLoadBMP("img\\one.bmp", 0, nullptr), 1);
    EXPECT_EQ(RyTexLoadBMP("img\\none.bmp", 0, nullptr), 0);
    EXPECT_STREQ(ryTexErrorText, "Cannot open file: img\\none.bmp");
}

TEST_F(TexBitmap, MalformedFilesAreRefused)
{
    // 64 bytes are exactly 4 x 4 pixels at 32 bits, so those cases fail through the one property
    // they change; cutting to 63 leaves the pixels one byte short.
    const std::string px(64, 'p');
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"16 bits", Bitmap(4, 4, 16, "", px)},
        {"width 0", Bitmap(0, 4, 32, "", px)},
        {"negative height", Bitmap(4, -4, 32, "", px)},
        {"too wide", Bitmap(16385, 1, 8, std::string(1024, 0), px)},
        {"pixels past the end", Bitmap(4, 4, 32, "", px.substr(0, 63))},
        {"offset past the end", Bitmap(4, 4, 32, "", px, 100000)},
        {"palette cut", Bitmap(2, 2, 8, "", "pppp")},
        {"header cut", Bitmap(4, 4, 32, "", px).substr(0, 30)},
        {"not a bitmap", "XX" + Bitmap(4, 4, 32, "", px).substr(2)},
    };
    for (const Case& c : cases) {
        // The palette case passes the pixel test, as 54 + 4 = 58 is the file size, and is refused
        // because a 1024-byte palette cannot fit before that end.
        root_.Write("img\\bad.bmp", c.file);
        RyImage image{};
        EXPECT_EQ(RyTexLoadBMP("img\\bad.bmp", 3, &image), 0) << c.what;
        // A refused file must leave no buffer behind, which also makes the release that follows do
        // nothing.
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        RyImageRelease(&image);
    }
}

} // namespace
