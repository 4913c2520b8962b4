/*
 * Copies, scales, dithers and blurs a rectangle of one CImageBuffer into a rectangle of another.
 * Resample picks the method for a filter kind; each method turns its rectangles into whole pixels,
 * checks them, and does its arithmetic on 32-bit ARGB values, leaving format conversion to
 * CImageBuffer. The constructor builds the process-wide lookup tables that the methods later read
 * without a lock. Working memory mostly comes from one scratch block per filter object, so a
 * pointer into it must not be used after another Scratch call. The public operations return
 * nothing: a rectangle or allocation that fails its check simply ends the work.
 */
#include "platform/media/images/CImageFilter.h"

#include "platform/foundation/system/CMutex.h"
#include "host/system/Gestalt.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/images/CImageBuffer.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Process-wide tables of the filter, built once under a lock.
struct FilterTables {
    // The channel value itself as a float, 0 to 255, unlike the 0 to 1 scale of unitFloats.
    float channelFloats[256];
    // The first index is the position in {1, 3, 5, 7}, not the fraction: row 3 holds 7/16.
    uint8_t errorFraction[4][256]; // floor(e × k / 16) for k = 1, 3, 5, 7
    // An 8-bit value to its n-bit level, rounded down. Row 0 maps everything to 0 and row 8 is the
    // identity.
    uint8_t reduce[9][256];        // n = 0, 1, 4, 5, 6, 8 are filled
    // An n-bit level back to 8 bits, rounded down; entries above the highest level are 0.
    uint8_t expand[9][256];
};

// Written only by BuildFilterTables. Readers take no lock, which works because a filter's
// constructor fills the tables before its methods can run.
FilterTables g_filterTables;
bool g_filterTablesBuilt = false;

CMutex& TableLock()
{
    // A function-local static is created on the first call, so the lock exists even if a filter is
    // built during static initialisation.
    static CMutex lock(kMutexRecursive);
    return lock;
}

void BuildFilterTables()
{
    StMutexLock guard(TableLock());
    if (g_filterTablesBuilt)
        return;
    const int fractions[4] = {1, 3, 5, 7};
    for (int v = 0; v < 256; ++v) {
        g_filterTables.channelFloats[v] = float(v);
        // Truncation loses a little of the error: a value of 10 gives 0, 1, 3 and 4, which is 8 in
        // total.
        for (int k = 0; k < 4; ++k)
            g_filterTables.errorFraction[k][v] = uint8_t(v * fractions[k] / 16);
    }
    for (int n : {0, 1, 4, 5, 6, 8}) {
        const int top = (1 << n) - 1;
        for (int v = 0; v < 256; ++v) {
            // The test for n == 0 also keeps the next line from dividing by a top of 0.
            g_filterTables.reduce[n][v] = n == 0 ? 0 : uint8_t(v * top / 255);
            g_filterTables.expand[n][v] = n == 0 || v > top ? 0 : uint8_t(v * 255 / top);
        }
    }
    // Set last and still under the lock, so a second thread that sees true finds finished tables.
    g_filterTablesBuilt = true;
}

using PixelRect = CImageFilter::PixelRectRef;

uint32_t WholePixels(float v)
{
    // Written as a negated comparison so that a NaN also gives 0.
    if (!(v > 0.0f))
        return 0;
    // The cap of 2^30 comes before the cast, because converting a float that does not fit in the
    // integer type is undefined.
    if (v >= 1073741824.0f)
        return 1u << 30;
    return uint32_t(v);
}

PixelRect ToPixels(const CGRect& r)
{
    // Origin and size are cut separately, so the far edge is not the rounded far edge of the
    // rectangle: x 1.6 with width 2.6 covers columns 1 and 2.
    return {WholePixels(r.origin.x), WholePixels(r.origin.y), WholePixels(r.size.width), WholePixels(r.size.height)};
}

bool Inside(const CImageBuffer& buffer, const PixelRect& r)
{
    // The sums are made in 64 bits so that they cannot wrap round and pass. An empty rectangle
    // passes too, even right at the edge, so methods that divide by a size test for zero
    // themselves.
    return buffer.IsAccessible() && uint64_t(r.x) + r.width <= buffer.GetWidth() &&
           uint64_t(r.y) + r.height <= buffer.GetHeight();
}

// Start of the pixel at (x, y): the 1-bit format only at byte boundaries.
const uint8_t* RowAt(const CImageBuffer& b, uint32_t x, uint32_t y)
{
    // Nothing is checked here; the callers test the rectangle with Inside first.
    return static_cast<const uint8_t*>(b.GetBaseAddress()) + size_t(y) * b.GetRowBytes() +
           size_t(x) * CImageBuffer::PixelStride(b.GetPixelFormat());
}

uint8_t* RowAt(CImageBuffer& b, uint32_t x, uint32_t y)
{
    return static_cast<uint8_t*>(b.GetBaseAddress()) + size_t(y) * b.GetRowBytes() +
           size_t(x) * CImageBuffer::PixelStride(b.GetPixelFormat());
}

// Whole rows can be read or written at x only where x starts a byte.
bool RowAddressable(const CImageBuffer& b, uint32_t x)
{
    // For 1-bit buffers x = 16 passes and x = 3 does not; the row-based methods then return
    // without drawing.
    return b.GetPixelFormat() != kPixelFormat1Bit || x % 8 == 0;
}

// Shifts 24, 16, 8 and 0 select alpha, red, green and blue.
inline uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 255; }

// Rounds half away from zero, then clamps to a channel value.
inline uint32_t ToChannel(float sum)
{
    // 254.6 is cut to 254 and the remainder 0.6 lifts it to 255. The clamp has to come before the
    // cast, since kernels with negative weights can push a sum below 0 or above 255.
    float whole = std::trunc(sum);
    const float remainder = sum - whole;
    if (remainder >= 0.5f)
        whole += 1.0f;
    else if (remainder <= -0.5f)
        whole -= 1.0f;
    if (whole < 0.0f)
        return 0;
    if (whole > 255.0f)
        return 255;
    return uint32_t(whole);
}

// One source pixel's share in a destination pixel. The index counts from the start of the source
// rectangle and is already folded into range.
struct Contribution {
    uint32_t index;
    float weight;
};
using ContributionList = std::vector<Contribution>;

// Source indices and weights of destination index i.
void MakeContributions(ContributionList& list, uint32_t i, float scale, uint32_t sourceSize, float (*kernel)(float),
                       float support)
{
    // Clearing keeps the vector's storage, so a list reused for many columns seldom allocates
    // again. The scale must be above 0 and sourceSize at least 1.
    list.clear();
    const float centre = float(i) * (1.0f / scale);
    // When shrinking, the kernel is stretched over more source pixels, and the weights are
    // multiplied by the scale to keep their sum near 1. Halving with the triangle filter at i = 3
    // has centre 6 and width 2, and takes pixels 4 to 8 with weights 0, 0.25, 0.5, 0.25, 0.
    const float width = scale < 1.0f ? support / scale : support;
    // The most whole positions an interval of length 2 × width can hold; it bounds the loop if
    // float rounding widens the range.
    const size_t capacity = size_t(2.0f * width + 1.0f);
    const long first = long(std::ceil(centre - width));
    const long last = long(std::floor(centre + width));
    const long n = long(sourceSize);
    for (long j = first; j <= last && list.size() < capacity; ++j) {
        const float weight = scale < 1.0f ? kernel((centre - float(j)) * scale) * scale : kernel(centre - float(j));
        // Positions outside are reflected: -2 becomes 2, and with n = 10 position 11 becomes 8.
        long k = j < 0 ? -j : (j >= n ? 2 * n - 1 - j : j);
        // A source smaller than the kernel's reach can reflect outside again.
        if (k < 0)
            k = 0;
        // With n = 2, position -3 reflects to 3 and is pulled back to 1.
        if (k >= n)
            k = n - 1;
        list.push_back({uint32_t(k), weight});
    }
}

// The weighted sum of the contributions, through fetch(index) → ARGB.
template <typename Fetch>
uint32_t Combine(const ContributionList& list, Fetch fetch)
{
    // With no contributions the first pixel stands in, so fetch must accept index 0.
    if (list.empty())
        return fetch(0);
    const uint32_t first = fetch(list[0].index);
    bool flat = true;
    float a = 0, r = 0, g = 0, b = 0;
    const float* cf = g_filterTables.channelFloats;
    for (const Contribution& c : list) {
        const uint32_t p = fetch(c.index);
        flat = flat && p == first;
        a += c.weight * cf[Channel(p, 24)];
        r += c.weight * cf[Channel(p, 16)];
        g += c.weight * cf[Channel(p, 8)];
        b += c.weight * cf[Channel(p, 0)];
    }
    // The weights need not add up to exactly 1, so an area of one colour returns that colour
    // unchanged instead of a slightly shifted sum.
    if (flat)
        return first;
    return ToChannel(a) << 24 | ToChannel(r) << 16 | ToChannel(g) << 8 | ToChannel(b);
}


// Writes a dithered pixel. The 16-bit formats take the quantiser's levels
// as they are: expanding a level and reducing it again through the row
// writer's truncating tables would store the level below for most values.
void StoreDithered(CImageBuffer& destination, uint32_t x, uint32_t y, uint32_t quantised, const uint32_t* levels,
                   const int* bits)
{
    const PixelConversionTables& t = GetPixelConversionTables();
    const uint32_t format = destination.GetPixelFormat();
    // The range test relies on the 16-bit formats having consecutive numbers. They are packed here
    // because level 5 of a 5-bit channel expands to 41, and 41 × 31 / 255 would store 4.
    if (format < kPixelFormatA4R4G4B4 || format > kPixelFormatR5G6B5) {
        destination.SetPixel(x, y, quantised);
        return;
    }
    const uint32_t alpha8 = quantised >> 24;
    uint32_t pixel;
    switch (format) {
    case kPixelFormatA4R4G4B4:
    case kPixelFormatX4R4G4B4: {
        // An alpha width of 8 means alpha was not quantised, so levels[0] is a full byte that
        // would overflow four bits; the table reduces it instead.
        const uint32_t a = format == kPixelFormatX4R4G4B4 ? 0 : (bits[0] == 8 ? t.to4[alpha8] : levels[0]);
        pixel = a << 12 | levels[1] << 8 | levels[2] << 4 | levels[3];
        break;
    }
    case kPixelFormatA1R5G5B5:
    case kPixelFormatX1R5G5B5: {
        // One alpha bit can only say zero or not, so an unquantised alpha of 1 already sets it.
        const bool a = format == kPixelFormatA1R5G5B5 && (bits[0] == 8 ? alpha8 != 0 : levels[0] != 0);
        pixel = (a ? 0x8000u : 0u) | levels[1] << 10 | levels[2] << 5 | levels[3];
        break;
    }
    default:
        pixel = levels[1] << 11 | levels[2] << 5 | levels[3];
        break;
    }
    // Copied as bytes so that the row address need not be aligned for 16-bit access. The position
    // is not checked here; Dither has already tested its rectangle.
    const uint16_t stored = uint16_t(pixel);
    std::memcpy(static_cast<uint8_t*>(destination.GetBaseAddress()) + size_t(y) * destination.GetRowBytes() + size_t(x) * 2,
                &stored, 2);
}


// The system's image convolution, where it offers one.
struct VImageBuffer {
    void* data;
    // Height comes before width, as in the framework's own vImage_Buffer. The struct is handed
    // over by address, so field order and types must match.
    unsigned long height;
    unsigned long width;
    size_t rowBytes;
};
using VImageConvolve = long (*)(const VImageBuffer* source, const VImageBuffer* destination, void* temporary,
                                unsigned long offsetX, unsigned long offsetY, const int16_t* kernel,
                                uint32_t kernelHeight, uint32_t kernelWidth, int32_t divisor,
                                const uint8_t background[4], uint32_t flags);

} // namespace

// Tries the system routine and returns true only if it reports success; on false, Convolve
// computes the whole area itself. Both buffers must have 4-byte pixels, and the source rectangle
// must lie inside its buffer because the routine gets a raw address. The destination area is not
// tested here: Convolve has done that before calling.
bool CImageFilter::ConvolveAccelerated(uint32_t side, const float* kernel, const CImageBuffer& source,
                                       const PixelRectRef& s, CImageBuffer& destination, const PixelRectRef& d)
{
    if (GetSystemVersion() <= 0x102F || source.GetBytesPerPixel() != 4 || destination.GetBytesPerPixel() != 4 ||
        !Inside(source, s))
        return false;
    // Looked up on every call, in the framework registry GetFrameworkFunction reads.
    const auto convolve = reinterpret_cast<VImageConvolve>(
        host::system::FindFrameworkFunction("Accelerate.framework", "vImageConvolve_ARGB8888"));
    if (!convolve)
        return false;
    // Scratch counts 32-bit words and each holds two weights, rounded up: a side of 5 needs 25
    // weights and so 13 words.
    int16_t* weights = reinterpret_cast<int16_t*>(Scratch((size_t(side) * side + 1) / 2));
    if (!weights)
        return false;
    // Fixed-point weights: 0.12 becomes 3932, and the divisor 32767 passed below takes the factor
    // out again. A weight must lie between -1 and 1 to fit in 16 bits.
    for (uint32_t i = 0; i < side * side; ++i)
        weights[i] = int16_t(kernel[i] * 32767.0f);
    // The struct has one non-const pointer type for both roles, hence the cast; this buffer is
    // passed as the source.
    VImageBuffer from{const_cast<uint8_t*>(RowAt(source, s.x, s.y)), s.height, s.width, source.GetRowBytes()};
    VImageBuffer to{RowAt(destination, d.x, d.y), s.height, s.width, destination.GetRowBytes()};
    const uint8_t background[4] = {0, 0, 0, 0};
    return convolve(&from, &to, nullptr, 0, 0, weights, side, side, 32767, background, 4) == 0;
}

namespace {

} // namespace

// The kernels take the distance from the sampling centre, in source pixels when enlarging, and
// return a weight that is 0 beyond the support given in kFilteredKinds. This one falls smoothly
// from 1 at the centre through 0.5 at distance 0.5 to 0 at distance 1.
float HermiteFilter(float x)
{
    x = std::fabs(x);
    return x < 1.0f ? (2.0f * x - 3.0f) * x * x + 1.0f : 0.0f;
}

// One end is open so that a centre midway between two pixels counts one of them, not both: for
// centre 2.5, pixel 2 is at 0.5 and gets weight 1, pixel 3 is at -0.5 and gets 0.
float BoxFilter(float x)
{
    return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float TriangleFilter(float x)
{
    x = std::fabs(x);
    return x < 1.0f ? 1.0f - x : 0.0f;
}

// Two parabolas that meet at distance 0.5 with the value 0.5. At whole distances the weights are
// 0.75 and 0.125 on each side, which add up to 1.
float BellFilter(float x)
{
    x = std::fabs(x);
    if (x < 0.5f)
        return 0.75f - x * x;
    if (x < 1.5f) {
        const float t = x - 1.5f;
        return 0.5f * t * t;
    }
    return 0.0f;
}

// Gives 2/3 at the centre and 1/6 at distance 1, where the two pieces meet. Even a centre that
// falls on a source pixel therefore mixes in its neighbours, which softens the picture.
float BSplineFilter(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return 0.5f * x * x * x - x * x + 2.0f / 3.0f;
    if (x < 2.0f) {
        const float t = 2.0f - x;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

namespace {
float Sinc(float t)
{
    // The limit at 0 is 1; the formula below would divide 0 by 0.
    if (t == 0.0f)
        return 1.0f;
    const float pit = 3.1415927f * t;
    return float(std::sin(double(pit))) / pit;
}
} // namespace

// The sinc is 0 at distances 1 and 2, so a centre that falls on a source pixel practically keeps
// that pixel. Weights between 1 and 2 are negative, and ToChannel has to clamp the overshoot.
float Lanczos3Filter(float x)
{
    x = std::fabs(x);
    return x < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
}

// Both pieces give 1/18 at distance 1, and with 8/9 at the centre the whole-distance weights add
// up to 1. Weights between 1 and 2 dip below zero, about -0.035 at 1.5.
float MitchellFilter(float x)
{
    x = std::fabs(x);
    const float xx = x * x;
    if (x < 1.0f)
        return (7.0f * xx * x - 12.0f * xx + 16.0f / 3.0f) / 6.0f;
    if (x < 2.0f)
        return (-(7.0f / 3.0f) * xx * x + 12.0f * xx - 20.0f * x + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

// The weights add up to 1.00, so flat areas keep their brightness up to rounding. Convolve is
// given the side separately, so the side of 5 and these 25 entries must change together.
const float CImageFilter::kBlurKernel[25] = {
    0.00f, 0.02f, 0.03f, 0.02f, 0.00f, //
    0.02f, 0.06f, 0.09f, 0.06f, 0.02f, //
    0.03f, 0.09f, 0.12f, 0.09f, 0.03f, //
    0.02f, 0.06f, 0.09f, 0.06f, 0.02f, //
    0.00f, 0.02f, 0.03f, 0.02f, 0.00f,
};

// Fills both sets of lookup tables before any method can read them; BuildFilterTables returns
// early once the first filter has done the work.
CImageFilter::CImageFilter()
{
    BuildFilterTables();
    CImageBuffer::InitPixelConversionTables();
}

CImageFilter::~CImageFilter() = default;

// Returns room for count 32-bit words in the block shared by this object's methods, or null if it
// cannot be had. Each call hands out the same block, so a method asks once for its total and
// divides it up itself.
uint32_t* CImageFilter::Scratch(size_t count)
{
    // Asks for at least one word, so that an empty request does not look like a failure to callers
    // that test for null.
    if (count == 0)
        count = 1;
    // The largest count whose byte size still fits in 32 bits: 0x3FFFFFFF × 4 is 0xFFFFFFFC, and
    // one more would wrap to 0.
    if (count > 0x3FFFFFFF)
        return nullptr;
    if (!fScratch.EnsureSize(UInt32(count * 4)))
        return nullptr;
    return static_cast<uint32_t*>(fScratch.GetPtr(0));
}

namespace {

// The filtered kinds: kernel and support.
struct FilteredKind {
    uint32_t kind;
    float (*kernel)(float);
    float support;
};

// Each support must reach the distance where its kernel becomes 0; a smaller one would cut off
// weights and change their sum.
constexpr FilteredKind kFilteredKinds[] = {
    {kImageFilterHermite, HermiteFilter, 1.0f},   {kImageFilterBox, BoxFilter, 0.5f},
    {kImageFilterTriangle, TriangleFilter, 1.0f}, {kImageFilterBell, BellFilter, 1.5f},
    {kImageFilterBSpline, BSplineFilter, 2.0f},   {kImageFilterLanczos3, Lanczos3Filter, 3.0f},
    {kImageFilterMitchell, MitchellFilter, 2.0f},
};

} // namespace

// Chooses the method for a kind: the exact-half box case first, then the kernel table, then the
// special operations. Unknown kinds leave the destination as it is.
void CImageFilter::Resample(uint32_t kind, const CImageBuffer& source, const CGRect& sourceRect,
                            CImageBuffer& destination, const CGRect& destinationRect)
{
    // Compares the float sizes before they are cut to whole pixels; only a reduction by exactly
    // two in both directions takes the cheaper path.
    if (kind == kImageFilterBox && destinationRect.size.width * 2.0f == sourceRect.size.width &&
        destinationRect.size.height * 2.0f == sourceRect.size.height) {
        HalveBox(source, sourceRect, destination, destinationRect);
        return;
    }
    for (const FilteredKind& f : kFilteredKinds) {
        if (f.kind == kind) {
            ResampleFiltered(f.kernel, f.support, source, sourceRect, destination, destinationRect);
            return;
        }
    }
    switch (kind) {
    case kImageFilterCopy:
        Copy(source, sourceRect, destination, destinationRect);
        break;
    case kImageFilterNearest:
        ResampleNearest(source, sourceRect, destination, destinationRect);
        break;
    case kImageFilterDitherAlpha:
    case kImageFilterDither:
        // The two kinds differ in one flag: whether alpha is reduced and dithered along with the
        // colours.
        Dither(source, sourceRect, destination, destinationRect, kind == kImageFilterDitherAlpha);
        break;
    case kImageFilterFlip:
        CopyFlipped(source, sourceRect, destination, destinationRect);
        break;
    case kImageFilterBlur:
        Convolve(5, kBlurKernel, source, sourceRect, destination, destinationRect);
        break;
    default:
        break; // 7 and 14 on: nothing
    }
}

// Copies row by row without scaling, converting through ARGB when the formats differ. With flipped
// set, the first source row goes to the last row of the destination rectangle.
void CImageFilter::Copy(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                        const CGRect& destinationRect, bool flipped)
{
    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    if (!Inside(source, s) || !Inside(destination, d) || !RowAddressable(source, s.x) ||
        !RowAddressable(destination, d.x))
        return;
    // The rectangles should be of one size; never read or write past either.
    const uint32_t rows = d.height < s.height ? d.height : s.height;
    const uint32_t width = d.width < s.width ? d.width : s.width;
    // Equal formats can be moved as raw bytes. The 1-bit format is left out because its pixels are
    // not whole bytes.
    const bool same = source.GetPixelFormat() == destination.GetPixelFormat() &&
                      source.GetPixelFormat() != kPixelFormat1Bit;
    uint32_t* row = same ? nullptr : Scratch(width);
    if (!same && !row)
        return;
    for (uint32_t j = 0; j < rows; ++j) {
        const uint8_t* from = RowAt(source, s.x, s.y + j);
        // With d.y = 10 and a height of 4, source row 0 goes to row 13. The count runs from the
        // destination's height, so a shorter source fills the bottom rows.
        uint8_t* to = RowAt(destination, d.x, flipped ? d.y + d.height - 1 - j : d.y + j);
        if (same) {
            // memmove, because source and destination may overlap within a row of the same buffer.
            std::memmove(to, from, size_t(width) * CImageBuffer::PixelStride(source.GetPixelFormat()));
        } else {
            CImageBuffer::ReadPixels(from, source.GetPixelFormat(), width, row);
            CImageBuffer::WritePixels(to, destination.GetPixelFormat(), width, row);
        }
    }
}

// Takes one source pixel per destination pixel through two precomputed position tables. The source
// rectangle is not tested: GetPixel checks each position and gives 0 outside the buffer.
void CImageFilter::ResampleNearest(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                                   const CGRect& destinationRect)
{
    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    if (s.width == d.width && s.height == d.height) {
        Copy(source, sourceRect, destination, destinationRect);
        return;
    }
    if (!Inside(destination, d) || !RowAddressable(destination, d.x) || d.width == 0 || d.height == 0)
        return;
    uint32_t* scratch = Scratch(size_t(d.width) * 2 + d.height);
    if (!scratch)
        return;
    // The block is divided into d.width column positions, d.height row positions and one output
    // row of d.width pixels.
    uint32_t* columns = scratch;
    uint32_t* rows = scratch + d.width;
    uint32_t* line = rows + d.height;
    // Positions are cut down, not rounded: 10 source pixels onto 4 have a step of 2.5 and use
    // columns 0, 2, 5 and 7.
    const float xStep = (1.0f / float(d.width)) * float(s.width);
    const float yStep = (1.0f / float(d.height)) * float(s.height);
    for (uint32_t i = 0; i < d.width; ++i)
        columns[i] = uint32_t(xStep * float(i)) + s.x;
    for (uint32_t j = 0; j < d.height; ++j)
        rows[j] = uint32_t(yStep * float(j)) + s.y;
    for (uint32_t j = 0; j < d.height; ++j) {
        for (uint32_t i = 0; i < d.width; ++i)
            line[i] = source.GetPixel(columns[i], rows[j]);
        CImageBuffer::WritePixels(RowAt(destination, d.x, d.y + j), destination.GetPixelFormat(), d.width, line);
    }
}

// Scales in two passes with a one-dimensional kernel. For each destination column, every source
// row is first filtered across into one value, and the resulting column is then filtered downwards
// into the destination pixels. The value between the passes is already rounded to 8 bits a
// channel.
void CImageFilter::ResampleFiltered(float (*kernel)(float), float support, const CImageBuffer& source,
                                    const CGRect& sourceRect, CImageBuffer& destination, const CGRect& destinationRect)
{
    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    if (s.width == d.width && s.height == d.height) {
        Copy(source, sourceRect, destination, destinationRect);
        return;
    }
    // Zero sizes are refused here because the scales divide by the source size and
    // MakeContributions divides by the scale.
    if (!Inside(source, s) || !Inside(destination, d) || !RowAddressable(source, s.x) ||
        !RowAddressable(destination, d.x) || s.width == 0 || s.height == 0 || d.width == 0 || d.height == 0)
        return;
    const float xScale = float(d.width) / float(s.width);
    const float yScale = float(d.height) / float(s.height);

    // The source rectangle as ARGB, then a column of it per destination column.
    uint32_t* scratch = Scratch(size_t(s.width) * s.height + s.height + d.width);
    if (!scratch)
        return;
    uint32_t* pixels = scratch;
    uint32_t* column = pixels + size_t(s.width) * s.height;
    uint32_t* line = column + s.height;
    // The source is read completely before the first write, so a destination that shares its
    // memory cannot disturb the result.
    for (uint32_t r = 0; r < s.height; ++r)
        CImageBuffer::ReadPixels(RowAt(source, s.x, s.y + r), source.GetPixelFormat(), s.width,
                                 pixels + size_t(r) * s.width);

    std::vector<ContributionList> rowLists;
    ContributionList columnList;
    try {
        // The vertical weights are the same for every column, so they are computed once;
        // horizontal weights are needed for one column at a time.
        rowLists.resize(d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            MakeContributions(rowLists[y], y, yScale, s.height, kernel, support);
    } catch (const std::bad_alloc&) {
        return;
    }

    // Written column by column into a row-major destination: gather each
    // destination column, then write it pixel by pixel.
    for (uint32_t x = 0; x < d.width; ++x) {
        try {
            MakeContributions(columnList, x, xScale, s.width, kernel, support);
        } catch (const std::bad_alloc&) {
            // Columns already written stay in the destination.
            return;
        }
        for (uint32_t r = 0; r < s.height; ++r) {
            const uint32_t* sourceRow = pixels + size_t(r) * s.width;
            column[r] = Combine(columnList, [sourceRow](uint32_t i) { return sourceRow[i]; });
        }
        for (uint32_t y = 0; y < d.height; ++y) {
            line[0] = Combine(rowLists[y], [column](uint32_t i) { return column[i]; });
            // A single 1-bit pixel has no byte address of its own, so SetPixel has to find its
            // bit.
            if (destination.GetPixelFormat() == kPixelFormat1Bit)
                destination.SetPixel(d.x + x, d.y + y, line[0]);
            else
                CImageBuffer::WritePixels(RowAt(destination, d.x + x, d.y + y), destination.GetPixelFormat(), 1,
                                          line);
        }
    }
}

// Averages each 2 × 2 block of source pixels into one. The halves are cut at every step, so 0 and
// 1 above 1 and 2 give 0 and 1, then 0, where a single division of the sum by 4 would give 1.
void CImageFilter::HalveBox(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                            const CGRect& destinationRect)
{
    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    // Every block needs two full source rows and columns; an odd last row or column of the source
    // stays unread.
    if (!Inside(source, s) || !Inside(destination, d) || !RowAddressable(source, s.x) ||
        !RowAddressable(destination, d.x) || uint64_t(d.width) * 2 > s.width || uint64_t(d.height) * 2 > s.height)
        return;
    uint32_t* scratch = Scratch(size_t(d.width) * 4 + d.width);
    if (!scratch)
        return;
    // Two source rows of twice the destination width, then one output row.
    uint32_t* upper = scratch;
    uint32_t* lower = upper + size_t(d.width) * 2;
    uint32_t* line = lower + size_t(d.width) * 2;
    for (uint32_t j = 0; j < d.height; ++j) {
        CImageBuffer::ReadPixels(RowAt(source, s.x, s.y + 2 * j), source.GetPixelFormat(), d.width * 2, upper);
        CImageBuffer::ReadPixels(RowAt(source, s.x, s.y + 2 * j + 1), source.GetPixelFormat(), d.width * 2, lower);
        for (uint32_t i = 0; i < d.width; ++i) {
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t a = Channel(upper[2 * i], shift), b = Channel(upper[2 * i + 1], shift);
                const uint32_t c = Channel(lower[2 * i], shift), e = Channel(lower[2 * i + 1], shift);
                out |= (((a + b) / 2 + (c + e) / 2) / 2) << shift;
            }
            line[i] = out;
        }
        CImageBuffer::WritePixels(RowAt(destination, d.x, d.y + j), destination.GetPixelFormat(), d.width, line);
    }
}

// Reduces the picture to the destination's channel widths and passes each pixel's rounding error
// on to neighbours not yet visited, so that average colour is roughly kept. It works on its own
// ARGB copy, since the errors are added to pixels before they are quantised.
void CImageFilter::Dither(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                          const CGRect& destinationRect, bool quantiseAlpha)
{
    int bits[4]; // alpha, red, green, blue
    switch (destination.GetPixelFormat()) {
    case kPixelFormatA4R4G4B4:
    case kPixelFormatX4R4G4B4:
        bits[0] = bits[1] = bits[2] = bits[3] = 4;
        break;
    case kPixelFormatA1R5G5B5:
    case kPixelFormatX1R5G5B5:
        bits[0] = 1;
        bits[1] = bits[2] = bits[3] = 5;
        break;
    case kPixelFormatR5G6B5:
        bits[0] = 0;
        bits[1] = 5;
        bits[2] = 6;
        bits[3] = 5;
        break;
    case kPixelFormatAlpha8:
    case kPixelFormatIndexed8:
        bits[0] = bits[1] = bits[2] = bits[3] = 0;
        break;
    // These formats store 8 bits a colour, so there is no error to spread and a plain copy is
    // enough.
    case kPixelFormatRGB24:
    case kPixelFormatARGB32:
    case kPixelFormatXRGB32:
        Copy(source, sourceRect, destination, destinationRect);
        return;
    default:
        return;
    }
    // Eight bits go through the identity tables, so alpha passes unchanged and produces no error.
    if (!quantiseAlpha)
        bits[0] = 8;

    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    if (!Inside(source, s) || !Inside(destination, d))
        return;
    // One column and one row more than the picture, so that errors pushed over the right or bottom
    // edge land in cells that are never read. For x = 0, the cell below left is the spare column
    // of the current row.
    const uint32_t stride = d.width + 1;
    std::vector<uint32_t> work;
    try {
        work.assign(size_t(stride) * (d.height + 1), 0);
    } catch (const std::bad_alloc&) {
        // Without memory for the working copy the picture is still drawn, only undithered.
        Copy(source, sourceRect, destination, destinationRect);
        return;
    }
    // Wraps the working memory as a buffer so that Copy can convert the source format. Where the
    // source rectangle is smaller than the destination, the cells stay 0.
    CImageBuffer picture(stride, d.height + 1, kPixelFormatARGB32, stride * 4, work.data());
    Copy(source, sourceRect, picture, CGRect{{0, 0}, {float(d.width), float(d.height)}});

    const int shifts[4] = {24, 16, 8, 0};
    const FilterTables& t = g_filterTables;
    for (uint32_t y = 0; y < d.height; ++y) {
        for (uint32_t x = 0; x < d.width; ++x) {
            const size_t at = size_t(y) * stride + x;
            const uint32_t v = work[at];
            uint32_t quantised = 0;
            uint32_t errors[4];
            uint32_t levels[4];
            bool anyError = false;
            for (int c = 0; c < 4; ++c) {
                const uint32_t value = Channel(v, shifts[c]);
                // Both tables round down, so q never exceeds the value and the error is never
                // negative. In four bits, 100 becomes level 5, which expands to 85 and leaves an
                // error of 15.
                const uint32_t q = t.expand[bits[c]][t.reduce[bits[c]][value]];
                quantised |= q << shifts[c];
                levels[c] = t.reduce[bits[c]][value];
                errors[c] = value - q;
                anyError = anyError || errors[c] != 0;
            }
            StoreDithered(destination, d.x + x, d.y + y, quantised, levels, bits);
            if (!anyError)
                continue;
            // Right, below right, below, below left; the spare column and row catch the edges.
            const size_t targets[4] = {at + 1, at + stride + 1, at + stride, at + stride - 1};
            // Rows of errorFraction for the four targets. An error of 15 adds 6 to the right, 0
            // below right, 4 below and 2 below left.
            const int fraction[4] = {3, 0, 2, 1}; // 7/16, 1/16, 5/16, 3/16
            for (int k = 0; k < 4; ++k) {
                if (targets[k] >= work.size())
                    continue;
                uint32_t& p = work[targets[k]];
                uint32_t updated = 0;
                for (int c = 0; c < 4; ++c) {
                    // Only the upper limit needs a check, because errors are never negative;
                    // without it a carry would run into the next channel.
                    uint32_t value = Channel(p, shifts[c]) + t.errorFraction[fraction[k]][errors[c]];
                    if (value > 255)
                        value = 255;
                    updated |= value << shifts[c];
                }
                p = updated;
            }
        }
    }
}

// Weights the neighbourhood of each source pixel with a side × side kernel centred on it. The
// output has the size of the source rectangle; the destination rectangle gives only the position.
// Source and destination must not share memory, because later pixels read neighbours that would
// already be overwritten.
void CImageFilter::Convolve(uint32_t side, const float* kernel, const CImageBuffer& source, const CGRect& sourceRect,
                            CImageBuffer& destination, const CGRect& destinationRect)
{
    const PixelRect s = ToPixels(sourceRect);
    const PixelRect d = ToPixels(destinationRect);
    const PixelRect target{d.x, d.y, s.width, s.height};
    // The source rectangle itself may reach outside the buffer, since the loop below treats
    // missing pixels as 0.
    if (!Inside(destination, target) || !source.IsAccessible() || side == 0)
        return;
    if (ConvolveAccelerated(side, kernel, source, s, destination, d))
        return;
    // A side of 5 reaches 2 pixels each way.
    const int radius = int(side - 1) / 2;
    const float* unit = GetPixelConversionTables().unitFloats;
    for (uint32_t y = 0; y < s.height; ++y) {
        for (uint32_t x = 0; x < s.width; ++x) {
            // Signed, because positions left of or above the buffer are negative.
            const long px = long(s.x) + x, py = long(s.y) + y;
            float sum[4] = {0, 0, 0, 0};
            for (uint32_t row = 0; row < side; ++row) {
                for (uint32_t col = 0; col < side; ++col) {
                    const float w = kernel[row * side + col];
                    if (w == 0.0f)
                        continue;
                    const long sx = px + long(col) - radius, sy = py + long(row) - radius;
                    // Negative positions are caught before the cast would turn them into huge
                    // ones; those past the right or bottom are left to GetPixel, which gives 0.
                    // The missing pixels still count with their weight, so the picture fades
                    // towards transparent black at the buffer's edges.
                    const uint32_t p = sx < 0 || sy < 0 ? 0 : source.GetPixel(uint32_t(sx), uint32_t(sy));
                    sum[0] += w * unit[Channel(p, 24)];
                    sum[1] += w * unit[Channel(p, 16)];
                    sum[2] += w * unit[Channel(p, 8)];
                    sum[3] += w * unit[Channel(p, 0)];
                }
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // Clamped to 0 to 1 before scaling, so the product fits in 8 bits. The cast cuts
                // off the fraction: 0.5 gives 127.
                const float v = sum[c] < 0.0f ? 0.0f : (sum[c] > 1.0f ? 1.0f : sum[c]);
                out |= uint32_t(v * 255.0f) << (24 - 8 * c);
            }
            destination.SetPixel(d.x + x, d.y + y, out);
        }
    }
}
