#pragma once

// A small 2-D drawing layer in the shape the image and pane code expects:
// colour spaces, data providers, images over pixel memory, bitmap contexts
// that fill rectangles and draw images, and the bridge from a pixel world to
// a context. The functions are registered under their framework names and
// reached through the lazily loaded table of CGDrawing.h.

#include "host/qd/CGGeometry.h"
#include "host/qd/QuickDraw.h"

#include <cstddef>
#include <cstdint>

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

// Alpha info (bits 0-4) and byte order (bits 12-14) of a bitmap.
enum : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder16Little = 1 << 12,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrderMask = 0x7000,
};

// Copy replaces the destination's pixels with the image's, alpha included.
enum CGBlendMode { kCGBlendModeNormal = 0, kCGBlendModeCopy = 17 };

enum CGInterpolationQuality { kCGInterpolationDefault = 0, kCGInterpolationNone = 1, kCGInterpolationLow = 2,
                              kCGInterpolationHigh = 3 };

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
void CGColorSpaceRelease(CGColorSpaceRef space);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
void CGDataProviderRelease(CGDataProviderRef provider);
// Null when the layout is not one the layer reads or the data is too short.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef space, uint32_t bitmapInfo, CGDataProviderRef provider, const CGFloat* decode,
                         bool shouldInterpolate, int intent);
// Adds a reference; null-safe. The image it was given.
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
uint32_t CGImageGetBitmapInfo(CGImageRef image);
// The ARGB value of a pixel (rows top down); 0 outside.
uint32_t CGImageGetPixelForTesting(CGImageRef image, size_t x, size_t y);

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
void CGContextRelease(CGContextRef context);
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
// Rectangles in context space: origin at the bottom left.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
void CGContextFlush(CGContextRef context);
// A context drawn the right way up in a view whose y runs downwards.
void HIViewDrawCGImage(CGContextRef context, const CGRect* rect, CGImageRef image);
// A bitmap context over a pixel world; 0, or -50 for a world that is not valid.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
