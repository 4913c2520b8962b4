/*
 * Turns the bodies near a brain's way into arcs of heading angle, groups them and bends the
 * brain's desired direction past the group that lies across its heading. ObjectSteering_Update
 * runs a pass in a fixed order: query box, gathering, clustering, finishing, steering, each step
 * using what earlier ones left in gObstacleStore. That store is shared by all brains and refilled
 * by each full pass. What must last from pass to pass (side, times, switch count, obstacle body)
 * lives in the ObjectSteering object. Angles follow HeadingAngle and are raised by whole turns
 * where needed, so an arc may run past 2 pi.
 */
#include "gameapi/ai/ObjectSteering.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/ai/Brain.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>

ObstacleStore gObstacleStore;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTurn = 6.2831855f;

// The brain whose pass is using the store (null between passes).
const ObjectSteering* gStoreUser = nullptr;

// Leaves startPoint and endPoint as they were. FinishClusters writes both again for a cluster that
// does not encircle the brain, and Steer skips empty and encircling ones.
void ClearCluster(ObstacleCluster& c)
{
    std::memset(static_cast<void*>(c.entries), 0, sizeof c.entries);
    c.count = 0;
    c.widest = 0;
    c.encircles = 0;
    c.blocking = 0;
}

// Rejects infinities as well as NaN; one bad component fails the whole vector.
bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void Place(const float* m, const float* local, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = local[0] * m[k] + local[1] * m[4 + k] + local[2] * m[8 + k] + m[12 + k];
    out[3] = 1.0f;
}

float DistXZ(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Squared distance between the segments p + s d and q + t e.
float SegDistanceSq(const float* p, const float* d, const float* q, const float* e)
{
    float s = 0.0f, t = 0.0f;
    Seg_ClosestParams(p, d, q, e, &s, &t);
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float v = (p[k] + s * d[k]) - (q[k] + t * e[k]);
        sum += v * v;
    }
    return sum;
}

// limit is a squared distance. The test runs between the corner-to-corner segments of the two
// entries, not between their boxes.
bool Close(const ObstacleEntry& a, const ObstacleEntry& b, float limit)
{
    float d[3], e[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = a.cornerB[k] - a.cornerA[k];
        e[k] = b.cornerB[k] - b.cornerA[k];
    }
    return SegDistanceSq(a.cornerA, d, b.cornerA, e) < limit;
}

// Inserts by start angle; the angle adjustment only when adjust is set.
bool Insert(ObstacleCluster& c, ObstacleEntry e, bool adjust)
{
    // Angles a turn apart mean the same heading, so an arc more than pi away from the cluster is
    // moved by a turn to lie beside its neighbours. With last.end 0.5 and e.start 5.9, moving e
    // down would give -0.38, so the stored entries go up instead: last.end becomes 6.78 and e
    // sorts before it.
    if (adjust && c.count > 0) {
        const ObstacleEntry& first = c.entries[0];
        const ObstacleEntry& last = c.entries[c.count - 1];
        if (e.start - last.end > kPi) {
            if (e.start - kTurn >= 0.0f) {
                e.start -= kTurn;
                e.end -= kTurn;
            } else {
                for (int32_t i = 0; i < c.count; ++i) {
                    c.entries[i].start += kTurn;
                    c.entries[i].end += kTurn;
                }
            }
        } else if (first.start - e.end > kPi) {
            e.start += kTurn;
            e.end += kTurn;
        }
    }
    // A full cluster refuses the entry; BuildClusters then looks for another close cluster or a
    // spare slot.
    if (c.count >= kClusterEntries)
        return false;
    // Lower-bound search: an entry with an equal start goes in front of those already stored.
    int32_t lo = 0, hi = c.count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (c.entries[mid].start < e.start)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::memmove(&c.entries[lo + 1], &c.entries[lo], size_t(c.count - lo) * sizeof(ObstacleEntry));
    c.entries[lo] = e;
    ++c.count;
    if (c.count == 1) {
        c.widest = 0;
    } else {
        // widest is the index of the entry with the greatest end. An insertion at or before it
        // pushes that entry one place up, so the index is corrected first and the ends are
        // compared after.
        if (lo <= c.widest)
            ++c.widest;
        if (e.end > c.entries[c.widest].end)
            c.widest = lo;
    }
    return true;
}

bool IsCharacterBody(const Entity* body)
{
    return body && body->type == ENTITY_CHARACTER;
}

} // namespace

// A zero x of either sign gives exactly 0 or pi; atan2 alone would return -pi for an x of -0 with
// z below 0. Other results lie between -pi and pi, and callers add turns as they need.
float HeadingAngle(float x, float z)
{
    if (x == 0.0f)
        return z >= 0.0f ? 0.0f : kPi;
    return std::atan2(x, z);
}

void ObstacleStore_Clear()
{
    std::memset(static_cast<void*>(&gObstacleStore), 0, sizeof gObstacleStore);
}

// Wipes the store that every brain shares, so a steering object must not be created or destroyed
// in the middle of a pass, for example from a hook.
ObjectSteering::ObjectSteering(Brain* owner) : brain(owner)
{
    ObstacleStore_Clear();
}

ObjectSteering::~ObjectSteering()
{
    ObstacleStore_Clear();
}

// The box is axis-aligned: the rotation part is identity and the translation is the centre of the
// bounds. Bounds from 1 to 3 on an axis give half extent 1 and centre 2.
void ObjectSteering_ObstacleBox(Entity* body, float* matrix, float* half)
{
    KineVec4 mn, mx;
    body->GetBounds(mn, mx);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(matrix, kIdentity, sizeof kIdentity);
    for (int k = 0; k < 3; ++k) {
        half[k] = (mx[k] - mn[k]) * 0.5f;
        matrix[12 + k] = mn[k] + half[k];
    }
    half[3] = 0.0f;
}

// Measures each corner's angle from the line to the box centre, seen from above, and keeps the
// widest on either side; the smallest cosine is the widest angle. cornerA lies towards smaller
// heading angles: for a box along +z that is the -x side.
void ObjectSteering_BoxSilhouette(const float* m, const float* half, const float* v, float* cornerA, float* cornerB,
                                  float* angleA, float* angleB)
{
    // These writes stay in the shared gNavQuery after the call, so code that needs other values
    // there must set them again.
    gNavQuery.up[0] = 0, gNavQuery.up[1] = 1, gNavQuery.up[2] = 0, gNavQuery.up[3] = 1;
    gNavQuery.upCode = 1;
    gNavQuery.uAxis = 0, gNavQuery.vAxis = 2, gNavQuery.upAxis = 1;
    gNavQuery.winding = 1;
    const float* c = m + 12;
    float d[3] = {c[0] - v[0], 0.0f, c[2] - v[2]};
    const float dl = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    if (dl > 0.0f)
        d[0] /= dl, d[2] /= dl;
    static const float kSigns[8][3] = {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1},
                                       {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}};
    float bestA = 1.0f, bestB = 1.0f;
    int32_t keptA = 0, keptB = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const float local[3] = {kSigns[k][0] * half[0], kSigns[k][1] * half[1], kSigns[k][2] * half[2]};
        float corner[4];
        Place(m, local, corner);
        float e[3] = {corner[0] - v[0], 0.0f, corner[2] - v[2]};
        const float el = std::sqrt(e[0] * e[0] + e[2] * e[2]);
        if (el > 0.0f)
            e[0] /= el, e[2] /= el;
        const float cosine = d[0] * e[0] + d[2] * e[2];
        // Cross product of the centre and corner offsets in the XZ plane. Only its sign matters,
        // so the offsets need no normalising.
        const float side = (c[0] - v[0]) * (corner[2] - v[2]) - (corner[0] - v[0]) * (c[2] - v[2]);
        if (side > 0.0f) {
            // The top and bottom corners of an upright box share one XZ position, so ties are
            // normal. Which one wins does not show, because the height is overwritten below.
            if (cosine <= bestA)
                bestA = cosine, keptA = k;
        } else if (cosine <= bestB) {
            bestB = cosine, keptB = k;
        }
    }
    const float la[3] = {kSigns[keptA][0] * half[0], kSigns[keptA][1] * half[1], kSigns[keptA][2] * half[2]};
    const float lb[3] = {kSigns[keptB][0] * half[0], kSigns[keptB][1] * half[1], kSigns[keptB][2] * half[2]};
    Place(m, la, cornerA);
    Place(m, lb, cornerB);
    // Both corners take the viewpoint's height, which keeps the later segment distances
    // horizontal.
    cornerA[1] = cornerB[1] = v[1];
    // Rounding can push a cosine slightly past 1, where acos would return NaN.
    if (angleA)
        *angleA = std::acos(std::fmax(-1.0f, std::fmin(1.0f, bestA)));
    if (angleB)
        *angleB = std::acos(std::fmax(-1.0f, std::fmin(1.0f, bestB)));
}

// Makes an arc with 0 <= start <= end, widened at both ends to allow for the body's width. The
// corners and the radius must be filled in first.
void ObjectSteering_EntryArc(ObstacleEntry* e, const float* v)
{
    float start = HeadingAngle(e->cornerA[0] - v[0], e->cornerA[2] - v[2]);
    float end = HeadingAngle(e->cornerB[0] - v[0], e->cornerB[2] - v[2]);
    // Corners on either side of the -z direction get angles near pi and -pi. For 3.0 and -3.0 the
    // difference is 6.0, so -3.0 becomes 3.28 and the arc spans 0.28 instead of almost a whole
    // turn.
    if (std::fabs(start - end) > kPi) {
        if (start < end)
            start += kTurn;
        else
            end += kTurn;
    }
    while (start < 0.0f || end < 0.0f)
        start += kTurn, end += kTurn;
    if (start > end) {
        // The corners are swapped along with the angles, because Steer takes cornerA of the first
        // entry and cornerB of the last as the ends of the cluster.
        std::swap(start, end);
        float t[4];
        std::memcpy(t, e->cornerA, sizeof t);
        std::memcpy(e->cornerA, e->cornerB, sizeof t);
        std::memcpy(e->cornerB, t, sizeof t);
    }
    const float r = e->radius;
    const float dA = DistXZ(e->cornerA, v), dB = DistXZ(e->cornerB, v);
    // asin(r / d) is the half angle that a circle of radius r round the corner covers as seen from
    // v: 0.3 at distance 3 gives about 0.1. Nearer than r the ratio would exceed 1, so a fixed
    // pi/6 is used.
    start -= dA > r ? std::asin(r / dA) : 0.5235988f;
    end += dB > r ? std::asin(r / dB) : 0.5235988f;
    // The widening may have taken start below zero again.
    while (start < 0.0f || end < 0.0f)
        start += kTurn, end += kTurn;
    e->start = start;
    e->end = end;
}

void ObjectSteering_BuildQueryBox(ObjectSteering* s)
{
    const Brain* b = s->brain;
    const float* p = b->Position();
    float v[3] = {b->moveTarget[0] - p[0], b->moveTarget[1] - p[1], b->moveTarget[2] - p[2]};
    // On a route the box reaches only as far as the desired vector, not to moveTarget.
    if (b->route && b->route->count > 0)
        v[0] = b->desired[0], v[1] = 0.0f, v[2] = b->desired[2];
    const float r = b->bodyRadius, h = b->statusWeight;
    ObstacleStore& st = gObstacleStore;
    st.boxCentre[0] = p[0] + v[0] / 2;
    st.boxCentre[1] = p[1] + h / 2 + v[1] / 2;
    st.boxCentre[2] = p[2] + v[2] / 2;
    st.boxCentre[3] = 1.0f;
    st.boxHalf[0] = std::fabs(v[0] / 2) + 2 * r;
    st.boxHalf[1] = r + std::fabs(v[1] / 2);
    st.boxHalf[2] = std::fabs(v[2] / 2) + 2 * r;
    st.boxHalf[3] = 1.0f;
}

void ObjectSteering_GatherObstacles(ObjectSteering* s)
{
    ObstacleStore& st = gObstacleStore;
    // Reset before the early return, so that without a scene the later steps find an empty list
    // and not the bodies of the last pass.
    st.count = 0;
    if (!s->scene || !s->brain)
        return;
    const Brain* b = s->brain;
    KineLocalList<Entity, 1024> found;
    s->scene->QueryEntitiesInBox(KineVec(st.boxCentre[0], st.boxCentre[1], st.boxCentre[2]),
                                 KineVec(st.boxHalf[0], st.boxHalf[1], st.boxHalf[2]), found, 3);
    for (int32_t i = found.count - 1; i >= 0 && st.count < kObstacleListSize; --i) {
        Entity* body = found.array[i];
        uint8_t kind = 0;
        if (body->type == ENTITY_CHARACTER) {
            // Without the bodyOwner hook the brain could not tell its own body from another
            // character's, so characters are then left out altogether.
            if (!(b->flags & kBrainAvoidCharacters) || (b->flags & 0x70) || !gAIBrainHooks.bodyOwner)
                continue;
            AICreature* other = gAIBrainHooks.bodyOwner(body);
            if (!other || other == b->owner)
                continue;
            if (gAIBrainHooks.avoidCharacter && !gAIBrainHooks.avoidCharacter(b->owner, other))
                continue;
            kind = kObstacleCharacter;
        } else if (body->type == ENTITY_BODY) {
            const AICreature* owner = gAIBrainHooks.bodyOwner ? gAIBrainHooks.bodyOwner(body) : nullptr;
            const AICreature* special = gAIBrainHooks.specialOwner ? gAIBrainHooks.specialOwner(body) : nullptr;
            // A special owner outranks the plain one. Special bodies take up room in the list, but
            // BuildClusters passes over them, so they do not bend the direction.
            if (special) {
                if (special == b->owner)
                    continue;
                kind = kObstacleSpecial;
            } else {
                if (owner && owner == b->owner)
                    continue;
                kind = kObstaclePlain;
            }
        } else {
            continue;
        }
        st.list[st.count].body = body;
        st.list[st.count].kind = kind;
        ++st.count;
    }
}

void ObjectSteering_BuildClusters(ObjectSteering* s)
{
    ObstacleStore& st = gObstacleStore;
    for (ObstacleCluster& c : st.clusters)
        ClearCluster(c);
    const Brain* b = s->brain;
    const float* v = b->Position();
    // Two radii is the narrowest gap the body fits through, so arcs nearer than that belong
    // together. The limit is squared to match Close: radius 0.3 gives 0.6, or 0.36 squared.
    const float r = b->bodyRadius, limit = (2 * r) * (2 * r);
    for (int32_t i = 0; i < st.count; ++i) {
        const ObstacleListEntry& o = st.list[i];
        if ((o.kind != kObstaclePlain && o.kind != kObstacleCharacter) || !o.body)
            continue;
        ObstacleEntry e{};
        e.body = o.body;
        e.radius = r;
        float m[16], half[4];
        ObjectSteering_ObstacleBox(o.body, m, half);
        ObjectSteering_BoxSilhouette(m, half, v, e.cornerA, e.cornerB, nullptr, nullptr);
        ObjectSteering_EntryArc(&e, v);
        int32_t home = -1, spare = -1;
        for (int32_t c = 0; c < kObstacleClusters; ++c) {
            ObstacleCluster& cl = st.clusters[c];
            if (cl.count == 0) {
                if (spare < 0)
                    spare = c;
                continue;
            }
            bool close = false;
            for (int32_t k = 0; k < cl.count && !close; ++k)
                close = Close(e, cl.entries[k], limit);
            if (!close)
                continue;
            if (home < 0) {
                // A full cluster leaves home at -1, and the search goes on.
                if (Insert(cl, e, true))
                    home = c;
            } else if (st.clusters[home].count + cl.count <= kClusterEntries) {
                // The obstacle links two clusters, which are joined only if the entries of both
                // fit into one; otherwise the second stays separate.
                for (int32_t k = 0; k < cl.count; ++k)
                    Insert(st.clusters[home], cl.entries[k], false);
                ClearCluster(cl);
                if (spare < 0)
                    spare = c;
            }
        }
        // With no close cluster and no spare slot the obstacle is dropped for this pass.
        if (home < 0 && spare >= 0)
            Insert(st.clusters[spare], e, false);
    }
}

void ObjectSteering_FinishClusters(ObjectSteering* s)
{
    const float* v = s->brain->Position();
    for (ObstacleCluster& c : gObstacleStore.clusters) {
        if (c.count == 0)
            continue;
        c.encircles = 0;
        // True when the widest arc runs past a full turn and comes round to the first start, so
        // the cluster may close on itself.
        if (c.count >= 2 && c.entries[0].start <= c.entries[c.widest].end - kTurn) {
            float largest = c.entries[c.widest].end - kTurn;
            int32_t gap = -1;
            // Sweeps the arcs in start order, carrying the furthest end so far; the first start
            // beyond it opens the gap. For arcs 0 to 1 and 2 to 6.4 the sweep begins at 0.12,
            // reaches 1 and finds 2 beyond it, so gap is 1.
            for (int32_t i = 0; i < c.count && gap < 0; ++i) {
                if (c.entries[i].start > largest)
                    gap = i;
                else
                    largest = std::fmax(largest, c.entries[i].end);
            }
            if (gap < 0) {
                c.encircles = 1;
                continue;
            }
            if (gap > 0) {
                // The entries before the gap come last, a full turn on, so
                // the cluster's angles keep rising from its first start.
                ObstacleEntry moved[kClusterEntries];
                std::memcpy(moved, c.entries, size_t(gap) * sizeof(ObstacleEntry));
                std::memmove(c.entries, c.entries + gap, size_t(c.count - gap) * sizeof(ObstacleEntry));
                for (int32_t i = 0; i < gap; ++i) {
                    moved[i].start += kTurn;
                    moved[i].end += kTurn;
                }
                std::memcpy(c.entries + (c.count - gap), moved, size_t(gap) * sizeof(ObstacleEntry));
                c.widest = 0;
                for (int32_t i = 1; i < c.count; ++i)
                    if (c.entries[i].end > c.entries[c.widest].end)
                        c.widest = i;
            }
        }
        // The edge points lie one unit from the brain and serve as directions, not as places on
        // the obstacle. sin for x and cos for z undo HeadingAngle's atan2(x, z).
        const float a = c.entries[0].start, e = c.entries[c.count - 1].end;
        c.startPoint[0] = v[0] + std::sin(a), c.startPoint[1] = v[1], c.startPoint[2] = v[2] + std::cos(a);
        c.endPoint[0] = v[0] + std::sin(e), c.endPoint[1] = v[1], c.endPoint[2] = v[2] + std::cos(e);
        c.startPoint[3] = c.endPoint[3] = 1.0f;
    }
}

namespace {

// Writes a horizontal unit vector; a point straight above or below the brain leaves x and z at
// zero.
void AimAt(Brain* b, const float* point)
{
    const float* v = b->Position();
    float d[3] = {point[0] - v[0], 0.0f, point[2] - v[2]};
    const float l = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    if (l > 0.0f)
        d[0] /= l, d[2] /= l;
    b->desired[0] = d[0], b->desired[1] = 0.0f, b->desired[2] = d[2], b->desired[3] = 1.0f;
}

float BoxDistanceSq(Entity* body, const float* v)
{
    KineVec4 mn, mx;
    body->GetBounds(mn, mx);
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float c = std::fmax(mn[k], std::fmin(v[k], mx[k]));
        sum += (v[k] - c) * (v[k] - c);
    }
    return sum;
}

} // namespace

// Picks the nearest cluster across the heading, settles on a side and then writes desired. A side
// is held for a while so that the brain does not waver when the nearer edge changes. The clusters
// must be finished and timeOnSide advanced beforehand, as Update does.
void ObjectSteering_Steer(ObjectSteering* s, float dt)
{
    Brain* b = s->brain;
    const float* v = b->Position();
    const float r = b->bodyRadius;
    float h[3];
    // On a route the heading comes from the aim point, so a direction bent by an earlier pass does
    // not feed back into this test.
    if (b->route) {
        const float* aim = b->route->current ? b->route->current->position : b->moveTarget;
        h[0] = aim[0] - v[0], h[1] = aim[1] - v[1], h[2] = aim[2] - v[2];
    } else {
        h[0] = b->desired[0], h[1] = b->desired[1], h[2] = b->desired[2];
    }
    ObstacleCluster* chosen = nullptr;
    float bestD2 = FLT_MAX, toStart = 0.0f, toEnd = 0.0f;
    for (ObstacleCluster& c : gObstacleStore.clusters) {
        if (c.count == 0 || c.encircles)
            continue;
        const ObstacleEntry& f = c.entries[0];
        const ObstacleEntry& z = c.entries[c.count - 1];
        float a = HeadingAngle(h[0], h[2]);
        // Arcs may lie past 2 pi, so the heading is raised until it reaches the first start.
        // Heading 0 against an arc from 6.1 to 6.5 becomes 6.28 and counts as inside.
        while (a < f.start)
            a += kTurn;
        if (!(f.start < a && a < z.end))
            continue;
        c.blocking = 1;
        const float* A = f.cornerA;
        const float* B = z.cornerB;
        // Closest point on the segment between the cluster's outer corners; when several clusters
        // lie across the heading, the one with the smallest distance is chosen.
        float ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        const float num = (v[0] - A[0]) * ab[0] + (v[1] - A[1]) * ab[1] + (v[2] - A[2]) * ab[2];
        const float den = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        float t = (num == 0.0f || den == 0.0f) ? 0.0f : num / den;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float q = A[k] + t * ab[k] - v[k];
            d2 += q * q;
        }
        if (d2 < bestD2) {
            bestD2 = d2;
            chosen = &c;
            toStart = std::fabs(a - f.start);
            toEnd = std::fabs(a - z.end);
        }
    }
    if (!chosen) {
        // The side is dropped at once, but the switch count outlives short gaps and is cleared
        // only after more than 0.25 s free.
        s->freeTime += dt;
        s->side = kSideNone;
        s->timeOnSide = 0.0f;
        s->obstacleBody = nullptr;
        if (s->freeTime > 0.25f)
            s->switchCount = 0;
        return;
    }
    const uint32_t preferred = toStart < toEnd ? kSideStart : kSideEnd;
    bool low = false;
    Entity* firstBody = chosen->entries[0].body;
    // Only the first entry's body is measured: it is low when its top is less than statusWeight
    // above the brain's position.
    if ((b->flags & kBrainLowObstacles) && firstBody && !IsCharacterBody(firstBody)) {
        KineVec4 mn, mx;
        firstBody->GetBounds(mn, mx);
        low = mx[1] - v[1] < b->statusWeight;
    }
    const uint32_t m = s->side;
    uint32_t n = m;
    auto switchTo = [&](uint32_t to) {
        n = to;
        ++s->switchCount;
        s->timeOnSide = 0.0f;
    };
    if (m == kSideNone) {
        switchTo(low ? kSideBlocked : preferred);
    } else if (b->timers[kTimerSpare] > 0.5f && s->timeOnSide > 0.5f) {
        // With the timer running and half a second spent on this side, the brain tries the other
        // one. Before a low obstacle, more than two switches lead to the blocked case instead.
        const uint32_t to = (low && s->switchCount > 2) ? kSideBlocked : (m == kSideStart ? kSideEnd : kSideStart);
        if (to != m)
            switchTo(to);
    } else if (preferred != m && s->timeOnSide >= 2.5f) {
        switchTo(preferred);
    }
    switch (n) {
    case kSideStart:
        AimAt(b, chosen->startPoint);
        s->side = kSideStart;
        s->obstacleBody = chosen->entries[0].body;
        break;
    case kSideEnd:
        AimAt(b, chosen->endPoint);
        s->side = kSideEnd;
        s->obstacleBody = chosen->entries[chosen->count - 1].body;
        break;
    case kSideBlocked:
        if (gAIBrainHooks.lowObstacle) {
            float m2 = FLT_MAX;
            for (int32_t i = 0; i < chosen->count; ++i)
                if (chosen->entries[i].body)
                    m2 = std::fmin(m2, BoxDistanceSq(chosen->entries[i].body, v));
            // Within two radii of a body in the cluster the hook is called, and the countdown
            // makes Update skip its passes for half a second.
            if (m2 < (2 * r) * (2 * r)) {
                gAIBrainHooks.lowObstacle(b->owner);
                s->side = kSideNone;
                s->countdown = 0.5f;
            }
        }
        break;
    default:
        s->side = kSideNone;
        s->timeOnSide = 0.0f;
        s->obstacleBody = nullptr;
        s->freeTime = 0.0f;
        return;
    }
    // When two characters avoid each other, the one updated later takes over the other's side. The
    // same side value parts them: facing +z the start edge is towards -x, facing -z it is towards
    // +x.
    if (IsCharacterBody(s->obstacleBody) && gAIBrainHooks.bodyOwner) {
        AICreature* other = gAIBrainHooks.bodyOwner(s->obstacleBody);
        ObjectSteering* theirs = other && other->brain ? other->brain->steering : nullptr;
        if (theirs && theirs != s && theirs->obstacleBody && gAIBrainHooks.bodyOwner(theirs->obstacleBody) == b->owner) {
            if (theirs->side != s->side) {
                s->timeOnSide = 0.0f;
                ++s->switchCount;
            }
            s->side = theirs->side;
            if (s->side == kSideStart)
                AimAt(b, chosen->startPoint);
            else if (s->side == kSideEnd)
                AimAt(b, chosen->endPoint);
        }
    }
    s->freeTime = 0.0f;
}

void ObjectSteering_Update(ObjectSteering* s, const float* frameTime)
{
    if (!s || !s->brain)
        return;
    const float dt = frameTime ? *frameTime : 0.0f;
    // The call that brings the countdown to zero or below is still skipped; steering resumes on
    // the next one.
    if (s->countdown > 0.0f) {
        s->countdown -= dt;
        return;
    }
    Brain* b = s->brain;
    // Positions or headings that are not numbers never reach the clusters.
    if (!Finite(b->Position(), 3) || !Finite(b->desired, 3) || !Finite(b->moveTarget, 3))
        return;
    assert(!gStoreUser && "one obstacle pass at a time");
    // The assert may be compiled out, so this test still keeps a nested pass from overwriting the
    // store in use.
    if (gStoreUser)
        return;
    gStoreUser = s;
    ObjectSteering_BuildQueryBox(s);
    ObjectSteering_GatherObstacles(s);
    s->timeOnSide += dt;
    ObjectSteering_BuildClusters(s);
    ObjectSteering_FinishClusters(s);
    ObjectSteering_Steer(s, dt);
    // An early return added after the claim must reset this too, or later passes of every brain
    // would be skipped.
    gStoreUser = nullptr;
}
