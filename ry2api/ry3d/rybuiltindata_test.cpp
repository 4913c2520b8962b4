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
        EXPECT_EQ(0, std::memcmp(im.bytes, "DDS |", 5)) << im.side;
        EXPECT_EQ(Le32(im.bytes + 12), im.side);   // height
        EXPECT_EQ(Le32(im.bytes + 16), im.side);   // width
        EXPECT_EQ(Le32(im.bytes + 28), im.levels);
        EXPECT_EQ(0, std::memcmp(im.bytes + 84, "DXT1", 4));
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
