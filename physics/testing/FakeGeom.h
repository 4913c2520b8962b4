/*
 * Replaces real geometry, agents and joints with simple ones whose calls can be counted and whose
 * results can be worked out by hand. Each cast of FakeBoxGeom raises its own counter, gets a
 * fraction from Entry and passes it to Report. FakeAgent and FakeJoint count in static members
 * shared by all their objects; InstallFakeAgents clears two of the agent's counters but leaves
 * live, which follows construction and destruction.
 */
#pragma once

// Test doubles for the neighbours of the physics core: a box geometry with
// exact slab casts, a recording agent and a recording joint.

#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineCast.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"

#include <cfloat>
#include <cmath>

namespace kinetest {

// An axis-aligned box centred at the local origin.
class FakeBoxGeom : public Geom {
public:
    KINE_POOL_OBJECT

    explicit FakeBoxGeom(float hx, float hy, float hz) : Geom(GEOM_BOX)
    {
        half = KineVec(hx, hy, hz, 1.0f);
        flags = GEOMF_CONVEX | GEOMF_QUERYABLE;
    }

    // The copy takes over the half size only and starts with its counters at zero.
    Geom* Clone() override { return new FakeBoxGeom(half.x, half.y, half.z); }

    void GetLocalBounds(KineVec4& min, KineVec4& max) override
    {
        min = KineVec(-half.x, -half.y, -half.z);
        max = KineVec(half.x, half.y, half.z);
    }

    void GetWorldBounds(const KineMatrix& m, KineVec4& min, KineVec4& max) override
    {
        // Adding up absolute row entries gives the reach of the turned box: half sizes of 0.5
        // turned 45 degrees about one axis reach 0.707 along the other two.
        for (int k = 0; k < 3; ++k) {
            float e = std::fabs(m.row[0][k]) * half.x + std::fabs(m.row[1][k]) * half.y +
                      std::fabs(m.row[2][k]) * half.z;
            min[k] = m.row[3][k] - e;
            max[k] = m.row[3][k] + e;
        }
        min.w = max.w = 1.0f;
    }

    // Entry fraction of a local segment into the box grown by g; FLT_MAX on a miss.
    float Entry(const KineRay& ray, float g) const
    {
        // The grown box keeps square corners, so a sphere passing close to a corner can hit here
        // where a rounded box would be missed.
        KineVec4 min = KineVec(-half.x - g, -half.y - g, -half.z - g);
        KineVec4 max = KineVec(half.x + g, half.y + g, half.z + g);
        float entry = -FLT_MAX, exit = FLT_MAX;
        for (int k = 0; k < 3; ++k) {
            float o = ray.origin[k], d = ray.displacement[k];
            // Without movement on this axis there is nothing to divide by: the start has to lie
            // between the two sides, borders included, or the box is missed.
            if (d == 0.0f) {
                if (o < min[k] || o > max[k])
                    return FLT_MAX;
                continue;
            }
            // Half size 0.5, start -2 and displacement 4 give 0.375 and 0.625; growing the box by
            // 0.25 brings the entry forward to 0.3125.
            float t1 = (min[k] - o) / d, t2 = (max[k] - o) / d;
            entry = std::fmax(entry, std::fmin(t1, t2));
            exit = std::fmin(exit, std::fmax(t1, t2));
        }
        // A start inside the box gives a negative entry and is a miss. So is a ray without
        // movement, whose entry is still -FLT_MAX.
        if (entry > exit || entry < 0.0f || entry > 1.0f)
            return FLT_MAX;
        return entry;
    }

    bool Report(const KineRay& ray, float t, CastCollector& c)
    {
        // Entry's FLT_MAX fails this comparison, so a miss needs no check of its own.
        if (!(t < c.fraction))
            return false;
        KineVec4 local, world;
        // For a sphere or shape this is the moving centre at time t, not a point on the box. The
        // normal passed on is +y whichever side was hit.
        RyVecMulAdd(local.Data(), ray.origin.Data(), ray.displacement.Data(), t);
        RyVecMtxMul(world.Data(), local.Data(), c.matrix.Data());
        world.w = 1.0f;
        c.OnHit(t, this, world, KineVec(0, 1, 0, 1));
        return true;
    }

    bool CastRay(const KineRay& ray, CastCollector& c) override
    {
        rayCasts++;
        return Report(ray, Entry(ray, 0.0f), c);
    }

    bool CastSphere(const SphereRay& ray, CastCollector& c) override
    {
        sphereCasts++;
        return Report(ray, Entry(ray, ray.radius), c);
    }

    bool CastShape(const ShapeRay& ray, CastCollector& c) override
    {
        shapeCasts++;
        // The shape's local bounds, as a grown box around its start point.
        KineVec4 min, max;
        ray.shape->GetLocalBounds(min, max);
        // max.x is the growth on all three axes, which fits a shape only if it is a cube around
        // its own origin.
        return Report(ray, Entry(ray, max.x), c);
    }

    void CollectParts(const KineMatrix&, const KineVec4&, const KineVec4&, PartNode**,
                      uint32_t) override
    {
        collectCalls++;
    }
    void QueryBox(const KineVec4&, const KineVec4&, KineList<void>&, uint32_t) override {}
    void AddSubmerged(const KineMatrix&, float, KineVec4&, float&, float&) override {}

    void GetMassProperties(float mass, MassProperties& out) override
    {
        out.mass = mass;
        out.inertia = KineIdentity();
        // The usual m / 12 for full sides becomes m / 3 for half sizes: mass 1 with half sizes of
        // 0.5 gives 1/6 on each axis.
        float k = mass / 3.0f;
        out.inertia.row[0].x = k * (half.y * half.y + half.z * half.z);
        out.inertia.row[1].y = k * (half.x * half.x + half.z * half.z);
        out.inertia.row[2].z = k * (half.x * half.x + half.y * half.y);
    }

    KineVec4 half;
    int rayCasts = 0;
    int sphereCasts = 0;
    int shapeCasts = 0;
    int collectCalls = 0;
};

// Records its calls; appends the contacts it was told to.
class FakeAgent : public Agent {
public:
    KINE_POOL_OBJECT

    FakeAgent(Geom* a, Geom* b) : Agent(a, b) { live++; }
    ~FakeAgent() override { live--; }
    bool Overlap(const KineMatrix&, const KineMatrix&) override { return true; }
    void Collide(const KineMatrix&, const KineMatrix&, KineContactList& list) override
    {
        collides++;
        // KineContactAdd may return null; that contact is skipped, but the call has been counted.
        for (int i = 0; i < contactsPerCollide; ++i)
            if (KineContact* c = KineContactAdd(list))
                *c = KineContact{};
    }
    bool FindContact(const KineMatrix&, const KineMatrix&, KineContactList&,
                     const KineVec4&) override
    {
        return false;
    }
    bool LinearCast(const KineMatrix&, const KineMatrix&, const KineVec4&, const KineVec4&,
                    KineContact&, KineVec4&) override
    {
        return false;
    }

    static inline int live = 0;
    static inline int collides = 0;
    static inline int contactsPerCollide = 0;
};

inline Agent* CreateFakeAgent(Geom* a, Geom* b) { return new FakeAgent(a, b); }

// Installs the recording agent for every pair of kinds.
inline void InstallFakeAgents()
{
    KineAgentTable_Init();  // the once-only fill must not overwrite the fakes later
    // Nothing here puts the earlier creators back, so code that runs later in the same process
    // gets fake agents too.
    for (KineAgentCreator& c : KineAgentTable)
        c = CreateFakeAgent;
    FakeAgent::collides = 0;
    FakeAgent::contactsPerCollide = 0;
}

class FakeJoint : public Joint {
public:
    KINE_POOL_OBJECT

    FakeJoint(Entity* a, Entity* b, uint8_t collide)
    {
        bodyA = a;
        bodyB = b;
        collideConnected = collide;
        live++;
    }
    ~FakeJoint() override { live--; }
    // With no rows added the joint does not constrain its bodies; it matters only through its
    // links and collideConnected.
    void AddRows(KineSolver&) override {}
    void StoreImpulses(KineSolver&) override {}

    static inline int live = 0;
};

// A dynamic box body of the given half size at a position.
inline RigidBody* MakeBox(float x, float y, float z, float h = 0.5f, bool dynamic = true)
{
    RigidBody* b = new RigidBody(dynamic ? MOTION_DYNAMIC : MOTION_FIXED);
    b->SetGeom(new FakeBoxGeom(h, h, h));
    // Mass is set only when the body has a state. h is a half size, so the default box is 1 wide.
    if (b->state)
        b->state->SetBoxMass(1.0f, KineVec(h, h, h));
    b->SetPosition(KineVec(x, y, z));
    return b;
}

}  // namespace kinetest
