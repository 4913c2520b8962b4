/*
 * Records what a vehicle's body touches and runs the checks that depend on its surroundings. The
 * physics callback finds the vehicle behind each body of a pair and stores the contacts in a fixed
 * list on the instance, noting the strongest. The other functions work on one vehicle at a time:
 * they time how long it has been stuck, back it away from a target close behind, probe for walls
 * and ground, and manage a layer bit that depends on nearby bodies. Timers for these live in the
 * instance and count down by the frame time.
 */
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleDraw.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/KineVecOps.h"

#include <cmath>

using namespace kine;

namespace {

// The speed at the point itself, spin included; anything that isn't a body with a motion state
// counts as standing still.
KineVec4 VelocityAt(Entity* e, const KineVec4& p)
{
    KineVec4 v = KineVec(0, 0, 0);
    if (e && e->type == ENTITY_BODY)
        if (KineBodyState* s = static_cast<RigidBody*>(e)->state)
            s->GetPointVelocity(p, v);
    return v;
}

bool Dynamic(const Entity* e) { return e && e->type == ENTITY_BODY && static_cast<const RigidBody*>(e)->state; }

bool Idle(const VehicleInstance* vi)
{
    return !(vi->controlBits & (0x1u | 0x8u | 0x10u)) && std::fabs(vi->steerInput) <= 0.01f &&
           std::fabs(vi->throttleInput) <= 0.01f;
}

KineScene* SceneOf(const VehicleInstance* vi)
{
    return vi && vi->controller ? vi->controller->scene : nullptr;
}

} // namespace

void Vehicle_AddContact(VehicleInstance* vi, Entity* a, Entity* b, const KineContact& contact)
{
    // Once the list is full, further contacts are dropped, even stronger ones.
    if (!vi || vi->contactCount >= VEHICLE_CONTACTS)
        return;
    uint8_t sideA = contact.surfaceTagA, sideB = contact.surfaceTagB;
    KineVec4 point = contact.pointA;
    const Entity* own = vi->controller ? vi->controller->body : nullptr;
    // Puts the vehicle's own body first along with its surface tag, so readers of the list needn't
    // check which side is which.
    if (own && b == own) {
        Entity* t = a;
        a = b;
        b = t;
        const uint8_t s = sideA;
        sideA = sideB;
        sideB = s;
    }
    VehicleContact& c = vi->contacts[vi->contactCount];
    c.point = point;
    c.firstPosition = a ? a->matrix.row[3] : KineVec(0, 0, 0);
    c.secondPosition = b ? b->matrix.row[3] : KineVec(0, 0, 0);
    // Between two moving bodies the line from the first centre to the second replaces the reported
    // normal, and a positive impact speed then means they are closing in.
    if (Dynamic(a) && Dynamic(b))
        c.normal = Normalised(Sub(c.secondPosition, c.firstPosition));
    else
        c.normal = KineVec(contact.normal.x, contact.normal.y, contact.normal.z, 1.0f);
    c.relativeVelocity = Sub(VelocityAt(a, point), VelocityAt(b, point));
    c.first = a;
    c.second = b;
    c.impactSpeed = Dot(c.relativeVelocity, c.normal);
    c.value = contact.contactId;
    c.firstSide = sideA;
    c.secondSide = sideB;
    // The first contact doesn't set the index, so the index must be back at 0 whenever the count
    // is. An equal impact leaves the earlier contact in place.
    if (vi->contactCount > 0 && c.impactSpeed > vi->contacts[vi->strongestContact].impactSpeed)
        vi->strongestContact = vi->contactCount;
    ++vi->contactCount;
}

uint32_t Vehicles_OnPhysicsContact(EntityPair* pair, KineContactList* contacts)
{
    VehicleManager* m = gVehicleManager;
    if (!m || !pair)
        return 0;
    uint32_t found = 0;
    for (Entity* e : {pair->entityA, pair->entityB}) {
        // The owner type has to be tested before the cast below, which relies on it.
        if (!e || !e->owner || e->owner->GetType() != 6)
            continue;
        // Set before the remaining tests, so the result tells that a vehicle was involved even
        // when no contact was stored.
        found = 1;
        auto* pv = static_cast<poVehicle*>(e->owner);
        auto* ch = static_cast<CharacterInstance*>(pv->ownerCharacter);
        if (!ch || !(ch->flags4548 & (1u << 20)) || !contacts || contacts->count == 0)
            continue;
        // When two vehicles meet, both are visited and each stores the contacts with its own body
        // first.
        if (VehicleInstance* vi = Vehicles_FindByCharacter(m, ch))
            for (int32_t i = 0; i < contacts->count; ++i)
                Vehicle_AddContact(vi, pair->entityA, pair->entityB, contacts->contacts[i]);
    }
    return found;
}

void Vehicle_UpdateStuck(VehicleInstance* vi)
{
    if (!vi || !(vi->flags & VEHICLE_PLAYER_DRIVEN) || vi->type == VEHICLE_BOAT || vi->type == VEHICLE_AIRCRAFT)
        return;
    const float dt = Game_FrameTime;
    if (vi->stuckTimer > 5.0f) {
        // Riders are put out before the hit points drop to 0, while the vehicle still has them.
        Vehicles_EjectRiders(vi->character);
        if (vi->character)
            vi->character->hitPoints = 0;
        vi->stuckTimer = vi->bumpCooldown = 0.0f;
        return;
    }
    vi->bumpCooldown = std::fmax(vi->bumpCooldown - dt, 0.0f);
    const poVehicle* pv = vi->controller;
    const KineVec4 v = pv && pv->bodyState ? pv->bodyState->velocity : KineVec(0, 0, 0);
    // Time counts as stuck only while the player gives input and the vehicle is slower than 0.05
    // or was bumped lately. Otherwise the timer runs back five times as fast, so 3 seconds are
    // gone in 0.6.
    if (Idle(vi) || (Dot(v, v) >= 0.0025f && vi->bumpCooldown <= 0.0f)) {
        vi->stuckTimer = std::fmax(vi->stuckTimer - 5.0f * dt, 0.0f);
        return;
    }
    vi->stuckTimer += dt;
    // Sparks at every wheel: a timed effect, or 30 particles over the frame.
    if (vi->stuckTimer > 2.0f && pv)
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            Vehicle_BurstEffect(vi, 54, pv->wheels[i]->matrix.row[3].Data(), nullptr, 30, 1.0f);
}

void Vehicle_BackOff(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || !vi->character)
        return;
    const KineMatrix& m = pv->body->matrix;
    const float* t = vi->character->ai.aiTarget;
    const KineVec4 d = Sub(KineVec(t[0], t[1], t[2]), m.row[3]);
    KineVec4 f = m.row[2], r = m.row[0];
    // Without their height the two axes measure distance over the ground, so a slope or a higher
    // target doesn't matter.
    f.y = r.y = 0.0f;
    f = Normalised(f);
    r = Normalised(r);
    const float along = Dot(d, f);
    // A target between 1 and 2 units behind and less than 1 to the side starts a second of backing
    // off, renewed for as long as it stays there.
    if (along > -2.0f && along < -1.0f && std::fabs(Dot(d, r)) < 1.0f)
        vi->backOffTimer = 1.0f;
    if (vi->backOffTimer > 0.0f) {
        vi->backOffTimer -= Game_FrameTime;
        pv->speedLimit = 2.0f;
        // Steering and throttle are taken away for the whole second; control bit 0x8 is one that
        // Idle counts as input.
        vi->steerInput = vi->throttleInput = 0.0f;
        vi->secondFlags = (vi->secondFlags | 0x4u) & ~0x2u;
        vi->controlBits = (vi->controlBits | 0x8u) & ~0x10u;
    }
}

uint32_t Vehicle_TestWallBetween(VehicleInstance* vi, const KineVec4& a, const KineVec4& b, float* sign)
{
    KineScene* scene = SceneOf(vi);
    if (!scene)
        return 0;
    // Both ends are raised by 0.5 so the ray doesn't catch on the ground between them.
    const KineVec4 pa = KineVec(a.x, a.y + 0.5f, a.z), pb = KineVec(b.x, b.y + 0.5f, b.z);
    // The ray runs from b to a first, then back, so a surface hit from one side only is still
    // found. The sign is 1 for a hit on the first run and -1 for a hit on the second alone; with
    // no hit it isn't written.
    for (int pass = 0; pass < 2; ++pass) {
        KineRay ray;
        ray.origin = pass == 0 ? pb : pa;
        ray.displacement = pass == 0 ? Sub(pa, pb) : Sub(pb, pa);
        FirstPointCollector hit;
        hit.Reset();
        if (scene->CastRay(ray, hit) && hit.fraction < 1.0f) {
            if (sign)
                *sign = pass == 0 ? 1.0f : -1.0f;
            return 1;
        }
    }
    return 0;
}

uint32_t Vehicle_TouchesBelow(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    KineScene* scene = SceneOf(vi);
    if (!pv || !pv->body || !pv->body->geom || !scene)
        return 0;
    Geom* g = pv->body->geom;
    const uint8_t saved = g->flags;
    // Hidden from queries during the cast, as the vehicle's shape would otherwise hit itself where
    // it stands.
    g->flags &= uint8_t(~GEOMF_QUERYABLE);
    ShapeRay ray;
    // Moves the whole shape down by 0.01, so just resting on something counts as touching.
    ray.Init(g, pv->body->matrix, KineVec(0, -0.01f, 0));
    FirstPointCollector hit;
    hit.Reset();
    const bool touching = scene->CastShape(ray, hit) && hit.fraction < 1.0f;
    g->flags = saved;
    return touching ? 1u : 0u;
}

void Vehicle_UpdateClearance(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    RigidBody* body = pv ? pv->body : nullptr;
    const CharacterInstance* c = vi ? vi->character : nullptr;
    if (!body || !c)
        return;
    constexpr uint16_t kClearBit = 1u << 6;
    auto mark = [body](bool on) {
        const uint16_t before = body->ignoreLayers;
        body->ignoreLayers = uint16_t(on ? (before | kClearBit) : (before & ~kClearBit));
        // The broad phase is refreshed only when the bit really changes, which spares the work in
        // most frames.
        if (body->ignoreLayers != before)
            Entity::RefreshBroadPhase(body);
    };
    // A vehicle no player drives, and away from water, keeps the bit set and its timer full. The
    // countdown below therefore starts when a player takes over or it reaches water.
    if (!(vi->flags & VEHICLE_PLAYER_DRIVEN) && !c->waterSurface) {
        vi->clearanceTimer = 0.1f;
        mark(true);
        return;
    }
    if (vi->clearanceTimer <= 0.0f)
        return;
    vi->clearanceTimer -= Game_FrameTime;
    KineScene* scene = SceneOf(vi);
    int32_t found = 0;
    if (scene) {
        KineVec4 half;
        pv->GetHalfExtents(half);
        // The box reaches half as far as the larger horizontal half extent: with half extents of 1
        // and 2, it extends 1 each way from the centre.
        const float h = 0.5f * std::fmax(half.x, half.z);
        KineLocalList<Entity, 256> bodies;
        scene->QueryBodiesInBox(body->matrix.row[3], KineVec(h, h, h, 0.0f), bodies, 3);
        for (int32_t i = 0; i < bodies.count; ++i) {
            const Entity* e = bodies.array[i];
            found += e && e->geom && (e->geom->flags & GEOMF_QUERYABLE) && e->layer != 5;
        }
    }
    // Something besides its own body still overlaps it: stay clear a while longer.
    if (found >= 2) {
        vi->clearanceTimer = 0.1f;
        mark(true);
    } else {
        // With nothing else near, the bit stays until the 0.1 seconds are used up and is then
        // cleared.
        mark(vi->clearanceTimer > 0.0f);
    }
}
