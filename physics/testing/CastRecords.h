/*
 * Builds ray and sphere records in one call; d is the whole movement, not a direction, so a hit
 * fraction of 0.5 lies halfway along it.
 */
#pragma once

// Cast records for tests.

#include "physics/KineCast.h"

namespace kinetest {

inline KineRay Ray(KineVec4 o, KineVec4 d, uint32_t flags = CAST_NORMAL | CAST_POINT)
{
    KineRay r;
    r.origin = o;
    r.displacement = d;
    r.flags = flags;
    return r;
}

inline SphereRay Sphere(KineVec4 o, KineVec4 d, float radius,
                        uint32_t flags = CAST_NORMAL | CAST_POINT)
{
    SphereRay r;
    r.origin = o;
    r.displacement = d;
    r.radius = radius;
    r.flags = flags;
    return r;
}

}  // namespace kinetest
