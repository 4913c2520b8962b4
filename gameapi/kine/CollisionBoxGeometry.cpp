/*
 * Finds where a box touches a triangle mesh placed by a matrix. The box centre is taken into the
 * mesh's space, each triangle yields its one point nearest that centre, and this point goes back
 * to world space to be tested against the widened box. Among the points inside the box, the one
 * nearest the centre is the contact. No state is kept between calls.
 */
#include "gameapi/kine/CollisionBoxGeometry.h"

#include "ry2api/rycore/rymaths.h"

#include <cstring>

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Sub(float out[3], const float a[3], const float b[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

// The point of triangle abc nearest p (the Voronoi regions of its corners, edges and face).
void ClosestOnTriangle(const float p[3], const float a[3], const float b[3], const float c[3], float out[3])
{
    float ab[3], ac[3], ap[3], bp[3], cp[3];
    Sub(ab, b, a);
    Sub(ac, c, a);
    Sub(ap, p, a);
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    // Writes the point a + v * ab + w * ac; every region except edge bc is expressed through it.
    auto At = [&](float v, float w) {
        for (int k = 0; k < 3; ++k)
            out[k] = a[k] + ab[k] * v + ac[k] * w;
    };
    if (d1 <= 0.0f && d2 <= 0.0f)
        return At(0.0f, 0.0f);
    Sub(bp, p, b);
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return At(1.0f, 0.0f);
    const float vc = d1 * d4 - d3 * d2;
    // p lies beside edge ab. Since d1 - d3 is the squared length of ab, the quotient is the
    // position along it: with a at 0, b at x = 4 and p at x = 1, d1 = 4 and d3 = -12 give 4 / 16 =
    // 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return At(d1 / (d1 - d3), 0.0f);
    Sub(cp, p, c);
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return At(0.0f, 1.0f);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return At(0.0f, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int k = 0; k < 3; ++k)
            out[k] = b[k] + (c[k] - b[k]) * w;
        return;
    }
    const float denom = va + vb + vc;
    // Weights that sum to 0 can't be normalised, so corner a is the answer.
    if (denom == 0.0f)
        return At(0.0f, 0.0f);
    At(vb / denom, vc / denom);
}

} // namespace

int32_t Collision_TestBoxAgainstGeometry(const float boxMin[3], const float boxMax[3], const CollisionGeometry* g,
                                         const float matrix[16], float margin, float contact[3])
{
    if (!boxMin || !boxMax || !g || !matrix || !contact || !g->vertices || !g->indices || g->vertexCount <= 0 ||
        g->triangleCount <= 0)
        return 0;
    float lo[3], hi[3], centre[3], local[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = boxMin[k] - margin;
        hi[k] = boxMax[k] + margin;
        centre[k] = (boxMin[k] + boxMax[k]) * 0.5f;
    }
    // Work in the geometry's space: the box centre goes in; the box test is made on the way out.
    RyVecMtxInvMul(local, centre, matrix);
    float bestDistance = 0.0f;
    int32_t found = 0;
    for (int32_t t = 0; t < g->triangleCount; ++t) {
        const uint16_t* idx = g->indices + 3 * t;
        // A bad index ends the whole test, even after an earlier hit. The contact may have been
        // written by then, so it counts only when the result is 1.
        if (idx[0] >= g->vertexCount || idx[1] >= g->vertexCount || idx[2] >= g->vertexCount)
            return 0;
        float q[3], world[3];
        ClosestOnTriangle(local, g->vertices + 3 * idx[0], g->vertices + 3 * idx[1], g->vertices + 3 * idx[2], q);
        RyVecMtxMul(world, q, matrix);
        if (world[0] < lo[0] || world[0] > hi[0] || world[1] < lo[1] || world[1] > hi[1] || world[2] < lo[2] ||
            world[2] > hi[2])
            continue;
        float d[3];
        Sub(d, q, local);
        const float distance = Dot(d, d);
        // The best distance starts at 0, so the first hit has to be let in by the found flag. On
        // equal distances the earlier triangle stays.
        if (!found || distance < bestDistance) {
            bestDistance = distance;
            std::memcpy(contact, q, 3 * sizeof(float));
            found = 1;
        }
    }
    return found;
}
