#pragma once

// Thin calls over a character body and a body's sleep state, in the form the
// game's character code uses them.

#include <cstdint>

class Entity;

// Moves a character body to the point (w 1).
void KineCharacter_SetPosition(Entity* body, const float* position);
void KineCharacter_GetPosition(const Entity* body, float* out);
void KineCharacter_SetVelocity(Entity* body, const float* velocity);
// Moves the body by its velocity for dt; false when it rested or is no character.
bool KineCharacter_Step(Entity* body, float dt);
// Wakes (1) or puts to sleep (0) a rigid body; a character body keeps the
// flag for PhysicsBody_IsAwake.
void PhysicsBody_SetAwake(Entity* body, int32_t awake);
// A character body's kept flag, or whether a rigid body is awake.
int32_t PhysicsBody_IsAwake(const Entity* body);
// 1 for a rigid body whose sleep flag is set, else 0.
int32_t PhysicsBody_IsAsleep(const Entity* body);
void PhysicsBody_SetCapsule(Entity* body, float radius, float height);
