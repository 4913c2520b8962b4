/*
 * Replaces a character's whole velocity, vertical part included, with a forward vector along z
 * that is tilted on request and then turned.
 */
#include "game/characters/ZoneSpeed.h"

#include "game/camera/CameraZones.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryangle.h"

void Character_SetZoneSpeed(CharacterInstance* c, int32_t on, int32_t usePitch)
{
    if (!c || !on)
        return;
    float speed = c->speed;
    if (c->behaviourFlags[2] & kBehaviour3UseZoneSpeed) {
        if (!GameCam_ZoneSpeed(gCurrentWorld, c, &speed))
            return;
        speed *= c->zoneSpeedMultiplier;
    }
    float ahead[3] = {0.0f, 0.0f, speed};
    float pitched[3] = {ahead[0], ahead[1], ahead[2]};
    if (usePitch)
        RyVecRotateX(pitched, ahead, c->pitch);
    // Yaw comes last: the pitch must turn the vector while it still points along z.
    RyVecRotateY(c->velocity, pitched, c->bodyYaw);
}
