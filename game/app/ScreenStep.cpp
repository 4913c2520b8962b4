/*
 * Clears both fade values of the shared area-loading state together.
 */
#include "game/app/ScreenStep.h"

#include "game/front-end/AreaLoading.h"

void Screen_Step()
{
    gAreaLoad.fadeValues[0] = gAreaLoad.fadeValues[1] = 0.0f;
}
