#include "Tevra/Source/DirectInput/CCursor.h"

#include "Tevra/Source/DirectInput/CursorControl.h"
#include "platform/media/images/CImage.h"
#include "platform/media/images/CoreGraphics.h"

CCursor::CCursor(CImage& image, const float* hotSpot, const float* region)
{
    CGRect rect = CGRectMake(0, 0, float(image.GetWidth()), float(image.GetHeight()));
    if (region)
        rect = CGRectMake(region[0], region[1], region[2], region[3]);
    // The image refuses regions outside the frame and other depths than 32.
    CGImageRef picture = image.CreateCGImage(&rect);
    if (!picture)
        return;
    fCursor = MakeNSCursorFromCGImage(picture, hotSpot ? hotSpot[0] : 0.0f, hotSpot ? hotSpot[1] : 0.0f);
    CGImageRelease(picture);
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
