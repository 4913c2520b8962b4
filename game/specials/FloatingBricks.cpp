#include "game/specials/FloatingBricks.h"
#include "game/vehicles/VehicleContacts.h"

#include "game/levels/GameWorld.h"
#include "game/locomote/GizmoLocomote.h"

#include "game/gizmos/GizmoSteps.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/PhysicsEffects.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"

#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

FloatingBrickManager* gFloatingBricks = nullptr;
CollisionCallBack gCollisionCallBack;

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Bodies faster than this (squared) reach the moving-piece gizmos.
constexpr float kFastSquared = 9.0f;

void Unlink(FloatingBrickManager* m, FloatingBrickNode* node)
{
    (node->prev ? node->prev->next : m->first) = node->next;
    (node->next ? node->next->prev : m->last) = node->prev;
    --m->count;
    delete node->brick;
    delete node;
}

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every rigid special with an enabled body within the radius of the point.
template <class Each>
int32_t EachBrickNear(SpecialSystem* system, const float* point, float radius, Each each)
{
    if (!system || !point)
        return 0;
    int32_t n = 0;
    for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s)) {
        if (!s->BodyEnabled() || !s->object)
            continue;
        float m[16];
        s->object->GetMatrix(m);
        if (!(Distance(m + 12, point) < radius))
            continue;
        s->UpdateEngineObject();
        each(s, m + 12);
        ++n;
    }
    return n;
}

} // namespace

bool FloatingBricks_MovesFast(Entity* e)
{
    if (!e || e->type != ENTITY_BODY)
        return false;
    const KineBodyState* st = static_cast<RigidBody*>(e)->state;
    if (!st)
        return false;
    const KineVec4& v = st->velocity;
    return v.x * v.x + v.y * v.y + v.z * v.z > kFastSquared;
}

namespace {

} // namespace

KuboSpecial* Special_OfEntity(Entity* entity)
{
    if (!entity || !entity->user)
        return nullptr;
    auto* object = dynamic_cast<SceneObject*>(static_cast<Placeable*>(entity->user));
    return KuboSpecial_OfObject(object);
}

void FloatingBricks_Init(FloatingBrickManager* manager)
{
    if (!manager)
        return;
    HoverController& c = manager->controller;
    c = HoverController{};
    const float params[7] = {300.0f, 20.0f, 0.9f, 3.6f, 0.18f, 3.6f, 0.0f};
    std::memcpy(c.params, params, sizeof params);
    c.extra[0] = c.extra[1] = c.extra[2] = 0.1f;
    std::memcpy(manager->reference, kIdentity, sizeof kIdentity);
}

void FloatingBricks_Clear(FloatingBrickManager* manager)
{
    if (!manager)
        return;
    while (manager->first)
        Unlink(manager, manager->first);
}

FloatingBrick* FloatingBrick_Find(FloatingBrickManager* manager, const KuboSpecial* special)
{
    if (!manager)
        return nullptr;
    for (FloatingBrickNode* n = manager->first; n; n = n->next)
        if (n->brick && n->brick->special == special)
            return n->brick;
    return nullptr;
}

int32_t FloatingBrick_Float(FloatingBrickManager* manager, KuboSpecial* special, float value)
{
    if (!manager || !special)
        return 0;
    const float duration = 3.0f + 0.4000001f * value;
    const float lift = 0.3f + 0.3f * value;
    float target[4] = {0, 0, 0, 1};
    RigidBody* body = special->Body();
    const bool driven = body && body->state;
    if (driven) {
        KineVec4 lo, hi;
        body->GetBounds(lo, hi);
        const KineVec4& at = body->matrix.row[3];
        target[0] = at.x;
        target[1] = at.y + 0.5f * (hi.y - lo.y) + lift;
        target[2] = at.z;
    }
    if (FloatingBrick* existing = FloatingBrick_Find(manager, special)) {
        if (driven) {
            existing->duration = duration;
            std::memcpy(existing->target, target, sizeof target);
        }
        return 0;
    }
    auto* brick = new (std::nothrow) FloatingBrick;
    auto* node = brick ? new (std::nothrow) FloatingBrickNode : nullptr;
    if (!node) {
        delete brick;
        return 0;
    }
    brick->special = special;
    brick->duration = duration;
    std::memcpy(brick->target, target, sizeof target);
    node->brick = brick;
    node->prev = manager->last;
    (manager->last ? manager->last->next : manager->first) = node;
    manager->last = node;
    ++manager->count;
    return 1;
}

int32_t FloatingBrick_Remove(FloatingBrickManager* manager, KuboSpecial* special)
{
    if (!manager)
        return 0;
    for (FloatingBrickNode* n = manager->first; n; n = n->next)
        if (n->brick && n->brick->special == special) {
            Unlink(manager, n);
            return 1;
        }
    return 0;
}

void HoverController_Step(const HoverController* c, const float* position, const float* velocity,
                          const float* angularVelocity, float mass, const float* target, float,
                          float* force, float* point, float* angularChange)
{
    // A damped spring towards the target, scaled by the mass; the spin is damped.
    const float spring = c->params[0] / 30.0f, damping = c->params[1] / 20.0f * 2.0f;
    for (int i = 0; i < 3; ++i) {
        force[i] = mass * (spring * (target[i] - position[i]) - damping * velocity[i]) * c->scale[i];
        point[i] = position[i];
        angularChange[i] = -c->extra[i] * angularVelocity[i];
    }
    // Hold the body up against gravity.
    force[1] += mass * 9.81f;
    force[3] = point[3] = 1.0f;
    angularChange[3] = 0.0f;
}

void FloatingBricks_Update(FloatingBrickManager* manager, float frameTime)
{
    if (!manager)
        return;
    HoverController& c = manager->controller;
    std::memcpy(c.reference, manager->reference, sizeof c.reference);
    c.counter = 0;
    c.updateFlags[0] = c.updateFlags[1] = 1;
    c.stepFlag = 1;
    for (FloatingBrickNode* n = manager->first; n;) {
        FloatingBrickNode* next = n->next;
        FloatingBrick* b = n->brick;
        if (b->timer >= b->duration) {
            Unlink(manager, n);
            n = next;
            continue;
        }
        RigidBody* body = b->special ? b->special->Body() : nullptr;
        if (body && body->state) {
            KineBodyState* st = body->state;
            manager->bodyState = st;
            manager->bodyMass = st->GetMass();
            const float pos[3] = {body->matrix.row[3].x, body->matrix.row[3].y, body->matrix.row[3].z};
            const float vel[3] = {st->velocity.x, st->velocity.y, st->velocity.z};
            const float ang[3] = {st->angularVelocity.x, st->angularVelocity.y, st->angularVelocity.z};
            float force[4], point[4], spin[4];
            HoverController_Step(&c, pos, vel, ang, manager->bodyMass, b->target, frameTime, force, point, spin);
            b->special->AddForceAtPoint(force, point);
            b->special->AddAngularVelocity(spin);
            st->angularVelocity.x *= 0.7f;
            st->angularVelocity.y *= 0.7f;
            st->angularVelocity.z *= 0.7f;
            ++c.counter;
        }
        b->timer += frameTime;
        n = next;
    }
}

int32_t SpecialSystem_FloatBricks(SpecialSystem* system, const float* point, float radius)
{
    return EachBrickNear(system, point, radius, [&](KuboSpecial* s, const float* at) {
        const float flat[3] = {at[0], point[1], at[2]};
        const float value = radius != 0.0f ? Distance(flat, point) / radius : 0.0f;
        FloatingBrick_Float(gFloatingBricks, s, value);
    }) > 0;
}

int32_t SpecialSystem_PushBricks(SpecialSystem* system, const float* force, const float* point, float radius)
{
    if (!force)
        return 0;
    return EachBrickNear(system, point, radius, [&](KuboSpecial* s, const float*) {
        const float f[4] = {force[0], force[1], force[2], 1.0f};
        const float p[4] = {point[0], point[1], point[2], 1.0f};
        s->AddForceAtPoint(f, p);
    }) > 0;
}

void CollisionCallBack::OnContacts(EntityPair* pair, KineContactList* contacts)
{
    if (!pair)
        return;
    // A pair with a vehicle body gives its contacts to the vehicle.
    if (Vehicles_OnPhysicsContact(pair, contacts) != 0)
        return;
    for (Entity* e : {pair->entityA, pair->entityB})
        if (FloatingBricks_MovesFast(e))
            if (KuboSpecial* s = Special_OfEntity(e))
                GizmoLocomote_OnCollision(s, gCurrentWorld);
}

void CollisionCallBack::OnCharacterHit(Character* character, Entity* entity, KineContact*)
{
    // No push reaction of a character against a player's body is given: bodies collide without it.
    (void)character;
    // A bumped brick drops at once.
    if (entity && entity->type == ENTITY_BODY && gFloatingBricks)
        if (KuboSpecial* s = Special_OfEntity(entity))
            FloatingBrick_Remove(gFloatingBricks, s);
}

namespace {

// A stepped pair's contact record lives as long as the level: a playing
// slide sound follows its contact by the record's address from step to step.
struct PairContact {
    PhysicsContactRecord record{};
    std::vector<PhysicsContactPoint> points;
};
std::unordered_map<const EntityPair*, PairContact> gPairContacts;

PhysicsContactBody ContactBody(Entity* e)
{
    PhysicsContactBody b{};
    b.material = e->geom ? PhysicsMaterialEffects_Of(e->geom->material) : nullptr;
    b.shape = e->geom;
    b.position[0] = e->matrix.row[3].x;
    b.position[1] = e->matrix.row[3].y;
    b.position[2] = e->matrix.row[3].z;
    b.state = e->type == ENTITY_BODY ? static_cast<RigidBody*>(e)->state : nullptr;
    return b;
}

} // namespace

// Each stepped pair that touches hands its contact to the framework's
// contact sounds: a body pair as a collision with its contact points, a
// body in water as an entry.
void CollisionCallBack::OnPairStepped(EntityPair* pair)
{
    PhysicsEffects* effects = PhysicsContactSound_Instance();
    if (!effects || !pair || !pair->entityA || !pair->entityB)
        return;
    uint8_t kind = 0;
    if (pair->kind == PAIR_BODY && static_cast<BodyPair*>(pair)->contacts)
        kind = 1;
    else if (pair->kind == PAIR_WATER_BODY && (pair->touching || pair->touchedLastStep))
        kind = 2;
    if (!kind)
        return;
    PairContact& c = gPairContacts[pair];
    c.record.kind = kind;
    c.record.begin = EntityPair::BeganTouching(pair) ? 1 : 0;
    c.record.end = pair->touchedLastStep && !pair->touching ? 1 : 0;
    c.record.a = ContactBody(pair->entityA);
    c.record.b = ContactBody(pair->entityB);
    c.points.clear();
    if (kind == 1)
        for (const Joint* j = static_cast<BodyPair*>(pair)->contacts; j; j = j->next) {
            const ContactJoint* cj = static_cast<const ContactJoint*>(j);
            c.points.push_back({nullptr,
                                {cj->point.x, cj->point.y, cj->point.z},
                                cj->Depth(),
                                {cj->normal.x, cj->normal.y, cj->normal.z}});
        }
    // Linked once the list has stopped growing.
    for (size_t i = 0; i + 1 < c.points.size(); ++i)
        c.points[i].next = &c.points[i + 1];
    c.record.points = c.points.empty() ? nullptr : c.points.data();
    effects->HandleContact(&c.record);
}

namespace {
FloatingBrickManager gGameFloatingBricks;
}

void FloatingBricks_LevelStart()
{
    gPairContacts.clear();
    FloatingBricks_Clear(&gGameFloatingBricks);
    FloatingBricks_Init(&gGameFloatingBricks);
    gFloatingBricks = &gGameFloatingBricks;
    KineSetCallBacks(&gCollisionCallBack);
}

void FloatingBricks_LevelEnd()
{
    gPairContacts.clear();
    FloatingBricks_Clear(gFloatingBricks);
    if (KineGetCallBacks() == &gCollisionCallBack)
        KineSetCallBacks(nullptr);
}

// The world update's special-object step: the floating bricks, when a level made them.
void SpecialSystem_Step()
{
    if (gFloatingBricks)
        FloatingBricks_Update(gFloatingBricks, Game_FrameTime);
}
