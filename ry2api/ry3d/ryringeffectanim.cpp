/*
 * Advances a phase and eight cosine-eased channels by one time step, rereading the ranges from the
 * parameters on each call. Channels are stepped in index order because channel 3 centres its range
 * on the value channel 2 has just reached. A null state or parameter pointer changes nothing.
 */
#include "ry2api/ry3d/ryringeffectanim.h"

#include "ry2api/rycore/ryrandom.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

void Step(RyRingEffectChannel& c, float durationMin, float durationMax, float targetMin, float targetMax, float dt)
{
    c.durationMin = durationMin;
    c.durationMax = durationMax;
    c.targetMin = targetMin;
    c.targetMax = targetMax;
    if (c.t <= 0.0f) {
        const float r1 = RyRandFloat();
        const float r2 = RyRandFloat();
        const float duration = c.durationMin + r1 * (c.durationMax - c.durationMin);
        // A zero duration finishes at once instead of dividing by zero.
        c.speed = duration > 0.0f ? 1.0f / duration : 1.0e30f;
        c.from = c.value;
        c.to = c.targetMin + r2 * (c.targetMax - c.targetMin);
        c.t = 1.0f;
    }
    // t runs down from 1 to 0. With a duration of 0.6 and dt 0.1, speed is 1.667 and t drops by
    // 0.5.
    c.t -= 3.0f * dt * c.speed;
    if (c.t < 0.0f) {
        c.t = 0.0f;
        c.value = c.to;
    } else {
        // The weight is 1 at t = 1, giving from, and 0 at t = 0, giving to.
        const float w = (1.0f - std::cos(kPi * c.t)) * 0.5f;
        c.value = w * c.from + (1.0f - w) * c.to;
    }
}

} // namespace

void RyRingEffectAnimate(RyRingEffectState* s, const RyRingEffectParams* p, float dt)
{
    if (!s || !p)
        return;
    s->phase += 3.0f * dt * p->glassScrollSpeed;
    if (s->phase > 1.0f)
        s->phase -= 1.0f;
    RyRingEffectChannel* c = s->channels;
    for (int i = 0; i < 2; ++i)
        Step(c[i], p->colourScaleMinTime, p->colourScaleMaxTime, p->colourScaleMin, p->colourScaleMax, dt);
    Step(c[2], p->dirSelectMinTime, p->dirSelectMaxTime, p->dirSelectMin, p->dirSelectMax, dt);
    Step(c[3], 1.0f, 2.5f, c[2].value - 0.3f, c[2].value + 0.3f, dt);
    for (int i = 4; i < 6; ++i)
        Step(c[i], p->speedMinTime, p->speedMaxTime, -p->dirOffsetVariance, p->dirOffsetVariance, dt);
    for (int i = 6; i < 8; ++i)
        Step(c[i], p->speedMinTime, p->speedMaxTime, -p->speedVariance, p->speedVariance, dt);
}
