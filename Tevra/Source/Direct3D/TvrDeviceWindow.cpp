#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"

#include "Pellum/WinUser.h"

// Referenced weakly: the window layer comes with whatever program makes Win32
// windows, and a program without it has no handles to look up.
WindowRef Pellum_GetMacWindow(HWND hWnd) __attribute__((weak));

namespace Tevra {

namespace {

SDL_Window* Win32WindowLookup(HWND window)
{
    return Pellum_GetMacWindow ? Pellum_SDLWindow(Pellum_GetMacWindow(window)) : nullptr;
}

TvrWindowLookup g_lookup = Win32WindowLookup;

} // namespace

SDL_Window* TvrWindowFromHandle(HWND window)
{
    return window ? g_lookup(window) : nullptr;
}

void TvrSetWindowLookup(TvrWindowLookup lookup)
{
    g_lookup = lookup ? lookup : Win32WindowLookup;
}

} // namespace Tevra
