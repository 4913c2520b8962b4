// A bolt's collision point met a character: it passes, is sent back, glances
// off a shield, or hits.

#include "game/actions/Bolts.h"

#include "game/actions/BoltSupport.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/support/GameRandom.h"

#include <algorithm>
#include <cmath>

BoltHitServices gBoltHitServices;

namespace {

using bolt::Ask;
using bolt::PlayerControlled;
using bolt::Present;
using bolt::Rumble;
int32_t Yes(int32_t (*test)(const CharacterInstance*), const CharacterInstance* c) { return test && c && test(c); }
float Random01() { return bolt::Random16() * (1.0f / 65535.0f); }
void Impact(Bolt* b, BoltPoints* points, int32_t point, const float* bounce, int32_t flag)
{
    if (gBoltHooks.impactEffects)
        gBoltHooks.impactEffects(b, points, point, bounce, flag);
}

void KnockBack(Bolt* b, CharacterInstance* c)
{
    const BoltHitServices& s = gBoltHitServices;
    if (!Yes(s.noKnockBack, c)) {
        float k = Ask(s.knockBack, static_cast<const CharacterInstance*>(c));
        const float mass = Ask(s.mass, static_cast<const CharacterInstance*>(c));
        if (mass > 1.0f)
            k /= mass;
        c->velocity[0] += k * b->direction[0];
        c->velocity[2] += k * b->direction[2];
    }
    if (PlayerControlled(c) && s.cameraJolt)
        s.cameraJolt(c);
}

// Fires the returned or glancing copy from the point that hit.
void FireBack(Bolt* b, CharacterInstance* c, const float* from, uint16_t pitch, uint16_t yaw)
{
    if (b->type->flags & kBoltNoDeflectedBolt)
        return;
    float m[16];
    Bolt_PitchYawMatrix(m, pitch, yaw);
    gBoltNextMute = 1;
    if (Bolt* copy = Bolt_Fire(c, from, m, b->typeId, 0, 1))
        copy->flags |= kBoltDeflectedCopy;
}

void Deflect(Bolt* b, CharacterInstance* c, BoltPoints* points, int32_t point)
{
    const BoltHitServices& s = gBoltHitServices;
    Impact(b, points, point, c->velocity, 1);
    const float* at = points->p[point];
    if (gBoltWorldServices.playSound)
        b->sounds[2] = gBoltWorldServices.playSound(kSampleBoltDeflect, at);
    gBoltNextMute = 1;
    const bool blockAction = Yes(s.inBlockAction, c);
    if (blockAction || (b->age >= 0.1f && Yes(s.canReturn, c))) {
        float to[3];
        if (b->owner && (b->owner->stateFlags & 1u)) {
            for (int i = 0; i < 3; ++i)
                to[i] = b->owner->position[i] - at[i];
            // Lead the shooter by its velocity at the bolt's speed.
            const float d = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
            const float t = b->speed > 0.0f ? d / b->speed : 0.0f;
            for (int i = 0; i < 3; ++i)
                to[i] += b->owner->velocity[i] * t;
        } else
            for (int i = 0; i < 3; ++i)
                to[i] = b->previousPosition[i] - at[i];
        uint16_t pitch, yaw;
        Bolt_AnglesOf(to, &pitch, &yaw);
        const bool exact = (PlayerControlled(c) || blockAction || Yes(s.aimedReturn, c)) &&
                           !(b->owner && (b->owner->stateFlags & 1u) && !Present(b->owner));
        if (!exact) {
            yaw = static_cast<uint16_t>(yaw + static_cast<int32_t>(Random01() * 16384.0f - 8192.0f));
            int32_t p = static_cast<int16_t>(pitch) + static_cast<int32_t>(Random01() * 16384.0f - 5461.0f);
            pitch = static_cast<uint16_t>(std::clamp(p, -8192, 8192));
        }
        Rumble(c, 0.1f);
        FireBack(b, c, at, pitch, yaw);
    }
    Bolt_End(b, 1);
}

void Glance(Bolt* b, CharacterInstance* c, BoltPoints* points, int32_t point)
{
    const BoltHitServices& s = gBoltHitServices;
    if (b->type->flags & kBoltCanDamageShields) {
        Impact(b, points, point, nullptr, 0);
        if (s.shieldHit)
            s.shieldHit(b->owner, c, b->type->damage);
        Bolt_End(b, 1);
        return;
    }
    Impact(b, points, point, nullptr, 1);
    if (s.shieldHit)
        s.shieldHit(b->owner, c, 0);
    if (gBoltWorldServices.playSound)
        gBoltWorldServices.playSound(kSampleBoltRicochet, b->position);
    Rumble(c, 0.1f);
    const float dx = b->position[0] - c->position[0], dz = b->position[2] - c->position[2];
    const float yaw = std::atan2(dx, dz) * (32768.0f / 3.14159265358979f) + Random01() * 16384.0f - 5461.0f;
    const float pitch = Random01() * -6371.0f - 1820.0f;
    FireBack(b, c, points->p[point], static_cast<uint16_t>(static_cast<int32_t>(pitch)),
             static_cast<uint16_t>(static_cast<int32_t>(yaw)));
    Bolt_End(b, 1);
}

} // namespace

void Bolt_HitCharacter(Bolt* b, CharacterInstance* c, BoltPoints* points, int32_t point)
{
    const BoltHitServices& s = gBoltHitServices;
    const BoltType* type = b->type;
    CharacterInstance* owner = b->owner;
    if (owner && s.phaseDiffers && s.phaseDiffers(owner, c)) {
        if (b->target.object == c) {
            b->target = BoltTarget{nullptr, kBoltTargetNone};
            b->flags2 &= ~(kBolt2Homing | kBolt2IgnoreOthers);
        }
        return;
    }
    if (gBoltHooks.playerShot && owner && PlayerControlled(owner))
        gBoltHooks.playerShot(owner, b->position, 1);
    Rumble(c, 0.5f);
    if (Yes(s.inPuzzle, c)) {
        Bolt_PlayHitSound(b);
        KnockBack(b, c);
        Bolt_End(b, 1);
        return;
    }
    const CharacterInstance* linked = gBoltWorldServices.linked ? gBoltWorldServices.linked(c) : nullptr;
    if (owner && owner == linked) {
        KnockBack(b, c);
        return;
    }
    if (!(type->flags & kBoltNoDeflect) &&
        ((gBoltHooks.deflectTest && gBoltHooks.deflectTest(c, b, b->typeId)) || Yes(s.blocks, c))) {
        Deflect(b, c, points, point);
        return;
    }
    if (Yes(s.shielded, c)) {
        Glance(b, c, points, point);
        return;
    }
    if (type->flags2 & kBolt2VfxGroundImpact)
        b->lookAheadEnd[1] = c->boxMin[1];
    Impact(b, points, point, nullptr, 0);
    int32_t damage;
    if (gBoltHooks.damage)
        damage = gBoltHooks.damage(c, b, type);
    else if (type->flags & kBoltCanDeactivate)
        damage = 0;
    else {
        damage = type->damage * (s.doubleDamage && s.doubleDamage(b) ? 2 : 1);
        if (PlayerControlled(c))
            damage = 1;
    }
    Bolt_PlayHitSound(b);
    if (owner && Present(owner) && s.friends && s.friends(owner, c) && !(type->flags2 & kBolt2PlayerDeflect)) {
        Rumble(owner, 0.7f);
    } else {
        gLastCharacterBolt = b;
        c->lastBoltType = static_cast<int16_t>(b->typeId);
        if (type->flags & kBoltFreeze) {
            if (!Yes(s.freezeExempt, c)) {
                if (s.freeze)
                    s.freeze(c, owner, b);
                Rumble(owner, 0.1f);
            }
        } else {
            if (s.takeHit)
                s.takeHit(owner, c, damage, b->collisionMask);
            if (type->callbacks.characterHit)
                type->callbacks.characterHit(c, b);
        }
        if ((type->flags & kBoltCanDeactivate) && Yes(s.canDeactivate, c)) {
            if (s.deactivate)
                s.deactivate(c);
            Rumble(owner, 0.1f);
        }
        Rumble(owner, 0.7f);
    }
    KnockBack(b, c);
    Bolt_End(b, 1);
}
