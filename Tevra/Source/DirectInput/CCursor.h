#pragma once

// A cursor made from an image with a hot spot, for the Direct3D emulation's
// hardware cursor.

#include <SDL.h>

class CImage;

class CCursor {
public:
    // Region: x, y, width, height within the image, or null for all of it.
    CCursor(CImage& image, const float* hotSpot, const float* region);
    virtual ~CCursor();
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    // Show and Hide act on the cursor display as a whole; each call does
    // nothing when the cursor could not be made.
    void Show();
    void Hide();
    void Set();
    bool HasCursor() const { return fCursor != nullptr; }

private:
    SDL_Cursor* fCursor = nullptr;
};
