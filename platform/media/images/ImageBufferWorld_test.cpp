/*
 * Checks that a world made over an image buffer shares its memory, row bytes and bounds in the
 * matching pixel format, and that rows too short for the width are refused.
 */
#include "platform/media/images/ImageBufferWorld.h"

#include "platform/media/images/CImageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ImageBufferWorld, WorldsShareTheBuffersPixelsInTheMatchingFormat)
{
    // The buffers are 16 pixels wide and rowBytes is the tight row for each format: 2 bytes at 1
    // bit a pixel, 48 at 24 bits, 64 at 32 bits.
    struct Case {
        uint32_t format;
        uint32_t rowBytes;
        OSType world;
    } cases[] = {
        {1, 2, k1MonochromePixelFormat},
        {4, 16, k8IndexedPixelFormat},
        {7, 32, k16LE555PixelFormat},
        {8, 32, k16LE555PixelFormat},
        {10, 48, k24BGRPixelFormat},
        {3, 64, k32BGRAPixelFormat},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(c.rowBytes * 8);
        CImageBuffer buffer(16, 8, c.format, c.rowBytes, pixels.data());
        GWorldPtr world = NewGWorldForImageBuffer(buffer);
        // Ends the test on null, since the checks below dereference the world.
        ASSERT_NE(world, nullptr) << "format " << c.format;
        EXPECT_EQ(world->pixelFormat, c.world) << "format " << c.format;
        EXPECT_EQ(world->baseAddress, pixels.data());
        EXPECT_EQ(world->rowBytes, c.rowBytes);
        EXPECT_EQ(world->bounds.right, 16);
        EXPECT_EQ(world->bounds.bottom, 8);
        DisposeGWorld(world);
    }
}

TEST(ImageBufferWorld, RowsTooShortForTheWidthGiveNoWorld)
{
    std::vector<uint8_t> pixels(64);
    CImageBuffer buffer(16, 1, 10, 47, pixels.data()); // 24-bit needs 48 bytes a row
    EXPECT_EQ(NewGWorldForImageBuffer(buffer), nullptr);
}

} // namespace
