/*
 * Checks the player index and slot, then answers at once or hands the change to
 * Character_ChangeType and returns its result.
 */
#include "game/characters/CharacterSlot.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"

int32_t CharacterSlot_RefreshSwitch(int32_t player, int32_t type)
{
    CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    if (!c)
        return 0;
    if (type < 0 || c->typeId == type)
        return 1;
    return Character_ChangeType(c, type, -1);
}
