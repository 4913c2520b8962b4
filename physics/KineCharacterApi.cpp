/*
 * Plain functions that forward to entities, taking positions and velocities as arrays of three
 * floats. Null arguments are caught here or passed on to the sleep query, and the entity type is
 * checked before a cast to Character or RigidBody, since a wrong cast would touch unrelated
 * memory.
 */
#include "physics/KineCharacterApi.h"

#include "physics/Character.h"

void KineCharacter_SetPosition(Entity* body, const float* p)
{
    if (body && p)
        body->SetPosition(KineVec(p[0], p[1], p[2], 1.0f));
}

void KineCharacter_GetPosition(const Entity* body, float* out)
{
    if (!body || !out)
        return;
    out[0] = body->matrix.row[3].x;
    out[1] = body->matrix.row[3].y;
    out[2] = body->matrix.row[3].z;
}

void KineCharacter_SetVelocity(Entity* body, const float* v)
{
    if (body && v && body->type == ENTITY_CHARACTER)
        static_cast<Character*>(body)->SetVelocity(KineVec(v[0], v[1], v[2], 0.0f));
}

bool KineCharacter_Step(Entity* body, float dt)
{
    // False here looks the same to the caller as a false from Move.
    if (!body || body->type != ENTITY_CHARACTER)
        return false;
    return static_cast<Character*>(body)->Move(dt, nullptr);
}

void PhysicsBody_SetAwake(Entity* body, int32_t awake)
{
    // A character only has its flag stored; a rigid body goes through Wake or Sleep below.
    if (body && body->type == ENTITY_CHARACTER)
        static_cast<Character*>(body)->awake = awake ? 1 : 0;
    if (!body || body->type != ENTITY_BODY)
        return;
    RigidBody* b = static_cast<RigidBody*>(body);
    if (awake)
        b->Wake();
    else
        b->Sleep();
}

int32_t PhysicsBody_IsAwake(const Entity* body)
{
    if (body && body->type == ENTITY_CHARACTER)
        return static_cast<const Character*>(body)->awake;
    // Null and other entity types count as not awake.
    return body && body->type == ENTITY_BODY && !KineIsSleepingBody(body) ? 1 : 0;
}

int32_t PhysicsBody_IsAsleep(const Entity* body) { return KineIsSleepingBody(body) ? 1 : 0; }

void PhysicsBody_SetCapsule(Entity* body, float radius, float height) { Entity::SetCapsuleGeom(body, radius, height); }
