/*
 * Keeps a list of spheres around moving level objects and turns an overlap with a character into a
 * sideways push-out velocity. Objects are added after a clear, and an object that goes away must
 * be forgotten, because the list holds bare pointers. For a character, cheap sphere tests come
 * first, then the exact box test; the deepest contact decides the velocity.
 */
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

} // namespace

// The result points into the caller's corners, so that array must outlive it. Bit 0 of the index
// picks x, bit 1 y, bit 2 z: corner 5 is high x, low y, high z.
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

// When nothing overlaps, the character's push fields are left as they were.
void Character_ApplyPushSpheres(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!c || (c->flags4548 & kCharPushExempt) || gPushSpheres.count <= 0)
        return;
    const float body = c->scaledRadius;
    // Starting at zero also rejects contacts more than 0.1 outside the sphere.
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
        // An all-zero hit is taken as no contact point, and the character's centre stands in.
        if (hit[0] == 0.0f && hit[1] == 0.0f && hit[2] == 0.0f)
            std::memcpy(p, c->centre, sizeof p);
        else
            RyVecMtxMul(p, hit, m);
        const float dx = p[0] - e.centre[0], dz = p[2] - e.centre[2];
        // Straight over the centre there is no direction to push in, so +x is used and the scan
        // stops.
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
        // Speed rises with depth over the first 0.1: a depth of 0.05 gives 1, and 0.1 or more
        // gives 2.
        const float k = depth <= 0.1f ? 2.0f * depth / 0.1f : 2.0f;
        c->pushOutVelocity[0] = dx * k / dist;
        c->pushOutVelocity[1] = dz * k / dist;
        c->pushingObject = id;
    }
}
