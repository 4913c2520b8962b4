/*
 * Checks the resolved camera for null before reading its mode word.
 */
#include "game/app/SpecialViewMode.h"

#include "game/camera/GameCamera.h"

int32_t Game_IsSpecialViewMode()
{
    const GameCamera* c = GameCam_Resolve(nullptr);
    return c && c->specialMode != 0 ? 1 : 0;
}
