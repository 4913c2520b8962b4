#include "game/actions/TakeOverInstall.h"

#include "game/characters/ControlSwap.h"
#include "game/actions/PlayerLabel.h"
#include "game/actions/Transformations.h"

void TakeOver_InstallHooks(float delay)
{
    gControlSwap.swapCooldown = delay;
    gPlayerLabels.scale = 0.7f;
    TransformRecords_Reset();
}
