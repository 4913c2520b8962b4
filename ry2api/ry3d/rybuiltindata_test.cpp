/*
 * Checks the data carried in the image: the texture files have consistent DDS headers and sizes
 * and decode to the expected brightness, and the built-in font loads and ends in a texture with
 * visible pixels. Header checks read raw bytes at fixed DDS offsets through Le32, while pixel
 * checks decode with squish or read the font texture's alpha directly. The font loading test swaps
 * the shared material pool for an empty one and puts it back.
 */
#include "ry2api/ry3d/rybuiltindata.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Image {
    const unsigned char* bytes;
    unsigned int size;
    uint32_t side;
    uint32_t levels;
};

TEST(BuiltInImages, AreDxt1DdsFilesWithEveryLevel)
{
    const Image images[] = {
        {kRyDefaultTextureDds, kRyDefaultTextureDdsSize, 4, 1},
        {kRyBuiltInImage32Dds, kRyBuiltInImage32DdsSize, 32, 6},
        {kRyBuiltInImage128Dds, kRyBuiltInImage128DdsSize, 128, 8},
        {kRyBuiltInImage256Dds, kRyBuiltInImage256DdsSize, 256, 9},
    };
    for (const Image& im : images) {
        ASSERT_GE(im.size, 128u);
        // The fifth byte, '|', is 124, the low byte of the header size that follows the four-byte
        // magic.
        EXPECT_EQ(0, std::memcmp(im.bytes, "DDS |", 5)) << im.side;
        EXPECT_EQ(Le32(im.bytes + 12), im.side);   // height
        EXPECT_EQ(Le32(im.bytes + 16), im.side);   // width
        EXPECT_EQ(Le32(im.bytes + 28), im.levels);
        EXPECT_EQ(0, std::memcmp(im.bytes + 84, "DXT1", 4));
        // Magic and header take 128 bytes, then each 4 x 4 block takes 8, and a level smaller than
        // 4 still fills one block. Side 32 gives 64 + 16 + 4 + 1 + 1 + 1 = 87 blocks, so 824
        // bytes.
        uint32_t expected = 128;
        for (uint32_t s = im.side, l = 0; l < im.levels; ++l, s = s > 1 ? s / 2 : 1)
            expected += ((s + 3) / 4) * ((s + 3) / 4) * 8;
        EXPECT_EQ(im.size, expected) << im.side;
    }
}

TEST(BuiltInImages, DefaultTextureIsWhiteAndTheSpotsFadeToTheRim)
{
    unsigned char rgba[4 * 4 * 4];
    squish::DecompressImage(rgba, 4, 4, kRyDefaultTextureDds + 128, squish::kDxt1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rgba[i * 4 + 0], 255);
        EXPECT_EQ(rgba[i * 4 + 3], 255);
    }

    std::vector<unsigned char> spot(32 * 32 * 4);
    squish::DecompressImage(spot.data(), 32, 32, kRyBuiltInImage32Dds + 128, squish::kDxt1);
    const int centre = spot[(16 * 32 + 16) * 4];
    const int corner = spot[0];
    EXPECT_GT(centre, 200);
    EXPECT_LT(corner, 30);
}

} // namespace

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/ry3d/ryqfonttext.h"

namespace {

TEST(BuiltInFont, LoadsThroughTheQuickFontReader)
{
    // The font's texture reader is not built yet, so no material is made for it:
    // with an empty pool the reader leaves the font without one.
    const RyMtlPool saved = ryMtlPool;
    ryMtlPool = RyMtlPool{};
    RyQFnt* font = RyBuiltInFontLoad();
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // later tests with the empty pool.
    ryMtlPool = saved;
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->glyphCount, 180u);
    EXPECT_EQ(font->codeCount, font->glyphCount);
    EXPECT_GT(font->cellHeight, 10.0f);
    EXPECT_GT(font->spaceWidth, 1.0f);
    ASSERT_NE(font->codes, nullptr);
    ASSERT_NE(font->glyphs, nullptr);
    for (uint32_t i = 1; i < font->codeCount; ++i)
        EXPECT_LT(font->codes[i - 1].values[0], font->codes[i].values[0]);
    // The space is glyph 32, the one the text drawing advances over.
    EXPECT_EQ(font->codes[0].values[0], uint16_t(' '));
    // The lookup gives a glyph number, not a position in codes: the space is entry 0 but glyph 32.
    EXPECT_EQ(RyQFontFindGlyph(font, ' '), 32u);
    EXPECT_NE(RyQFontFindGlyph(font, 'A'), 32u);
    EXPECT_EQ(font->codes[1].values[0], uint16_t('!'));
    for (uint32_t i = 0; i < font->glyphCount; ++i) {
        float g[3];
        std::memcpy(g, font->glyphs[i].words, sizeof(g));
        EXPECT_GE(g[0], 0.0f);
        EXPECT_LE(g[0] + g[2], 256.0f);
        EXPECT_LE(g[1] + font->cellHeight, 256.0f);
    }
}

TEST(BuiltInFont, EndsWithItsTextureFile)
{
    const uint32_t pixels = 256 * 256 * 4;
    ASSERT_GT(kRyBuiltInFontSize, 128 + pixels);
    // One level of four-byte pixels plus its header is 262272 bytes, counted back from the font's
    // end; the size check above keeps the pointer inside the array.
    const unsigned char* texture = kRyBuiltInFont + kRyBuiltInFontSize - 128 - pixels;
    EXPECT_EQ(0, std::memcmp(texture, "DDS |", 5));
    EXPECT_EQ(Le32(texture + 12), 256u);
    EXPECT_EQ(Le32(texture + 16), 256u);
    EXPECT_TRUE(Le32(texture + 80) & 0x40);
    uint32_t covered = 0;
    for (uint32_t i = 0; i < 256 * 256; ++i)
        covered += texture[128 + i * 4 + 3] != 0;
    EXPECT_GT(covered, 1000u);
    // The description chunk follows the leading word and the reference.
    EXPECT_EQ(0, std::memcmp(kRyBuiltInFont + 8, "NFNT", 4));
}

} // namespace
