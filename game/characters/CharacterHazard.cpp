/*
 * Keeps the hazard words by pool index; a null character reads as 0.
 */
#include "game/characters/CharacterHazard.h"

#include "game/characters/CharacterInstance.h"

uint32_t gHazardFlags[256];

uint32_t Character_HazardFlags(const CharacterInstance* character)
{
    return character ? gHazardFlags[character->index] : 0;
}
