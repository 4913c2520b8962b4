/*
 * Locates a character among the world's camera socks and reads the speed of the zone last stored
 * for it. GameCam_FindZone has to run after the character moves, because GameCam_ZoneSpeed uses
 * the stored index and makes no new search.
 */
#include "game/camera/CameraZones.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "gameapi/scene/Socks.h"

namespace {

constexpr uint8_t kNoZone = 255;
constexpr uint16_t kNoZoneWord = 0xFFFF;

const SockRecord* Zones(const WorldInfo* world)
{
    return world && world->cameraSocks ? world->cameraSocks->table : nullptr;
}

} // namespace

void CameraZone_FindForCharacter(const WorldInfo* world, const CharacterInstance* c, uint8_t* zone, uint16_t* word)
{
    uint8_t found = kNoZone;
    uint16_t segment = kNoZoneWord;
    const SockRecord* zones = Zones(world);
    if (zones && c) {
        const int32_t hint = c->zone.zone < SOCK_COUNT ? c->zone.zone : -1;
        // A point hint only has meaning inside its own sock, so it is dropped whenever the zone
        // hint is. A stored zone of 200 gives -1 for both.
        const int32_t pointHint = hint >= 0 && c->zone.zoneWord != kNoZoneWord ? c->zone.zoneWord : -1;
        SockLocation at{};
        if (Socks_Locate(zones, c->position, hint, pointHint, &at) && at.sock >= 0 && at.sock < SOCK_COUNT) {
            found = static_cast<uint8_t>(at.sock);
            segment = at.point;
        }
    }
    if (zone)
        *zone = found;
    if (word)
        *word = segment;
}

void GameCam_FindZone(WorldInfo* world, CharacterInstance* character)
{
    if (!character)
        return;
    // The same fields serve as hint and result. This works because the search fills locals first
    // and writes them out at the end.
    CameraZone_FindForCharacter(world, character, &character->zone.zone, &character->zone.zoneWord);
}

bool GameCam_ZoneSpeed(WorldInfo* world, const CharacterInstance* character, float* speed)
{
    const SockRecord* zones = Zones(world);
    if (!zones || !character || character->zone.zone >= SOCK_COUNT)
        return false;
    const SockRecord& z = zones[character->zone.zone];
    if (!z.active || z.currentSpeed == 0.0f)
        return false;
    if (speed)
        *speed = z.currentSpeed;
    return true;
}
