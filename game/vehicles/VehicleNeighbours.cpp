#include "game/vehicles/VehicleNeighbours.h"

#include "game/characters/CharacterHits.h"

VehicleNeighbours gVehicleNeighbours;
VehicleServices gVehicleServices = [] {
    VehicleServices s;
    s.takeHit = [](CharacterInstance* attacker, CharacterInstance* victim, int32_t damage, uint32_t flags) {
        Character_TakeHit(attacker, victim, damage, flags, 0);
    };
    return s;
}();
