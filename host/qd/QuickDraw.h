#pragma once

// Offscreen drawing state in the shape the image classes expect: pixel
// worlds over memory their owner provides, one current port and device,
// and per port a clip rectangle and foreground and background colours.
// Everything here runs on the main thread.

#include "host/cf/MacTypes.h"

#include <cstdint>

// Pixel formats of a world: 1-bit monochrome, 8-bit indexed and grey,
// 16-bit 5-5-5, 24-bit B, G, R and 32-bit B, G, R, A in memory order.
inline constexpr OSType k1MonochromePixelFormat = 1;
inline constexpr OSType k8IndexedPixelFormat = 8;
inline constexpr OSType k8IndexedGrayPixelFormat = 40;
inline constexpr OSType k16LE555PixelFormat = FourCharCodeOf("L555");
inline constexpr OSType k24BGRPixelFormat = FourCharCodeOf("24BG");
inline constexpr OSType k32BGRAPixelFormat = FourCharCodeOf("BGRA");

inline constexpr UInt32 kNativeEndianPixMap = 1u << 8;
inline constexpr UInt32 kPixelsLockedBit = 0x80;

// A clip: a rectangle (regions here are rectangular).
struct QDRegion {
    Rect bounds;
};
typedef QDRegion* RgnHandle;

// The screen device of a display.
struct OpaqueGDevice;
typedef OpaqueGDevice* GDHandle;

// A pixel world: its memory is the owner's.
struct GWorld {
    OSType pixelFormat;
    Rect bounds;
    void* baseAddress;
    UInt32 rowBytes;
    UInt16 pixelSize;
    UInt32 pixelsState; // kPixelsLockedBit while locked
    QDRegion clip;
    RGBColor foreColor;
    RGBColor backColor;
};
typedef GWorld* GWorldPtr;
typedef GWorld* CGrafPtr;
typedef GWorld* GrafPtr;
// Windows have no port of their own here.
typedef struct OpaqueWindowPtr* WindowRef;

// 0, or -50 for a bad format, size or row bytes; -108 without memory.
OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, void* colourTable, GDHandle device,
                       UInt32 flags, void* pixels, SInt32 rowBytes);
// The current port and GWorld are reset to none when they were this world.
void DisposeGWorld(GWorldPtr world);

void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
GrafPtr GetWindowPort(WindowRef window);
// True for a live world.
bool IsValidPort(CGrafPtr port);

bool LockPixels(GWorldPtr world);
void UnlockPixels(GWorldPtr world);
UInt32 GetPixelsState(GWorldPtr world);

RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void SetEmptyRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* rect);
// Clip of the current port; without a port these do nothing.
void GetClip(RgnHandle region);
void SetClip(RgnHandle region);
void ClipRect(const Rect* rect);

void GetForeColor(RGBColor* colour);
void GetBackColor(RGBColor* colour);
void RGBForeColor(const RGBColor* colour);
void RGBBackColor(const RGBColor* colour);

// The current port's bounds.
bool GetPortBounds(CGrafPtr port, Rect* bounds);
