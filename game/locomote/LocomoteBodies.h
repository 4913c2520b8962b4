#pragma once

// The rigid bodies of a construction's parts: mass, motion, sleep and pose.
// Any entity may be passed; one that is not a rigid body with a motion state
// answers as a body at rest.

class Entity;
struct WorldInfo;

float LocomoteBody_Mass(Entity* body);
// Has a motion state and responds to collisions.
bool LocomoteBody_Simulated(Entity* body);
bool LocomoteBody_Asleep(Entity* body);
void LocomoteBody_Wake(Entity* body);
bool LocomoteBody_InScene(Entity* body);
void LocomoteBody_AddToScene(WorldInfo* level, Entity* body);
// Position and rotation quaternion; a body without a motion state gives its matrix's position.
void LocomoteBody_Pose(Entity* body, float* pose);
// A push at a world point; it wakes the body.
void LocomoteBody_ApplyImpulse(Entity* body, const float* impulse, const float* point);
void LocomoteBody_ScaleAngularVelocity(Entity* body, float factor);
void LocomoteBody_ScaleLinearVelocity(Entity* body, float factor);
void LocomoteBody_ZeroVelocities(Entity* body);
void LocomoteBody_SetMatrix(Entity* body, const float* matrix);
