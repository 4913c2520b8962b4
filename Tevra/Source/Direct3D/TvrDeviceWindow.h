#pragma once

#include "Pellum/WinTypes.h"

struct SDL_Window;

namespace Tevra {

// The native window behind a Win32 window handle, or null.
SDL_Window* TvrWindowFromHandle(HWND window);

// Replaces the lookup (null restores the Win32 layer's).
typedef SDL_Window* (*TvrWindowLookup)(HWND window);
void TvrSetWindowLookup(TvrWindowLookup lookup);

} // namespace Tevra
