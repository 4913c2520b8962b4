/*
 * Turns a sock's 16-bit heading angles into a velocity push and a facing test.
 */
#include "game/characters/CharacterSockRules.h"

#include "game/camera/CameraPlayers.h"
#include "game/camera/SockRules.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rymaths.h"

#include <cstdlib>

float Character_ApplySockSpeed(const CamPlayer& p, float value, float* velocity)
{
    if (!p.sock || p.sock->sock == -1 || !velocity)
        return 0.0f;
    const float v = (value == 0.0f ? 10.0f : value) * gPlayersAverageSpeed * (1.0f + p.speedModifier);
    const float push[3] = {0.0f, 0.0f, v};
    float a[3], b[3];
    // Pitch goes first, while the push still lies along z; yaw then swings the tilted vector
    // round.
    RyVecRotateX(a, push, p.sock->headingPitch);
    RyVecRotateY(b, a, p.sock->headingYaw);
    for (int i = 0; i < 3; ++i)
        velocity[i] += b[i];
    return v;
}

int32_t Character_FacesSockHeading(const CamPlayer& p)
{
    if (!p.sock || p.sock->sock == -1)
        return 0;
    // The absolute difference covers both sides; 0x4000 is a quarter turn, and exactly that much
    // no longer counts.
    int32_t r = std::abs(Angle_Diff16(p.sock->headingYaw, p.facingYaw)) < 0x4000 ? 1 : 0;
    if ((p.action == 41 && p.actionProgress < 0.8f) || (p.action == 72 && p.subState == 2 && p.actionProgress < 0.8f))
        r = !r;
    return r;
}
