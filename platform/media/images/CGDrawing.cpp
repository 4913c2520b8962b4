/*
 * Wraps the 2-D drawing calls that other code needs behind a table of function pointers, looked up
 * by framework and name. Each wrapper goes through Table, which fills the one shared g_table on
 * the first call and hands the same object back afterwards. A function that was not found leaves
 * its slot null, and the wrappers then do nothing or report an error. DrawImageBuffer builds on
 * this: it wraps a buffer's pixels in a temporary image, draws it and releases the pieces again.
 */
#include "platform/media/images/CGDrawing.h"

#include "host/system/Gestalt.h"
#include "platform/media/images/CImageBuffer.h"

#include <cstdlib>

const void* CoreGraphicsRegistrations();

namespace {

// A null slot means that the registry knows no function of that name, so a slot has to be tested
// before it is called.
struct FunctionTable {
    bool loaded = false;
    CGDataProviderRef (*createProvider)(void*, const void*, size_t, CGDataProviderReleaseDataCallback) = nullptr;
    void (*releaseProvider)(CGDataProviderRef) = nullptr;
    CGColorSpaceRef (*createRGB)() = nullptr;
    void (*releaseSpace)(CGColorSpaceRef) = nullptr;
    void (*releaseImage)(CGImageRef) = nullptr;
    void (*drawImage)(CGContextRef, CGRect, CGImageRef) = nullptr;
    OSStatus (*beginContext)(CGrafPtr, CGContextRef*) = nullptr;
    OSStatus (*endContext)(CGrafPtr, CGContextRef*) = nullptr;
    void (*flush)(CGContextRef) = nullptr;
};

FunctionTable g_table;

// F is deduced from the slot, so the cast takes the slot's signature. The compiler cannot check
// that signature against the registered function; the two must be kept in step by hand.
template <typename F>
void Load(F& slot, const char* framework, const char* name)
{
    // The framework registry itself, as GetFrameworkFunction reads it.
    slot = reinterpret_cast<F>(host::system::FindFrameworkFunction(framework, name));
}

const FunctionTable& Table()
{
    // The flag is set whether or not the names are found. A function registered after this point
    // stays unseen until ResetCGFunctionTableForTesting clears the table.
    if (!g_table.loaded) {
        g_table.loaded = true;
        (void)CoreGraphicsRegistrations();
        Load(g_table.createProvider, "ApplicationServices.framework", "CGDataProviderCreateWithData");
        Load(g_table.releaseProvider, "ApplicationServices.framework", "CGDataProviderRelease");
        Load(g_table.createRGB, "ApplicationServices.framework", "CGColorSpaceCreateDeviceRGB");
        Load(g_table.releaseSpace, "ApplicationServices.framework", "CGColorSpaceRelease");
        Load(g_table.releaseImage, "ApplicationServices.framework", "CGImageRelease");
        Load(g_table.drawImage, "ApplicationServices.framework", "CGContextDrawImage");
        Load(g_table.beginContext, "Carbon.framework", "QDBeginCGContext");
        Load(g_table.endContext, "Carbon.framework", "QDEndCGContext");
        Load(g_table.flush, "Carbon.framework", "CGContextFlush");
    }
    return g_table;
}

// Runs when the provider lets go of its bytes; info is the CFDataRef that
// CreateDataProviderForData retained.
void ReleaseData(void* info, const void*, size_t)
{
    CFRelease(static_cast<CFDataRef>(info));
}

} // namespace

void ResetCGFunctionTableForTesting()
{
    g_table = FunctionTable();
}

void ReleaseCGImage(CGImageRef image)
{
    if (Table().releaseImage && image)
        Table().releaseImage(image);
}

void FlushCGContext(CGContextRef context)
{
    if (Table().flush)
        Table().flush(context);
}

// When the function is missing, *context is left as the caller set it.
OSStatus BeginCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!Table().beginContext)
        return kCGUnimplementedErr;
    return Table().beginContext(port, context);
}

OSStatus EndCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!Table().endContext)
        return kCGUnimplementedErr;
    return Table().endContext(port, context);
}

void DrawCGImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    if (Table().drawImage)
        Table().drawImage(context, rect, image);
}

CGDataProviderRef CreateDataProviderForData(CFDataRef data, const void* start)
{
    if (!Table().createProvider || !data)
        return nullptr;
    const UInt8* bytes = CFDataGetBytePtr(data);
    const size_t length = size_t(CFDataGetLength(data));
    const UInt8* from = static_cast<const UInt8*>(start);
    // A start outside the data falls back to the first byte. With 8 bytes and start at byte 4 the
    // provider covers 8 - 4 = 4 bytes; a start exactly at the end gives an empty provider.
    if (!from || from < bytes || from > bytes + length)
        from = bytes;
    // This reference belongs to the provider and is given back by ReleaseData, so the caller may
    // release its own straight away.
    CFRetain(data);
    CGDataProviderRef provider =
        Table().createProvider(const_cast<void*>(static_cast<const void*>(data)), from, length - size_t(from - bytes), ReleaseData);
    // Without a provider no callback will come, so the reference is dropped here.
    if (!provider)
        CFRelease(data);
    return provider;
}

void SetStrokeColour(CGContextRef context, const float rgba[4])
{
    CGContextSetRGBStrokeColor(context, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void SetFillColour(CGContextRef context, const float rgba[4])
{
    CGContextSetRGBFillColor(context, rgba[0], rgba[1], rgba[2], rgba[3]);
}

void ReleaseIfNotNull(CFTypeRef object)
{
    if (object)
        CFRelease(object);
}

void DisposePtrIfNotNull(void* pointer)
{
    if (pointer)
        std::free(pointer);
}

uint32_t CGAlphaInfoForFormat(uint32_t format)
{
    switch (format) {
    case kPixelFormatA4R4G4B4:
    case kPixelFormatARGB32:
        return kCGImageAlphaFirst;
    case kPixelFormatX4R4G4B4:
    case kPixelFormatXRGB32:
        return kCGImageAlphaNoneSkipFirst;
    case kPixelFormatRGBA32:
        return kCGImageAlphaLast;
    case kPixelFormatRGBX32:
        return kCGImageAlphaNoneSkipLast;
    default:
        return kCGImageAlphaNone;
    }
}

void DrawImageBuffer(CGContextRef context, CGRect rect, const CImageBuffer& buffer, CGInterpolationQuality quality,
                     bool flipped)
{
    const FunctionTable& t = Table();
    if (!t.createRGB || !t.createProvider || !buffer.IsAccessible())
        return;
    CGColorSpaceRef space = t.createRGB();
    // The pixels are not copied and no release callback is given: the buffer keeps ownership and
    // must stay valid until the drawing is done.
    CGDataProviderRef provider =
        t.createProvider(nullptr, buffer.GetBaseAddress(), size_t(buffer.GetRowBytes()) * buffer.GetHeight(), nullptr);
    // Native-endian 32-bit pixels: the little byte order matches the catalogue.
    const uint32_t order = buffer.GetBytesPerPixel() == 4 ? uint32_t(kCGBitmapByteOrder32Little) : 0u;
    CGImageRef image = space && provider ? CGImageCreate(buffer.GetWidth(), buffer.GetHeight(), buffer.GetChannelBits(),
                                                         buffer.GetBitsPerPixel(), buffer.GetRowBytes(), space,
                                                         CGAlphaInfoForFormat(buffer.GetPixelFormat()) | order,
                                                         provider, nullptr, true, 0)
                                         : nullptr;
    if (image) {
        // The interpolation quality is part of the graphics state, so saving and restoring keeps
        // it from leaking into the caller's later drawing.
        CGContextSaveGState(context);
        CGContextSetInterpolationQuality(context, quality);
        if (flipped)
            HIViewDrawCGImage(context, &rect, image);
        else
            DrawCGImage(context, rect, image);
        CGContextRestoreGState(context);
    }
    // Reached with a null image as well, which ReleaseCGImage ignores.
    ReleaseCGImage(image);
    if (t.releaseProvider)
        t.releaseProvider(provider);
    if (t.releaseSpace)
        t.releaseSpace(space);
}
