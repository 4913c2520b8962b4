// Owner: N3
#pragma once

// Collision queries against the physics world, sharing one last-hit block.

#include <cstdint>

// Sweeps a sphere (a ray when radius is 0) from start along the displacement;
// the displacement becomes the offset to the hit. 0 no hit (or no world), 1 a
// hit, 17 a hit at fraction 0.
int32_t Collision_CastSphere(const float* start, float* displacement, float radius, float unused, uint32_t mask);
// The last hit's object, or -1 (none, an object of kind 1, or no hit).
intptr_t Collision_GetLastHitObject();
int32_t Collision_GetLastHitSurface();
void Collision_GetLastHitNormal(float* out);
