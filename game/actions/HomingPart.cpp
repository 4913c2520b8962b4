#include "game/actions/HomingPart.h"

#include "game/actions/Bolts.h"
#include "game/actions/PartCallbacks.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>
#include <new>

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

// The part system's move step for a homing part: the callback's step is the
// time times the launch speed, and the velocity follows the flight so the hit
// prediction sweeps the way the part goes.
void MoveHomingPart(EffectPart* part, float time)
{
    if (!part->buffer || part->bufferSize < sizeof(HomingPartState))
        return;
    const auto* h = static_cast<const HomingPartState*>(part->buffer);
    const float speed = h->speed;
    Part_HomingUpdate(part, time * speed);
    for (int i = 0; i < 3; ++i)
        part->velocity[i] = h->direction[i] * speed;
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

EffectPart* HomingPart_Launch(CharacterInstance* owner, const ProjectileLaunch& launch)
{
    if (!owner)
        return nullptr;
    float matrix[16];
    std::memcpy(matrix, launch.matrix, sizeof matrix);
    std::memcpy(matrix + 12, launch.position, 3 * sizeof(float));
    matrix[15] = 1.0f;
    // A part's forward is its matrix's -z.
    const float pace = launch.speed * kHomingPartSpeed;
    const float velocity[3] = {-matrix[8] * pace, -matrix[9] * pace, -matrix[10] * pace};
    PartDesc d = partModule.defaults;
    d.matrix = matrix;
    d.position = nullptr;
    d.velocity = velocity;
    d.owner = reinterpret_cast<uintptr_t>(owner);
    d.radius = launch.sizes[0];
    d.radius2 = launch.sizes[1];
    d.gravity = 0.0f;
    d.flags = launch.flags;
    // Parts count their life in seconds; the launch's expiry is in thousandths after the level clock.
    d.life = float(launch.expiryDelay) / 1000.0f;
    d.ownerByte1 = int32_t(owner->sideFlags & 0xFFu); // the owner's team
    d.callbacks = PartCallbacks{};
    d.callbacks.onMove = MoveHomingPart;
    d.callbacks.onEnd = PartCB_ProjectileEnd;
    EffectPart* part = Part_Create(&d, -1);
    if (!part)
        return nullptr;
    void* memory = RyMemAlloc(0, sizeof(HomingPartState), alignof(HomingPartState), "homing part");
    if (!memory) {
        // Nothing was thrown: no explosion either.
        part->callbacks.onEnd = nullptr;
        Part_Kill(part, PART_KILL_SILENT);
        return nullptr;
    }
    auto* h = new (memory) HomingPartState{};
    h->speed = launch.speed;
    // The target is looked for ahead of the thrower, level with its facing.
    const float facing[3] = {Angle_Sin16(owner->yaw), 0.0f, Angle_Cos16(owner->yaw)};
    h->target = Character_FindTarget(owner, launch.position, facing, launch.range, launch.rangeSq, 0, 1, 0, -1, 0.0f,
                                     nullptr, 0, launch.cone);
    part->buffer = h;
    part->bufferSize = sizeof *h;
    part->collisionMask = Character_GetTargetFlags(owner);
    PartCB_ProjectileStart(part);
    return part;
}
