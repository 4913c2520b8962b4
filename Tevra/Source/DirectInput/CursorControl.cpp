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
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(couple ? SDL_FALSE : SDL_TRUE);
}

void WarpCursorTo(Point global)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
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

bool GetNSFontMetrics(const CString& fontName, float size, float* xHeight, float* ascender, float* descender,
                      float* leading)
{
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
