/*
 * Keeps a registry of live pixel worlds plus one current port and device, all in a single
 * process-wide state. Creating a world registers it and disposing unregisters it; the pixel memory
 * stays with the caller throughout. Clip and colour calls act on whichever port is current, so a
 * port must be set first. Before a port's fields are touched its address is looked up in the
 * registry, which turns calls on a null or disposed world into no-ops or defaults.
 */
#include "host/qd/QuickDraw.h"

#include <new>
#include <set>

namespace {

struct State {
    // Stored without a check by the setters, so readers of its fields go through IsValidPort
    // first.
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    std::set<GWorldPtr> live;
};

State& Current()
{
    static State state;
    return state;
}

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr Rect kWideOpen = {-32767, -32767, 32767, 32767};

} // namespace

OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, void*, GDHandle, UInt32,
                       void* pixels, SInt32 rowBytes)
{
    if (!world || !bounds)
        return -50;
    *world = nullptr;
    // Bits per pixel, not bytes.
    UInt16 size;
    switch (pixelFormat) {
    case k1MonochromePixelFormat: size = 1; break;
    case k8IndexedPixelFormat:
    case k8IndexedGrayPixelFormat: size = 8; break;
    case k16LE555PixelFormat: size = 16; break;
    case k24BGRPixelFormat: size = 24; break;
    case k32BGRAPixelFormat: size = 32; break;
    default: return -50;
    }
    const int width = bounds->right - bounds->left;
    const int height = bounds->bottom - bounds->top;
    // Compares in bits and in 64-bit arithmetic, so large row sizes cannot overflow. A 1-bit world
    // 10 pixels wide needs 10 bits: rowBytes 1 gives 8 and is refused, 2 gives 16 and passes. Null
    // pixels are accepted only when the width or height is zero.
    if (width < 0 || height < 0 || rowBytes < 0 || int64_t(rowBytes) * 8 < int64_t(width) * size ||
        (!pixels && width && height))
        return -50;
    auto* made = new (std::nothrow) GWorld{pixelFormat, *bounds, pixels, UInt32(rowBytes), size, 0,
                                           QDRegion{kWideOpen}, kBlack, kWhite};
    if (!made)
        return -108;
    Current().live.insert(made);
    *world = made;
    return 0;
}

void DisposeGWorld(GWorldPtr world)
{
    State& s = Current();
    // Erasing an unknown or already disposed pointer yields 0, so a repeated dispose returns
    // before the delete.
    if (!world || !s.live.erase(world))
        return;
    if (s.port == world) {
        s.port = nullptr;
        s.device = nullptr;
    }
    delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* device)
{
    if (port)
        *port = Current().port;
    if (device)
        *device = Current().device;
}

void SetGWorld(CGrafPtr port, GDHandle device)
{
    Current().port = port;
    Current().device = device;
}

void GetPort(GrafPtr* port)
{
    if (port)
        *port = Current().port;
}

void SetPort(GrafPtr port)
{
    // Leaves the current device as it was, unlike SetGWorld.
    Current().port = port;
}

GrafPtr GetWindowPort(WindowRef)
{
    return nullptr;
}

bool IsValidPort(CGrafPtr port)
{
    // Searches by address without dereferencing, so a stale pointer can be tested.
    return port && Current().live.count(port) != 0;
}

bool LockPixels(GWorldPtr world)
{
    if (!IsValidPort(world))
        return false;
    // A flag, not a count: one unlock ends any number of locks.
    world->pixelsState |= kPixelsLockedBit;
    return true;
}

void UnlockPixels(GWorldPtr world)
{
    if (IsValidPort(world))
        world->pixelsState &= ~kPixelsLockedBit;
}

UInt32 GetPixelsState(GWorldPtr world)
{
    return IsValidPort(world) ? world->pixelsState : 0;
}

RgnHandle NewRgn()
{
    return new (std::nothrow) QDRegion{Rect{0, 0, 0, 0}};
}

void DisposeRgn(RgnHandle region)
{
    delete region;
}

void SetEmptyRgn(RgnHandle region)
{
    if (region)
        region->bounds = Rect{0, 0, 0, 0};
}

void RectRgn(RgnHandle region, const Rect* rect)
{
    if (region && rect)
        region->bounds = *rect;
}

void GetClip(RgnHandle region)
{
    CGrafPtr port = Current().port;
    // Without a live port the caller's region keeps its old bounds.
    if (region && IsValidPort(port))
        region->bounds = port->clip.bounds;
}

void SetClip(RgnHandle region)
{
    CGrafPtr port = Current().port;
    if (region && IsValidPort(port))
        port->clip.bounds = region->bounds;
}

void ClipRect(const Rect* rect)
{
    CGrafPtr port = Current().port;
    if (rect && IsValidPort(port))
        port->clip.bounds = *rect;
}

void GetForeColor(RGBColor* colour)
{
    CGrafPtr port = Current().port;
    // The fallback matches the foreground colour a new world starts with.
    if (colour)
        *colour = IsValidPort(port) ? port->foreColor : kBlack;
}

void GetBackColor(RGBColor* colour)
{
    CGrafPtr port = Current().port;
    if (colour)
        *colour = IsValidPort(port) ? port->backColor : kWhite;
}

void RGBForeColor(const RGBColor* colour)
{
    CGrafPtr port = Current().port;
    if (colour && IsValidPort(port))
        port->foreColor = *colour;
}

void RGBBackColor(const RGBColor* colour)
{
    CGrafPtr port = Current().port;
    if (colour && IsValidPort(port))
        port->backColor = *colour;
}

bool GetPortBounds(CGrafPtr port, Rect* bounds)
{
    if (!IsValidPort(port) || !bounds)
        return false;
    *bounds = port->bounds;
    return true;
}
