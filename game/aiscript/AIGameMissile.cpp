// The guided missile's flight.

#include "game/aiscript/AIGameMissile.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>

// Flies guided missiles from a fixed pool of slots, each tied to the effect part that shows it. A
// launch claims a slot, makes the part with three callbacks and fills in the start pose; the
// part's move callback then steps the flight and copies matrix, position and velocity back to the
// part. The hit and end callbacks share the impacted flag, so between them they run the impact at
// most once, and the end callback then clears the slot. Callbacks find their missile by comparing
// part pointers, so a slot has to name its part before they can act.
void (*gAIGameMissileTrail)(const float* position, const float* direction) = nullptr;

namespace {

// Rotation rows about X (pitch, up positive), about Y (yaw) and their product a * b.
void RotX(float* m, uint32_t a)
{
    const float s = Angle_Sin16(a), c = Angle_Cos16(a);
    const float r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}
void RotY(float* m, uint32_t a)
{
    const float s = Angle_Sin16(a), c = Angle_Cos16(a);
    const float r[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}
void Mul(float* out, const float* a, const float* b)
{
    // The product is built in a local array because the last call in the update, Mul(r, spin, r),
    // reads and writes the same array.
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    for (int i = 0; i < 9; ++i)
        out[i] = t[i];
}

} // namespace

// The age picks the stage: up to 0.5 s the missile flies straight, then it steers if it has a
// target, and past 8 s it holds its last heading. The flight speed stays at 30; steering changes
// only the two angles the velocity is built from.
void AIGameMissile_Update(AIGameMissile* m, float dt)
{
    if (!m)
        return;
    m->age += dt;
    if (m->age > 8.0f) {
        m->spinRate = Math_LerpFrameScaled(m->spinRate, 0.0f, 2.0f);
    } else if (m->age <= 0.5f || !m->target) {
        m->spinRate = kAIGameMissileSpin;
    } else {
        const float dx = m->target->centre[0] - m->position[0];
        const float dy = m->target->centre[1] + 0.5f - m->position[1];
        const float dz = m->target->centre[2] - m->position[2];
        const uint16_t wantYaw = Angle_FromVector(dx, dz);
        // The pitch is measured against the horizontal distance: a target 10 higher and 10 away
        // over the ground asks for 45 degrees, 0x2000.
        const uint16_t wantPitch = Angle_FromVector(dy, std::sqrt(dx * dx + dz * dz));
        m->pitch = uint16_t(Angle_LerpFrameScaled(m->pitch, wantPitch, 1.0f));
        // The yaw eases at three times the pitch's rate, so the missile turns sideways faster than
        // it climbs or dives.
        m->yaw = uint16_t(Angle_LerpFrameScaled(m->yaw, wantYaw, 3.0f));
        m->spinRate = kAIGameMissileSpin;
    }
    // At 240000 units a second a 0.3 s step adds 72000, which wraps to 6464; keeping the float
    // small preserves its precision.
    m->roll = std::fmod(m->roll + m->spinRate * dt, 65536.0f);

    // (0, 0, speed) turned by the pitch about X, then by the yaw about Y.
    const float sp = Angle_Sin16(m->pitch), cp = Angle_Cos16(m->pitch);
    const float sy = Angle_Sin16(m->yaw), cy = Angle_Cos16(m->yaw);
    m->velocity[0] = kAIGameMissileSpeed * cp * sy;
    m->velocity[1] = kAIGameMissileSpeed * sp;
    m->velocity[2] = kAIGameMissileSpeed * cp * cy;
    for (int k = 0; k < 3; ++k)
        m->position[k] += dt * m->velocity[k];
    // This extra rise goes into the position alone, so the velocity given to the part and the
    // trail leaves it out.
    m->position[1] += dt * m->verticalSpeed;

    // The model lies along Y: a quarter turn more of pitch, then the yaw, the roll first.
    float r[9], x[9], y[9], spin[9];
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined.
    RotY(spin, uint32_t(int32_t(m->roll)));
    RotX(x, uint32_t(m->pitch) + 0x4000u);
    RotY(y, m->yaw);
    Mul(r, x, y);
    Mul(r, spin, r);
    const float scale = m->age < 0.2f ? m->age / 0.2f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m->matrix[i * 4 + j] = r[i * 3 + j] * scale;
        m->matrix[i * 4 + 3] = 0.0f;
    }
    for (int k = 0; k < 3; ++k)
        m->matrix[12 + k] = m->position[k];
    m->matrix[15] = 1.0f;

    if (m->trail && gAIGameMissileTrail) {
        const float back[3] = {-m->velocity[0], -m->velocity[1], -m->velocity[2]};
        gAIGameMissileTrail(m->position, back);
    }
}

// ---- launch and impact ---------------------------------------------------------

EffectRef gAIGameMissileImpactEffects[2] = {{kEffectNone, 0}, {kEffectNone, 0}};
const char* gAIGameMissileModelName = "missile";

namespace {

AIGameMissile gMissiles[kAIGameMissiles];

constexpr uint32_t kMissilePartFlags = 0x831B;

// Declared ahead because Holds recognises a missile part by this callback's address.
void MoveMissile(EffectPart* part, float time);

// A slot is taken while its part is live and still flies as a missile: parts
// reset in bulk (a level change) end without their end callback, and the
// pool hands their records out again.
bool Holds(const AIGameMissile& m)
{
    return m.part && (m.part->flags & PART_STATE_LIVE) && m.part->callbacks.onMove == MoveMissile;
}

void MoveMissile(EffectPart* part, float time)
{
    AIGameMissile* m = AIGameMissile_Of(part);
    if (!m)
        return;
    AIGameMissile_Update(m, time);
    for (int i = 0; i < 16; ++i)
        part->matrix[i] = m->matrix[i];
    for (int k = 0; k < 3; ++k) {
        part->position[k] = m->position[k];
        part->velocity[k] = m->velocity[k];
    }
}

void MissileHit(EffectPart* part)
{
    if (AIGameMissile* m = AIGameMissile_Of(part); m && !m->impacted)
        AIGameMissile_Impact(m, 1);
}

void MissileEnd(EffectPart* part, int32_t reason)
{
    // The part is no longer live here.
    AIGameMissile* m = nullptr;
    // Compares the pointer alone: AIGameMissile_Of also asks for a live part and would find
    // nothing.
    for (AIGameMissile& slot : gMissiles)
        if (slot.part == part)
            m = &slot;
    if (!m)
        return;
    // The impact reads the slot's position and owner, so it comes before the slot is cleared. A
    // silent kill only frees the slot.
    if (!m->impacted && reason != PART_KILL_SILENT)
        AIGameMissile_Impact(m, 0);
    *m = AIGameMissile{};
}

} // namespace

void Missile_RumbleOwner(const AIGameMissile* m, int32_t hit)
{
    // 255 has both player bits set, so without this test an unowned missile would rumble both
    // pads.
    if (!m || hit != 1 || m->owner == 255)
        return;
    for (int32_t p = 0; p < 2; ++p) {
        if (!(m->owner & (1u << p)) || !PlayerSlots[p] || !PlayerSlots[p]->typeBlock.control)
            continue;
        RyPadRecord* pad = PlayerSlots[p]->typeBlock.control->engineRecord;
        GamePad_RumbleSeconds(pad, 0.2f);
        GamePad_RumbleStrength(pad, 0.8f);
    }
}

void AIGameMissile_Impact(AIGameMissile* m, int32_t hit)
{
    if (!m)
        return;
    m->impacted = true;
    for (const EffectRef& e : gAIGameMissileImpactEffects)
        if (e.index != kEffectNone)
            Effect_SpawnRef(e, m->position, 1);
    GameCam_JoltSmall(nullptr);
    Missile_RumbleOwner(m, hit);
    GamePad_RumbleAllPlayers(0.7f, 0.1f, 0);
}

AIGameMissile* AIGameMissile_Of(const EffectPart* part)
{
    if (!part)
        return nullptr;
    for (AIGameMissile& m : gMissiles)
        if (m.part == part && Holds(m))
            return &m;
    return nullptr;
}

void AIGameMissile_Reset()
{
    for (AIGameMissile& m : gMissiles)
        m = AIGameMissile{};
}

AIGameMissile* AIGameMissile_Launch(const float* matrix, const RyHSpecial* model, CharacterInstance* target)
{
    if (!matrix)
        return nullptr;
    AIGameMissile* m = nullptr;
    for (AIGameMissile& slot : gMissiles)
        if (!Holds(slot)) {
            m = &slot;
            break;
        }
    if (!m)
        return nullptr;
    const float direction[3] = {matrix[8], matrix[9], matrix[10]};
    PartDesc desc = partModule.defaults;
    desc.matrix = matrix;
    desc.velocity = direction;
    desc.gravity = 0.0f;
    desc.flags = kMissilePartFlags;
    float radius = 0.1f;
    if (model && RySpecialIsValid(model)) {
        float centre[3], sphere = 0.0f;
        RySpecialGetSphere(model, centre, &sphere);
        // A valid model with a sphere of 0.25 gives a radius of 2; without one the radius stays
        // 0.1.
        radius = sphere * 8.0f;
        desc.special = model;
    }
    desc.radius = desc.radius2 = radius;
    desc.callbacks.onMove = MoveMissile;
    desc.callbacks.onHit = MissileHit;
    desc.callbacks.onEnd = MissileEnd;
    desc.growTime = Game_FrameTime;
    EffectPart* part = Part_Create(&desc, 0);
    if (!part)
        return nullptr;
    // A recycled part record may still be named by an older slot. Since the new part flies with
    // the same callback, that slot would look taken too and could be found first.
    for (AIGameMissile& stale : gMissiles)
        if (stale.part == part)
            stale = AIGameMissile{};
    *m = AIGameMissile{};
    m->part = part;
    m->target = target;
    m->trail = true;
    m->spinRate = kAIGameMissileSpin;
    for (int k = 0; k < 3; ++k)
        m->position[k] = matrix[12 + k];
    m->yaw = Angle_FromVector(direction[0], direction[2]);
    m->pitch = Angle_FromVector(direction[1], std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]));
    for (int i = 0; i < 16; ++i)
        m->matrix[i] = matrix[i];
    // The owner is still 255 here, so a hit rumbles no owner's pad unless the caller sets it. The
    // target is kept as a plain pointer and read at each steering step, so it must outlive the
    // flight or be cleared.
    return m;
}
