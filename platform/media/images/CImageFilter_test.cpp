/*
 * Runs CImageFilter::Resample on pictures small enough to work out the expected pixels by hand,
 * and samples the kernels at single points. Most tests pass the whole of a source and a
 * destination Picture and compare the resulting pixels exactly. Destinations are often prefilled
 * with a marker value, which tells an untouched pixel from a written one. The last test puts a
 * fake in place of the system convolution and steers it through variables at namespace level.
 */
#include "platform/media/images/CImageFilter.h"

#include "host/system/Gestalt.h"
#include "platform/media/images/CImageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A packed ARGB picture with its buffer.
struct Picture {
    // Rows are packed without padding (width * 4 bytes), which is why at() can index by width
    // alone.
    Picture(uint32_t width, uint32_t height, uint32_t fill = 0)
        : pixels(size_t(width) * height, fill), buffer(width, height, kPixelFormatARGB32, width * 4, pixels.data())
    {
    }
    uint32_t& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * buffer.GetWidth() + x]; }
    CGRect Whole() const { return CGRectMake(0, 0, float(buffer.GetWidth()), float(buffer.GetHeight())); }

    // Must stay declared before buffer: members are initialised in this order, and buffer takes
    // pixels.data(). Tests that assign a list to pixels keep the element count, since growing the
    // vector could move its storage away from under the buffer.
    std::vector<uint32_t> pixels;
    CImageBuffer buffer;
};

TEST(CImageFilterTest, KernelsHaveTheirShapes)
{
    struct Case {
        float (*kernel)(float);
        float x, value;
    };
    // The box includes 0.5 but not -0.5, so a sample exactly between two pixels counts for one of
    // them only. For the bell, B-spline and Mitchell kernels the value at 0 plus twice the value
    // at 1 gives one, as in 2/3 + 2 × 1/6.
    const Case cases[] = {
        {HermiteFilter, 0.0f, 1.0f},   {HermiteFilter, 0.5f, 0.5f},     {HermiteFilter, 1.0f, 0.0f},
        {BoxFilter, 0.5f, 1.0f},       {BoxFilter, -0.5f, 0.0f},        {TriangleFilter, 0.25f, 0.75f},
        {BellFilter, 0.0f, 0.75f},     {BellFilter, 1.0f, 0.125f},      {BSplineFilter, 0.0f, 2.0f / 3.0f},
        {BSplineFilter, 1.0f, 1.0f / 6.0f}, {Lanczos3Filter, 0.0f, 1.0f}, {Lanczos3Filter, 3.0f, 0.0f},
        {MitchellFilter, 0.0f, 8.0f / 9.0f}, {MitchellFilter, 1.0f, 1.0f / 18.0f}, {MitchellFilter, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.kernel(c.x), c.value, 1e-5f) << c.x;
    // Has a tolerance of its own because the zero at distance 1 is the result of float arithmetic
    // and need not be exact.
    EXPECT_NEAR(Lanczos3Filter(1.0f), 0.0f, 1e-6f);
}

TEST(CImageFilterTest, BoxKindAveragesTwoByTwoBlocksWhenHalving)
{
    // Only the left 2 × 2 block gets values; the right one stays 0.
    Picture source(4, 2);
    const uint32_t block[4] = {0x01020304, 0x03040506, 0x05060708, 0x0708090B};
    source.at(0, 0) = block[0];
    source.at(1, 0) = block[1];
    source.at(0, 1) = block[2];
    source.at(1, 1) = block[3];
    // The marker fill shows that the second pixel is really written: its block averages to 0,
    // which must replace 0xDEADBEEF.
    Picture destination(2, 1, 0xDEADBEEF);
    CImageFilter filter;
    filter.Resample(kImageFilterBox, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    // ((a + b) / 2 + (c + d) / 2) / 2 per channel: blue ((4 + 6) / 2 + (8 + 11) / 2) / 2 = 7.
    EXPECT_EQ(destination.at(0, 0), 0x04050607u);
    EXPECT_EQ(destination.at(1, 0), 0u);
}

TEST(CImageFilterTest, FilteredRescaleRoundsHalvesUpAndKeepsFlatRegions)
{
    // Both pixels lie equally far from the centre of the single destination pixel and weigh the
    // same, so blue is (255 + 0) / 2 = 127.5 while alpha stays 255.
    Picture source(2, 1);
    source.at(0, 0) = 0xFF0000FF;
    source.at(1, 0) = 0xFF000000;
    Picture destination(1, 1);
    CImageFilter filter;
    filter.Resample(kImageFilterTriangle, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    EXPECT_EQ(destination.at(0, 0), 0xFF000080u); // 127.5 becomes 128

    // Lanczos weights do not sum to one, yet a uniform picture stays uniform.
    for (uint32_t kind : {kImageFilterLanczos3, kImageFilterMitchell, kImageFilterBSpline, kImageFilterHermite,
                          kImageFilterBell, kImageFilterBox}) {
        // Enlarges by 7/3 across and 5/3 down, then shrinks 9 to 2 further on, so both directions
        // run at ratios that are not whole numbers.
        Picture uniform(3, 3, 0x80336699);
        Picture large(7, 5);
        filter.Resample(kind, uniform.buffer, uniform.Whole(), large.buffer, large.Whole());
        for (uint32_t p : large.pixels)
            ASSERT_EQ(p, 0x80336699u) << "kind " << kind;
        Picture small(2, 2);
        Picture big(9, 9, 0x10203040);
        filter.Resample(kind, big.buffer, big.Whole(), small.buffer, small.Whole());
        for (uint32_t p : small.pixels)
            ASSERT_EQ(p, 0x10203040u) << "kind " << kind;
    }
}

TEST(CImageFilterTest, NearestScalesAndEqualSizesCopy)
{
    Picture source(2, 2);
    source.pixels = {1, 2, 3, 4};
    Picture twice(4, 4);
    CImageFilter filter;
    filter.Resample(kImageFilterNearest, source.buffer, source.Whole(), twice.buffer, twice.Whole());
    EXPECT_EQ(twice.pixels, (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    // Equal sizes convert formats through a plain copy.
    std::vector<uint16_t> out(4);
    // Two 16-bit pixels make a row of 4 bytes. Each channel keeps five bits, so full red becomes
    // 31 << 10 = 0x7C00, and the unused top bit stays clear even for opaque white.
    CImageBuffer wide(2, 2, kPixelFormatX1R5G5B5, 4, out.data());
    source.pixels = {0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF0000FF};
    filter.Resample(kImageFilterNearest, source.buffer, source.Whole(), wide, source.Whole());
    EXPECT_EQ(out, (std::vector<uint16_t>{0x7FFF, 0x0000, 0x7C00, 0x001F}));
}

TEST(CImageFilterTest, FlipPutsTheFirstRowAtTheBottom)
{
    Picture source(1, 3);
    source.pixels = {1, 2, 3};
    Picture destination(1, 3);
    CImageFilter filter;
    filter.Resample(kImageFilterFlip, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    EXPECT_EQ(destination.pixels, (std::vector<uint32_t>{3, 2, 1}));
}

TEST(CImageFilterTest, DitherQuantisesAlphaOnlyWhenAsked)
{
    Picture source(1, 1, 0x80FFFFFF);
    CImageFilter filter;
    // Alpha 0x80 quantises to 0, which leaves the top bit clear above the white colour bits
    // (0x7FFF). Plain dithering ignores the partial alpha and sets the bit (0xFFFF).
    for (auto [kind, expected] : {std::pair{kImageFilterDitherAlpha, 0x7FFF}, std::pair{kImageFilterDither, 0xFFFF}}) {
        uint16_t pixel = 0;
        CImageBuffer target(1, 1, kPixelFormatA1R5G5B5, 2, &pixel);
        filter.Resample(kind, source.buffer, source.Whole(), target, source.Whole());
        EXPECT_EQ(pixel, expected) << "kind " << kind;
    }
}

TEST(CImageFilterTest, DitherSpreadsOnlyErrorsOfThreeOrMore)
{
    CImageFilter filter;
    // Blue 11 quantises to level 1 (8, error 3): 7/16 of it, 1, moves right and lifts 8 to 9, level 1.
    // Blue 10 quantises to level 1 too (error 2): nothing moves, and 8 alone is level 0. The
    // stored level is the quantiser's, not the catalogue's reduction of the expanded value.
    for (auto [first, secondBlue] : {std::pair{0xFF00000Bu, 1}, std::pair{0xFF00000Au, 0}}) {
        Picture source(2, 1);
        // Red and green are 0 in both pixels, so blue alone can carry an error from the first to
        // the second.
        source.pixels = {first, 0xFF000008};
        uint16_t row[2] = {0, 0};
        CImageBuffer target(2, 1, kPixelFormatR5G6B5, 4, row);
        filter.Resample(kImageFilterDither, source.buffer, source.Whole(), target, source.Whole());
        EXPECT_EQ(row[0] & 31, 1);
        EXPECT_EQ(row[1] & 31, secondBlue) << std::hex << first;
    }
}

TEST(CImageFilterTest, BlurWeighsOnlyPixelsInsideTheSource)
{
    Picture source(5, 5, 0xFFFFFFFF);
    Picture destination(5, 5);
    CImageFilter filter;
    // Weights that fall outside the picture are lost, not shared out among the others, so borders
    // darken: 255 × 0.46 = 117.3, stored as 0x75. Alpha is weighed like the colours.
    filter.Resample(kImageFilterBlur, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    // The corner sees only the kernel's lower-right 3 × 3 weights, 0.46 in all.
    EXPECT_EQ(destination.at(0, 0), 0x75757575u);
    // All 25 weights apply here, but their float sum may end just short of 255, hence the
    // allowance of one.
    EXPECT_GE(destination.at(2, 2) & 0xFF, 254u);
}

TEST(CImageFilterTest, UnusedKindsAndBadRectanglesWriteNothing)
{
    Picture source(4, 4, 0xFFFFFFFF);
    CImageFilter filter;
    for (uint32_t kind : {kImageFilterUnused, uint32_t(14), uint32_t(99)}) {
        Picture destination(4, 4, 7);
        filter.Resample(kind, source.buffer, source.Whole(), destination.buffer, destination.Whole());
        for (uint32_t p : destination.pixels)
            EXPECT_EQ(p, 7u);
    }
    // Both calls write to the same picture, so one scan covers both refusals: 2 + 4 and 1 + 4 each
    // pass the buffer's 4 pixels.
    for (uint32_t kind = 0; kind <= 13; ++kind) {
        Picture destination(4, 4, 7);
        // Destination rectangle reaching past its buffer.
        filter.Resample(kind, source.buffer, source.Whole(), destination.buffer, CGRectMake(2, 2, 4, 4));
        // Source rectangle reaching past its buffer (for the row readers).
        filter.Resample(kind, source.buffer, CGRectMake(1, 1, 4, 4), destination.buffer, CGRectMake(0, 0, 2, 2));
        if (kind == kImageFilterNearest || kind == kImageFilterBlur)
            continue; // these read single pixels, outside ones as 0
        for (uint32_t p : destination.pixels)
            EXPECT_EQ(p, 7u) << "kind " << kind;
    }
    // Row bytes too small for the width: refused.
    Picture narrow(4, 4, 7);
    // Four ARGB pixels need 16 bytes a row, but this buffer claims 8.
    CImageBuffer lying(4, 4, kPixelFormatARGB32, 8, narrow.pixels.data());
    filter.Resample(kImageFilterCopy, source.buffer, source.Whole(), lying, source.Whole());
    for (uint32_t p : narrow.pixels)
        EXPECT_EQ(p, 7u);
}

} // namespace

namespace {

int g_vImageCalls = 0;
// Starts as an error, so the fake reports success only once a test sets 0.
long g_vImageResult = -1;
int16_t g_centreWeight = 0;

// Leaves the destination alone, so a test can tell its call from the software blur. Index 12 is
// the middle of the 5 × 5 kernel (2 × 5 + 2).
long FakeConvolve(const void*, const void*, void*, unsigned long, unsigned long, const int16_t* kernel, uint32_t,
                  uint32_t, int32_t, const uint8_t*, uint32_t)
{
    ++g_vImageCalls;
    g_centreWeight = kernel[12];
    return g_vImageResult;
}

TEST(CImageFilterTest, BlurUsesTheSystemConvolutionWhenOfferedAndFallsBack)
{
    host::system::RegisterFrameworkFunction("Accelerate.framework", "vImageConvolve_ARGB8888",
                                            reinterpret_cast<host::system::FrameworkFunction>(&FakeConvolve));
    Picture source(5, 5, 0xFFFFFFFF);
    Picture destination(5, 5, 7);
    CImageFilter filter;
    g_vImageResult = 0;
    filter.Resample(kImageFilterBlur, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    EXPECT_EQ(g_vImageCalls, 1);
    // The weights reach the system as 16-bit integers scaled by 32767: 0.12 becomes 3932.
    EXPECT_EQ(g_centreWeight, int16_t(0.12f * 32767.0f));
    EXPECT_EQ(destination.at(0, 0), 7u); // the system did the work (here: none)
    // The count rising to 2 shows that the system is asked again after success, and its error then
    // leads to the same corner value as the plain blur test.
    g_vImageResult = -21773; // an error: the software path runs
    filter.Resample(kImageFilterBlur, source.buffer, source.Whole(), destination.buffer, destination.Whole());
    EXPECT_EQ(g_vImageCalls, 2);
    EXPECT_EQ(destination.at(0, 0), 0x75757575u);
}

} // namespace
