/*
 * Decides once per call whether a character sprays, splashes or does neither, and hands the
 * resulting particles to a service hook. Counts are rates per second turned into whole events for
 * the frame, scaled by stick or speed as a share of the run speed. The level supplies the particle
 * table and the indices into it, and the entry point rejects a run speed of zero before either
 * effect divides by it.
 */
#include "game/characters/SurfaceParticles.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSprayRate = 100.0f;
constexpr float kSprayMinRate = 0.5f;
constexpr float kSplashRate = 7.5f;
constexpr float kSplashMinRate = 1.0f;

// Both ends can occur: 0xFFFF gives 1.
float Random01() { return static_cast<float>(Game_Random() & 0xFFFFu) * (1.0f / 65535.0f); }

int32_t RateCount(float perSecond)
{
    return std::max(0, Rand_RateCount(perSecond, Game_FrameTime));
}

// An index outside the table gives null, and the emitting loops then do nothing.
const CharParticleRecord* Record(int32_t index)
{
    const CharacterLevel& l = gCharacterLevel;
    return index >= 0 && index < l.particleCount ? &l.particles[index] : nullptr;
}

void Emit(const SurfaceParticle& p)
{
    if (gCharacterServices.emitWaterFx)
        gCharacterServices.emitWaterFx(p);
}

// The yaw and pitch of a direction in angle units.
void Angles(const float* n, int32_t* yaw, int32_t* pitch)
{
    *yaw = static_cast<int32_t>(std::atan2(n[0], n[2]) * kAngleUnitsPerRadian) & 0xFFFF;
    *pitch = static_cast<int32_t>(std::atan2(-n[1], std::hypot(n[0], n[2])) * kAngleUnitsPerRadian) & 0xFFFF;
}

void Spray(CharacterInstance* c, float runSpeed)
{
    const CharParticleRecord* record = Record(gCharacterLevel.sprayParticle);
    const CharacterInstance::StoredContact& k = c->storedContact;
    const GamePadState* pad = c->typeBlock.control;
    const float stick = pad ? pad->stickMagnitude : 0.0f;
    // Half a stick at run speed 2 gives 100 x 0.5 / 2 = 25 a second. Without a pad the stick
    // counts as 0 and the least rate applies.
    const int32_t count = RateCount(std::max(kSprayMinRate, kSprayRate * stick / runSpeed));
    int32_t yaw = 0, pitch = 0;
    Angles(k.normal, &yaw, &pitch);
    const float dt = Game_FrameTime;
    // The normal's components swapped round and scaled by the frame time: a normal of (0, 0, -1)
    // gives (0, dt, 0). The random turn about the normal below then spreads the particles.
    const float base[3] = {k.normal[1] * dt, -k.normal[2] * dt, -k.normal[0] * dt};
    for (int32_t i = 0; record && i < count; ++i) {
        SurfaceParticle p;
        p.record = record;
        p.kind = kSprayParticleKind;
        RyMtxSetRotateX(p.matrix, RyAngleAdd(pitch, gCharacterLevel.spinAngles[0]));
        RyMtxRotateY(p.matrix, RyAngleAdd(yaw, gCharacterLevel.spinAngles[1]));
        // The contact point is written after both rotations, so they can't alter it.
        for (int32_t a = 0; a < 3; ++a)
            p.matrix[12 + a] = p.position[a] = k.point[a];
        float turn[16];
        RyMtxSetRotationAxis(turn, static_cast<float>(Game_Random() & 0xFFFFu) / kAngleUnitsPerRadian, k.normal);
        for (int32_t a = 0; a < 3; ++a)
            p.velocity[a] = base[0] * turn[a] + base[1] * turn[4 + a] + base[2] * turn[8 + a];
        Emit(p);
    }
    // Drawn apart from the particles, about once a second, so the sound can play even when no
    // particle is emitted.
    if (RateCount(1.0f) >= 1 && gCharacterServices.playContactSound)
        gCharacterServices.playContactSound(k.point);
}

void Splash(CharacterInstance* c, float runSpeed)
{
    const CharParticleRecord* record = Record(gCharacterLevel.splashParticle);
    const float f = std::hypot(c->velocity[0], c->velocity[2]) / runSpeed;
    const int32_t count = RateCount(f > 1.0f ? kSplashRate : std::max(kSplashMinRate, kSplashRate * f));
    const float r = c->halfWidth;
    // Faster characters splash further ahead, up to 0.75 of the half width: 0.4 gives at most 0.3.
    const float ahead = 0.75f * r * std::min(f, 1.0f);
    const bool large = gCharacterLevel.floatingVehicleArea;
    for (int32_t i = 0; record && i < count; ++i) {
        SurfaceParticle p;
        p.record = record;
        p.kind = kSplashParticleKind;
        p.position[0] = c->centre[0] + (Random01() - 0.5f) * r + Angle_Sin16(c->yaw) * ahead;
        p.position[2] = c->centre[2] + (Random01() - 0.5f) * r + Angle_Cos16(c->yaw) * ahead;
        p.position[1] = c->terrainHeight + 0.001f;
        if (large) {
            p.sizes[0] = r * (1.0f - 0.5f * Random01());
            p.sizes[1] = r * (1.5f + 0.5f * Random01());
        } else {
            p.sizes[0] = r * 0.5f * Random01();
            // Small sizes are drawn again rather than clamped, so they vary between 0.15 and 0.25
            // and the real lower limit is 0.15, not 0.2.
            if (p.sizes[0] < 0.2f)
                p.sizes[0] = 0.15f + 0.1f * Random01();
            p.sizes[1] = r * (1.25f + 0.5f * Random01());
            if (p.sizes[1] < 0.3f)
                p.sizes[1] = 0.25f + 0.1f * Random01();
        }
        Emit(p);
    }
}

} // namespace

void Character_EmitSurfaceParticles(CharacterInstance* c)
{
    if (!c || !gCharacterLevel.particles || (c->stateFlags >> 24))
        return;
    const CharacterParams* params = c->entry ? c->entry->params : nullptr;
    // The rates are shares of the run speed: none without one.
    const float runSpeed = params ? params->runSpeed : 0.0f;
    // Written as a negation so that a NaN is turned away as well.
    if (!(runSpeed > 0.0f))
        return;
    // Spraying wins when both apply. It doesn't ask whether the character is visible; splashing
    // does.
    if (c->contactsFlag == 1 && c->storedContact.surface == kSpraySurface)
        Spray(c, runSpeed);
    else if (c->wading && c->visible)
        Splash(c, runSpeed);
}

// Forwards to the same routine, so calling both in one frame would emit twice.
void Character_EmitRipples(CharacterInstance* c) { Character_EmitSurfaceParticles(c); }
