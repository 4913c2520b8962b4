/*
 * Controls the system cursor through SDL and turns images into SDL surfaces and cursors, next to a
 * font metrics lookup and an empty autorelease pool pair. The cursor calls do nothing until SDL's
 * video subsystem is running. A cursor is built by drawing the image into a temporary surface.
 */
#include "Tevra/Source/DirectInput/CursorControl.h"

#include "host/text/FontMetrics.h"
#include "platform/foundation/strings/CString.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>

void ApplyCursorMode()
{
    HideSystemCursor();
}

void AssociateMouseAndCursor(bool couple)
{
    // Coupling is the reverse of SDL's relative mode, in which the mouse reports movement while
    // the cursor stays put.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(couple ? SDL_FALSE : SDL_TRUE);
}

void WarpCursorTo(Point global)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // A point that lies on no display leaves the cursor where it is.
    if (!CDisplayManager::GetDisplayAtPoint(global).IsValid())
        return;
    SDL_WarpMouseGlobal(global.h, global.v);
}

void ShowSystemCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(SDL_ENABLE);
}

void HideSystemCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(SDL_DISABLE);
}

// Returns a surface that the caller must free, or null for an empty image, a side above 32767 or a
// failed allocation.
SDL_Surface* MakeNSImageFromCGImage(CGImageRef image)
{
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (width == 0 || height == 0 || width > 32767 || height > 32767)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The context draws straight into the surface's memory, so it needs the surface's own pitch
    // and a layout matching ARGB8888.
    CGContextRef context = CGBitmapContextCreate(surface->pixels, width, height, 8, size_t(surface->pitch), space,
                                                 kCGBitmapByteOrder32Little | kCGImageAlphaFirst);
    CGColorSpaceRelease(space);
    if (!context) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // The surface is fresh and keeps straight alpha: the image's pixels go in
    // as they are rather than blended over transparent black.
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    CGContextRelease(context);
    return surface;
}

SDL_Cursor* MakeNSCursorFromCGImage(CGImageRef image, float hotX, float hotY)
{
    SDL_Surface* surface = MakeNSImageFromCGImage(image);
    if (!surface)
        return nullptr;
    // The hot spot is cut to whole pixels, 7.9 becoming 7. SDL refuses one outside the image, and
    // the result is then null.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, int(hotX), int(hotY));
    SDL_FreeSurface(surface);
    return cursor;
}

bool GetNSFontMetrics(const CString& fontName, float size, float* xHeight, float* ascender, float* descender,
                      float* leading)
{
    // With a null output nothing is looked up or written, and the result is still true.
    if (!xHeight || !ascender || !descender || !leading)
        return true;
    host::text::FontMetrics metrics;
    if (!host::text::GetFontMetrics(fontName.GetUTF8(), size, &metrics))
        return false;
    *xHeight = metrics.xHeight;
    *ascender = metrics.ascender;
    *descender = metrics.descender;
    *leading = metrics.leading;
    return true;
}

void* NewAutoreleasePool()
{
    return nullptr;
}

void ReleaseAutoreleasePool(void*) {}
