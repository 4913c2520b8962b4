#pragma once

// The system cursor while the game owns the mouse, and the small services
// the emulation layers and the shell take from the windowing system: font
// metrics and autorelease pools (which this system does not need).

#include "host/qd/QuickDraw.h"
#include "platform/media/images/CoreGraphics.h"

class CString;
struct SDL_Surface;
struct SDL_Cursor;

// Hides the system cursor.
void ApplyCursorMode();
// Decoupled, the mouse moves without the cursor (relative mouse mode).
void AssociateMouseAndCursor(bool couple);
// Moves the cursor to a global point (v, h) on a display; a point outside
// every display leaves the cursor where it is.
void WarpCursorTo(Point global);

void ShowSystemCursor();
void HideSystemCursor();

// The image and cursor of the windowing system: an SDL surface (B, G, R, A,
// straight alpha) with the image drawn into it, and a colour cursor made of
// that with the hot spot. The caller owns each (SDL_FreeSurface,
// SDL_FreeCursor); null when it cannot be made.
SDL_Surface* MakeNSImageFromCGImage(CGImageRef image);
SDL_Cursor* MakeNSCursorFromCGImage(CGImageRef image, float hotX, float hotY);

// The metrics of a font the system has, in points at the size; false with
// the outputs untouched when it has none. A null output answers true at once.
bool GetNSFontMetrics(const CString& fontName, float size, float* xHeight, float* ascender, float* descender,
                      float* leading);

void* NewAutoreleasePool();
void ReleaseAutoreleasePool(void* pool);
