/*
 * One guarded setter over the shared hold: any nonzero flag is stored as 1.
 */
#include "game/transitions/ScreenFadeHold.h"

ScreenFadeHold gScreenFadeHold;

void ScreenFade_SetHold(int32_t flag)
{
    if (!(gScreenFadeHold.held && gScreenFadeHold.confirmed))
        gScreenFadeHold.held = flag ? 1 : 0;
    gScreenFadeHold.companion = 0;
}
