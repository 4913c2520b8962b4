/*
 * Renders a buffer as an ARGB picture for inspection, then shows it in an SDL window, writes it to
 * a raw file, or both. DebugShow enlarges a small buffer into a temporary one and calls itself on
 * that; otherwise it converts row by row and puts a grey image of the alpha to the right of the
 * colours. ShowUntilClick blocks its caller until a full click has arrived.
 */
#include "platform/media/images/CImageBuffer.h"

#include "host/events/EventLoop.h"
#include "platform/media/images/CImageFilter.h"
#include "platform/media/images/StQDSavers.h"

#include <SDL2/SDL.h>

#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// Shows the picture in a window of its size until the mouse button has gone
// down and up again.
void ShowUntilClick(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    SDL_Window* window = SDL_CreateWindow("CImageBuffer", 30, 50, int(width), int(height), SDL_WINDOW_SHOWN);
    if (!window)
        return;
    // The surface uses the picture's memory without copying it, so the vector must outlive the
    // surface. Pixels with alpha below 255 blend with the white painted first.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.data()), int(width),
                                                            int(height), 32, int(width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
        if (image)
            SDL_BlitSurface(image, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    namespace ev = host::events;
    const ev::EventTypeSpec clicks[] = {{ev::kEventClassMouse, ev::kEventMouseDown},
                                        {ev::kEventClassMouse, ev::kEventMouseUp}};
    // A release counts only after a press seen here, so letting go of a button pressed earlier
    // does not close the window.
    bool down = false;
    for (;;) {
        ev::LoopEvent event;
        if (ev::ReceiveNextEvent(clicks, 2, 0.25, &event) != noErr) {
            // Without an event the main thread keeps waiting, while any other thread gives up and
            // closes the window.
            if (!ev::IsMainThread())
                break;
            continue;
        }
        if (event.eventKind == ev::kEventMouseDown)
            down = true;
        else if (down)
            break;
    }
    if (image)
        SDL_FreeSurface(image);
    SDL_DestroyWindow(window);
}

} // namespace

void CImageBuffer::DebugShow(bool showWindow, bool writeRawFile, bool flipVertically) const
{
    StSaveQDPort savePort;
    if (fWidth == 0 || fHeight == 0 || !IsAccessible())
        return;

    if (fWidth < 128 && fHeight < 128) {
        uint32_t w = fWidth, h = fHeight;
        // Both sides double together, keeping the proportions, until one reaches 128: 20x50
        // becomes 40x100, then 80x200. The recursive call therefore cannot enter this branch
        // again.
        while (h <= 127 && w < 128) {
            w *= 2;
            h *= 2;
        }
        std::vector<uint32_t> pixels;
        try {
            pixels.resize(size_t(w) * h);
        } catch (const std::bad_alloc&) {
            return;
        }
        CImageBuffer magnified(w, h, kPixelFormatARGB32, w * 4, pixels.data());
        CImageFilter filter;
        filter.Resample(kImageFilterNearest, *this, CGRectMake(0, 0, float(fWidth), float(fHeight)), magnified,
                        CGRectMake(0, 0, float(w), float(h)));
        magnified.DebugShow(showWindow, writeRawFile, flipVertically);
        return;
    }

    const bool alpha = fAlphaBits > 0;
    const uint32_t pictureWidth = alpha ? fWidth * 2 : fWidth;
    std::vector<uint32_t> picture;
    try {
        picture.resize(size_t(pictureWidth) * fHeight);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (uint32_t y = 0; y < fHeight; ++y) {
        // Flipping changes just the destination row; the source is still read from top to bottom.
        uint32_t* row = picture.data() + size_t(flipVertically ? fHeight - 1 - y : y) * pictureWidth;
        ReadPixels(GetPixelAddress(0, y), fFormat, fWidth, row, fPaletteCount, fPalette);
        if (alpha)
            for (uint32_t x = 0; x < fWidth; ++x) {
                const uint32_t a = row[x] >> 24;
                // Alpha is copied into all four channels of the right half.
                row[fWidth + x] = a << 24 | a << 16 | a << 8 | a;
            }
    }

    if (showWindow)
        ShowUntilClick(picture, pictureWidth, fHeight);
    if (writeRawFile) {
        char name[96];
        // For a magnified buffer the address and size in the name are those of the enlarged copy,
        // because this runs in the recursive call.
        std::snprintf(name, sizeof(name), "%p_%" PRIu32 "x%" PRIu32 ".raw", static_cast<const void*>(this), fWidth,
                      fHeight);
        if (FILE* f = std::fopen(name, "wb")) {
            // Rows are pictureWidth apart but only the first fWidth values are written, so the
            // alpha half stays out of the file.
            for (uint32_t y = 0; y < fHeight; ++y)
                std::fwrite(picture.data() + size_t(y) * pictureWidth, 4, fWidth, f);
            std::fclose(f);
        }
    }
}
