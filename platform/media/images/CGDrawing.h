#pragma once

// Drawing services shared by images, panes and controls: the 2-D drawing
// calls reached through a table loaded by name on first use, colour setters
// and the drawing of a pixel buffer.

#include "host/cf/CFData.h"
#include "platform/media/images/CoreGraphics.h"

class CImageBuffer;

// unimpErr: the system function is missing.
inline constexpr OSStatus kCGUnimplementedErr = -4;

void ReleaseCGImage(CGImageRef image);
void FlushCGContext(CGContextRef context);
OSStatus BeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus EndCGContext(CGrafPtr port, CGContextRef* context);
void DrawCGImage(CGContextRef context, CGRect rect, CGImageRef image);
// A provider over the data's bytes from start (or the beginning) to the end;
// it keeps a reference to the data until it is released.
CGDataProviderRef CreateDataProviderForData(CFDataRef data, const void* start);
void SetStrokeColour(CGContextRef context, const float rgba[4]);
void SetFillColour(CGContextRef context, const float rgba[4]);
void ReleaseIfNotNull(CFTypeRef object);
void DisposePtrIfNotNull(void* pointer);

// The alpha layout a buffer format is drawn with.
uint32_t CGAlphaInfoForFormat(uint32_t format);
void DrawImageBuffer(CGContextRef context, CGRect rect, const CImageBuffer& buffer, CGInterpolationQuality quality,
                     bool flipped);

// Reloads the table on next use; for tests that change what is registered.
void ResetCGFunctionTableForTesting();
