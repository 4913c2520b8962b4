/*
 * Keeps impacts in a fixed array in order of arrival; clearing resets just the count, so later
 * adds overwrite slots that earlier Impacts_Get pointers refer to.
 */
#include "game/combat/Impacts.h"

namespace {
AreaImpact gImpacts[kAreaImpacts];
int32_t gImpactCount = 0;
} // namespace

bool Impacts_Add(CharacterInstance* source, const float* position, float radius, uint32_t flags)
{
    // The negated comparison also refuses a NaN radius, which radius <= 0 would let through.
    if (!position || !(radius > 0.0f) || gImpactCount >= kAreaImpacts)
        return false;
    AreaImpact& i = gImpacts[gImpactCount++];
    i.source = source;
    for (int k = 0; k < 3; ++k)
        i.position[k] = position[k];
    i.radius = radius;
    i.flags = flags;
    return true;
}

int32_t Impacts_Count() { return gImpactCount; }

const AreaImpact* Impacts_Get(int32_t i) { return i >= 0 && i < gImpactCount ? &gImpacts[i] : nullptr; }

void Impacts_Clear() { gImpactCount = 0; }
