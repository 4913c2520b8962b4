/*
 * Turns the contacts gathered for a vehicle into bumps, damage, wrecks, camera jolts and effects.
 * Vehicle_UpdateContacts runs the timers down, picks the strongest contact and passes it to
 * Vehicle_BumpVehicles when the other body is a vehicle, then to the driver's jolt and the terrain
 * check. Vehicle_BumpVehicles has Vehicle_ResolveVehicleImpact decide who was hit before it knocks
 * the two apart. Timers on the instance link one frame to the next: a player's bump starts
 * impactPending, and a terrain impact counts only while that runs.
 */
#include "game/vehicles/VehicleDamage.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/Players.h"
#include "game/vehicles/VehicleOrientation.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>

using namespace kine;

namespace {

// A character whose current action has this id isn't wrecked, even with no hit points left.
constexpr int16_t kNoWreckAction = 42;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Zero counts as positive, so BumpSpeed raises a hit with speed 0 to 2 instead of leaving it at 0.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }
bool Player(const VehicleInstance* vi) { return (vi->flags & VEHICLE_PLAYER_DRIVEN) != 0; }
bool Armoured(const CharacterInstance* c) { return c && (c->vehicleFlags & kCharVehicleArmoured); }
// A rigid body without a state counts as fixed, like terrain.
bool Dynamic(const Entity* e) { return e && e->type == ENTITY_BODY && static_cast<const RigidBody*>(e)->state; }
RigidBody* Body(const VehicleInstance* vi) { return vi->controller ? vi->controller->body : nullptr; }
KineVec4 BodyVelocity(const VehicleInstance* vi)
{
    const RigidBody* b = Body(vi);
    return b && b->state ? b->state->velocity : KineVec(0, 0, 0);
}
// Drops the height and restores unit length, so that dot products of two results compare headings
// only.
KineVec4 Flat(KineVec4 v)
{
    v.y = 0.0f;
    return Normalised(v);
}

void LiftOff(VehicleInstance* vi, float timer)
{
    if (poVehicle* pv = vi->controller) {
        pv->liftOffTimer = timer;
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            pv->wheels[i]->load = 0.0f;
    }
}

// Adds v along d to the velocity. The horizontal part follows the sign of v, so a negative v
// throws the vehicle back, but the vertical part goes upward for either sign: d (0.8, 0.2, 0) with
// v -2 adds -1.6 to x and +0.4 to y.
void Knock(VehicleInstance* target, const KineVec4& d, float v)
{
    RigidBody* b = Body(target);
    if (b && b->state) {
        KineVec4& vel = b->state->velocity;
        vel.x += v * d.x;
        vel.z += v * d.z;
        vel.y += std::fabs(v * d.y);
    }
    LiftOff(target, 0.25f);
    target->bumpTimers[0] = 5.0f;
    target->bumpTimers[1] = 3.0f;
    target->bumpTimers[2] = 0.0f;
}

// Without a hit this is the base speed held within 3 either way. With a hit the result is 3 in the
// direction of the base: -0.5 is raised to -2, grows to -3 and stays there, and anything from 2 up
// reaches the limit as well.
float BumpSpeed(float base, bool hit)
{
    float v = base;
    if (hit) {
        if (std::fabs(v) < 2.0f)
            v = 2.0f * Sign(v);
        v *= 1.5f;
    }
    return Clamp(v, -3.0f, 3.0f);
}

void MarkKnockable(VehicleInstance* by, VehicleInstance* victim)
{
    const DamageClass& f = Vehicle_Class(by);
    const DamageClass& s = Vehicle_Class(victim);
    if (Player(by) && ((s.classBit & f.knockOutMask) || s.classBit == f.classBit) &&
        !(s.flags & DAMAGECLASS_SUPERVEHICLE)) {
        // Opens the time in which Vehicle_CheckTerrainImpact may hurt the victim. A running
        // cooldown is cut to 0.1, as it would otherwise hold that damage back.
        victim->impactPending = 3.0f;
        if (victim->collisionCooldown > 0.0f)
            victim->collisionCooldown = 0.1f;
    }
}

} // namespace

// Wrecks a vehicle once; the WRECKED flag stops later calls. The effects come from the first
// argument, which may be null for a wreck that shows none.
void Vehicle_CheckDestroyed(VehicleInstance* effect, VehicleInstance* vi)
{
    CharacterInstance* ch = vi ? vi->character : nullptr;
    if (!ch || ch->hitPoints > 0 || (vi->flags & VEHICLE_WRECKED) || ch->typeBlock.action.id == kNoWreckAction)
        return;
    if (ch->stateFlags & kCharNoHeartLoss)
        return;
    Vehicles_EjectRiders(ch);
    // No character carries a quiet-wreck flag: every wreck shows its effects.
    KineMatrix m;
    if (effect && Vehicle_GetMatrix(effect, m)) {
        effect->effectPosition = m.row[3];
        for (int32_t e : {39, 40, 41})
            Vehicle_EmitEffect(effect, e, effect->effectPosition.Data(), 1.0f);
    }
    Vehicles_Killed(ch);
    vi->flags |= VEHICLE_WRECKED;
    // With the contacts gone, Vehicle_UpdateContacts, which makes this check before it looks at
    // them, ends early in the same frame.
    vi->contactCount = vi->strongestContact = 0;
}

void Vehicle_ApplyVehicleDamage(VehicleInstance* vi, VehicleInstance* x, VehicleInstance* v, int32_t hp,
                                uint8_t knock, float cooldown)
{
    (void)vi;
    // Set ahead of the returns below, so the cooldown starts even when no hit points are lost.
    v->collisionCooldown = cooldown;
    if (!Player(x) && !Player(v))
        return;
    // No routine sets a character's vehicle-combat flag: vehicles deal each other no ramming damage.
    const bool combat = false;
    if (!combat)
        return;
    if (Armoured(v->character)) {
        v->flags |= VEHICLE_ARMOUR_OFF;
        v->character->vehicleFlags &= ~kCharVehicleArmoured;
        return;
    }
    ++v->knockCount;
    Character_TakeHit(x->character, v->character, knock ? 10 : hp, 1, 0);
    Vehicle_CheckDestroyed(v, v);
}

// Judges both vehicles from one contact and reports through hitA and hitB which of them was hit.
// Both stay 0 when either has no body.
void Vehicle_ResolveVehicleImpact(VehicleInstance* vi, VehicleInstance* a, VehicleInstance* b, const VehicleContact& c,
                                  uint8_t flag, uint8_t* hitA, uint8_t* hitB)
{
    (void)flag;
    *hitA = *hitB = 0;
    RigidBody* bodyA = Body(a);
    RigidBody* bodyB = Body(b);
    if (!bodyA || !bodyB)
        return;
    const KineMatrix& mA = bodyA->matrix;
    const KineMatrix& mB = bodyB->matrix;
    const float s = c.impactSpeed;
    // The dot product of a's side axis with the direction to the contact: 0 for a blow on the
    // nose, 1 on the flank. The impact grows by up to half with its square, so a speed of 4 counts
    // as 4 at the nose and as 6 square on the side.
    const float k = Dot(Flat(mA.row[0]), Normalised(Sub(c.point, mA.row[3])));
    const float I = s + 0.5f * s * k * k;
    // Either vehicle may be the contact's first body, so each picks the position that belongs to
    // its own.
    const KineVec4 ownA = c.second == bodyA ? c.secondPosition : c.firstPosition;
    const KineVec4 ownB = c.second == bodyB ? c.secondPosition : c.firstPosition;
    // The front begins half a wheelbase ahead of the vehicle's position. With a wheelbase of 2.4 a
    // contact 1.3 ahead is a front contact, one 1.0 ahead isn't.
    const bool frontA = Dot(mA.row[2], Sub(c.point, ownA)) >= a->controller->wheelbase * 0.5f;
    const bool frontB = Dot(mB.row[2], Sub(c.point, ownB)) >= b->controller->wheelbase * 0.5f;
    // A vehicle is hurt when the other struck with its front or when it didn't strike with its
    // own. If a's nose meets b's side only b is hurt; if neither nose is involved both are.
    bool dmgA = frontB || !frontA;
    bool dmgB = frontA || !frontB;
    // Nose to nose, a is hurt only when the headings are at least about 135 degrees apart, whose
    // cosine is -0.707.
    if (frontA && frontB)
        dmgA = dmgA && Dot(Flat(mA.row[2]), Flat(mB.row[2])) <= -0.707f;
    const DamageClass& cA = Vehicle_Class(a);
    const DamageClass& cB = Vehicle_Class(b);
    if (Armoured(b->character) && !(cA.flags & DAMAGECLASS_CAN_DESTROY_ARMOUR))
        dmgB = false;
    if (Armoured(a->character) && !(cB.flags & DAMAGECLASS_CAN_DESTROY_ARMOUR))
        dmgA = false;
    // The victim's own class sets the terms: whether impacts by vehicles hurt it, from what
    // strength, and from which classes.
    dmgA = dmgA && (cA.flags & DAMAGECLASS_IMPACT_VEHICLE) && I >= cA.minImpactVehicle && (cB.classBit & cA.damageMask);
    dmgB = dmgB && (cB.flags & DAMAGECLASS_IMPACT_VEHICLE) && I >= cB.minImpactVehicle && (cA.classBit & cB.damageMask);
    // The striking class must list the victim's class, and the impact must exceed the victim's
    // limit. A limit of 0 or less rules out a knock-out altogether.
    auto knockOut = [&](bool dmg, const DamageClass& victim, const DamageClass& by, const VehicleInstance* v) {
        return dmg && (by.knockOutMask & victim.classBit) && victim.minImpactKnockOut > 0.0f &&
               I > victim.minImpactKnockOut && !(Player(v) && (victim.flags & DAMAGECLASS_KNOCKOUT_PLAYER_BLOCK));
    };
    bool koA = knockOut(dmgA, cA, cB, a);
    bool koB = knockOut(dmgB, cB, cA, b);
    const bool superA = (cA.flags & DAMAGECLASS_SUPERVEHICLE) != 0, superB = (cB.flags & DAMAGECLASS_SUPERVEHICLE) != 0;
    // The short cooldown applies when exactly one of the two is a supervehicle; an even pairing
    // waits the full 1.0.
    const float cooldown = superA != superB ? 0.1f : 1.0f;
    bool forcedB = false;
    if (superA != superB && (c.firstSide == 1 || c.secondSide == 1)) {
        bool forceA;
        if (c.firstSide == 1)
            forceA = c.first != bodyA;
        else
            forceA = c.second == bodyA;
        VehicleInstance* forced = forceA ? a : b;
        // Cleared so that the cooldown tests below can't hold back the forced hit.
        forced->collisionCooldown = 0.0f;
        if (forceA) {
            koA = true;
            dmgA = true;
        } else {
            koB = true;
            forcedB = true;
        }
    }
    // Each vehicle is held back by its own cooldown alone, so one can be hit while the other is
    // still resting from an earlier hit.
    if (!(b->collisionCooldown > 0.0f) && (dmgB || forcedB)) {
        *hitB = 1;
        Vehicle_ApplyVehicleDamage(vi, a, b, cA.hitPointDamage, koB, cooldown);
    }
    if (dmgA && !(a->collisionCooldown > 0.0f)) {
        *hitA = 1;
        Vehicle_ApplyVehicleDamage(vi, b, a, cB.hitPointDamage, koA, cooldown);
    }
}

void Vehicle_BumpVehicles(VehicleInstance* a, VehicleInstance* b, const VehicleContact& c, uint8_t flag)
{
    if (!a || !b || a->collisionCooldown > 0.0f || !Body(a) || !Body(b))
        return;
    const KineVec4 dir = Normalised(Sub(c.secondPosition, c.firstPosition));
    // Compares speeds along the line of contact. The 0.2 favours a player in a close call: 1.9 for
    // the player counts as 2.1 and beats 2.0. On a tie b is taken as the faster.
    float sA = std::fabs(Dot(dir, BodyVelocity(a))) + (Player(a) ? 0.2f : 0.0f);
    float sB = std::fabs(Dot(dir, BodyVelocity(b))) + (Player(b) ? 0.2f : 0.0f);
    VehicleInstance* f = sA > sB ? a : b;
    VehicleInstance* s = f == a ? b : a;
    KineVec4 d = Sub(Body(s)->matrix.row[3], Body(f)->matrix.row[3]);
    Vehicle_ShoveDirection(Body(f)->matrix, d, 2.0f);
    f->bumpMarker = s->bumpMarker = 0;
    // Kept from before Vehicle_ResolveVehicleImpact, which starts a cooldown on whomever it hits.
    // Testing the new values would cancel the knock that belongs to this very hit.
    const float oldF = f->collisionCooldown, oldS = s->collisionCooldown;
    uint8_t hitF = 0, hitS = 0;
    Vehicle_ResolveVehicleImpact(a, f, s, c, flag, &hitF, &hitS);
    // An impact of 3 gives 1.5. With a punch of 1.2 against an absorb of 0.8 that becomes 2.25,
    // backward for the faster vehicle and forward for the slower one.
    const float bump = Clamp(std::fabs(c.impactSpeed) * 0.5f, 0.0f, 2.0f);
    if (!(oldF > 0.0f))
        Knock(f, d, BumpSpeed(-bump * (s->impactPunch / f->impactAbsorb), hitF));
    if (!(oldS > 0.0f))
        Knock(s, d, BumpSpeed(bump * (f->impactPunch / s->impactAbsorb), hitS));
    // Comes last, because it shortens a cooldown that the impact may just have started.
    MarkKnockable(f, s);
    MarkKnockable(s, f);
}

void Vehicle_CheckTerrainImpact(VehicleInstance* vi, const VehicleContact& c)
{
    const DamageClass& cls = Vehicle_Class(vi);
    if (Player(vi) || !(vi->impactPending > 0.0f) || !(cls.flags & DAMAGECLASS_IMPACT_TERRAIN) || Dynamic(c.second))
        return;
    const poVehicle* pv = vi->controller;
    const float speed = pv ? pv->absForwardSpeed : 0.0f;
    float threshold = cls.minImpactTerrain;
    // A nearly stopped vehicle still cooling down has its cooldown held at 0.5 or more while the
    // contact lasts, so leaning on a wall doesn't cost hit points again and again.
    if (speed <= 0.5f && vi->collisionCooldown > 0.0f) {
        vi->collisionCooldown = std::fmax(vi->collisionCooldown, 0.5f);
        return;
    }
    // On the move the cooldown is dropped and almost any touch is enough; at low speed the class's
    // own minimum applies.
    if (speed > 0.5f) {
        vi->collisionCooldown = 0.0f;
        threshold = 0.1f;
    }
    const KineVec4 v = BodyVelocity(vi);
    // The 0.25 is a squared speed, so at least 0.5 of horizontal movement is needed and a straight
    // drop doesn't count.
    if (c.impactSpeed < threshold || v.x * v.x + v.z * v.z < 0.25f || vi->collisionCooldown > 0.0f)
        return;
    CharacterInstance* ch = vi->character;
    // Armour takes the hit in place of hit points and is lost only if the impact reaches the
    // class's armour minimum. A vehicle without a character counts as unarmoured.
    if (!Armoured(ch)) {
        ++vi->knockCount;
        if (ch)
            Character_TakeHit(PlayerSlots[0], ch, 1, 1, 0);
        Vehicle_CheckDestroyed(vi, vi);
    } else if (c.impactSpeed >= cls.minImpactArmour) {
        vi->flags |= VEHICLE_ARMOUR_OFF;
        ch->vehicleFlags &= ~kCharVehicleArmoured;
    }
    // One bump leads to at most one terrain hit, even when the armour held.
    vi->impactPending = 0.0f;
    vi->collisionCooldown = 1.0f;
}

void Vehicle_UpdateContacts(VehicleInstance* vi)
{
    if (!vi || !vi->controller)
        return;
    poVehicle* pv = vi->controller;
    // A single wheel on surface 1 takes all hit points, boats and aircraft excepted. The check
    // that follows then deals with the wreck in the same frame.
    if (vi->type != VEHICLE_BOAT && vi->type != VEHICLE_AIRCRAFT && vi->character)
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            if (pv->wheels[i]->surface == 1)
                vi->character->hitPoints = 0;
    Vehicle_CheckDestroyed(vi, vi);
    const float dt = Game_FrameTime;
    // The timers run down before the contact test, so they also run in frames without contacts,
    // and they stop at 0.
    vi->collisionCooldown = std::fmax(vi->collisionCooldown - dt, 0.0f);
    vi->impactPending = std::fmax(vi->impactPending - dt, 0.0f);
    vi->crashJoltRest = std::fmax(vi->crashJoltRest - dt, 0.0f);
    if (!vi->contactCount)
        return;
    VehicleContact& c = vi->contacts[vi->strongestContact];
    // Replaces the measured speed in the stored contact. At 5.0 it passes the 1.0 limit below and
    // gives a full bump against another vehicle.
    if ((c.firstSide == 1 || c.secondSide == 1) && (!c.second || Dynamic(c.second)))
        c.impactSpeed = 5.0f;
    if (c.impactSpeed < 0.1f)
        return;
    // Type 6 is what a poVehicle reports, and this test is what makes the cast below valid.
    if (Dynamic(c.second) && c.second->owner && c.second->owner->GetType() == 6) {
        auto* other = static_cast<poVehicle*>(c.second->owner);
        VehicleInstance* v2 = Vehicles_FindByCharacter(vi->manager ? vi->manager : gVehicleManager,
                                                        static_cast<CharacterInstance*>(other->ownerCharacter));
        if (v2) {
            if (c.impactSpeed >= 1.0f) {
                Vehicle_BumpVehicles(vi, v2, c, 1);
            } else {
                // A touch between 0.1 and 1.0 gives no knock and no damage; it only takes the load
                // off the wheels of vehicles that are neither player-driven nor supervehicles.
                for (VehicleInstance* x : {v2, vi})
                    if (!Player(x) && !(Vehicle_Class(x).flags & DAMAGECLASS_SUPERVEHICLE))
                        LiftOff(x, 1.0f);
            }
        }
    }
    Vehicle_JoltDriverOnCrash(vi, c);
    Vehicle_CheckTerrainImpact(vi, c);
}

void Vehicle_JoltDriverOnCrash(VehicleInstance* vi, const VehicleContact& c)
{
    // Only fixed things jolt the camera. The limit is never below 1.0: a class minimum of 0.4 is
    // raised to 1.0, one of 3 stays.
    if (!Player(vi) || Dynamic(c.second) || vi->crashJoltRest > 0.0f ||
        c.impactSpeed < std::fmax(Vehicle_Class(vi).minImpactTerrain, 1.0f))
        return;
    GameCam_JoltSmall(GameCam_ForCharacter(vi->character));
    vi->crashJoltRest = 1.0f;
}

namespace {

void DamageBurst(VehicleInstance* vi, bool sound)
{
    KineMatrix m;
    if (!Vehicle_GetMatrix(vi, m))
        return;
    vi->effectPosition = KineVec(m.row[3].x, m.row[3].y + 0.35f, m.row[3].z, 1.0f);
    const float* p = vi->effectPosition.Data();
    Vehicle_EmitEffect(vi, 7, p, 1.0f);
    Vehicle_EmitEffect(vi, 8, p, 1.0f);
    // Two draws from effects 1 to 3, which may both give the same one.
    for (int32_t i = 0; i < 2; ++i)
        Vehicle_EmitEffect(vi, int32_t(1 + RyRand() % 3), p, 1.0f);
    if (sound && vi->controller && vi->controller->body)
        Vehicles_PlaySound(137, vi->controller->body->matrix.row[3].Data());
}

} // namespace

void Vehicle_EmitDamageBurst(VehicleInstance* vi)
{
    if (vi)
        DamageBurst(vi, true);
}

void Vehicles_EmitDamageBurstFor(VehicleManager* manager, const CharacterInstance* character)
{
    if (VehicleInstance* vi = Vehicles_FindByCharacter(manager, character))
        Vehicle_EmitDamageBurst(vi);
}

void Vehicle_UpdateDamageStage(VehicleInstance* vi)
{
    if (!vi || vi->damageStage == vi->damageStageShown)
        return;
    // Marked as shown before the burst, so a change gives one burst, whether the stage rose or
    // fell and by however many steps. If the vehicle has no matrix just then, that burst is
    // dropped and not tried again.
    vi->damageStageShown = vi->damageStage;
    DamageBurst(vi, false);
}
