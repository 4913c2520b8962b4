#include "game/camera/CameraZones.h"

#include "platform/foundation/system/Pending.h"

void GameCam_FindZone(WorldInfo* world, CharacterInstance* character)
{
    (void)world, (void)character;
    PENDING("GameCam_FindZone");
}

bool GameCam_ZoneSpeed(WorldInfo* world, const CharacterInstance* character, float* speed)
{
    (void)world, (void)character, (void)speed;
    PENDING("GameCam_ZoneSpeed");
    return false;
}
