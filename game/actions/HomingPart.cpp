#include "game/actions/HomingPart.h"

#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <cmath>
#include <cstring>

int32_t gHomingPartTrailEffect = -1;

namespace {

constexpr float kArrivalSquared = 1.0f;
constexpr float kAimRaise = 0.5f;
constexpr float kOvershoot = 5.0f;
constexpr float kGrowTime = 0.2f;

// The pitch of d in its own vertical plane (turned back by its yaw); down is positive.
uint16_t PitchOf(const float* d)
{
    const float flat = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(-d[1], flat) * kAngleUnitsPerRadian));
}

} // namespace

uint16_t HomingPart_Yaw(float x, float z)
{
    if (x == 0.0f)
        return z < 0.0f ? 32768 : 0;
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(x, z) * kAngleUnitsPerRadian));
}

void Part_HomingUpdate(EffectPart* part, float step)
{
    if (!part || !part->buffer || part->bufferSize < sizeof(HomingPartState))
        return;
    auto* h = static_cast<HomingPartState*>(part->buffer);
    const float dt = Game_FrameTime;
    if (h->state & kHomingPartFree) {
        const float to[3] = {h->destination[0] - part->position[0], h->destination[1] - part->position[1],
                             h->destination[2] - part->position[2]};
        part->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(part->yaw, HomingPart_Yaw(to[0], to[2]), 8.0f));
        part->pitch = static_cast<uint16_t>(Angle_LerpFrameScaled(part->pitch, PitchOf(to), 8.0f));
        h->spinSpeed = static_cast<int32_t>(std::lround(Math_LerpFrameScaled(float(h->spinSpeed), 0.0f, 1.0f)));
    } else if (h->target) {
        const float* centre = h->target->centre;
        const float to[3] = {centre[0] - part->position[0], centre[1] + kAimRaise - part->position[1],
                             centre[2] - part->position[2]};
        part->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(part->yaw, HomingPart_Yaw(to[0], to[2]), 4.0f));
        part->pitch = static_cast<uint16_t>(Angle_LerpFrameScaled(part->pitch, PitchOf(to), 1.0f));
        if (to[0] * to[0] + to[2] * to[2] < kArrivalSquared) {
            h->state |= kHomingPartFree;
            for (int i = 0; i < 3; ++i)
                h->destination[i] = part->position[i] + kOvershoot * ((i == 1 ? centre[1] : centre[i]) - part->position[i]);
            h->target = nullptr;
            h->timeToTarget = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]) / kHomingPartSpeed;
        }
        h->spinSpeed = 60000;
    } else
        h->spinSpeed = 60000;

    h->spin = static_cast<uint16_t>(h->spin + static_cast<int32_t>(float(h->spinSpeed) * dt));
    // (0, 0, 1.2) turned about X by the pitch, then about Y by the yaw.
    const float cp = Angle_Cos16(part->pitch), sp = Angle_Sin16(part->pitch);
    const float cy = Angle_Cos16(part->yaw), sy = Angle_Sin16(part->yaw);
    h->direction[0] = kHomingPartSpeed * cp * sy;
    h->direction[1] = -kHomingPartSpeed * sp;
    h->direction[2] = kHomingPartSpeed * cp * cy;
    for (int i = 0; i < 3; ++i)
        part->position[i] += step * h->direction[i];
    part->position[1] += step * h->drift;

    // About X by pitch + a quarter turn, then Y by the yaw, after the spin about the part's own Y.
    float spin[16], turn[16];
    Bolt_PitchYawMatrix(turn, static_cast<uint16_t>(part->pitch + 16384), part->yaw);
    Bolt_PitchYawMatrix(spin, 0, h->spin);
    float* m = part->matrix;
    std::memset(m, 0, 16 * sizeof(float));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i * 4 + j] = spin[i * 4] * turn[j] + spin[i * 4 + 1] * turn[4 + j] + spin[i * 4 + 2] * turn[8 + j];
    if (part->age < kGrowTime) {
        const float s = part->age / kGrowTime;
        for (int i = 0; i < 12; ++i)
            m[i] *= s;
    }
    m[12] = part->position[0], m[13] = part->position[1], m[14] = part->position[2], m[15] = 1.0f;

    const int32_t trail = gHomingPartTrailEffect;
    if ((h->state & kHomingPartFree) && trail >= 0) {
        const int32_t count = Rand_RateCount(1.0f, dt);
        const float back[3] = {-h->direction[0], -h->direction[1], -h->direction[2]};
        if (count > 0)
            Effect_EmitBurst(trail, part->position, count, back);
    }
}
