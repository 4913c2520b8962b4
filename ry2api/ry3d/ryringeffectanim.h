#pragma once

// The ring effect's animation: a phase and eight smooth random channels
// whose ranges come from the ring-effect parameters on every step.

#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

// A channel eases from its last value to a random target over a random
// duration, then draws the next.
struct RyRingEffectChannel {
    float durationMin, durationMax;
    float targetMin, targetMax;
    float t;
    float speed;
    float from, to;
    float value;
};

// Channels in update order: two colour scales, the direction selector and
// its wobble, two direction offsets, two speed variations.
struct RyRingEffectState {
    RyRingEffectChannel channels[8];
    float phase;
};

void RyRingEffectAnimate(RyRingEffectState* state, const RyRingEffectParams* params, float dt);
