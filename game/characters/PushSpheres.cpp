#include "game/characters/PushSpheres.h"

#include "game/characters/CharacterInstance.h"
#include "game/locomote/GizmoLocomote.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

PushSphereList gPushSpheres;

namespace {

// The box's faces, two triangles each, over corners numbered x + 2y + 4z from the low corner.
constexpr uint16_t kBoxFaces[36] = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};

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
        if (!found || distance < bestDistance) {
            bestDistance = distance;
            std::memcpy(contact, q, 3 * sizeof(float));
            found = 1;
        }
    }
    return found;
}

bool PushSpheres_SpecialGeometry(KuboSpecial* special, float corners[24], CollisionGeometry* out)
{
    float lo[3], hi[3];
    if (!corners || !out || !LocomoteSpecial_LocalBounds(special, lo, hi))
        return false;
    for (int i = 0; i < 8; ++i) {
        corners[3 * i + 0] = (i & 1) ? hi[0] : lo[0];
        corners[3 * i + 1] = (i & 2) ? hi[1] : lo[1];
        corners[3 * i + 2] = (i & 4) ? hi[2] : lo[2];
    }
    *out = CollisionGeometry{corners, 8, kBoxFaces, 12};
    return true;
}

void PushSpheres_Clear() { gPushSpheres.count = 0; }

void PushSpheres_AddSpecial(KuboSpecial* special)
{
    PushSphereList& list = gPushSpheres;
    if (!special || list.count >= kPushSphereCapacity)
        return;
    PushSphere& e = list.entries[list.count];
    e = PushSphere{};
    e.special = special;
    float local[3] = {}, m[16];
    LocomoteSpecial_BoundingSphere(special, local, &e.radius);
    if (LocomoteSpecial_Matrix(special, m))
        RyVecMtxMul(e.centre, local, m);
    else
        std::memcpy(e.centre, local, sizeof local);
    list.count += 1;
}

void PushSpheres_Forget(const KuboSpecial* special)
{
    PushSphereList& list = gPushSpheres;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].special != special)
            list.entries[kept++] = list.entries[i];
    list.count = kept;
}

void Character_ApplyPushSpheres(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!c || (c->flags4548 & kCharPushExempt) || gPushSpheres.count <= 0)
        return;
    const float body = c->scaledRadius;
    float deepest = 0.0f;
    for (int32_t i = 0; i < gPushSpheres.count; ++i) {
        const PushSphere& e = gPushSpheres.entries[i];
        const int32_t id = LocomoteSpecial_EngineObject(e.special);
        if (id != -1 && id == c->groundObjectId && c->contactNormal[1] > 0.707f)
            continue; // riding on top of it
        const float margin = e.radius + body + 0.1f;
        if (std::fabs(c->centre[0] - e.centre[0]) >= margin || std::fabs(c->centre[2] - e.centre[2]) >= margin ||
            c->boxMin[1] >= e.centre[1] + e.radius)
            continue;
        CollisionGeometry geometry;
        float corners[24], m[16], hit[3] = {};
        if (!PushSpheres_SpecialGeometry(e.special, corners, &geometry) || !LocomoteSpecial_Matrix(e.special, m) ||
            !Collision_TestBoxAgainstGeometry(c->boxMin, c->boxMax, &geometry, m, body + 0.1f, hit))
            continue;
        float p[3];
        if (hit[0] == 0.0f && hit[1] == 0.0f && hit[2] == 0.0f)
            std::memcpy(p, c->centre, sizeof p);
        else
            RyVecMtxMul(p, hit, m);
        const float dx = p[0] - e.centre[0], dz = p[2] - e.centre[2];
        if (dx == 0.0f && dz == 0.0f) {
            c->pushOutVelocity[0] = 2.0f;
            c->pushOutVelocity[1] = 0.0f;
            c->pushingObject = id;
            return;
        }
        const float dist = std::sqrt(dx * dx + dz * dz);
        const float depth = e.radius + 0.1f - dist;
        if (depth <= deepest)
            continue;
        deepest = depth;
        const float k = depth <= 0.1f ? 2.0f * depth / 0.1f : 2.0f;
        c->pushOutVelocity[0] = dx * k / dist;
        c->pushOutVelocity[1] = dz * k / dist;
        c->pushingObject = id;
    }
}
