/*
 * Tests SDL's modifier state with masks covering left and right keys.
 */
#include "platform/foundation/system/KeyModifiers.h"

#include <SDL.h>

bool IsOptionKeyDown()
{
    return (SDL_GetModState() & KMOD_ALT) != 0;
}

bool IsCommandKeyDown()
{
    return (SDL_GetModState() & KMOD_GUI) != 0;
}
