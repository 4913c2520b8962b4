#pragma once

// Turning a vehicle's body by orientation.

#include "physics/KineTypes.h"

#include <cstdint>

class RigidBody;

// The angular velocity that carries the body to the target's orientation at
// the rate; given to the body when apply is set (only its y with yaw only).
KineVec4 Vehicle_BlendOrientation(RigidBody* body, const KineMatrix& target, float rate, uint8_t apply,
                                  uint8_t yawOnly);
// The heading of a body matrix's forward axis as a 16-bit angle.
uint32_t Vehicle_BodyHeading(const KineMatrix& m);
// Scales the sideways part of a shove by factor, flattened, then lifted to y 0.1.
void Vehicle_ShoveDirection(const KineMatrix& body, KineVec4& direction, float factor);

// Shared by all vehicles: seconds the player's character keeps following a sliding body.
extern float gVehicleSlideTimer;
