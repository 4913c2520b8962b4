/*
 * Turns the options display byte into the view's aspect factors; any nonzero byte means wide, a
 * missing options record narrow.
 */
#include "game/front-end/FrontEndView.h"

#include "game/progress/SaveData.h"

FrontEndView gFrontEndView;

void FrontEndView_SetAspect(FrontEndView* view, uint8_t wide)
{
    if (!view)
        return;
    view->aspect[0] = wide ? 0.65625f : 0.75f;
    view->aspect[1] = wide ? 0.5625f : 0.75f;
}

void FrontEnd_ApplyDisplayByte()
{
    FrontEndView_SetAspect(&gFrontEndView, gSaveData.options ? gSaveData.options[kOptionsDisplayByte] : 0);
}
