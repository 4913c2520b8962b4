/*
 * Forwards the level-start value to one replaceable function, or does nothing while none is set.
 */
#include "game/app/GameInterfaceHook.h"

#include "game/app/NeighbourSteps.h"

void (*gGameInterfaceLevelStartHook)(int32_t value) = nullptr;

void GameInterface_LevelStartHook(int32_t value)
{
    if (gGameInterfaceLevelStartHook)
        gGameInterfaceLevelStartHook(value);
}
