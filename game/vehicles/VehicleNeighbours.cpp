#include "game/vehicles/VehicleNeighbours.h"

#include "game/characters/CharacterHits.h"
#include "ry2api/rycore/ryrandom.h"

VehicleServices gVehicleServices = [] {
    VehicleServices s;
    s.takeHit = [](CharacterInstance* attacker, CharacterInstance* victim, int32_t damage, uint32_t flags) {
        Character_TakeHit(attacker, victim, damage, flags, 0);
    };
    s.randomFloat = RyRandFloat;
    return s;
}();
int32_t gGameWideModeWord = 0;
