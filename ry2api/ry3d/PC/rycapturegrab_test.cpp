#include "ry2api/ryfmv/rycapture.h"

#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The frame capture's grab on the emulated device: the back buffer's colour
// reaches the capture's frame as bottom-up B, G, R bytes.
class CaptureGrabTest : public ry::test::TexDeviceTest {};

TEST_F(CaptureGrabTest, AClearedBackBufferArrivesAsItsBlueGreenAndRedBytes)
{
    {
        RyGLContextSection section;
        ASSERT_EQ(device_.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    }
    RyMemInit();
    std::vector<uint8_t> pixels(64 * 64 * 3 + 60, 0xEE);
    CaptureFrameDescriptor frame = {64, 64, 3, pixels.data()};
    EXPECT_EQ(RyCaptureGrabFrame(&frame), 1);
    for (size_t i = 0; i < 64 * 64; i += 97) {
        EXPECT_EQ(pixels[i * 3 + 0], 0x60) << i;
        EXPECT_EQ(pixels[i * 3 + 1], 0x40) << i;
        EXPECT_EQ(pixels[i * 3 + 2], 0x20) << i;
    }
    EXPECT_EQ(pixels[64 * 64 * 3], 0xEE); // nothing past the frame

    // The grab itself: a BMP with its pixels from byte 54.
    uint8_t* bmp = nullptr;
    const uint32_t size = RyScreenGrab(device_.device, 64, 64, &bmp);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(size, 54u + 64 * 64 * 4);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    RyMemFree(0, bmp);
}

} // namespace
