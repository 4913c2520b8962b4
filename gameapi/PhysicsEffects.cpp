/*
 * Derives a gain from two exponents at construction, then follows level events to switch the
 * effects on and off.
 */
#include "gameapi/PhysicsEffects.h"

#include "ry2api/rycore/rymaths.h"

PhysicsEffects::PhysicsEffects() : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    // The member defaults are already in place here, so both exponents are valid. The gain is
    // worked out just this once; code that changes an exponent later must recompute it.
    entryGain = 1.0f / (RyPowCached(0.006f, volumeExponent) * RyPowCached(0.5f, speedExponent));
}

int32_t PhysicsEffects::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)event;
    if (type == kEventLevelStarted) {
        active = 1;
        // The clock restarts with each level, while the end of a level leaves its last value in
        // place. Every event type returns 1.
        time = 0.0f;
    } else if (type == kEventLevelEnding) {
        active = 0;
    }
    return 1;
}
