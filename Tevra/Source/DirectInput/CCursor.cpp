#include "Tevra/Source/DirectInput/CCursor.h"

#include "platform/media/images/CImage.h"
#include "platform/media/images/CoreGraphics.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CCursor::CCursor(CImage& image, const float* hotSpot, const float* region)
{
    CGRect rect = CGRectMake(0, 0, float(image.GetWidth()), float(image.GetHeight()));
    if (region)
        rect = CGRectMake(region[0], region[1], region[2], region[3]);
    // The image check refuses regions outside the frame and other depths than 32.
    CGImageRef checked = image.CreateCGImage(&rect);
    if (!checked)
        return;
    const int x = int(rect.origin.x), y = int(rect.origin.y);
    const int width = int(CGImageGetWidth(checked)), height = int(CGImageGetHeight(checked));
    CGImageRelease(checked);

    auto* pixels = static_cast<uint8_t*>(image.CopyPixels());
    if (!pixels)
        return;
    // Rows of the region, as B, G, R, A bytes.
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    const size_t imageRow = size_t(image.GetWidth()) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(rows.data() + size_t(row) * size_t(width) * 4, pixels + size_t(y + row) * imageRow + size_t(x) * 4,
                    size_t(width) * 4);
    std::free(pixels);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    const int hotX = hotSpot ? int(hotSpot[0]) : 0;
    const int hotY = hotSpot ? int(hotSpot[1]) : 0;
    fCursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
}

CCursor::~CCursor()
{
    if (fCursor)
        SDL_FreeCursor(fCursor);
    fCursor = nullptr;
}

void CCursor::Show()
{
    if (fCursor)
        SDL_ShowCursor(SDL_ENABLE);
}

void CCursor::Hide()
{
    if (fCursor)
        SDL_ShowCursor(SDL_DISABLE);
}

void CCursor::Set()
{
    if (fCursor)
        SDL_SetCursor(fCursor);
}
