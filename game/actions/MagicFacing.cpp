/*
 * Computes a 16-bit heading between two points and starts a blend of the default game camera for
 * player-controlled casters.
 */
#include "game/actions/MagicFacing.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"

#include <cmath>

uint16_t Magic_YawTo(const float* from, const float* to)
{
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    if (dx == 0.0f && dz < 0.0f)
        return 0x8000;
    const float a = std::atan2(dx, dz);
    // Negative angles wrap in the cast: dx = -1, dz = 0 gives -16384, stored as 0xC000.
    return static_cast<uint16_t>(static_cast<int32_t>(std::lround(a * (32768.0f / 3.14159265f))));
}

void Magic_EaseCamera(CharacterInstance* c, float time)
{
    if (c && (c->stateFlags & kCharPlayerControlled) && gGameCamDefault)
        GameCam_StartBlend(gGameCamDefault, time, 0.0f, 0);
}
