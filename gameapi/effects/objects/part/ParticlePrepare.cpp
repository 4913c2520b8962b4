// Prepared draw data: a type's bounds and 64 samples over the life of its
// quad corners (size, rotation and wobble applied) and colour, so that the
// drawing needs no curve work. The 64 blocks are lent to the types drawn.
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;

int32_t AngleUnits(float a) { return Particles_AngleUnits(a); }

// The colour curve at t: the bytes of the first enclosing pair interpolated;
// 0 outside every pair.
void ColourAt(const ParticleColourCurve& c, float t, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    for (int i = 0; i + 1 < PARTICLE_CURVE_KEYS; ++i) {
        const float t0 = c.key[i].time, t1 = c.key[i + 1].time;
        // The negated form also skips a pair whose times are NaN. A t on a shared key time is
        // taken by the earlier pair with f = 1, which yields the shared key's colour.
        if (!(t0 <= t && t <= t1))
            continue;
        // The equality tests avoid 0 / 0 when two keys share a time. Keys at 0 and 0.5 with red 0
        // and 200 give 100 at t = 0.25.
        const float f = t == t0 || t1 == t0 ? 0.0f : (t - t0) / (t1 - t0);
        for (int k = 0; k < 3; ++k)
            out[k] = float(c.key[i].rgba[k]) + (float(c.key[i + 1].rgba[k]) - float(c.key[i].rgba[k])) * f;
        return;
    }
}

// Each half extent adds the farthest sweep over the longest burst, the farthest travel in a
// lifetime and the start spread. Sweep 2 over B = 3, speed jitter 1 over L = 4 and position jitter
// 0.5 make 10.5 before the margin.
void Bounds(const ParticleType& t, float lo[3], float hi[3])
{
    const float B = t.burstBase + t.burstRange;
    const float L = t.lifetime;
    const float m = t.sizeMargin / 10000.0f;
    const float e[3] = {
        std::fabs(t.sweepVelocity[0]) * B + t.speedJitter[0] * L + t.posJitter[0],
        std::fabs(t.sweepVelocity[1]) * B + (std::fabs(t.speedY) + t.speedJitter[1]) * L + t.posJitter[1],
        std::fabs(t.sweepVelocity[2]) * B + t.speedJitter[2] * L + t.posJitter[2],
    };
    for (int i = 0; i < 3; ++i) {
        hi[i] = std::fabs(e[i]) + m;
        lo[i] = -hi[i];
    }
    // There is no factor of one half because the motion is h + v*t + g*t*t. Only the side gravity
    // pulls towards grows: g = -3 and L = 2 lower lo[1] by 12.
    const float fall = L * t.gravity * L;
    if (t.gravity > 0.0f)
        hi[1] += fall;
    else if (t.gravity < 0.0f)
        lo[1] += fall;
}

// The wobble is added after the rotation, so it shifts the quad along fixed axes however far the
// quad has turned.
void Corner(float x, float y, float c, float s, float wx, float wy, float out[4])
{
    constexpr float k = 1.0f / 2048.0f;
    out[0] = (x * c + y * s + wx) * k;
    out[1] = (-x * s + y * c + wy) * k;
    out[2] = 0.0f;
    out[3] = 1.0f;
}

void Fill(const ParticleType& t, ParticlePreparedBlock* block)
{
    RyPartRenderDef& d = block->def;
    d.gravity = t.gravity;
    const float inv = 1.0f / 255.0f;
    // The two middle parameters swap places: uv[1] comes from parameter 2 and uv[2] from parameter
    // 1.
    const int order[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        d.uv[i] = (t.biasedParams[order[i]] - PARTICLE_PARAM_BIAS) * inv;
    d.frameCount = float(t.prepA);
    d.trailLength = t.prepB;
    d.trailStep = t.prepC;

    Bounds(t, block->boxMin, block->boxMax);
    float smallest = 0.0f;
    for (int i = 0; i < 3; ++i) {
        d.lightCentre[i] = (block->boxMin[i] + block->boxMax[i]) * 0.5f;
        const float edge = block->boxMax[i] - block->boxMin[i];
        if (i == 0 || edge < smallest)
            smallest = edge;
    }
    d.lightCentre[3] = 1.0f;
    // The scale is 10 over the shortest edge, so an edge of 5 gives 2; a zero edge gives 0 instead
    // of a division by zero.
    const float k = smallest != 0.0f ? 1.0f / (0.1f * smallest) : 0.0f;
    for (int i = 0; i < 3; ++i)
        d.lightScale[i] = k;
    d.lightScale[3] = k != 0.0f ? 1.0f : 0.0f;
    // Converting a float that does not fit uint32_t is undefined, so NaN, infinity, non-positive
    // and too large values become 0 first.
    d.flags = std::isfinite(t.prepD) && t.prepD > 0.0f && t.prepD < 4.0e9f ? uint32_t(t.prepD) : 0u;

    for (int i = 0; i < RY_PART_KEYS; ++i) {
        // Samples sit at i / 64, so the last is at 63/64 and the curves are not read at life 1.
        const float life = float(i) / float(RY_PART_KEYS);
        const float w = ParticleCurve_Eval(t.widthCurve, life) / 4.0f;
        const float h = ParticleCurve_Eval(t.heightCurve, life) / 4.0f;
        const int32_t a = AngleUnits(ParticleCurve_Eval(t.rotationCurve, life));
        // 65536 units make a full turn, so wobbleX[0] counts the cycles in a life and wobbleX[1]
        // is the swing before Corner scales it.
        const float wx = t.wobbleX[1] * RySinAngle(AngleUnits(life * t.wobbleX[0] * 65536.0f));
        const float wy = t.wobbleY[1] * RySinAngle(AngleUnits(life * t.wobbleY[0] * 65536.0f));
        const float c = RyCosAngle(a), s = RySinAngle(a);
        RyPartKey& key = d.keys[i];
        // Three corners define the quad; the fourth, (+w, -h), equals a + b - c.
        Corner(-w, -h, c, s, wx, wy, key.a);
        Corner(-w, +h, c, s, wx, wy, key.c); // the middle corner of the row
        Corner(+w, +h, c, s, wx, wy, key.b);
        float rgb[3];
        ColourAt(t.colourCurve, life, rgb);
        // Alpha is doubled and then clamped, so a curve value of 127.5 or more is fully opaque.
        float alpha = 2.0f * ParticleCurve_Eval(t.alphaCurve, life);
        if (alpha > 255.0f)
            alpha = 255.0f;
        for (int k2 = 0; k2 < 3; ++k2)
            key.colour[k2] = rgb[k2] * inv;
        key.colour[3] = alpha * inv;
    }
}

} // namespace

void Particles_PrepareType(ParticleType* type)
{
    if (!type || S.preparedUsed >= S.preparedCount)
        return;
    // Entries below preparedUsed are lent and those from it on are free. A type that already holds
    // a block is refilled in place.
    if (!type->prepared)
        type->prepared = S.prepared[S.preparedUsed++];
    Fill(*type, type->prepared);
}

void Particles_ReturnPrepared(ParticleType* type)
{
    if (!type || !type->prepared)
        return;
    ParticlePreparedBlock* block = type->prepared;
    type->prepared = nullptr;
    if (S.preparedUsed <= 0)
        return;
    // Whichever entry handed it out, the block goes back at the free end.
    for (int32_t i = 0; i < S.preparedUsed; ++i) {
        if (S.prepared[i] == block) {
            // Swapping with the last lent entry keeps the lent blocks contiguous: returning A from
            // [A, B, C] with three lent leaves [C, B, A] with two lent, and A is handed out next.
            S.prepared[i] = S.prepared[S.preparedUsed - 1];
            S.prepared[S.preparedUsed - 1] = block;
            break;
        }
    }
    --S.preparedUsed;
}

// Takes the block from the type undrawn for longest by its own clock. Age must exceed 0, so a type
// drawn at its current clock time keeps its block, and false means nothing could be freed.
bool Particles_EvictPrepared()
{
    int32_t oldest = -1;
    float age = 0.0f;
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS && size_t(i) < M.types.size(); ++i) {
        const ParticleType* t = M.types[size_t(i)];
        if (!t || !t->prepared)
            continue;
        const float a = ParticleType_Clock(t) - t->lastDrawTime;
        if (a > age) {
            age = a;
            oldest = i;
        }
    }
    if (oldest < 0)
        return false;
    Particles_ReturnPrepared(Particles_TypeAt(oldest));
    return true;
}
