/*
 * Fills a fixed array of force-back zones from the front and empties it all at once, so the first
 * count entries are the ones in use.
 */
#include "game/characters/ForceBack.h"

ForceBackZoneList gForceBackZones;

bool ForceBack_AddZone(CharacterInstance* character, const float* position, float radius, int32_t type,
                       AIConvexLocator* targetLocator, int32_t sightOnly, int32_t pull)
{
    // Refusing at a count of 16, before the increment below, keeps the index within 0 to 15.
    if ((!character && !position) || gForceBackZones.count >= kForceBackZones)
        return false;
    ForceBackZone& z = gForceBackZones.zones[gForceBackZones.count++];
    z = ForceBackZone{};
    z.character = character;
    if (position) {
        for (int k = 0; k < 3; ++k)
            z.position[k] = position[k];
        z.hasPosition = 1;
    }
    z.radius = radius;
    z.type = type;
    z.targetLocator = targetLocator;
    z.sightOnly = uint8_t(sightOnly != 0);
    z.pull = uint8_t(pull != 0);
    return true;
}

void ForceBack_ClearZones() { gForceBackZones = ForceBackZoneList{}; }
