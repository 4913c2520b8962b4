/*
 * Sets the shared status display from the current player slots.
 */
#include "game/hud/StatusDisplay.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"

StatusDisplay gStatusDisplay;

void StatusDisplay_Refresh()
{
    StatusDisplay& s = gStatusDisplay;
    for (int32_t i = 0; i < 2; ++i) {
        // An empty slot, or an index not below kMaxPlayers, gives null and so clears that player's
        // entry.
        const CharacterInstance* c = i < kMaxPlayers ? PlayerSlots[i] : nullptr;
        s.playerShown[i] = c && (c->stateFlags & kCharPlayerControlled) ? 1 : 0;
    }
    s.counterFlash = 0.0f;
    s.charkitFlash = 0.0f;
    s.counterScale = 1.0f;
}
