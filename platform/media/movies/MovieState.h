#pragma once

#include "platform/media/movies/MovieToolbox.h"

// The movie PlayMovieInWindow is showing, null when none.
movies::Movie GetMovieInWindow();
void SetMovieInWindow(movies::Movie movie);

// The keyboard as four 32-bit words of key-down bits (bit k % 32 of word
// k / 32 for Mac key code k), from the Win32 layer's key table.
void GetKeys(UInt32 keys[4]);
// Whether the primary mouse button is down.
bool Button();
