/*
 * Draws a ribbon behind each particle by replaying its motion backwards in fixed time steps.
 * RyPartWriteTrails fills one thread-local set of arrays per particle, from the head to the oldest
 * point, and RyPartTrailSegments turns neighbouring entries into two triangles each. No history is
 * stored: position, width and colour are computed again from the age and the keys. The replay
 * overwrites the translation of the shared facing matrix and does not put it back.
 */
#include "ry2api/rymesh/rypartdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A trail keeps at most this many segments: one entry more than segments.
constexpr int32_t kMaxSegments = RY_PART_TRAIL_ENTRIES - 1;

// One trail's entries, n + 1 in use for n segments. U, V0, V1 and W carry their value in component
// 0 only.
struct TrailArrays {
    float P[RY_PART_TRAIL_ENTRIES][4];
    float Q[RY_PART_TRAIL_ENTRIES][4];
    uint32_t C[RY_PART_TRAIL_ENTRIES];
    float U[RY_PART_TRAIL_ENTRIES][4];
    float V0[RY_PART_TRAIL_ENTRIES][4];
    float V1[RY_PART_TRAIL_ENTRIES][4];
    float W[RY_PART_TRAIL_ENTRIES][4];
};

void Set(float* v, float x) { v[0] = x, v[1] = v[2] = v[3] = 0.0f; }

void Midpoint(const float* A, const float* B, float* out)
{
    for (int j = 0; j < 4; ++j)
        out[j] = A[j] + 0.5f * (B[j] - A[j]);
}

// Both sides of an entry get the same position; the strip's width lies only in the signed third
// value. The vertex fills 40 bytes: position at 0, colour at 12, u, v and third at 16, next at 28.
void TrailVertex(uint8_t* at, const float* p, const float* next, uint32_t colour, float u, float v, float third)
{
    const float uvw[3] = {u, v, third};
    std::memcpy(at, p, 12);
    std::memcpy(at + 12, &colour, 4);
    std::memcpy(at + 16, uvw, 12);
    std::memcpy(at + 28, next, 12);
}

} // namespace

// Reads entries 0 to n, so each array must hold n + 1. Both ends of a segment take v from its
// first entry, while u and the half width come from each end's own.
uint32_t RyPartTrailSegments(RyVertexBuffer* vb, const float (*P)[4], const float (*Q)[4], const uint32_t* C,
                             const float (*U)[4], const float (*V0)[4], const float (*V1)[4], const float (*W)[4],
                             int32_t n)
{
    if (n < 1 || vb->stride < RY_PART_TRAIL_VERTEX_BYTES)
        return 0;
    uint8_t* at = RyPartReserve(vb, 6 * uint32_t(n));
    if (!at)
        return 0;
    const uint32_t s = vb->stride;
    for (int32_t i = 0; i < n; ++i, at += 6 * s) {
        const int32_t j = i + 1;
        TrailVertex(at, P[i], Q[i], C[i], U[i][0], V0[i][0], -W[i][0]);
        TrailVertex(at + s, P[i], Q[i], C[i], U[i][0], V1[i][0], W[i][0]);
        TrailVertex(at + 2 * s, P[j], Q[j], C[j], U[j][0], V0[i][0], -W[j][0]);
        TrailVertex(at + 3 * s, P[i], Q[i], C[i], U[i][0], V1[i][0], W[i][0]);
        TrailVertex(at + 4 * s, P[j], Q[j], C[j], U[j][0], V1[i][0], W[j][0]);
        TrailVertex(at + 5 * s, P[j], Q[j], C[j], U[j][0], V0[i][0], -W[j][0]);
    }
    return 6 * uint32_t(n);
}

uint32_t RyPartWriteTrails(RyVertexBuffer* vb, RyPartRenderDef* def, const RyPartBlock* block, const float* timeVec,
                           const float* emitter, uint32_t* counter, const float* nearVec, const float* fadeVec,
                           int32_t positionMode, const RYMTL* material)
{
    const RyPartSheet sheet = RyPartSheetSetup(def, material);
    float* F = ryPartDrawState.facing;
    const float* plane = ryPartDrawState.cameraPlane;
    const float L = def->trailLength;
    const float T = def->trailStep;
    uint32_t written = 0;
    // The negated test also turns away a NaN step before the divisions by T.
    if (!(T > 0.0f))
        return 0; // no step to replay the motion by
    static thread_local TrailArrays a;
    for (const RyPart& part : block->particles) {
        const float time = timeVec[0];
        const float age = time - part.birthTime;
        const float t = age * part.keyRate;
        const float f = std::floor(t);
        // Key k + 1 is read below, so f may reach 62 at most. NaN fails the test too.
        if (!(f >= 0.0f && f < 63.0f))
            continue;
        // A trail does not reach back past birth: with trailLength 1, trailStep 0.25 and age 0.6
        // the length allows 4 segments but the age only floor(2.4) = 2, so 2 are drawn.
        float segments = std::floor(L / T);
        const float young = std::floor(age / T);
        if (young < segments)
            segments = young;
        if (!(segments > 0.0f))
            continue;
        const int32_t n = segments > float(kMaxSegments) ? kMaxSegments : int32_t(segments);

        const uint32_t k = uint32_t(f);
        float p[4];
        RyPartPosition(p, &part, def, age, emitter, positionMode);
        F[12] = p[0], F[13] = p[1], F[14] = p[2], F[15] = 1.0f;
        float rect[4];
        RyPartSheetCell(sheet, k, rect);
        const float frac = t - f;
        float A[4], B[4], C[4], D[4];
        RyPartCorners(def, k, frac, F, A, B, C, D);
        float current[4];
        Midpoint(A, B, current);
        // The head's alpha scales every older point, so the whole trail fades with its particle.
        const float headAlpha =
            def->keys[k].colour[3] + frac * (def->keys[k + 1].colour[3] - def->keys[k].colour[3]);

        float u = rect[0];
        const float du = (rect[1] - rect[0]) / float(n);
        float tau = time - T;
        for (int32_t j = 0; j < n; ++j) {
            // Each pass joins the previous pass's point to one a step older, so P[j + 1] equals
            // Q[j]. Width and colour of entry j are taken at that older point.
            std::memcpy(a.P[j], current, sizeof current);
            const float ageJ = tau - part.birthTime;
            const float tJ = ageJ * part.keyRate;
            const float fJ = std::floor(tJ);
            const uint32_t kJ = fJ > 0.0f ? std::min(uint32_t(std::min(fJ, 62.0f)), 62u) : 0;
            const float fracJ = tJ - fJ;
            float pJ[4];
            RyPartPosition(pJ, &part, def, ageJ, emitter, positionMode);
            F[12] = pJ[0], F[13] = pJ[1], F[14] = pJ[2], F[15] = 1.0f;
            RyPartCorners(def, kJ, fracJ, F, A, B, C, D);
            Midpoint(A, B, a.Q[j]);
            const float dx = B[0] - A[0], dy = B[1] - A[1], dz = B[2] - A[2];
            Set(a.W[j], 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
            float colour[4];
            for (int c = 0; c < 4; ++c)
                colour[c] = def->keys[kJ].colour[c] + fracJ * (def->keys[kJ + 1].colour[c] - def->keys[kJ].colour[c]);
            const float* q = a.Q[j];
            const float depth = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3];
            // With nearVec[0] = 1 and fadeVec[0] = 0.5, depth 2 gives 0.5, depth 3 or more gives
            // 1, and depth 1 or less gives 0.
            const float fade = std::clamp((depth - nearVec[0]) * fadeVec[0], 0.0f, 1.0f);
            colour[3] = colour[3] * headAlpha * fade;
            a.C[j] = RyPartPackColour(colour);
            Set(a.U[j], u);
            Set(a.V0[j], rect[2]);
            Set(a.V1[j], rect[3]);
            tau -= T;
            u += du;
            std::memcpy(current, a.Q[j], sizeof current);
        }
        std::memcpy(a.P[n], current, sizeof current);
        // The last entry has no older point, so its next point carries the last segment straight
        // on: from 4 to 5 gives 6.
        for (int c = 0; c < 4; ++c)
            a.Q[n][c] = 2.0f * a.P[n][c] - a.P[n - 1][c];
        Set(a.U[n], u);
        Set(a.V0[n], rect[2]);
        Set(a.V1[n], rect[3]);
        std::memcpy(a.W[n], a.W[n - 1], sizeof a.W[n]);
        a.C[n] = a.C[n - 1];
        written += RyPartTrailSegments(vb, a.P, a.Q, a.C, a.U, a.V0, a.V1, a.W, n);
    }
    *counter += written;
    return written;
}
