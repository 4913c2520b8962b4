/*
 * Looks up the character type in a player's slot; a bad index or empty slot gives -1.
 */
#include "game/characters/PlayerSlotType.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"

int16_t Player_SlotCharacterType(int32_t player)
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    return c ? c->typeId : int16_t(-1);
}
