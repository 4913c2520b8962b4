#pragma once

// The full-screen fade hold: set while a covered screen must stay covered
// (a cutscene that ended into the next one, say) until the game confirms it.

#include <cstdint>

struct ScreenFadeHold {
    uint8_t held = 0;
    uint8_t confirmed = 0;
    uint8_t companion = 0;
};
extern ScreenFadeHold gScreenFadeHold;

// Sets or clears the hold, unless it is held and confirmed already; clears the
// companion byte either way.
void ScreenFade_SetHold(int32_t flag);
