/*
 * Sorts characters into vehicle kinds with 0-or-1 answers drawn from the list entry, the
 * definition's flag word and a state bit.
 */
#include "game/characters/CharacterVehicleKinds.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"

uint32_t Character_IsVehicle(const CharacterInstance* character)
{
    return character ? CharListEntry_IsVehicle(character->entry) : 0u;
}

uint32_t Character_TestVehicleDefFlag14(const CharacterInstance* character)
{
    return character ? (Vehicles_DefinitionFlags(character) >> 14) & 1u : 0u;
}

uint32_t Character_IsPlainVehicle(const CharacterInstance* character)
{
    // The state bit is tested first, so a character without it gives 0 whatever its definition
    // flags hold.
    if (!Character_TestStateBit20(character))
        return 0u;
    const uint32_t f = Vehicles_DefinitionFlags(character);
    if (f & (1u << 12))
        return 0u;
    return (f & (1u << 14)) ? 0u : 1u;
}
