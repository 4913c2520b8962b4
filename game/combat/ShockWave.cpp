/*
 * Widens a flat circular front and hits the characters it reaches. Init fills a wave the caller
 * owns and sets its active bit; Update then grows the radius and passes characters from the player
 * slots to ShockWave_HitCharacter, which judges them by protection and horizontal distance. The
 * wave keeps no list of those already hit: the character's own protectionTimer stops a repeat
 * while the band is still over it.
 */
#include "game/combat/ShockWave.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/LevelVfx.h"
#include "gameapi/kine/CollisionQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kPlayerSlots = 8;
constexpr uint32_t kCharHittable = 0x2;
constexpr uint32_t kImmunityOn = 0x40000000;
constexpr uint32_t kShockWaveGetsThrough = 0x2000000;

// The ground under a point: a ray from 2.0 above down over 4.0; 1 on a hit.
int32_t Ground(const float from[3], float hit[3])
{
    // The cast shortens d in place, so from + d is the hit point: from y 3.0 with d cut to -2.5
    // gives 0.5.
    float d[3] = {0.0f, -4.0f, 0.0f};
    if (!Collision_CastRay(from, d, 0.0f, 0.0f, 0, 0xFF1Fu, 0xFFFFu))
        return 0;
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + d[i];
    return 1;
}

} // namespace

void ShockWaveAttack_Init(ShockWaveAttack* wave, const float centre[3], float speed, float maxRadius,
                          float thickness, const char* vfx, uint32_t hitKind, uint8_t playersOnly, float push,
                          float, int32_t keepHeight)
{
    if (!wave || !centre)
        return;
    std::memcpy(wave->centre, centre, sizeof(float) * 3);
    wave->speed = speed;
    wave->maxRadius = maxRadius;
    wave->thickness = thickness;
    wave->hitKind = hitKind;
    wave->playersOnly = playersOnly;
    wave->pushStrength = push;
    if (!keepHeight) {
        // Ground does not raise its start itself, so the 2.0 is added here: a centre at y 1.0 is
        // searched from 3.0 down to -1.0. On a miss the given centre stays.
        const float from[3] = {centre[0], centre[1] + 2.0f, centre[2]};
        float hit[3];
        if (Ground(from, hit))
            std::memcpy(wave->centre, hit, sizeof hit);
    }
    // The radius and the finished bit are left alone, so the wave must come in fresh, with radius
    // 0.
    wave->state |= kShockWaveActive;
    if (vfx && *vfx)
        LevelVfx_StartAt(vfx, centre);
}

void ShockWave_Start(ShockWaveAttack* wave, const float centre[3], float speed, float maxRadius, float thickness,
                     const char* vfx, uint32_t hitKind, uint8_t playersOnly, float push, float unused,
                     int32_t keepHeight)
{
    ShockWaveAttack_Init(wave, centre, speed, maxRadius, thickness, vfx, hitKind, playersOnly, push, unused,
                         keepHeight);
}

void ShockWaveAttack::Update(float frameTime)
{
    radius += frameTime * speed;
    if (state & kShockWaveActive) {
        for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
            CharacterInstance* c = ActionAsk_PlayerSlot(slot);
            if (!c || !(c->stateFlags & kCharHittable))
                continue;
            if (playersOnly && !(c->stateFlags & kCharPlayerControlled))
                continue;
            ShockWave_HitCharacter(this, c, centre, radius, thickness, hitKind, pushStrength);
        }
    }
    if (radius >= maxRadius)
        state |= kShockWaveFinished;
}

bool ShockWave_Protected(const CharacterInstance* c)
{
    return (c->flags4536 & kImmunityOn) && !(c->immunityMask & kShockWaveGetsThrough);
}

void ShockWave_HitCharacter(ShockWaveAttack*, CharacterInstance* c, const float centre[3], float radius,
                            float thickness, uint32_t hitKind, float push)
{
    if (!c || !centre || c->protectionTimer > 0.0f || ShockWave_Protected(c))
        return;
    const float dx = c->centre[0] - centre[0], dz = c->centre[2] - centre[2];
    const float d2 = dx * dx + dz * dz;
    if (radius * radius <= d2)
        return;
    // With radius 5 and thickness 1, distances from 4 up to just under 5 are hit. The -1 test must
    // come first, since it would otherwise put the inner edge outside the radius.
    const float inner = radius - thickness;
    if (thickness != -1.0f && inner > 0.0f && inner * inner > d2)
        return; // the front has passed it
    if (!c->body)
        return; // no physics body to reach
    // The level script's third character is the wave's attacker.
    CharacterInstance* attacker = gLevelScriptCharacters[2];
    // Bit 0x200 is on only during the hit; afterwards just that bit returns to its old value, so
    // other flags the hit changes survive.
    const uint32_t saved = attacker ? attacker->flags4548 : 0u;
    if (attacker)
        attacker->flags4548 |= 0x200u;
    Character_TakeHit(attacker, c, static_cast<int32_t>(hitKind), 0, 0);
    if (attacker)
        attacker->flags4548 = (attacker->flags4548 & ~0x200u) | (saved & 0x200u);
    if (push != 0.0f) {
        const float l = std::sqrt(d2);
        if (l > 0.0f) {
            // The horizontal speed comes to push × 0.5 below distance 1, push × 0.5 / l up to 1.5,
            // and push / 3 beyond: at l = 6, f is 2 and 2 / 6 is a third.
            const float f = l < 1.0f ? 0.5f : std::max(l / 3.0f, 0.5f);
            const float len = l < 1.0f ? 1.0f : l;
            // the normalised direction scaled by f × push ÷ l
            c->velocity[0] = dx / l * f * push / len;
            c->velocity[1] = 1.0f;
            c->velocity[2] = dz / l * f * push / len;
        }
    }
    // A longer or shorter timer set by the hit itself is kept.
    if (c->protectionTimer <= 0.0f)
        c->protectionTimer = kShockWaveProtection;
}
