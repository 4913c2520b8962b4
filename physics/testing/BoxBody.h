#pragma once

// A box body for tests: dynamic with the given mass, fixed when the mass is 0.

#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"

namespace kinetest {

inline RigidBody* MakeBoxBody(const KineVec4& half, const KineMatrix& pose, float mass)
{
    RigidBody* b = new RigidBody(mass > 0.0f ? MOTION_DYNAMIC : MOTION_FIXED);
    b->SetGeom(new BoxGeom(half));
    if (b->state)
        b->state->SetBoxMass(mass, half);
    b->SetMatrix(pose);
    return b;
}

}  // namespace kinetest
