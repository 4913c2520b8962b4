/*
 * Looks up the agent for a pair of geometries in a table indexed by their two kinds, and manages
 * the contact list that such agents fill. Contacts are appended one record at a time; a reduction
 * then gathers them into groups of similar normals, keeps the deepest and outermost of each large
 * group, and rewrites the list in place. The remaining functions derive tangent vectors from a
 * normal and supply material defaults and density.
 */
#include "physics/Agent.h"

#include "physics/Geom.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rymathsconv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

KineAgentCreator KineAgentTable[15 * 15] = {};

Agent* KineCreateAgent(Geom* a, Geom* b)
{
    if (!a || !b || a->kind >= GEOM_KIND_COUNT || b->kind >= GEOM_KIND_COUNT)
        return nullptr;
    // The order of the pair counts: A picks the row and B the column, so (a, b) and (b, a) are
    // separate entries.
    KineAgentCreator create = KineAgentTable[a->kind * 15 + b->kind];
    return create ? create(a, b) : nullptr;
}

KineContact* KineContactAdd(KineContactList& list)
{
    if (!list.contacts || list.count >= list.capacity) {
        KineGetStats().contactRefusals++;
        return nullptr;
    }
    // The record is handed out as it lies in the array, uncleared, so the caller must set the
    // fields it needs.
    return &list.contacts[list.count++];
}

namespace {

constexpr int32_t kReduceOutput = 128;

inline uint32_t BucketOf(float c)
{
    // A component from -1 to 1 falls in one of three buckets: -1 gives 0, 0 gives 1.495 cut to 1,
    // and 1 gives 2.99 cut to 2.
    int64_t v = RyTruncToInt64((c + 1.0f) * 1.495f);
    return v < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(v, UINT32_MAX));
}

inline uint32_t KeyOf(const KineContact& c)
{
    return BucketOf(c.normal.x) | BucketOf(c.normal.y) << 11 | BucketOf(c.normal.z) << 22;
}

// Scratch word in point A's fourth float.
inline uint32_t StoredKey(const KineContact& c)
{
    uint32_t k;
    std::memcpy(&k, &c.pointA.w, sizeof(k));
    return k;
}

inline void StoreKey(KineContact& c, uint32_t k) { std::memcpy(&c.pointA.w, &k, sizeof(k)); }

// Picks at most 8 of a bucket of n >= 6 contacts.
int32_t ReduceGroup(const KineContact* g, int32_t n, KineContact* out, int32_t room)
{
    bool taken[KINE_PAIR_CONTACT_CAPACITY] = {};
    int32_t chosen[8];
    int32_t count = 0;
    auto take = [&](int32_t i) {
        if (i < 0 || taken[i] || count >= 8)
            return;
        taken[i] = true;
        chosen[count++] = i;
    };
    int32_t deepPos = -1, deepNeg = -1;
    for (int32_t i = 0; i < n; ++i) {
        float d = g[i].depth;
        if (d >= 0.0f) {
            if (deepPos < 0 || d >= g[deepPos].depth)
                deepPos = i;
        } else if (deepNeg < 0 || d > g[deepNeg].depth) {
            deepNeg = i;
        }
    }
    // The deepest contacts go first, as the cap of eight could otherwise shut them out. Repeats,
    // and the -1 of a side without contacts, are dropped by take.
    take(deepPos);
    take(deepNeg);

    const KineVec4& nrm = g[0].normal;
    KineVec4 h = nrm.x > 0.0f ? KineVec(-1, 1, 1) : KineVec(1, 1, 1);
    KineVec4 u, v;
    // u and v stay unnormalised, because only the order of the projections onto them matters.
    RyVecCross(u.Data(), nrm.Data(), h.Data());
    RyVecCross(v.Data(), u.Data(), nrm.Data());
    int32_t extremes[2][4];
    for (int side = 0; side < 2; ++side) {
        float lo[2] = {0, 0}, hi[2] = {0, 0};
        int32_t* e = extremes[side];
        e[0] = e[1] = e[2] = e[3] = -1;
        for (int32_t i = 0; i < n; ++i) {
            if ((g[i].depth >= 0.0f) != (side == 0))
                continue;
            float pu = RyVecDot(g[i].pointA.Data(), u.Data());
            float pv = RyVecDot(g[i].pointA.Data(), v.Data());
            if (e[0] < 0 || pu < lo[0])
                e[0] = i, lo[0] = pu;
            if (e[1] < 0 || pu > hi[0])
                e[1] = i, hi[0] = pu;
            if (e[2] < 0 || pv < lo[1])
                e[2] = i, lo[1] = pv;
            if (e[3] < 0 || pv > hi[1])
                e[3] = i, hi[1] = pv;
        }
    }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k)
            take(extremes[side][k]);
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < room; ++i)
        out[written++] = g[chosen[i]];
    return written;
}

}  // namespace

void KineReduceContacts(KineContactList& list)
{
    int32_t n = list.count;
    // The upper bound also protects ReduceGroup, whose taken array has one slot per contact up to
    // that capacity.
    if (n <= 5 || n > KINE_PAIR_CONTACT_CAPACITY || !list.contacts)
        return;
    KineContact* c = list.contacts;
    for (int32_t i = 0; i < n; ++i)
        StoreKey(c[i], KeyOf(c[i]));
    // Group by key in list order: members are swapped forward into the group.
    static KineContact out[kReduceOutput];
    int32_t outCount = 0;
    int32_t start = 0;
    while (start < n) {
        uint32_t key = StoredKey(c[start]);
        int32_t end = start + 1;
        for (int32_t i = end; i < n; ++i)
            if (StoredKey(c[i]) == key) {
                if (i != end) {
                    KineContact t = c[i];
                    c[i] = c[end];
                    c[end] = t;
                }
                ++end;
            }
        int32_t size = end - start;
        // All groups share 128 output slots in the order they are formed, so late groups can be
        // cut short or dropped.
        int32_t room = kReduceOutput - outCount;
        if (size < 6) {
            for (int32_t i = 0; i < size && outCount < kReduceOutput; ++i)
                out[outCount++] = c[start + i];
        } else {
            outCount += ReduceGroup(c + start, size, out + outCount, room);
        }
        start = end;
    }
    for (int32_t i = 0; i < outCount; ++i)
        c[i] = out[i];
    list.count = outCount;
}

void KinePlaneSpace(const KineVec4& n, KineVec4& t1, KineVec4& t2)
{
    // The branch keeps the divisor large: for a unit normal x*x + y*y is at least 0.5 here, and
    // y*y + z*z is above 0.5 in the other case. t2 is the cross product of n and t1. For (0, 1,
    // 0), t1 is (-1, 0, 0) and t2 is (0, 0, 1).
    if (std::fabs(n.z) <= 0.70710677f) {
        float a = n.x * n.x + n.y * n.y;
        float k = 1.0f / std::sqrt(a);
        t1 = KineVec(-n.y * k, n.x * k, 0.0f);
        t2 = KineVec(-n.z * t1.y, n.z * t1.x, a * k);
    } else {
        float a = n.y * n.y + n.z * n.z;
        float k = 1.0f / std::sqrt(a);
        t1 = KineVec(0.0f, -n.z * k, n.y * k);
        t2 = KineVec(a * k, -n.x * t1.z, n.x * t1.y);
    }
}

void KineMaterial_Reset(KineMaterial& m)
{
    m.friction = 0.5f;
    m.restitution = 0.0f;
    m.unread[0] = m.unread[1] = 0.0f;
    m.correction = 0.1f;
    m.density = 50.0f;
}

float Geom::GetMaterialDensity() const
{
    if (flags & GEOMF_MASSLESS)
        return 0.0f;
    int m = material;
    if (m < 0 || m >= KINE_MATERIAL_COUNT)
        return 0.0f;
    return g_KineMaterials[m][0].density;
}
