/*
 * Draws in software: images read caller-supplied memory through a reference-counted provider, and
 * bitmap contexts write to pixel memory through a CImageBuffer. Both creation calls turn their
 * layout flags into a catalogue format with FormatFor and check sizes up front, which the later
 * pixel access relies on. Drawing reduces a float rectangle to whole pixels with Span, then works
 * on 32-bit ARGB values that Over mixes. A static table at the end registers some of the functions
 * by framework name.
 */
#include "platform/media/images/CoreGraphics.h"

#include "host/system/Gestalt.h"
#include "platform/media/images/CImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

struct CGColorSpace {
    // The creator holds the first reference, and the release that brings the count to zero deletes
    // the object. CGDataProvider and CGImage count the same way.
    int references = 1;
};

struct CGDataProvider {
    int references = 1;
    void* info;
    const void* data;
    size_t size;
    CGDataProviderReleaseDataCallback release;
};

struct CGImage {
    int references = 1;
    size_t width, height, bytesPerRow;
    uint32_t format;
    uint32_t bitmapInfo;
    // Set when the alpha byte of a pixel is only padding; reads then force alpha to 255.
    bool opaque;
    CGDataProvider* provider;
};

struct CGContext {
    // The part of a context that save and restore copy. The pixels are not in it, so a restore
    // does not undo drawing.
    struct GState {
        uint32_t fill = 0xFF000000u;
        uint32_t stroke = 0xFF000000u;
        CGInterpolationQuality quality = kCGInterpolationDefault;
        CGBlendMode blend = kCGBlendModeNormal;
    };
    CImageBuffer pixels;
    GState state;
    std::vector<GState> saved;
};

namespace {

// The catalogue format of a bitmap layout; 0 for one the layer does not read.
uint32_t FormatFor(size_t bitsPerComponent, size_t bitsPerPixel, uint32_t bitmapInfo, bool& opaque)
{
    const uint32_t alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const bool little = (bitmapInfo & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
    const bool first = alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaPremultipliedFirst;
    const bool last = alpha == kCGImageAlphaLast || alpha == kCGImageAlphaPremultipliedLast;
    opaque = false;
    if (bitsPerPixel == 32 && bitsPerComponent == 8) {
        // In little-endian 32-bit words, alpha first means the top byte (bits 24-31) and alpha
        // last the bottom one (bits 0-7).
        if (little)
            return first ? kPixelFormatARGB32 : last ? kPixelFormatRGBA32 : alpha == kCGImageAlphaNoneSkipLast ? kPixelFormatRGBX32 : kPixelFormatXRGB32;
        // Big-endian memory order.
        if (last)
            return kPixelFormatABGR32;
        if (alpha == kCGImageAlphaNoneSkipLast)
            return kPixelFormatXBGR32;
        opaque = !first;
        return kPixelFormatARGB32Reversed;
    }
    if (bitsPerPixel == 16 && bitsPerComponent == 5)
        return first ? kPixelFormatA1R5G5B5 : kPixelFormatX1R5G5B5;
    if (bitsPerPixel == 16 && bitsPerComponent == 4)
        return first ? kPixelFormatA4R4G4B4 : kPixelFormatX4R4G4B4;
    if (bitsPerPixel == 8 && bitsPerComponent == 8)
        return alpha == kCGImageAlphaNone ? kPixelFormatGrey8 : kPixelFormatAlpha8;
    return 0;
}

uint32_t ToARGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp stops a channel from
    // spilling into its neighbour.
    auto byte = [](CGFloat v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Source-over for colours that are not premultiplied: the source channels are weighted by alpha
// here.
uint32_t Over(uint32_t source, uint32_t destination)
{
    const uint32_t a = source >> 24;
    if (a == 255)
        return source;
    if (a == 0)
        return destination;
    uint32_t out = 0;
    // The 127 rounds the division. White at alpha 128 over black gives (255 * 128 + 127) / 255 =
    // 128.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 255, d = (destination >> shift) & 255;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    // The sum cannot pass 255: alpha 128 over an opaque pixel gives 128 + (255 * 127 + 127) / 255
    // = 255.
    const uint32_t da = destination >> 24;
    return out | ((a + (da * (255 - a) + 127) / 255) << 24);
}

// Whole-pixel span [first, last) of a coordinate range, inside 0..limit.
void Span(CGFloat origin, CGFloat size, size_t limit, long& first, long& last)
{
    // Both edges are rounded, not the size, so touching ranges meet without gap or overlap: 0 to
    // 2.5 covers pixels 0-2, and 2.5 to 5 covers 3-4. A range wholly outside gives first >= last,
    // and the callers' loops do nothing.
    first = std::max(0L, std::lround(origin));
    last = std::min(long(limit), std::lround(origin + size));
}

// Scales by nearest pixel: it walks the destination and picks the image pixel under each centre.
// topDown only decides where the rectangle sits; image row 0 goes to its top edge either way.
void Draw(CGContextRef context, CGRect rect, CGImageRef image, bool topDown)
{
    if (!context || !image || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    const CImageBuffer& to = context->pixels;
    // Buffer rows run downwards. With height 100, a bottom-left rectangle at y 10 and 20 high
    // starts at row 100 - 30 = 70.
    const CGFloat top = topDown ? rect.origin.y : CGFloat(to.GetHeight()) - (rect.origin.y + rect.size.height);
    long x0, x1, y0, y1;
    Span(rect.origin.x, rect.size.width, to.GetWidth(), x0, x1);
    Span(top, rect.size.height, to.GetHeight(), y0, y1);
    // Taken from the unclipped rectangle, so an image that is partly outside is cropped, not
    // squeezed.
    const double sx = double(image->width) / rect.size.width, sy = double(image->height) / rect.size.height;
    for (long y = y0; y < y1; ++y) {
        // The 0.5 samples at the pixel centre: 2 image rows drawn 4 high read rows 0, 0, 1, 1.
        // Edge rounding can put a centre on the far edge, hence the min: at height 2.5, row 2
        // gives 2.5 * 0.8 = 2, which is held to 1. Columns work alike.
        const size_t iy = std::min(image->height - 1, size_t(std::max(0.0, (double(y) + 0.5 - top) * sy)));
        for (long x = x0; x < x1; ++x) {
            const size_t ix = std::min(image->width - 1, size_t(std::max(0.0, (double(x) + 0.5 - rect.origin.x) * sx)));
            const uint32_t pixel = CGImageGetPixelForTesting(image, ix, iy);
            const bool copy = context->state.blend == kCGBlendModeCopy;
            context->pixels.SetPixel(uint32_t(x), uint32_t(y),
                                     copy ? pixel : Over(pixel, context->pixels.GetPixel(uint32_t(x), uint32_t(y))));
        }
    }
}

} // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new (std::nothrow) CGColorSpace();
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space && --space->references == 0)
        delete space;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release)
{
    return new (std::nothrow) CGDataProvider{1, info, data, size, release};
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (!provider || --provider->references != 0)
        return;
    // The callback is passed the provider's fields, so it has to run before the delete.
    if (provider->release)
        provider->release(provider->info, provider->data, provider->size);
    delete provider;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef, uint32_t bitmapInfo, CGDataProviderRef provider, const CGFloat*, bool, int)
{
    bool opaque = false;
    const uint32_t format = FormatFor(bitsPerComponent, bitsPerPixel, bitmapInfo, opaque);
    // The format is tested before MinimumRowBytes, which is therefore asked only about formats
    // FormatFor knows. Pixel reads depend on these checks and do not test the provider or its data
    // again.
    if (!provider || !provider->data || width == 0 || height == 0 || width > 0xFFFFFF || height > 0xFFFFFF ||
        format == 0 || bytesPerRow < CImageBuffer::MinimumRowBytes(format, uint32_t(width)))
        return nullptr;
    // The last row needs only its own pixels.
    const size_t needed = bytesPerRow * (height - 1) + CImageBuffer::MinimumRowBytes(format, uint32_t(width));
    // If rows are 48 bytes apart and 40 of them hold pixels, four rows need 48 * 3 + 40 = 184
    // bytes.
    if (provider->size < needed)
        return nullptr;
    auto* image = new (std::nothrow) CGImage{1, width, height, bytesPerRow, format, bitmapInfo, opaque, provider};
    // The image holds its own reference, so the caller may release the provider straight away;
    // CGImageRelease gives this one up.
    if (image)
        ++provider->references;
    return image;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    if (image)
        ++image->references;
    return image;
}

void CGImageRelease(CGImageRef image)
{
    if (!image || --image->references != 0)
        return;
    CGDataProviderRelease(image->provider);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image ? image->height : 0;
}

uint32_t CGImageGetBitmapInfo(CGImageRef image)
{
    return image ? image->bitmapInfo : 0;
}

uint32_t CGImageGetPixelForTesting(CGImageRef image, size_t x, size_t y)
{
    if (!image || x >= image->width || y >= image->height)
        return 0;
    // A one-row buffer placed over row y decodes the format, so the pixel is read from its row 0.
    // The const_cast only satisfies the constructor; nothing is written.
    CImageBuffer row(uint32_t(image->width), 1, image->format, uint32_t(image->bytesPerRow),
                     const_cast<uint8_t*>(static_cast<const uint8_t*>(image->provider->data) + y * image->bytesPerRow));
    const uint32_t pixel = row.GetPixel(uint32_t(x), 0);
    return image->opaque ? pixel | 0xFF000000u : pixel;
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, uint32_t bitmapInfo)
{
    bool opaque = false;
    // The caller gives no pixel size: 8-bit components mean 32 bits, and anything else is tried as
    // 16, where FormatFor accepts 5 or 4.
    const uint32_t format = FormatFor(bitsPerComponent, bitsPerComponent == 8 ? 32 : 16, bitmapInfo, opaque);
    // Contexts are drawn into: the read-only layouts are refused.
    if (!data || width == 0 || height == 0 || width > 32767 || height > 32767 || format == 0 ||
        format == kPixelFormatARGB32Reversed || bytesPerRow < CImageBuffer::MinimumRowBytes(format, uint32_t(width)))
        return nullptr;
    auto* context = new (std::nothrow) CGContext();
    if (context)
        context->pixels.Set(uint32_t(width), uint32_t(height), format, uint32_t(bytesPerRow), data);
    return context;
}

void CGContextRelease(CGContextRef context)
{
    // Contexts are not counted: one release destroys the context and any states still saved in it.
    delete context;
}

void CGContextSaveGState(CGContextRef context)
{
    if (context)
        context->saved.push_back(context->state);
}

void CGContextRestoreGState(CGContextRef context)
{
    if (context && !context->saved.empty()) {
        context->state = context->saved.back();
        context->saved.pop_back();
    }
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality)
{
    if (context)
        context->state.quality = quality;
}

void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode)
{
    if (context)
        context->state.blend = mode;
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context)
        context->state.fill = ToARGB(red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context)
        context->state.stroke = ToARGB(red, green, blue, alpha);
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    if (!context || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    const CImageBuffer& to = context->pixels;
    long x0, x1, y0, y1;
    Span(rect.origin.x, rect.size.width, to.GetWidth(), x0, x1);
    Span(CGFloat(to.GetHeight()) - (rect.origin.y + rect.size.height), rect.size.height, to.GetHeight(), y0, y1);
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x)
            context->pixels.SetPixel(uint32_t(x), uint32_t(y),
                                     Over(context->state.fill, context->pixels.GetPixel(uint32_t(x), uint32_t(y))));
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    Draw(context, rect, image, false);
}

void HIViewDrawCGImage(CGContextRef context, const CGRect* rect, CGImageRef image)
{
    if (rect)
        Draw(context, *rect, image, true);
}

void CGContextFlush(CGContextRef)
{
}

// Pairs with QDEndCGContext, which deletes the context and clears the caller's pointer. Bad
// arguments give -50; any refusal by CGBitmapContextCreate, not just lack of memory, gives -108.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!context)
        return -50;
    *context = nullptr;
    if (!IsValidPort(port))
        return -50;
    // Inverted bounds wrap to a huge size_t, which CGBitmapContextCreate refuses through its 32767
    // limit.
    const size_t width = size_t(port->bounds.right - port->bounds.left);
    const size_t height = size_t(port->bounds.bottom - port->bounds.top);
    const bool wide = port->pixelSize == 32;
    if (port->pixelSize != 32 && port->pixelSize != 16)
        return -50;
    *context = CGBitmapContextCreate(port->baseAddress, width, height, wide ? 8 : 5, port->rowBytes, nullptr,
                                     (wide ? kCGBitmapByteOrder32Little : kCGBitmapByteOrder16Little) |
                                         kCGImageAlphaPremultipliedFirst);
    return *context ? 0 : -108;
}

OSStatus QDEndCGContext(CGrafPtr, CGContextRef* context)
{
    if (!context)
        return -50;
    CGContextRelease(*context);
    *context = nullptr;
    return 0;
}

namespace {

using host::system::FrameworkFunction;
using host::system::FrameworkFunctionRegistration;

// The casts drop the signatures, so whoever fetches an entry must cast it back to the function's
// exact type before calling it.
const FrameworkFunctionRegistration kRegistrations[] = {
    {"ApplicationServices.framework", "CGDataProviderCreateWithData",
     reinterpret_cast<FrameworkFunction>(&CGDataProviderCreateWithData)},
    {"ApplicationServices.framework", "CGDataProviderRelease", reinterpret_cast<FrameworkFunction>(&CGDataProviderRelease)},
    {"ApplicationServices.framework", "CGColorSpaceCreateDeviceRGB",
     reinterpret_cast<FrameworkFunction>(&CGColorSpaceCreateDeviceRGB)},
    {"ApplicationServices.framework", "CGColorSpaceRelease", reinterpret_cast<FrameworkFunction>(&CGColorSpaceRelease)},
    {"ApplicationServices.framework", "CGImageRelease", reinterpret_cast<FrameworkFunction>(&CGImageRelease)},
    {"ApplicationServices.framework", "CGContextDrawImage", reinterpret_cast<FrameworkFunction>(&CGContextDrawImage)},
    {"Carbon.framework", "QDBeginCGContext", reinterpret_cast<FrameworkFunction>(&QDBeginCGContext)},
    {"Carbon.framework", "QDEndCGContext", reinterpret_cast<FrameworkFunction>(&QDEndCGContext)},
    {"Carbon.framework", "CGContextFlush", reinterpret_cast<FrameworkFunction>(&CGContextFlush)},
};

} // namespace

// Referenced by the drawing table so that the registrations above are linked in.
const void* CoreGraphicsRegistrations()
{
    return kRegistrations;
}
