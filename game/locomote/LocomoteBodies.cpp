/*
 * Narrow access to the physics body behind an entity, with vectors and matrices passed as plain
 * float arrays. Two helpers do the sorting: one checks the entity's type tag before casting, the
 * other goes on to the motion state, and both give null when that fails. The velocity, impulse,
 * wake and mass functions test that result, so an unsuitable entity reads as zero mass or is left
 * alone. Pose and SetMatrix use the entity itself and need a non-null one.
 */
#include "game/locomote/LocomoteBodies.h"

#include "game/levels/GameWorld.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"

#include <cstring>

namespace {
RigidBody* Rigid(Entity* e) { return e && e->type == ENTITY_BODY ? static_cast<RigidBody*>(e) : nullptr; }
KineBodyState* State(Entity* e)
{
    RigidBody* b = Rigid(e);
    return b ? b->state : nullptr;
}
} // namespace

float LocomoteBody_Mass(Entity* body)
{
    const KineBodyState* s = State(body);
    return s ? s->GetMass() : 0.0f;
}

bool LocomoteBody_Simulated(Entity* body)
{
    const RigidBody* b = Rigid(body);
    // A body flagged BODY_NO_RESPONSE is not simulated, yet its mass can still be read through its
    // motion state.
    return b && b->state && !(b->flags & BODY_NO_RESPONSE);
}

bool LocomoteBody_Asleep(Entity* body) { return KineIsSleepingBody(body); }

void LocomoteBody_Wake(Entity* body)
{
    if (RigidBody* b = Rigid(body))
        b->Wake();
}

bool LocomoteBody_InScene(Entity* body) { return body && body->scene != nullptr; }

void LocomoteBody_AddToScene(WorldInfo* level, Entity* body)
{
    if (body && level && level->physicsScene)
        level->physicsScene->AddEntity(body);
}

void LocomoteBody_Pose(Entity* body, float* pose)
{
    if (const KineBodyState* s = State(body)) {
        // The array takes seven floats: position in 0 to 2, quaternion in 3 to 6.
        std::memcpy(pose, s->position.Data(), 3 * sizeof(float));
        std::memcpy(pose + 3, s->orientation.Data(), 4 * sizeof(float));
        return;
    }
    std::memcpy(pose, body->matrix.row[3].Data(), 3 * sizeof(float));
    // The identity quaternion, with w last; the matrix's own rotation is not reported.
    pose[3] = pose[4] = pose[5] = 0.0f;
    pose[6] = 1.0f;
}

void LocomoteBody_ApplyImpulse(Entity* body, const float* impulse, const float* point)
{
    RigidBody* b = Rigid(body);
    if (!b || !b->state)
        return;
    // The fourth component is 0 for a direction and 1 for a position.
    b->state->ApplyImpulseAtPoint(KineVec4{impulse[0], impulse[1], impulse[2], 0.0f},
                                  KineVec4{point[0], point[1], point[2], 1.0f});
    b->Wake();
}

void LocomoteBody_ScaleAngularVelocity(Entity* body, float factor)
{
    if (KineBodyState* s = State(body))
        for (int i = 0; i < 3; ++i)
            s->angularVelocity.Data()[i] *= factor;
}

void LocomoteBody_ScaleLinearVelocity(Entity* body, float factor)
{
    if (KineBodyState* s = State(body))
        for (int i = 0; i < 3; ++i)
            s->velocity.Data()[i] *= factor;
}

void LocomoteBody_ZeroVelocities(Entity* body)
{
    if (KineBodyState* s = State(body))
        for (int i = 0; i < 3; ++i)
            s->velocity.Data()[i] = s->angularVelocity.Data()[i] = 0.0f;
}

void LocomoteBody_SetMatrix(Entity* body, const float* matrix)
{
    KineMatrix m;
    std::memcpy(m.Data(), matrix, 16 * sizeof(float));
    body->SetMatrix(m);
}
