/*
 * Picks a game camera for a character by testing for split screen first, then the network camera,
 * then falling back to the default.
 */
#include "game/camera/CharacterCamera.h"

#include "game/camera/GameCamera.h"
#include "game/camera/NetWorkGameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

GameCamera* GameCam_ForCharacter(const CharacterInstance* c)
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    const int32_t player = c ? c->playerIndex : -1;
    // Only player 1 gets the second camera; a null character counts as player -1 and so gets the
    // first.
    if (split && VirtualSplitScreen_IsSplit(split))
        return gGameCamSplit ? &gGameCamSplit[player == 1 ? 1 : 0] : nullptr;
    if (NetWorkGameCamera_IsActive(gNetWorkGameCamera) && split && player >= 0) {
        const int32_t slot = VirtualSplitScreen_GetPlayerSlot(split, player);
        if (slot >= 0)
            return GameCam_Get(slot);
    }
    return gGameCamDefault;
}
