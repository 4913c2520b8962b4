/*
 * Decides once per pass which characters may bump into each other and what a meeting does to them.
 * The pass walks the pool twice: first to build sets of slots, then to gather the characters
 * taking part, with a copy of their boxes and a mask of the identities each passes through. All of
 * that goes to the bump solver with Character_OnContact as its pair handler. The handler runs the
 * bump response and, on a new contact, adds hurts, explosions, flattening or a downward press.
 * Both the pass and the handler steer the bump through bits in sideFlags, which is why these bits
 * are cleared or put back.
 */
#include "game/characters/CharacterContacts.h"

#include "game/actions/MagicPushKnock.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Blasts.h"
#include "game/levels/LevelTable.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/Flattening.h"
#include "game/chartypes/CharText.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <cmath>

ContactSets gContactSets;

namespace {

constexpr uint32_t kStackRule = 0x100000; // +12 bit 20
constexpr uint32_t kKeepVelocities = 0x80; // +12 bit 7
constexpr uint32_t kHurtsOnContact = 0x8000; // +4557 bit 7
constexpr uint32_t kExplodesOnContact = 0x2; // +4556 bit 1
constexpr uint32_t kImmunityEnabled = 0x40000000; // +4539 bit 6
constexpr int8_t kCharacterLayer = 1;              // the scene layer of every character body
constexpr uint32_t kLevelSpecialPassesThrough = 0x80000000u; // the level's first flag word

const CharacterParams* Params(const CharacterInstance* c)
{
    return c->entry ? c->entry->params : nullptr;
}

bool Has(const CharacterInstance* c, uint32_t trait)
{
    const CharacterParams* p = Params(c);
    return p && (p->traits & trait);
}

uint8_t PlatformLocator(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    return p ? p->platformLocator : 255;
}

// A player standing on the carrier's platform, unless that is the ground it
// stands firmly on, pushes the carrier away from itself.
void PushFromRiders(CharacterInstance* c)
{
    // A push is written for each matching rider in turn, so with several riders the last slot
    // decides. With the carrier at x 1, z 2 and the rider at x 1, z 0, the offset is (0, 2) and
    // the push becomes (0, 1).
    if (c->stateFlags & 0x4u)
        return;
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || p == c || (p->stateFlags & kCharStateMask) != kCharStateMask || p->typeBlock.word3364 == 0 ||
            p->standingOnBody != c->blockerBody)
            continue;
        if (p->groundObject == c->blockerBody && (p->onGround || Character_IsNearGround(p, 3.0f, nullptr, nullptr)))
            continue;
        const float dx = c->centre[0] - p->centre[0], dz = c->centre[2] - p->centre[2];
        const float length = std::sqrt(dx * dx + dz * dz);
        // Centres level on both axes give no direction, and dividing by the zero length would
        // spoil the push.
        if (length > 0.0f) {
            c->push[0] = dx / length;
            c->push[2] = dz / length;
        }
    }
}

bool Is(const CharacterInstance* c, int16_t action)
{
    return FixedAction_Is(c->typeBlock.action.id, action);
}

// Slots from 32 up yield 0 because a wider shift is undefined, so they never enter a set: a
// flattener in slot 40 is still bumped into. The sets are merged into identity masks, which relies
// on slot i having bit i as its identity.
uint32_t Bit32(const CharacterInstance* c)
{
    return c->index < 32 ? 1u << c->index : 0u;
}

bool TakesPart(const CharacterInstance* c)
{
    if ((c->stateFlags & kCharStateMask) != kCharStateMask || (c->stateFlags >> 24) != 0 || c->framesAlive < 2)
        return false;
    if (const ActionType* t = ActionType_Get(c->typeBlock.action.id))
        if ((t->flags & 0x8000u) || (t->flags2 & 0x800000u))
            return false;
    if (Is(c, gFixedActions.specialMoveVictim) && c->typeBlock.action.target)
        return false;
    if (Has(c, kTypeGhost) && !Is(c, gContactActions.inBarrel))
        return false;
    if ((c->flags4548 & 0x1u) || Has(c, kTypeNoCollision) || (c->typeBlock.flags3800 & 0x20u))
        return false;
    return true;
}

// With immunity enabled, the mask lists the hits that still get through, not those that are
// stopped.
bool CanBeHurtByPunch(const CharacterInstance* c)
{
    return !(c->flags4536 & kImmunityEnabled) || (c->immunityMask & kHitPunch);
}

uint32_t TargetFlags(const CharacterInstance* c)
{
    return c->playerIndex >= 0 ? 0x804u : 0x2u;
}

// Caps horizontal speed at 1.25 times the run speed, but never below 1, and leaves vertical speed
// alone. At run speed 4 the cap is 5, so (30, 40), of length 50, is scaled by 0.1 to (3, 4). At
// run speed 0.6 the product 0.75 is raised to 1.
void LimitSpeed(CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    float limit = 1.25f * (p ? p->runSpeed : 0.0f);
    if (limit < 1.0f)
        limit = 1.0f;
    const float h2 = c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2];
    if (h2 > limit * limit) {
        const float k = limit / std::sqrt(h2);
        c->velocity[0] *= k;
        c->velocity[2] *= k;
    }
}

// Works one way only, a hurting b, so the handler calls it once in each direction.
void ContactHurt(CharacterInstance* a, CharacterInstance* b)
{
    if ((a->flags4556 & kHurtsOnContact) && !(b->protectionTimer > 0.0f) && CanBeHurtByPunch(b))
        Character_TakeHit(a, b, 2, TargetFlags(a) | kHitPunch, 0);
}

void ContactExplode(CharacterInstance* a, CharacterInstance* b)
{
    // Here the immunity bit alone stops the explosion; unlike for a hurt, the mask of hits let
    // through is not consulted.
    if (!(Has(a, kTypeExplodeOnImpact) || (a->flags4556 & kExplodesOnContact)) || (b->flags4536 & kImmunityEnabled))
        return;
    if (Has(a, kTypeDragBomb))
        Character_Killed(a, 3, b, 0, 1, 0.0f, 0);
    else
        Game_Explosion(a->position, 0, 1.0f);
}

bool Flatten(CharacterInstance* a, CharacterInstance* b)
{
    const CharacterParams* p = Params(a);
    // At run speed 2 the flattener must move faster than 1, unless the other's type is marked to
    // be flattened at any speed.
    if (!Has(a, kTypeCanFlatten) || !(Has(b, kTypeFlattenDie) || a->horizontalSpeed > 0.5f * (p ? p->runSpeed : 0.0f)))
        return false;
    return Character_TryFlatten(a, b) != 0;
}

} // namespace

ContactActionIds gContactActions;

int32_t Character_OnContact(CharacterInstance* a, CharacterInstance* b)
{
    // Vertical speeds are read before the bump, which may change them; the press further down
    // needs the speed at impact.
    const float va = a->velocity[1];
    const float vb = b->velocity[1];
    // A push knock skips the bump, the hurts and the speed limit. It only marks both contact masks
    // and answers 2 for a new contact or 1 for one already marked.
    if (Magic_IsPushKnock(a, b)) {
        const int32_t result = ((a->contactMask & b->identity) || (b->contactMask & a->identity)) ? 1 : 2;
        a->contactMask |= b->identity;
        b->contactMask |= a->identity;
        return result;
    }
    const uint32_t flagsA = a->sideFlags;
    const uint32_t flagsB = b->sideFlags;
    const bool sa = Character_TestStateBit20(a) != 0;
    const bool sb = Character_TestStateBit20(b) != 0;
    // With bit 20 on just one side, the other is stacked off it when above its centre. A player
    // without a controller in its type block is exempt and stays on top.
    if (sa != sb) {
        CharacterInstance* S = sa ? a : b;
        CharacterInstance* W = sa ? b : a;
        if ((!(W->stateFlags & kCharPlayerControlled) || W->typeBlock.controller) && W->position[1] > S->centre[1])
            W->sideFlags |= kStackRule;
    }
    if (sa || sb) {
        a->sideFlags |= kKeepVelocities;
        b->sideFlags |= kKeepVelocities;
    }
    const int32_t r = Characters_BumpPair(a, b);
    // Only 2 means a new contact; a pair still touching gives 1, so hurts and explosions come once
    // per touch and not every frame.
    if (r == 2) {
        ContactHurt(a, b);
        ContactHurt(b, a);
        ContactExplode(a, b);
        ContactExplode(b, a);
        // The first flattening that succeeds ends the chain, so the two cannot flatten each other
        // and no press follows. Otherwise half the faller's speed is passed on: one falling at -4
        // adds -2 to the one pressed.
        if (!gVehicleAreaFlag && !Flatten(a, b) && !Flatten(b, a)) {
            if (vb < 0.0f && Has(a, kTypeCanTakeOver) && !a->blockerBody)
                a->velocity[1] += 0.5f * vb;
            else if (va < 0.0f && Has(b, kTypeCanTakeOver) && !b->blockerBody)
                b->velocity[1] += 0.5f * va;
        }
    }
    // Putting the saved words back keeps the temporary bump bits from outliving this call.
    // Returning here also skips the speed limit for such pairs.
    if (Character_TestStateBit20(a) || Character_TestStateBit20(b)) {
        a->sideFlags = flagsA;
        b->sideFlags = flagsB;
        return 0;
    }
    LimitSpeed(a);
    LimitSpeed(b);
    return r;
}

void Characters_ContactPass()
{
    CharacterInstance* all = gCharacterInstances;
    if (!all)
        return;
    ContactSets sets;
    // The sets must be complete before any mask is built, since a character may have to pass
    // through one in a later slot.
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        if (!(c->stateFlags & kCharInUse))
            continue;
        const uint32_t bit = Bit32(c);
        if (c->playerIndex >= 0)
            sets.indexed |= bit;
        if (c->hoverHeight > 0.0f)
            sets.wreckTimer |= bit;
        else
            sets.noWreckTimer |= bit;
        if ((c->playerIndex >= 0 || (c->sched & 0x4000000u)) && !Has(c, kTypeCanTakeOver))
            sets.carriers |= bit;
        if (c->playerIndex < 0 && Is(c, gContactActions.flatten))
            sets.flatteners |= bit;
        // Characters meet here, never through the physics scene.
        if (c->body && c->body->scene)
            c->body->scene->DisableLayerPair(kCharacterLayer, kCharacterLayer);
    }
    gContactSets = sets;
    CharacterInstance* list[kCharacterPoolSize];
    float mins[kCharacterPoolSize][3];
    float maxs[kCharacterPoolSize][3];
    int32_t count = 0;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    const int32_t special = level && (level->flags & kLevelSpecialPassesThrough) ? level->specialCharacter : -1;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        // Cleared for every slot, even those taking no part, so a bit set for last pass's punch
        // does not linger.
        c->sideFlags &= ~kStackRule;
        if (!TakesPart(c))
            continue;
        list[count] = c;
        for (int32_t k = 0; k < 3; ++k) {
            mins[count][k] = c->boxMin[k];
            maxs[count][k] = c->boxMax[k];
        }
        ++count;
        uint64_t mask = 0;
        if (Has(c, kTypeCanFlatten) && !Has(c, kTypeFlattenPush))
            mask = sets.flatteners;
        // Only the partner with role 2 gets the exclusion; the holder's own mask is not changed
        // for it.
        if (c->pairingRole == 2 && c->pairPartner)
            mask |= c->pairPartner->identity;
        // A carrier whose platform does not ride on a locator of its model
        // passes through the players and is pushed away by those on its deck.
        if (c->blockerBody && !Character_HasLocator(c, PlatformLocator(c))) {
            mask |= sets.carriers;
            PushFromRiders(c);
        }
        // In levels flagged for it, the level's special character passes through everyone.
        if (special >= 0 && c->typeId == special) {
            // It is already in the list, so the solver still receives it, but with every identity
            // excluded.
            c->bumpExclusion = ~uint64_t{0};
            continue;
        }
        // A jump off a magic push passes through the pushed; a special-move attacker through its victim.
        if (Is(c, gFixedActions.jump) && c->magicPushTarget)
            mask |= c->magicPushTarget->identity;
        if (Is(c, gFixedActions.specialMoveAttacker) && c->typeBlock.action.target)
            mask |= c->typeBlock.action.target->identity;
        // Example: slot 0 a hovering player, slot 1 a walker, slot 2 a hovering creature. The
        // walker excludes slot 2, the player slots 0 and 2, the creature slots 0 and 1. So the
        // walker and the player can still bump, while the creature meets only other hovering
        // non-players.
        if (gVehicleAreaFlag) {
            const bool indexed = c->playerIndex >= 0;
            if (c->hoverHeight == 0.0f)
                mask |= sets.wreckTimer & ~sets.indexed;
            else if (indexed)
                mask |= sets.wreckTimer;
            else
                mask |= sets.noWreckTimer | (sets.wreckTimer & sets.indexed);
        }
        if (Is(c, gContactActions.punch) && !Has(c, kTypeCanFlatten))
            c->sideFlags |= kStackRule;
        c->bumpExclusion = mask;
    }
    Characters_BumpSolve(count, list, mins, maxs, Character_OnContact);
}
