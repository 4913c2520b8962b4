#pragma once

// Sphere casts through the current level's physics scene.

#include "physics/KineCast.h"

#include <cstdint>

class KineScene;

struct SphereCastState {
    KineScene* scene = nullptr; // null while no level is loaded
    uint16_t filter[2] = {};    // layer and exclusion words
    FirstPointCollector collector;
    float lastHit[3] = {};
};

extern SphereCastState gSphereCast;

// Bit 2 of the flags limits the cast to fixed geometry.
constexpr uint32_t kSphereCastFixedOnly = 4;

// 0 when nothing is hit (or no level is loaded), 1 for a hit along the way,
// 17 when the sphere already touches something at its start.
int32_t Physics_SphereCast(const float* start, const float* end, float radius, uint32_t ignored, uint32_t flags);
