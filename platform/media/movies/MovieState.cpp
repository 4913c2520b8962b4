/*
 * Holds the movie shown in the window and answers polls of the keyboard and the primary mouse
 * button.
 */
#include "platform/media/movies/MovieState.h"

#include "Pellum/WinUser.h"

namespace {

movies::Movie gMovieInWindow = nullptr;

} // namespace

movies::Movie GetMovieInWindow()
{
    return gMovieInWindow;
}

void SetMovieInWindow(movies::Movie movie)
{
    gMovieInWindow = movie;
}

void GetKeys(UInt32 keys[4])
{
    BYTE down[256] = {};
    Pellum_GetMacKeyState(down);
    for (int i = 0; i < 4; ++i)
        keys[i] = 0;
    // Key 36, for example, sets bit 4 of keys[1].
    for (int k = 0; k < 128; ++k)
        if (down[k])
            keys[k / 32] |= 1u << (k % 32);
}

bool Button()
{
    PellumMouseState state{};
    Pellum_GetMouseState(&state, true, false);
    return state.buttonDown[0] != 0;
}
