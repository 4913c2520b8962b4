// Flight velocities, one per character-pool place; a record left by an
// earlier character of the place is cleared when another asks for it.

#include "game/characters/Flight.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

namespace {

struct FlightRecord {
    const CharacterInstance* owner = nullptr;
    float velocity[3] = {};
};
FlightRecord gFlights[kCharacterPoolSize];

} // namespace

float* Character_FlightVelocity(const CharacterInstance* character)
{
    if (!character || character->index >= kCharacterPoolSize)
        return nullptr;
    FlightRecord& r = gFlights[character->index];
    if (r.owner != character) {
        r = FlightRecord{};
        r.owner = character;
    }
    return r.velocity;
}
