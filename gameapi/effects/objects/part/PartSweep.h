#pragma once

// The per-frame ballistic sweep of an effect part: the part's path for the
// frame is swept as a sphere through the world and its first contact kept.

#include "gameapi/effects/objects/part/EffectParts.h"

#include <cstdint>

struct PartSweepHit {
    float fraction;
    int32_t surface;
    intptr_t object; // -1 none
    float normal[3];
};

// The sphere cast the sweep makes: true on a hit. The default goes through
// the world's collision queries.
using PartSweepCast = bool (*)(const float* start, const float* displacement, float radius, uint32_t mask,
                               PartSweepHit* hit);
bool Part_CastThroughWorld(const float* start, const float* displacement, float radius, uint32_t mask,
                           PartSweepHit* hit);

struct PartSweepSettings {
    PartSweepCast cast = Part_CastThroughWorld;
    float growthTime = 1.0f; // seconds for a growing radius to reach its limit
};
extern PartSweepSettings partSweep;

void Part_SweepStep(EffectPart* part, float frameTime);
