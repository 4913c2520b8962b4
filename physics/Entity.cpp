/*
 * Implements the scene's objects and the motion of rigid bodies. A body's pose lives twice, in its
 * matrix and in its motion state: setting the matrix writes the state, and integrating the state
 * writes the matrix back. A step calls IntegrateVelocity first, which applies forces and prepares
 * the world inverse inertia, then IntegratePosition, which frees that matrix, moves the body and
 * runs the sleep test. Pose setters also push new bounds to the broad phase, but integration
 * leaves that to the caller.
 */
#include "physics/Entity.h"

#include "physics/BroadPhase.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"
#include "physics/KineScene.h"

#include <cstdio>
#include <string>

namespace {

const char* TypeName(uint8_t type)
{
    switch (type) {
    case ENTITY_BODY: return "BODY";
    case ENTITY_CHARACTER: return "CHARACTER";
    case ENTITY_WATER: return "WATER";
    case ENTITY_CLOTH: return "CLOTH";
    default: return "";
    }
}

// Shared by all Describe calls, so a returned string lasts only until the next one. Copy it if two
// are needed together.
char g_describe[256];

// Squared speeds: a body counts as still below 0.01 and is woken from about 0.032. The gap keeps a
// body near one limit from flickering between the two states.
constexpr float kSleepSpeedSqr = 0.0001f;
constexpr float kWakeSpeedSqr = 0.001f;

using kine::Orthonormalise;

}  // namespace

bool KineIsDynamicBody(const Entity* e)
{
    return e && e->type == ENTITY_BODY && static_cast<const RigidBody*>(e)->IsDynamic();
}

bool KineIsSleepingBody(const Entity* e)
{
    return e && e->type == ENTITY_BODY && static_cast<const RigidBody*>(e)->IsSleeping();
}

Entity::Entity(uint8_t t) : type(t), layer(0), spare(0), motion(0), halfStep(0)
{
    matrix = KineIdentity();
}

// The entity owns its geometry, so two entities must not share one.
Entity::~Entity()
{
    delete geom;
    geom = nullptr;
}

// Bit 12, the spare bit, is left zero. Type 1 on layer 3 with motion 2 and nothing else set gives
// 0x4301.
uint32_t Entity::TypeWord() const
{
    return (uint32_t)type | ((uint32_t)layer << 8) | ((uint32_t)motion << 13) |
           ((uint32_t)halfStep << 15) | ((uint32_t)ignoreLayers << 16);
}

// Does nothing until the entity has a geometry, a proxy and a scene with a broad phase, so poses
// can be set before it is added.
void Entity::RefreshProxy()
{
    if (!proxy || !geom || !scene || !scene->broadPhase)
        return;
    KineVec4 min, max;
    GetBounds(min, max);
    min.w = max.w = 1.0f;
    scene->broadPhase->UpdateProxy(proxy, min, max);
}

void Entity::RefreshBroadPhase(Entity* e)
{
    if (e && e->scene && e->scene->broadPhase && e->proxy)
        e->scene->broadPhase->RefreshProxy(e->proxy);
}

void Entity::SetPosition(const KineVec4& position)
{
    matrix.row[3] = position;
    matrix.row[3].w = 1.0f;
    RefreshProxy();
}

void Entity::SetMatrix(const KineMatrix& m)
{
    matrix = m;
    RefreshProxy();
}

void Entity::SetGeom(Geom* g)
{
    geom = g;
    if (g)
        g->SetOwner(this);
}

void Entity::GetBounds(KineVec4& min, KineVec4& max)
{
    if (!geom) {
        min = KineVec(0, 0, 0);
        max = KineVec(0, 0, 0);
        return;
    }
    geom->GetWorldBounds(matrix, min, max);
    min.w = max.w = 1.0f;
}

const char* Entity::Describe()
{
    std::snprintf(g_describe, sizeof(g_describe), "Name(%s) Type(%s) Layer(%d) ",
                  name ? name : "", TypeName(type), (int)layer);
    return g_describe;
}

void Entity::Reserved() {}

void Entity::IntegrateVelocity(float) {}

void Entity::IntegratePosition(float) {}

RigidBody::RigidBody(KineBodyState* s, Geom* g) : Entity(ENTITY_BODY), state(s)
{
    // A body without a state is fixed. With one, the state takes the identity pose set by the base
    // constructor.
    motion = s ? MOTION_DYNAMIC : MOTION_FIXED;
    if (state)
        state->SetFromMatrix(matrix);
    geom = g;
    if (g)
        g->SetOwner(this);
}

RigidBody::RigidBody(int32_t m) : Entity(ENTITY_BODY)
{
    // Motion is a two-bit field, so only the low two bits are used: 5 becomes 1, which is fixed
    // and gets no state.
    motion = (uint8_t)(m & 3);
    if (motion != MOTION_FIXED)
        state = KineBodyStateNew();
}

RigidBody::~RigidBody()
{
    KineBodyStateDelete(state);
    state = nullptr;
}

// Goes through SetMatrix because writing the row alone would leave the motion state at the old
// position.
void RigidBody::SetPosition(const KineVec4& position)
{
    KineMatrix m = matrix;
    m.row[3] = position;
    SetMatrix(m);
}

void RigidBody::SetMatrix(const KineMatrix& m)
{
    matrix = m;
    // Removes scale and skew before the state derives its orientation from the matrix.
    Orthonormalise(matrix);
    if (state)
        state->SetFromMatrix(matrix);
    RefreshProxy();
}

void RigidBody::GetBounds(KineVec4& min, KineVec4& max)
{
    if (!geom) {
        min = KineVec(0, 0, 0);
        max = KineVec(0, 0, 0);
        return;
    }
    // Half of the library's collision margin.
    geom->GetSweptBounds(matrix, min, max, KineVec(0, 0, 0, 0), KineVec(0.02f, 0.02f, 0.02f));
    min.w = max.w = 1.0f;
}

const char* RigidBody::Describe()
{
    Entity::Describe();
    // Copied out because the next snprintf writes into the same buffer, and its source and
    // destination must not overlap.
    std::string base = g_describe;
    const char* letter = !state ? "S" : (flags & BODY_NO_RESPONSE) ? "K" : "D";
    int material = geom ? (int)geom->material : -1;
    const char* materialName = "";
    if (material >= 0 && material < KINE_MATERIAL_COUNT)
        materialName = g_KineMaterials[material][0].name;
    std::snprintf(g_describe, sizeof(g_describe), "%s%s Mt( %s ) Mass(%.2fKG) GeomMat(%i-%s)",
                  base.c_str(), (flags & BODY_DEBRIS) ? "Debris" : "", letter,
                  state ? (double)state->mass : 0.0, material, materialName);
    return g_describe;
}

void RigidBody::IntegrateVelocity(float dt)
{
    if (!state || (flags & BODY_NO_RESPONSE))
        return;
    KineBodyState& s = *state;
    // Allocated on demand here and released in IntegratePosition, so it exists only between the
    // two phases.
    if (!s.worldInverseInertia)
        s.worldInverseInertia = KineMatrixNew();
    s.GetWorldInverseInertia(*s.worldInverseInertia);
    // Gravity goes in as a force times mass; the inverse mass below cancels it, so bodies fall
    // alike whatever they weigh.
    if ((flags & BODY_GRAVITY) && scene)
        s.force.y += scene->gravity * s.mass;
    for (int i = 0; i < 3; ++i)
        s.angularVelocity[i] -= s.angularVelocity[i] * s.angularDamping * dt;
    // Linear damping skips y, so it does not slow falling. With damping 0.5 and a step of 0.02, x
    // and z keep 99% of their speed.
    s.velocity.x -= s.velocity.x * s.linearDamping * dt;
    s.velocity.z -= s.velocity.z * s.linearDamping * dt;
    RyVecMulAdd(s.velocity.Data(), s.velocity.Data(), s.force.Data(), dt * s.inverseMass);
    KineVec4 t, dw;
    RyVecScale(t.Data(), s.torque.Data(), dt);
    RyVecMtxRotate(dw.Data(), t.Data(), s.worldInverseInertia->Data());
    RyVecAdd(s.angularVelocity.Data(), s.angularVelocity.Data(), dw.Data());
    s.force = KineVec(0, 0, 0, 0);
    s.torque = KineVec(0, 0, 0, 0);
}

void RigidBody::IntegratePosition(float dt)
{
    // Keyframed bodies (no response) move too, by the velocity their driver
    // gives them; only their velocity integration is skipped.
    if (!state)
        return;
    KineBodyState& s = *state;
    if (s.worldInverseInertia) {
        KineMatrixDelete(s.worldInverseInertia);
        s.worldInverseInertia = nullptr;
    }
    // No inverse mass or inertia is applied here, so force and torque act as accelerations. For
    // responding bodies IntegrateVelocity has already cleared the applied forces, leaving only
    // what was written since.
    RyVecMulAdd(s.velocity.Data(), s.velocity.Data(), s.force.Data(), dt);
    RyVecMulAdd(s.angularVelocity.Data(), s.angularVelocity.Data(), s.torque.Data(), dt);
    s.force = KineVec(0, 0, 0, 0);
    s.torque = KineVec(0, 0, 0, 0);
    s.Integrate(dt);
    s.GetMatrix(matrix);

    // Sleep test.
    float lin = RyVecLengthSqr(s.velocity.Data());
    float ang = RyVecLengthSqr(s.angularVelocity.Data());
    // Turns 0.025 seconds into a step count. At 60 steps a second, 1.5 truncates to 1 and the
    // limit is 2, so the third counted step puts the body to sleep. A zero dt gives a limit of 1
    // instead of dividing by zero.
    int32_t limit = (int32_t)(0.025f * (dt != 0.0f ? 1.0f / dt : 0.0f)) + 1;
    bool rest = false;
    if (!(flags & BODY_SLEEPING)) {
        if (lin < kSleepSpeedSqr && ang < kSleepSpeedSqr) {
            // Stops at 255 because the byte would otherwise wrap to 0.
            if (sleepCounter < 255)
                sleepCounter++;
            if (sleepCounter > limit) {
                flags |= BODY_SLEEPING;
                rest = true;
            }
        }
    } else if (lin <= kSleepSpeedSqr && ang <= kSleepSpeedSqr) {
        rest = true;
    } else {
        flags &= (uint8_t)~BODY_SLEEPING;
        sleepCounter = 0;
    }
    if (rest) {
        // Clears the leftover drift, which would otherwise keep creeping while the body sleeps.
        s.velocity = KineVec(0, 0, 0, 1);
        s.angularVelocity = KineVec(0, 0, 0, 1);
        sleepCounter = 0;
    }
}

RigidBody* RigidBody::Clone()
{
    // Geometry and state are cloned because each body deletes its own.
    Geom* g = geom ? geom->Clone() : nullptr;
    KineBodyState* s = state ? KineBodyState::Clone(state) : nullptr;
    RigidBody* body = new RigidBody(s, g);
    body->flags = flags;
    body->motion = motion;
    body->name = name;
    // Runs last to bring the cloned state in line with the matrix. The copy has no proxy yet, so
    // no broad phase is touched.
    body->SetMatrix(matrix);
    return body;
}

void RigidBody::Wake()
{
    flags &= (uint8_t)~BODY_SLEEPING;
    sleepCounter = 0;
    // The island is marked too, so waking one body also flags the group it belongs to.
    if (island)
        island->flags |= ISLAND_AWAKE;
}

void RigidBody::WakeIfMoving()
{
    if (!state)
        return;
    if (RyVecLengthSqr(state->velocity.Data()) >= kWakeSpeedSqr ||
        RyVecLengthSqr(state->angularVelocity.Data()) >= kWakeSpeedSqr)
        Wake();
}

void RigidBody::Sleep()
{
    flags |= BODY_SLEEPING;
    sleepCounter = 0;
}

void RigidBody::ComputeMassProperties(float mass)
{
    if (!geom || !state)
        return;
    MassProperties props;
    // Seeds the result, so a field the geometry does not write keeps the identity or the current
    // centre offset.
    props.inertia = KineIdentity();
    props.centreOfMass = state->centreOffset;
    geom->GetMassProperties(mass, props);
    state->SetMassProperties(props);
}

void RigidBody::MoveTo(const KineMatrix& target, float invDt)
{
    if (!state)
        return;
    KineBodyState& s = *state;
    KineVec4 targetPos;
    // The state's position is the centre of mass, so the target's centre is compared with it, not
    // the target's origin. A gap of 0.5 with invDt 60 needs a speed of 30.
    RyVecMtxMul(targetPos.Data(), s.centreOffset.Data(), target.Data());
    KineVec4 d;
    RyVecSub(d.Data(), targetPos.Data(), s.position.Data());
    RyVecScale(s.velocity.Data(), d.Data(), invDt);

    // Relative rotation: the current orientation, then r, gives the target.
    KineVec4 targetQ, inv, r;
    RyMtxToQuat(target.Data(), targetQ.Data());
    RyQuatInverse(inv.Data(), s.orientation.Data());
    RyQuatMul(r.Data(), inv.Data(), targetQ.Data());
    // A quaternion and its negative are the same rotation; a positive w picks the turn of at most
    // 180 degrees.
    if (r.w < 0.0f)
        RyQuatNegate(r.Data(), r.Data());
    // Rounding can push w just past 1, outside the arc-cosine's domain.
    float w = r.w > 1.0f ? 1.0f : r.w;
    // Half angle from the engine's arc-cosine polynomial (16-bit units).
    float halfAngle = (float)RyACosAngle(w) * (6.2831853f / 65536.0f);
    float sinHalf = RyVecLength(r.Data());
    KineVec4 axis = KineVec(0, 0, 0, 1);
    // With almost no rotation the axis is undefined; it stays zero and so does the angular
    // velocity.
    if (sinHalf > 1.0e-6f)
        RyVecScale(axis.Data(), r.Data(), 1.0f / sinHalf);
    RyVecScale(s.angularVelocity.Data(), axis.Data(), 2.0f * halfAngle * invDt);

    if (RyVecLengthSqr(s.velocity.Data()) >= kWakeSpeedSqr ||
        RyVecLengthSqr(s.angularVelocity.Data()) >= kWakeSpeedSqr)
        Wake();
}
