/*
 * Exercises the drawing wrappers against real CImage frames: the alpha table, drawing a buffer
 * upright and flipped, cutting images out of a frame, and contexts begun on a world. The last test
 * also swaps a registered function for null and puts it back, which touches state shared by the
 * whole process.
 */
#include "platform/media/images/CGDrawing.h"

#include "host/system/Gestalt.h"
#include "platform/media/images/CImage.h"
#include "platform/media/images/CImageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CGDrawingTest, AlphaLayoutsFollowTheBufferFormat)
{
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatARGB32), uint32_t(kCGImageAlphaFirst));
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatA4R4G4B4), uint32_t(kCGImageAlphaFirst));
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatXRGB32), uint32_t(kCGImageAlphaNoneSkipFirst));
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatRGBA32), uint32_t(kCGImageAlphaLast));
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatRGBX32), uint32_t(kCGImageAlphaNoneSkipLast));
    EXPECT_EQ(CGAlphaInfoForFormat(kPixelFormatGrey8), uint32_t(kCGImageAlphaNone));
}

TEST(CGDrawingTest, DrawsABufferIntoAnImageContext)
{
    // Top row red, green; bottom row blue and a white with alpha 0, so each corner can be told
    // apart after drawing.
    std::vector<uint32_t> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};
    CImageBuffer buffer(2, 2, kPixelFormatARGB32, 8, pixels.data());
    CImage target(4, 4, 32, 1);
    CGContextRef context = target.CreateBitmapContext();
    ASSERT_NE(context, nullptr);
    // Context space runs upwards: y 0 is the bottom row, the picture stays upright.
    DrawImageBuffer(context, CGRectMake(0, 0, 2, 2), buffer, kCGInterpolationNone, false);
    const CImageBuffer& out = *target.GetImageBuffer();
    // The 2 by 2 picture sits at the bottom of a 4-row frame, so its top row lands in buffer row 2
    // and its bottom row in row 3.
    EXPECT_EQ(out.GetPixel(0, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(out.GetPixel(1, 3) & 0xFFFFFF, 0xFFFFFFu); // transparent: the white frame shows
    EXPECT_EQ(out.GetPixel(0, 3) & 0xFFFFFF, 0x0000FFu);
    // Flipped: rectangles measured from the top.
    DrawImageBuffer(context, CGRectMake(2, 0, 2, 2), buffer, kCGInterpolationNone, true);
    EXPECT_EQ(out.GetPixel(2, 0) & 0xFFFFFF, 0xFF0000u);
    CGContextRelease(context);

    // The frame as an image, whole and in part; a rectangle outside gives none.
    CGImageRef whole = target.CreateCGImage();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(CGImageGetWidth(whole), 4u);
    const CGRect part = CGRectMake(2, 0, 2, 1);
    CGImageRef piece = target.CreateCGImage(&part);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(CGImageGetPixelForTesting(piece, 0, 0) & 0xFFFFFF, 0xFF0000u);
    // 3 + 2 = 5 passes the frame's side of 4, so the request is refused rather than trimmed.
    const CGRect outside = CGRectMake(3, 3, 2, 2);
    EXPECT_EQ(target.CreateCGImage(&outside), nullptr);
    ReleaseCGImage(whole);
    ReleaseCGImage(piece);

    // out refers to the frame's own buffer description, so it sees the fill without being fetched
    // again.
    target.FillWithColour(0, 1, 0, 1);
    EXPECT_EQ(out.GetPixel(3, 3) & 0xFFFFFF, 0x00FF00u);
}

TEST(CGDrawingTest, ContextsOverWorldsAndMissingFunctions)
{
    CImage image(3, 3, 32, 1);
    CGContextRef context = nullptr;
    ASSERT_EQ(BeginCGContext(image.GetGWorld(), &context), 0);
    ASSERT_NE(context, nullptr);
    const float red[4] = {1, 0, 0, 1};
    SetFillColour(context, red);
    CGContextFillRect(context, CGRectMake(0, 0, 3, 3));
    FlushCGContext(context);
    EXPECT_EQ(EndCGContext(image.GetGWorld(), &context), 0);
    EXPECT_EQ(image.GetImageBuffer()->GetPixel(1, 1), 0xFFFF0000u);
    // The bridge function is present here and gives this error itself, unlike the missing-function
    // case below.
    EXPECT_EQ(BeginCGContext(nullptr, &context), -50);

    // Data providers keep their data alive.
    const UInt8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CFDataRef data = CFDataCreate(nullptr, bytes, 8);
    CGDataProviderRef provider = CreateDataProviderForData(data, CFDataGetBytePtr(data) + 4);
    ASSERT_NE(provider, nullptr);
    // From here the provider's own reference is what keeps the bytes alive.
    CFRelease(data);
    CGImageRef one = CGImageCreate(1, 1, 8, 32, 4, nullptr, kCGBitmapByteOrder32Little | kCGImageAlphaFirst, provider,
                                   nullptr, false, 0);
    ASSERT_NE(one, nullptr);
    // The provider starts at the fifth byte, so the pixel is made of 5, 6, 7, 8, read with the
    // lowest byte first.
    EXPECT_EQ(CGImageGetPixelForTesting(one, 0, 0), 0x08070605u);
    // Too little data for the size: refused.
    EXPECT_EQ(CGImageCreate(2, 2, 8, 32, 8, nullptr, kCGImageAlphaFirst, provider, nullptr, false, 0), nullptr);
    CGImageRelease(one);
    CGDataProviderRelease(provider);
    ReleaseIfNotNull(nullptr);
    DisposePtrIfNotNull(nullptr);

    // With the bridge function gone, beginning a context reports it missing.
    host::system::RegisterFrameworkFunction("Carbon.framework", "QDBeginCGContext", nullptr);
    // The table caches pointers, so the changed registration takes effect only after a reset.
    ResetCGFunctionTableForTesting();
    // Any recognisable non-null value will do; it is compared and never dereferenced.
    CGContextRef untouched = reinterpret_cast<CGContextRef>(this);
    EXPECT_EQ(BeginCGContext(image.GetGWorld(), &untouched), kCGUnimplementedErr);
    EXPECT_EQ(untouched, reinterpret_cast<CGContextRef>(this));
    // Registered again and reset once more so that later tests find the function. The checks above
    // are EXPECTs, which do not leave the test early, so this is reached even when they fail.
    host::system::RegisterFrameworkFunction("Carbon.framework", "QDBeginCGContext",
                                            reinterpret_cast<host::system::FrameworkFunction>(&QDBeginCGContext));
    ResetCGFunctionTableForTesting();
}

} // namespace
