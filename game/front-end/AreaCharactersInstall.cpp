/*
 * Tells the list builder which type a player's character has now, or -1 for an empty slot or a
 * player number out of range.
 */
#include "game/front-end/AreaCharacters.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"

int16_t Player_SlotCharacterType(int32_t player)
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    return c ? c->typeId : int16_t(-1);
}

void AreaCharacterServices_Install()
{
    AreaCharacterServices& s = gAreaCharacterServices;
    if (!s.isAvailable)
        s.isAvailable = [](int16_t id) { return CharType_IsAvailable(id, -1, 0) != 0; };
}
