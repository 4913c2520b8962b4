// A bolt's collision point met a character: it passes, is sent back, glances
// off a shield, or hits.

#include "game/actions/Bolts.h"
#include "game/characters/CharacterSight.h"

#include "game/actions/BoltSupport.h"

#include "game/characters/CharacterPathTurn.h"
#include "game/actions/ActionTypes.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/MeleeContact.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterFreezing.h"
#include "game/basics/GameRandom.h"

#include <algorithm>
#include <cmath>

namespace {

using bolt::PlayerControlled;
using bolt::Rumble;

constexpr uint32_t kActionDeflects = 0x800000u, kActionDeflectsWhileBlocking = 0x1000000u;
constexpr uint32_t kActionFreezeExempt = 0x8000u, kActionNoDeactivate = 0x10000000u;

bool InAction(const CharacterInstance* c, int16_t id) { return id >= 0 && c->typeBlock.action.id == id; }
uint32_t ActionFlags(const CharacterInstance* c) { return ActionType_Get(c->typeBlock.action.id)->flags; }

// A busy action, an action that turns bolts, a raised block in an action that
// lets it, or the exemption.
bool Blocks(const CharacterInstance* c)
{
    const uint32_t flags = ActionFlags(c);
    return Character_IsBusyAction(c) || (flags & kActionDeflects) ||
           ((flags & kActionDeflectsWhileBlocking) && c->blockReady) || Character_TestExemptFlag(c);
}
bool Shielded(const CharacterInstance* c) { return c->typeBlock.shield >= 1.0f; }
bool CanDeactivate(const CharacterInstance* c)
{
    if (ActionFlags(c) & (kActionNoDeactivate | kActionFreezeExempt))
        return false;
    const int32_t anim = CharAnim_FindActionByName("deactivated");
    return Character_CanBeDeactivated(c) && anim >= 0 && CharDef_HasAnim(c->record, anim);
}
float Random01() { return bolt::Random16() * (1.0f / 65535.0f); }
void Impact(Bolt* b, BoltPoints* points, int32_t point, const float* bounce, int32_t flag)
{
    Bolt_ImpactEffects(b, points, point, bounce, flag);
}

// The character's record gives no knock-back value, so a hit pushes nobody;
// the player's camera still jolts.
void KnockBack(Bolt*, CharacterInstance* c)
{
    if (PlayerControlled(c))
        GameCam_JoltSmall(GameCam_ForCharacter(c));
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
    Impact(b, points, point, c->velocity, 1);
    // A holding character turns to the bolt with its hit reaction.
    if (InAction(c, gFixedActions.hold))
        Character_BeginActionAnim(c, b->position);
    const float* at = points->p[point];
    b->sounds[2] = Bolt_PlaySample(bolt::GameSample(kSampleBoltDeflect), at);
    gBoltNextMute = 1;
    // The record has no can-return bit: only the block action sends a bolt back.
    const bool blockAction = InAction(c, gFixedActions.block);
    if (blockAction) {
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
        const bool exact = !(b->owner && (b->owner->stateFlags & 1u) && !bolt::Present(b->owner));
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
    if (b->type->flags & kBoltCanDamageShields) {
        Impact(b, points, point, nullptr, 0);
        Character_ShieldHit(b->owner, c, b->type->damage);
        Bolt_End(b, 1);
        return;
    }
    Impact(b, points, point, nullptr, 1);
    Character_ShieldHit(b->owner, c, 0);
    Bolt_PlaySample(bolt::GameSample(kSampleBoltRicochet), b->position);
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
    // This game's characters have no phase: every bolt meets them.
    const BoltType* type = b->type;
    CharacterInstance* owner = b->owner;
    if (owner && PlayerControlled(owner))
        Character_NoteAttackEvent(owner, b->position, 1);
    Rumble(c, 0.5f);
    if (InAction(c, gFixedActions.gizPuzzle)) {
        Bolt_PlayHitSound(b);
        KnockBack(b, c);
        Bolt_End(b, 1);
        return;
    }
    const CharacterInstance* linked = c->typeBlock.controller; // the character it rides or is linked to
    if (owner && owner == linked) {
        KnockBack(b, c);
        return;
    }
    if (!(type->flags & kBoltNoDeflect) && Blocks(c)) {
        Deflect(b, c, points, point);
        return;
    }
    if (Shielded(c)) {
        Glance(b, c, points, point);
        return;
    }
    if (type->flags2 & kBolt2VfxGroundImpact)
        b->lookAheadEnd[1] = c->boxMin[1];
    Impact(b, points, point, nullptr, 0);
    int32_t damage;
    // The character damage code's own bolt damage is not given: a bolt deals its type's damage (1 to a player).
    if (type->flags & kBoltCanDeactivate)
        damage = 0;
    else
        damage = PlayerControlled(c) ? 1 : type->damage;
    Bolt_PlayHitSound(b);
    gLastCharacterBolt = b;
    c->lastBoltType = static_cast<int16_t>(b->typeId);
    if (type->flags & kBoltFreeze) {
        if (!(ActionFlags(c) & kActionFreezeExempt)) {
            Character_Freeze(c, gFreezeTime, owner);
            Rumble(owner, 0.1f);
        }
    } else {
        Character_TakeHit(owner, c, damage, b->collisionMask, 0);
        if (type->callbacks.characterHit)
            type->callbacks.characterHit(c, b);
    }
    if ((type->flags & kBoltCanDeactivate) && CanDeactivate(c)) {
        Character_StartDeactivated(c, gFreezeTime);
        Rumble(owner, 0.1f);
    }
    Rumble(owner, 0.7f);
    KnockBack(b, c);
    Bolt_End(b, 1);
}
