/*
 * Holds one static throw record per pool slot, found by the character's index; a record keeps its
 * values until a holder of the pointer or CharThrowAims_Clear changes them.
 */
#include "game/characters/CharacterThrowAim.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

int16_t gThrowCharacterAction = -1;

namespace {

CharThrowAim gAims[kCharacterPoolSize];

} // namespace

CharThrowAim* Character_ThrowAim(const CharacterInstance* character)
{
    if (!character || character->index >= kCharacterPoolSize)
        return nullptr;
    return &gAims[character->index];
}

void CharThrowAims_Clear()
{
    for (CharThrowAim& a : gAims)
        a = CharThrowAim{};
}
