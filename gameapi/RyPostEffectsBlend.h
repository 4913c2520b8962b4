#pragma once

// The framework's post-effect blend: the level's post-effect objects weighed
// by the camera's distance from each and summed type by type.

#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

constexpr int32_t kRyPostEffectObjectsMax = 32;
constexpr int32_t kRyPostEffectTypes = 10;

// Weight of one object for a camera at position: 1 inside the inner radius,
// falling linearly to 0 at the outer radius (0 outside it, and for an object
// that is not enabled).
float RyPostEffectWeight(const RyPostEffectSet& object, const float position[3]);

// Blends the first count (at most 32) objects into out, one block per type:
// a type that no object reaches is a cleared block (switched off); otherwise
// the block is the heaviest object's, with every float and colour field of
// its class the weighted sum of the reaching objects' values (divided by the
// total weight when that is above 1, so overlapping objects average). Returns
// the mask of the types reached (bit = type).
uint32_t RyPostEffectsBlend(const RyPostEffectSet* objects, int32_t count, const float position[3],
                            RyPostEffectSet* out);
