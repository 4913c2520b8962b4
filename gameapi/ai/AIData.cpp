/*
 * Holds the navigation data of a level and its upkeep: convex nodes joined by edges and links, the
 * areas and grids over them, locators and their sets, and the manager that owns the lists. A point
 * is found in a node through the graph's grid and RayHit, with the axes and winding kept in the
 * global gNavQuery. A path search walks items through FirstLink and NextLink, asks Admits and
 * AdmitsFrom whether a body passes, and places crossings with ClipToPortal. The manager's Update
 * runs queued searches within a time budget, then ages cached routes. Edges need numbering by
 * NumberItems before a search has records for them.
 */
#include "gameapi/ai/AIData.h"

#include "gameapi/ai/AIGroup.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/scene/WanderSpline.h"

#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// The translation sits at elements 12 to 14, where the locators and groupers read and write their
// positions.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float Length3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first object is fetched afresh each time instead of a next pointer being kept, so a
// destructor that takes other objects off the same list does not leave the loop on a freed one.
template <class T>
void DeleteAll(CSListHeader<T>& list)
{
    while (T* object = list.First()) {
        list.Unlink(object);
        delete object;
    }
}

} // namespace

// ---- geometry ----------------------------------------------------------------

namespace {

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Sub3(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// The result is built in locals first, so out may be the same array as a or b.
void Cross3(float* out, const float* a, const float* b)
{
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// p + (q - p) * t
void Lerp3(float* out, const float* p, const float* q, float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] + (q[i] - p[i]) * t;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Distance in the ground plane from x to the segment a-b.
float PlaneDistanceToSegment(const float* x, const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float len2 = dx * dx + dz * dz;
    // A segment with no length in the ground plane keeps t at 0, and the distance is then the one
    // to a.
    float t = 0.0f;
    if (len2 > 0.0f)
        t = Clamp01(((x[0] - a[0]) * dx + (x[2] - a[2]) * dz) / len2);
    const float px = a[0] + dx * t - x[0], pz = a[2] + dz * t - x[2];
    return std::sqrt(px * px + pz * pz);
}

// Free room beyond a portal end: none at a wall, 100 units when open.
float EndClearance(bool walled)
{
    // An open end's 100 units are larger than the half width of an ordinary body, so the insets
    // taken from it (half width less clearance) come out as 0 there.
    return walled ? 0.0f : 100.0f;
}

// The cross term of the point-in-polygon test in the query context's plane.
float SideOf(const float* a, const float* b, const float* p)
{
    // In the x-z plane, with a = (0, 0) and b = (0, 1), the point (1, 0) gives +1 and (-1, 0)
    // gives -1. A point on the line gives 0.
    const uint32_t u = gNavQuery.uAxis, v = gNavQuery.vAxis;
    return (p[u] - a[u]) * (b[v] - a[v]) - (b[u] - a[u]) * (p[v] - a[v]);
}

// Whether the side term passes under the up code and winding.
bool InsideSign(float x)
{
    // A downward up code and a reversed winding each turn the test round, and together they
    // cancel. Zero passes either way, so a point on a border counts as inside both polygons that
    // share it.
    bool flip = gNavQuery.upCode >= 3;
    if (gNavQuery.winding)
        flip = !flip;
    return flip ? x <= 0.0f : x >= 0.0f;
}

// The up vector is fixed at (0, 1, 0), so the second branch is the one taken: up axis 1, up code
// 1, u along x and v along z.
void SetUpQueryContext()
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    NavQueryContext& q = gNavQuery;
    q.up[0] = up[0];
    q.up[1] = up[1];
    q.up[2] = up[2];
    q.up[3] = 0.0f;
    const float ax = std::fabs(up[0]), ay = std::fabs(up[1]), az = std::fabs(up[2]);
    if (ax > ay && ax > az) {
        q.upAxis = 0;
        q.upCode = up[0] > 0.0f ? 0 : 3;
        q.uAxis = 2;
        q.vAxis = 1;
    } else if (ay > az) {
        q.upAxis = 1;
        q.upCode = up[1] > 0.0f ? 1 : 4;
        q.uAxis = 0;
        q.vAxis = 2;
    } else {
        q.upAxis = 2;
        q.upCode = up[2] > 0.0f ? 2 : 5;
        q.uAxis = 1;
        q.vAxis = 0;
    }
    q.winding = 0;
}

// Any of the four outputs may be null. The points are taken on the segments passed in, whatever
// flattened copies the parameters were solved on.
void WriteSegResult(const float* a0, const float* a1, const float* b0, const float* b1, float sv, float tv, float* s,
                    float* t, float* pointA, float* pointB)
{
    if (s)
        *s = sv;
    if (t)
        *t = tv;
    if (pointA)
        Lerp3(pointA, a0, a1, sv);
    if (pointB)
        Lerp3(pointB, b0, b1, tv);
}

} // namespace

// One context for the whole process. ConvexGraph_FindNodeAt fills it on each call, and the side
// tests, the triangle normals, the in-plane intersections and ProjectPoint read whatever it holds
// at the time.
NavQueryContext gNavQuery;
// ConvexEdge::Admits skips an entry of 0. A mask that shares a bit with what an edge requires lets
// only walkers through whose capabilities share a bit with that mask too.
uint32_t gRestrictedEdgeClasses[3] = {};

// Finds the nearest points of p + d * s and q + e * t with s and t in 0 to 1; d and e are the
// spans, not the end points. Parallel segments start from s = 0. With p = (0, 0, 0), d = (2, 0,
// 0), q = (1, 0, 1) and e = (0, 0, 2), s is 0.5 and t comes out at -0.5, so t becomes 0 and s is
// solved again, staying at 0.5.
void Seg_ClosestParams(const float* p, const float* d, const float* q, const float* e, float* s, float* t)
{
    float r[3];
    Sub3(r, p, q);
    const float a = Dot3(d, d), f = Dot3(e, e), c = Dot3(d, r), g = Dot3(e, r);
    float sv = 0.0f, tv = 0.0f;
    if (a < 0.0001f && f < 0.0001f) {
        // both degenerate
    } else if (a < 0.0001f) {
        tv = Clamp01(g / f);
    } else if (f < 0.0001f) {
        sv = Clamp01(-c / a);
    } else {
        const float b = Dot3(d, e);
        const float denom = a * f - b * b;
        sv = denom != 0.0f ? Clamp01((b * g - c * f) / denom) : 0.0f;
        tv = (b * sv + g) / f;
        // Once t is held at an end of its segment, the s found with the free t no longer belongs
        // to the nearest pair, so it is solved again against that end.
        if (tv < 0.0f) {
            tv = 0.0f;
            sv = Clamp01(-c / a);
        } else if (tv > 1.0f) {
            tv = 1.0f;
            sv = Clamp01((b - c) / a);
        }
    }
    if (s)
        *s = sv;
    if (t)
        *t = tv;
}

// Solves for the crossing of the two lines and then clamps both parameters to the segments. True
// means only that both have a length and are not parallel: for segments that miss each other the
// points are clamped ones and may lie apart.
bool Seg_Intersect(const float* a0, const float* a1, const float* b0, const float* b1, float* s, float* t,
                   float* pointA, float* pointB)
{
    float d1[3], d2[3], r[3];
    Sub3(d1, a1, a0);
    Sub3(d2, b1, b0);
    auto tiny = [](const float* v) {
        return std::fabs(v[0]) < FLT_EPSILON && std::fabs(v[1]) < FLT_EPSILON && std::fabs(v[2]) < FLT_EPSILON;
    };
    if (tiny(d1) || tiny(d2))
        return false;
    Sub3(r, a0, b0);
    const float a = Dot3(d1, d1), e = Dot3(d2, d2), b = Dot3(d1, d2), c = Dot3(d1, r), f = Dot3(d2, r);
    const float denom = a * e - b * b;
    if (std::fabs(denom) < FLT_EPSILON)
        return false;
    WriteSegResult(a0, a1, b0, b1, Clamp01((b * f - c * e) / denom), Clamp01((a * f - b * c) / denom), s, t,
                   pointA, pointB);
    return true;
}

// Zeroes the up coordinate in copies, solves there, and applies the parameters to the full
// segments, so each point keeps the height of its own segment. A path rising from (0, 0, 0) to (2,
// 4, 0) over a portal from (1, 0, -1) to (1, 0, 1) gives s = t = 0.5, with pointA at height 2 and
// pointB at height 0.
bool Seg_IntersectInPlane(const float* a0, const float* a1, const float* b0, const float* b1, float* s, float* t,
                          float* pointA, float* pointB)
{
    float p[4][3];
    const float* in[4] = {a0, a1, b0, b1};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(p[i], in[i], sizeof p[i]);
        p[i][gNavQuery.upAxis] = 0.0f;
    }
    float sv = 0.0f, tv = 0.0f;
    if (!Seg_Intersect(p[0], p[1], p[2], p[3], &sv, &tv, nullptr, nullptr))
        return false;
    // The points lie on the segments themselves, up coordinate included.
    WriteSegResult(a0, a1, b0, b1, sv, tv, s, t, pointA, pointB);
    return true;
}

// The context's winding picks the side the normal points to. A triangle with next to no area
// returns false and leaves an unscaled vector in out.
bool Tri_Normal(float* out, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3];
    Sub3(ab, b, a);
    Sub3(ac, c, a);
    if (gNavQuery.winding)
        Cross3(out, ac, ab);
    else
        Cross3(out, ab, ac);
    const float len = std::sqrt(Dot3(out, out));
    if (len < FLT_EPSILON)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] /= len;
    return true;
}

// ---- items -----------------------------------------------------------------

AStarItem::~AStarItem()
{
    ShortString_Free(&name);
}

float AStarItem::GetCost() const
{
    // The current cost shares the flags word with other bits; baseCost keeps the value that raises
    // are measured from.
    return float(flags & kEdgeCostMask);
}

// Sets the base as well as the current cost, so a later RestoreCost comes back to this value.
void AStarItem::SetCost(uint32_t cost)
{
    if (cost > 255)
        cost = 255;
    baseCost = uint8_t(cost);
    flags = (flags & ~kEdgeCostMask) | cost;
}

void AStarItem::RaiseCost(uint32_t amount)
{
    // The amount is cut to 255 before the addition so that a huge one cannot wrap round, and the
    // sum is cut again: 200 raised by 100 gives 255. baseCost stays as it was.
    const uint32_t raised = std::min<uint32_t>(255, (flags & kEdgeCostMask) + std::min<uint32_t>(amount, 255));
    flags = (flags & ~kEdgeCostMask) | raised;
}

void AStarItem::RestoreCost()
{
    flags = (flags & ~kEdgeCostMask) | baseCost;
}

// A plain item ignores the path and sits in the middle of its two ends; ConvexEdge overrides this
// with the crossing point.
void AStarItem::UpdatePosition(const float*, const float*, float)
{
    for (int i = 0; i < 3; ++i)
        position[i] = 0.5f * (min[i] + max[i]);
}

// An item stands for having arrived in its destination node, so the search goes on through the
// edges of that node.
AStarItem* AStarItem::FirstLink()
{
    return destination ? static_cast<AStarItem*>(destination->edges.First()) : nullptr;
}

AStarItem* AStarItem::NextLink(AStarItem* after)
{
    // Temporary items are not ConvexEdge objects, so the cast below must not see one.
    if (!after || after->Kind() == kTempItem)
        return nullptr;
    return CSListHeader<ConvexEdge>::Next(static_cast<ConvexEdge*>(after));
}

// The goal is reached when the item leads into the node the goal lies in; an item without a
// destination does not reach it.
int AStarItem::ReachesGoal(const AStarItem* goal) const
{
    return goal && destination && destination == goal->GetNode() ? 1 : 0;
}

int AStarItem::Admits(uint32_t, float, uint32_t) const
{
    return 1;
}

int AStarItem::AdmitsFrom(uint32_t, float, const AStarItem*) const
{
    return 1;
}

float AStarItem::ExtraCost() const
{
    return GetCost();
}

float AStarItem::CostFactor() const
{
    return 1.0f;
}

void ConvexEdge::UpdatePosition(const float* from, const float* to, float width)
{
    ClipToPortal(from, to, width, position);
}

namespace {

// The first edge from `edge` on that does not lead straight back into a
// disabled node the search came from.
ConvexEdge* SkipDisabledReturn(ConvexEdge* edge, const ConvexNode* cameFrom)
{
    // An edge straight back is skipped only while the node it returns to is disabled. When the
    // comparison with cameFrom matches, cameFrom is not null, because the destination was checked
    // before it.
    for (; edge; edge = CSListHeader<ConvexEdge>::Next(edge))
        if (!edge->destination || edge->destination != cameFrom || cameFrom->Enabled())
            return edge;
    return nullptr;
}

} // namespace

// Crossing this edge leaves source and enters destination, so the links are the destination's
// edges, filtered for the way back into source.
AStarItem* ConvexEdge::FirstLink()
{
    return destination ? SkipDisabledReturn(destination->edges.First(), source) : nullptr;
}

AStarItem* ConvexEdge::NextLink(AStarItem* after)
{
    if (!after || after->Kind() == kTempItem)
        return nullptr;
    return SkipDisabledReturn(CSListHeader<ConvexEdge>::Next(static_cast<ConvexEdge*>(after)), source);
}

// Decides from the edge alone whether a body may cross: the zones, the enabled nodes, the required
// capabilities and then the width. Whether it can turn from the previous portal into this one is
// left to AdmitsFrom.
int ConvexEdge::Admits(uint32_t capabilities, float width, uint32_t zoneMask) const
{
    const ConvexNode* owner = source;
    const ConvexNode* dest = destination;
    // A walker bound to zones may not step from a node inside them to one outside. One that
    // already stands outside is not held by this, so it can find its way back in.
    if (zoneMask && owner && (owner->zones & zoneMask) && !(dest && (dest->zones & zoneMask)))
        return 0;
    if (!owner || !owner->Enabled())
        return 0;
    // From an ordinary node the destination must exist, be enabled and not be a recovery node.
    // From a recovery node these demands are dropped, so a walker caught there can still get out.
    if (!(owner->zones & kZoneRecovery) && (!dest || !dest->Enabled() || (dest->zones & kZoneRecovery)))
        return 0;
    // The temporary block is the gizmos' and the link re-check's business.
    const uint32_t f = required & ~kEdgeFlagBlock;
    for (uint32_t m : gRestrictedEdgeClasses)
        if (m && (f & m) && !(capabilities & m))
            return 0;
    if (f & kEdgeFlagPermBlock)
        return 0;
    // One shared bit is enough here: an edge that requires two bits takes a walker with either of
    // them, provided the restricted classes above have let it through.
    if (f && !(capabilities & f))
        return 0;
    if (Kind() != kConvexEdge)
        return 1;
    // The comparison is strict. A portal 1 unit long with walls at both ends takes a width of 0.9
    // but not 1.0; with one end open it counts as 101 units long.
    return Length3(min, max) + EndClearance(MinWall()) + EndClearance(MaxWall()) > width ? 1 : 0;
}

// Checks the turn between two portals crossed one after the other. Refused is a body whose lines
// from near one end of the previous portal to both ends of this one pass within half its width of
// the corner at the other end, tried from either side.
int ConvexEdge::AdmitsFrom(uint32_t, float width, const AStarItem* previous) const
{
    if (!previous || previous->Kind() != kConvexEdge)
        return 1;
    const ConvexEdge* p = static_cast<const ConvexEdge*>(previous);
    // Without a wall at any of the four ends there is no corner to catch on.
    if (!p->MinWall() && !p->MaxWall() && !MinWall() && !MaxWall())
        return 1;
    const float h = 0.5f * width;
    const float pLen = Length3(p->min, p->max), len = Length3(min, max);
    auto frac = [](float amount, float length) { return length > 0.0f ? Clamp01(amount / length) : 0.0f; };
    const float pMin = EndClearance(p->MinWall()), pMax = EndClearance(p->MaxWall());
    const float tMin = EndClearance(MinWall()), tMax = EndClearance(MaxWall());
    float a[3], b[3], c[3], d[3], e[3], f[3];
    // Each end moves inwards by the part of the half width that its clearance does not cover. With
    // a width of 0.6, a walled end of a portal 2 long moves by the fraction 0.15, which is 0.3
    // units; an open end stays where it is.
    Lerp3(a, p->min, p->max, frac(h - pMin, pLen));
    Lerp3(b, p->max, p->min, frac(h - pMax, pLen));
    Lerp3(c, min, max, frac(h - tMin, len));
    Lerp3(d, max, min, frac(h - tMax, len));
    float dir[3] = {};
    if (pLen > 0.0f)
        for (int i = 0; i < 3; ++i)
            dir[i] = (p->max[i] - p->min[i]) / pLen;
    for (int i = 0; i < 3; ++i) {
        // e and f are the corners themselves. At an open end they are pushed 100 units out along
        // the portal, where they seldom come near the lines tested below.
        e[i] = p->min[i] - dir[i] * pMin;
        f[i] = p->max[i] + dir[i] * pMax;
    }
    if (PlaneDistanceToSegment(f, a, c) < h && PlaneDistanceToSegment(f, a, d) < h)
        return 0;
    // The mirrored case, seen from b with the corner e: refused only if the lines to c and to d
    // are both too close.
    if (PlaneDistanceToSegment(e, b, c) < h)
        return PlaneDistanceToSegment(e, b, d) >= h ? 1 : 0;
    return 1;
}

// A costScale of 8 is the neutral factor of 1, and 16 doubles it.
float ConvexEdge::CostFactor() const
{
    return destination ? float(destination->costScale) / 8.0f : 1.0f;
}

// Finds where the path from one point to the other crosses the part of the portal a body's centre
// can use. With walls at both ends, a portal 4 long and a width of 1, that part runs from 0.5 to
// 3.5. The plane is the context's, so gNavQuery must be filled before this is called.
bool ConvexEdge::ClipToPortal(const float* from, const float* to, float width, float* out) const
{
    const float h = 0.5f * width;
    const float sMin = std::max(0.0f, h - EndClearance(MinWall()));
    const float sMax = std::max(0.0f, h - EndClearance(MaxWall()));
    const float len = Length3(min, max);
    float p0[3], p1[3];
    for (int i = 0; i < 3; ++i) {
        const float d = len > 0.0f ? (max[i] - min[i]) / len : 0.0f;
        p0[i] = min[i] + d * sMin;
        p1[i] = max[i] - d * sMax;
    }
    if (Seg_IntersectInPlane(from, to, p0, p1, nullptr, nullptr, nullptr, out))
        return true;
    // Reached only when the path or the shortened portal has no length in the plane, or the two
    // are parallel. The point of the portal nearest to the path is used then.
    float d1[3], d2[3], t = 0.0f;
    Sub3(d1, to, from);
    Sub3(d2, p1, p0);
    Seg_ClosestParams(from, d1, p0, d2, nullptr, &t);
    Lerp3(out, p0, p1, t);
    return false;
}

void ConvexEdge::GetMidpoint(float* out) const
{
    Lerp3(out, min, max, 0.5f);
}

// Modes 1 and 2 give the min and max ends. An unknown mode, or mode 3 without a reference, falls
// back to the middle.
void ConvexEdge::GetEndPoint(float* out, const float* reference, int mode) const
{
    if (mode == 1) {
        std::memcpy(out, min, sizeof min);
    } else if (mode == 2) {
        std::memcpy(out, max, sizeof max);
    } else if (mode == 3 && reference) {
        float d[3], r[3];
        Sub3(d, max, min);
        Sub3(r, reference, min);
        const float product = Dot3(d, r);
        Lerp3(out, min, max, product > 0.0f ? Clamp01(std::sqrt(product)) : 0.0f);
    } else {
        GetMidpoint(out);
    }
}

// Here direction is the full span from point, not a unit vector: the search for the nearest place
// covers point to point + direction.
void ConvexEdge::NearestPortalPoint(float* out, const float* point, const float* direction, float margin) const
{
    float portal[3], t = 0.0f;
    Sub3(portal, max, min);
    Seg_ClosestParams(point, direction, min, portal, nullptr, &t);
    const float len = Length3(min, max);
    if (margin > 0.0f && len > 0.0f) {
        // The margin becomes a share of the portal's length, at least a tenth. The upper limit of
        // a half keeps the range below in order, since std::clamp needs its low bound not above
        // its high one. A margin of 0.5 on a portal 2 long holds t between 0.25 and 0.75, and a
        // margin over half the length leaves only the middle.
        const float k = std::clamp(margin / len, 0.1f, 0.5f);
        t = std::clamp(t, k, 1.0f - k);
    }
    Lerp3(out, min, max, t);
}

// Only a true edge has a portal to clip against; other kinds are entered at their min end.
void ConvexEdge::GetCrossingPoint(float* out, const float* start, const float* reference, float clearance) const
{
    if (Kind() == kConvexEdge)
        ClipToPortal(start, reference, clearance, out);
    else
        GetEndPoint(out, start, 1);
}

// Mode 2 is the far end, and other modes start from the near one. In mode 3 a reference within
// rootRadius of the start is used as it is; one farther off is pulled to the rim, so with a radius
// of 1 and a reference 4 units away along x the point is min moved by 1 in x, at the height of
// min.
void ConvexLink::GetEndPoint(float* out, const float* reference, int mode) const
{
    if (mode == 2) {
        std::memcpy(out, max, sizeof max);
        return;
    }
    std::memcpy(out, min, sizeof min);
    if (mode != 3 || !reference)
        return;
    const float dx = reference[0] - min[0], dz = reference[2] - min[2];
    const float dist = std::sqrt(dx * dx + dz * dz);
    if (dist <= rootRadius) {
        std::memcpy(out, reference, 3 * sizeof(float));
        return;
    }
    out[0] += dx / dist * rootRadius;
    out[2] += dz / dist * rootRadius;
}

// Finds the place on the path nearest to the upright line through the link's start, then steps
// from the start towards it by the root radius less the margin. The step has that length however
// near the path passes; a path straight over the start leaves the start itself.
void ConvexLink::NearestPortalPoint(float* out, const float* point, const float* direction, float margin) const
{
    const float rise[3] = {gNavQuery.up[0], gNavQuery.up[1], gNavQuery.up[2]};
    float s = 0.0f;
    Seg_ClosestParams(point, direction, min, rise, &s, nullptr);
    float near[3];
    for (int i = 0; i < 3; ++i)
        near[i] = point[i] + direction[i] * s;
    std::memcpy(out, min, sizeof min);
    const float dx = near[0] - min[0], dz = near[2] - min[2];
    const float dist = std::sqrt(dx * dx + dz * dz);
    if (dist <= 0.0f)
        return;
    const float r = margin > 0.0f ? std::max(0.0f, rootRadius - margin) : rootRadius;
    out[0] += dx / dist * r;
    out[2] += dz / dist * r;
}

// Only the start item has links, the context's entries; the goal item ends a path and has none.
AStarItem* TempAStarItem::FirstLink()
{
    if (!isStart || !context || context->entries.empty())
        return nullptr;
    return context->entries.front();
}

AStarItem* TempAStarItem::NextLink(AStarItem* after)
{
    if (!isStart || !context)
        return nullptr;
    const auto& entries = context->entries;
    // The loop stops one short because the last entry has no follower, so asking after it, or
    // after an unknown item, ends the links with null.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (static_cast<AStarItem*>(entries[i]) == after)
            return entries[i + 1];
    return nullptr;
}

// The goal item is compared by address, so it is reached only by itself.
int TempAStarItem::ReachesGoal(const AStarItem* goal) const
{
    return !isStart && goal == this ? 1 : 0;
}

float TempAStarItem::CostFactor() const
{
    return destination ? float(destination->costScale) / 8.0f : 1.0f;
}

// ---- nodes, areas, graphs --------------------------------------------------

ConvexNode::~ConvexNode()
{
    // The edges go while graph and the manager behind it can still be reached, since the removal
    // reads both.
    ConvexNode_DeleteEdges(this);
    delete[] vertices;
    ShortString_Free(&groupName);
    ShortString_Free(&name);
    // The area's list holds bare pointers, so a node that goes must take itself off it.
    if (area)
        CMListBase::RemoveItem(&area->nodes, this);
}

// The mean of the corners, which lie four floats apart with the fourth unused. A node without
// corners answers with the origin.
void ConvexNode::GetCentre(float* out) const
{
    float sum[3] = {};
    for (int i = 0; i < vertexCount && vertices; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] += vertices[4 * i + k];
    for (int k = 0; k < 3; ++k)
        out[k] = vertexCount > 0 && vertices ? sum[k] / float(vertexCount) : 0.0f;
    // Callers may pass a four-float vector; they read w only when they do.
}

// The centre is worked out once and kept. Code that writes into vertices directly must clear
// kNodePositionCached, or the old centre is returned; SetVertices refreshes it by itself.
void ConvexNode::GetPosition(float* out) const
{
    if (!(flags & kNodePositionCached)) {
        GetCentre(position);
        flags |= kNodePositionCached;
    }
    std::memcpy(out, position, sizeof position);
}

// Tests the point against the polygon as seen from above, then measures along the ray to the
// polygon's plane. best carries the nearest hit so far from node to node, and only a nearer one
// replaces it; between equal hits the first found stays.
bool ConvexNode::RayHit(const float* p, const float* ray, float* best) const
{
    if (!Enabled() || vertexCount <= 2 || !vertices)
        return false;
    const int n = vertexCount;
    auto q = [&](int i) { return &vertices[4 * i]; };
    for (int i = 0; i < n; ++i)
        if (!InsideSign(SideOf(q(i == 0 ? n - 1 : i - 1), q(i), p)))
            return false;
    float normal[3];
    bool found = false;
    // The polygon is a fan around corner 0, and this picks the triangle of the fan that holds the
    // point, so that a slightly bent polygon gets the local normal. With four corners i = 2 tries
    // (0, 2, 3) and i = 1 then (0, 1, 2).
    for (int i = n - 2; i >= 1; --i)
        if (InsideSign(SideOf(q(0), q(i), p))) {
            found = Tri_Normal(normal, q(0), q(i), q(i + 1));
            break;
        }
    if (!found)
        return false;
    float toPlane[3];
    Sub3(toPlane, q(0), p);
    const float num = Dot3(normal, toPlane), den = Dot3(normal, ray);
    // f is the share of the ray at which the plane is met, so the ray is a full displacement and
    // its length limits the search. A node behind the point or past the end of the ray is turned
    // down. A point lying on the plane hits with f = 0.
    float f = 0.0f;
    if (num * den != 0.0f) {
        f = num / den;
        if (!(f >= 0.0f && f <= 1.0f))
            return false;
    }
    if (f >= *best)
        return false;
    *best = f;
    return true;
}

// Moves the point straight up or down onto the plane through the node's centre, whose normal is
// the sum of the corner cross products. Over a level cell at height 0 a point at height 2 has a /
// b = 2 and moves by -2. Only a disabled node returns false.
bool ConvexNode::ProjectPoint(float* p) const
{
    if (!Enabled())
        return false;
    float sum[3] = {};
    const int n = vertices ? vertexCount : 0;
    for (int i = 0; n >= 3 && i < n; ++i) {
        const float* a = &vertices[4 * ((i + n - 1) % n)];
        const float* b = &vertices[4 * i];
        const float* c = &vertices[4 * ((i + 1) % n)];
        float ab[3], bc[3], x[3];
        Sub3(ab, b, a);
        Sub3(bc, c, b);
        Cross3(x, ab, bc);
        for (int k = 0; k < 3; ++k)
            sum[k] += x[k];
    }
    const float len = std::sqrt(Dot3(sum, sum));
    if (len > 0.0f)
        for (float& v : sum)
            v /= len;
    float centre[3], offset[3];
    GetCentre(centre);
    Sub3(offset, p, centre);
    const float a = Dot3(sum, offset), b = Dot3(sum, gNavQuery.up);
    // b is 0 for an upright polygon or one with fewer than three corners, and the point then stays
    // where it is.
    const float t = a != 0.0f && b != 0.0f ? -a / b : 0.0f;
    p[1] += t;
    return true;
}

// Copies count corners of four floats each, with w forced to 1. A bad count or a missing source
// leaves the node as it was. The source must not be the node's own array, which is freed before
// the copy, and the graph's grid does not follow, so a node that moved needs
// ConvexGraph_RebuildGrid.
bool ConvexNode::SetVertices(const float* source, int32_t count)
{
    if (count < 0 || count > 255 || (count > 0 && !source))
        return false;
    delete[] vertices;
    vertices = nullptr;
    vertexCount = int16_t(count);
    if (count > 0) {
        vertices = new float[size_t(count) * 4];
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(&vertices[4 * i], &source[4 * i], 3 * sizeof(float));
            vertices[4 * i + 3] = 1.0f;
        }
    }
    GetCentre(position);
    flags |= kNodePositionCached;
    return true;
}

ConvexDynamicNode::~ConvexDynamicNode()
{
    if (graph) {
        // dynamicNodes keeps a second, bare pointer to the node next to the graph's node list, and
        // it has to go with the node.
        auto& list = graph->dynamicNodes;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Deletes the node's edges, writing a record of each one first while the manager keeps a
// savedEdges list. A record holds the cost, the required flags, the ends, the data, the name and
// the groups the edge was in.
void ConvexNode_DeleteEdges(ConvexNode* node)
{
    if (!node)
        return;
    ConvexGraph* graph = node->graph;
    // A graph that has no manager set yet is traced to one through its scene slot.
    AIManager* manager = !graph ? nullptr : graph->manager ? graph->manager : AI_GetSlotData(graph->sceneSlot);
    if (manager && manager->savedEdges)
        for (ConvexEdge* e = node->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            SavedEdgeRecord r;
            r.cost = uint32_t(e->GetCost());
            r.flags = e->required;
            std::memcpy(r.min, e->min, sizeof e->min);
            std::memcpy(r.max, e->max, sizeof e->max);
            r.data = e->data;
            if (const char* text = ShortString_Text(e->name))
                r.name.assign(text, text + std::strlen(text));
            for (EdgeGroup* g = manager->edgeGroups.First(); g; g = CSListHeader<EdgeGroup>::Next(g))
                if (std::find(g->edges.begin(), g->edges.end(), e) != g->edges.end())
                    r.groups.push_back(g);
            manager->savedEdges->push_back(std::move(r));
        }
    while (ConvexEdge* edge = node->edges.First()) {
        node->edges.Unlink(edge);
        // The groups hold pointers to the edge, so they drop it before it is deleted.
        AIManager_DropEdgeFromGroups(manager, edge);
        delete edge;
    }
}

void ConvexNode::AddEdge(ConvexEdge* edge)
{
    if (!edge)
        return;
    // source is what Admits takes as the owner, and an edge without one is refused. From here on
    // the node owns the edge.
    edge->source = this;
    edges.Append(edge);
    // Once the world runs, a new edge has no search record until the
    // graph's items are numbered again.
    if (graph && graph->manager && graph->manager->setUp)
        ConvexGraph_RequestSearcherRebuild(graph);
}

// Hands the edge back to the caller undeleted. An edge that belongs to another node is left alone.
void ConvexNode::RemoveEdge(ConvexEdge* edge)
{
    if (edge && edge->source == this) {
        edges.Unlink(edge);
        edge->source = nullptr;
    }
}

// Both items point back at the search inside this very object, so an area must stay at its address
// and must not be copied.
AIConvexArea::AIConvexArea()
{
    search.startItem.context = &search;
    search.startItem.isStart = true;
    search.goalItem.context = &search;
}

// The nodes belong to their graphs: the area only clears their pointers to it, so that a node
// deleted later does not reach for a list that is gone.
AIConvexArea::~AIConvexArea()
{
    for (CMListNode* n = nodes.first; n; n = n->next)
        static_cast<ConvexNode*>(n->item)->area = nullptr;
    CMListBase::Clear(&nodes);
    ShortString_Free(&name);
}

void AIConvexArea::AddNode(ConvexNode* node)
{
    if (!node || node->area == this)
        return;
    // A node is in one area: a named area takes it from its graph's own.
    if (node->area)
        CMListBase::RemoveItem(&node->area->nodes, node);
    node->area = nullptr;
    // The pointer is set only once the list has taken the node, so the two agree even when the
    // insertion fails.
    if (CMListBase::PushBack(&nodes, node))
        node->area = this;
}

// Numbers the area's edges from 0 and gives each a search record, with the start and goal items
// after them. Five edges make ids 0 to 4, start 5, goal 6 and seven records. Edges added later
// have no record until this runs again.
void AIConvexArea::NumberItems()
{
    // The records move: a search under way holds pointers into them.
    if (search.inProgress)
        SearchContext_Release(&search);
    int32_t n = 0;
    for (CMListNode* m = nodes.first; m; m = m->next)
        for (ConvexEdge* e = static_cast<ConvexNode*>(m->item)->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            e->id = n++;
    itemCount = n;
    search.startItem.id = n;
    search.goalItem.id = n + 1;
    search.records.assign(size_t(n) + 2, SearchRecord{});
    search.startRecord = &search.records[size_t(n)];
    search.goalRecord = &search.records[size_t(n) + 1];
}

ConvexGraph::~ConvexGraph()
{
    // The graph's own area lets go of its nodes first: a node whose area
    // pointer was changed behind the list's back must not be visited freed.
    for (CMListNode* m = searchArea.nodes.first; m; m = m->next) {
        ConvexNode* n = static_cast<ConvexNode*>(m->item);
        if (n && n->area == &searchArea)
            n->area = nullptr;
    }
    CMListBase::Clear(&searchArea.nodes);
    // The dynamic nodes take themselves out of dynamicNodes as they are deleted, which works
    // because the graph's members outlive the body of its destructor.
    DeleteAll(nodes);
    ShortString_Free(&name);
}

// The graph takes ownership. A node that is not in a named area joins the graph's own, and a
// static one enters the grid only if a grid has been built; a later rebuild picks up the others.
void ConvexGraph::AddNode(ConvexNode* node)
{
    if (!node)
        return;
    node->graph = this;
    nodes.Append(node);
    if (!node->area)
        searchArea.AddNode(node);
    if (node->isDynamic)
        dynamicNodes.push_back(node);
    else if (lookupMode > 0)
        ConvexGraph_AddNodeToGrid(this, node);
}

namespace {

uint32_t CellCoordinate(float offset, float inverse, uint32_t count)
{
    const float scaled = std::max(0.0f, offset * inverse);
    // 4294967040 is the largest float below 2 to the 32nd, and converting anything larger to
    // uint32_t would be undefined. Offsets below 0 fall into cell 0 and those past the end into
    // the last: 7.5 at an inverse width of 0.5 gives 3, which a count of 3 turns into 2. The count
    // must be at least 1.
    const uint32_t c = scaled >= 4294967040.0f ? 0xFFFFFFFFu : uint32_t(scaled);
    return std::min(c, count - 1);
}

} // namespace

// The cells are stored row by row along x. A point outside the bounds falls into a border cell
// instead of failing.
size_t ConvexGraph::CellIndex(const float* point) const
{
    const uint32_t cx = CellCoordinate(point[0] - origin[0], invCellWidth, gridWidth);
    const uint32_t cz = CellCoordinate(point[2] - origin[2], invCellDepth, gridHeight);
    return std::min<size_t>(size_t(gridWidth) * gridHeight - 1, size_t(cz) * gridWidth + cx);
}

// Looks through one graph and improves best and result in place, so that a caller going over
// several graphs ends up with the nearest hit of all. A negative lookup mode shuts the graph out,
// 0 goes through all nodes, and a positive mode asks only the cell under the point.
void ConvexGraph_FindNodeInGraph(ConvexGraph* graph, const float* point, const float* ray, int32_t dynamicFallback,
                                 float* best, ConvexNode** result)
{
    gNavQuery.winding = 0;
    if (!graph || graph->lookupMode < 0)
        return;
    auto tryNode = [&](ConvexNode* node) {
        if (node->RayHit(point, ray, best))
            *result = node;
    };
    if (graph->lookupMode == 0) {
        for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            tryNode(n);
        return;
    }
    const size_t cell = graph->CellIndex(point);
    const std::vector<ConvexNode*>* list = cell < graph->cells.size() ? &graph->cells[cell] : nullptr;
    if (list)
        for (ConvexNode* n : *list)
            tryNode(n);
    // Dynamic nodes are kept out of the grid, so in grid mode they are found only when the caller
    // passes 1.
    if (dynamicFallback == 1)
        for (ConvexNode* n : graph->dynamicNodes)
            tryNode(n);
}

// A graph id of -1 searches all of the manager's graphs. Null comes back when no polygon over or
// under the point is met within the ray's length.
ConvexNode* ConvexGraph_FindNodeAt(AIManager* manager, const float* point, const float* ray, int32_t graphId,
                                   int32_t dynamicFallback)
{
    if (!manager || !point || !ray)
        return nullptr;
    SetUpQueryContext();
    float best = FLT_MAX;
    ConvexNode* result = nullptr;
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        if (graphId == -1 || g->uniqueId == uint32_t(graphId))
            ConvexGraph_FindNodeInGraph(g, point, ray, dynamicFallback, &best, &result);
    return result;
}

void ConvexGraph_ComputeBounds(ConvexGraph* graph)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (graph->nodes.count > 0) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = FLT_MAX;
            hi[k] = -FLT_MAX;
        }
        for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (int i = 0; n->vertices && i < n->vertexCount; ++i)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], n->vertices[4 * i + k]);
                    hi[k] = std::max(hi[k], n->vertices[4 * i + k]);
                }
        // Nodes without vertices leave the box empty: keep it at the origin.
        for (int k = 0; k < 3; ++k)
            if (lo[k] > hi[k])
                lo[k] = hi[k] = 0.0f;
    }
    for (int k = 0; k < 3; ++k) {
        // The border of 0.4 also gives a graph without corners a box 0.8 wide, so the grid's cell
        // sizes stay above zero.
        graph->boundsMin[k] = lo[k] - 0.4f;
        graph->boundsMax[k] = hi[k] + 0.4f;
    }
}

// Rebuilds in a fixed order, because each step uses the one before: the bounds, the grid's size,
// the cells, then the nodes. Dynamic nodes are passed over by the insertion.
void ConvexGraph_RebuildGrid(ConvexGraph* graph)
{
    if (!graph)
        return;
    ConvexGraph_ComputeBounds(graph);
    for (auto& cell : graph->cells)
        cell.clear();
    std::memcpy(graph->origin, graph->boundsMin, sizeof graph->origin);
    const float x = graph->boundsMax[0] - graph->boundsMin[0];
    const float z = graph->boundsMax[2] - graph->boundsMin[2];
    uint32_t width = 1, height = 1;
    float cellWidth = x, cellDepth = z;
    NavGrid_Dimensions(x, z, 25, &width, &height, &cellWidth, &cellDepth);
    graph->gridWidth = width;
    graph->gridHeight = height;
    graph->cellWidth = cellWidth;
    graph->cellDepth = cellDepth;
    graph->invCellWidth = cellWidth > 0.0f ? 1.0f / cellWidth : 0.0f;
    graph->invCellDepth = cellDepth > 0.0f ? 1.0f / cellDepth : 0.0f;
    // With an unchanged cell count the emptied vectors stay and their storage is used again.
    if (graph->cells.size() != size_t(width) * height) {
        graph->cells.clear();
        graph->cells.resize(size_t(width) * height);
    }
    // Lookups go through the grid: every node covering a point is listed in
    // the point's cell, so the nearest hit is the same as over all nodes.
    graph->lookupMode = 1;
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        ConvexGraph_AddNodeToGrid(graph, n);
}

// Aims at `along` cells on the longer side and nearly square cells. With 25, a box of 50 by 20
// starts from a cell width of 2, gets floor(20 / 2 + 1) = 11 rows, and ends with cells 2 wide and
// about 1.82 deep. A box of 20 by 50 would need 63 rows, so the rows are held at 25 and 11 columns
// follow.
void NavGrid_Dimensions(float x, float z, uint32_t along, uint32_t* columns, uint32_t* rows, float* cellWidth,
                        float* cellDepth)
{
    auto whole = [](float v) { return v > 0.0f ? uint32_t(std::min(std::floor(v), 1e9f)) : 0u; };
    uint32_t width = along, height = 0;
    float cw = x / float(along), cd = z / float(along);
    height = cw > 0.0f ? whole(z / cw + 1.0f) : 0;
    if (height > along) {
        height = along;
        width = cd > 0.0f ? whole(x / cd + 1.0f) : 0;
    }
    // A box without extent along x ends here as one cell, so the counts handed back are at least
    // 1, as CellCoordinate needs.
    if (width == 0 || height == 0) {
        width = height = 1;
        cw = x;
        cd = z;
    } else if (uint64_t(width) * height > 250000) {
        // The limit of 500 by 500 cells comes into play only when `along` is 500 or more; the two
        // callers here pass 25 and 32.
        width = height = 500;
        cw = x / 500.0f;
        cd = z / 500.0f;
    } else {
        cw = x / float(width);
        cd = z / float(height);
    }
    *columns = width;
    *rows = height;
    *cellWidth = cw;
    *cellDepth = cd;
}

size_t LocatorGrid::CellIndex(const float* point) const
{
    const uint32_t cx = CellCoordinate(point[0] - origin[0], invCellWidth, columns);
    const uint32_t cz = CellCoordinate(point[2] - origin[2], invCellDepth, rows);
    return std::min<size_t>(size_t(columns) * rows - 1, size_t(cz) * columns + cx);
}

// The grid only borrows the set, which has to outlive it or at least its last rebuild.
void LocatorGrid_Create(LocatorGrid* grid, const AIConvexLocatorSet* set)
{
    if (!grid)
        return;
    *grid = LocatorGrid{};
    grid->set = set;
    grid->cells.resize(1);
    LocatorGrid_Rebuild(grid);
}

// Lists each locator in the one cell under its position; its radius widens the bounds but does not
// spread it over further cells. The grid does not notice changes of the set, so adding, removing
// or moving a locator calls for another rebuild.
void LocatorGrid_Rebuild(LocatorGrid* grid)
{
    if (!grid)
        return;
    AIConvexLocatorSet_GetBounds(grid->set, grid->boundsMin, grid->boundsMax);
    for (auto& cell : grid->cells)
        cell.clear();
    // The bounds of an empty set are turned inside out (FLT_MAX down to -FLT_MAX), so zeros are
    // used in their place and the grid becomes a single cell.
    const bool empty = !grid->set || grid->set->members.empty();
    for (int k = 0; k < 3; ++k)
        grid->origin[k] = empty ? 0.0f : grid->boundsMin[k];
    const float w = empty ? 0.0f : grid->boundsMax[0] - grid->boundsMin[0];
    const float d = empty ? 0.0f : grid->boundsMax[2] - grid->boundsMin[2];
    NavGrid_Dimensions(w, d, 32, &grid->columns, &grid->rows, &grid->cellWidth, &grid->cellDepth);
    grid->invCellWidth = grid->cellWidth > 0.0f ? 1.0f / grid->cellWidth : 0.0f;
    grid->invCellDepth = grid->cellDepth > 0.0f ? 1.0f / grid->cellDepth : 0.0f;
    if (grid->cells.size() != size_t(grid->columns) * grid->rows) {
        grid->cells.clear();
        grid->cells.resize(size_t(grid->columns) * grid->rows);
    }
    grid->count = 0;
    if (empty)
        return;
    for (const AIConvexLocatorSet::Member& m : grid->set->members) {
        grid->cells[grid->CellIndex(&m.locator->matrix[12])].push_back(m.locator);
        ++grid->count;
    }
}

// Enters the node in each cell its bounding box touches, which may be more than the polygon
// covers; RayHit sorts out the extra ones. With cells 2 wide and the origin at 0, a node from x =
// 3 to 5 goes into columns 1 and 2.
void ConvexGraph_AddNodeToGrid(ConvexGraph* graph, ConvexNode* node)
{
    if (!graph || !node || node->isDynamic || !node->vertices || node->vertexCount <= 0 || graph->cells.empty())
        return;
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int i = 0; i < node->vertexCount; ++i) {
        lo[0] = std::min(lo[0], node->vertices[4 * i]);
        hi[0] = std::max(hi[0], node->vertices[4 * i]);
        lo[1] = std::min(lo[1], node->vertices[4 * i + 2]);
        hi[1] = std::max(hi[1], node->vertices[4 * i + 2]);
    }
    const uint32_t x0 = CellCoordinate(lo[0] - graph->origin[0], graph->invCellWidth, graph->gridWidth);
    const uint32_t x1 = CellCoordinate(hi[0] - graph->origin[0], graph->invCellWidth, graph->gridWidth);
    const uint32_t z0 = CellCoordinate(lo[1] - graph->origin[2], graph->invCellDepth, graph->gridHeight);
    const uint32_t z1 = CellCoordinate(hi[1] - graph->origin[2], graph->invCellDepth, graph->gridHeight);
    const size_t last = graph->cells.size() - 1;
    for (uint32_t cz = z0; cz <= z1; ++cz)
        for (uint32_t cx = x0; cx <= x1; ++cx)
            graph->cells[std::min(last, size_t(cz) * graph->gridWidth + cx)].push_back(node);
}

// Collects the nodes reachable from start without entering the zones of the mask, and the edges
// that lead into them. Nodes already in visited on entry count as seen and are not walked again.
void ConvexGraph_FloodZoneRegion(std::vector<ConvexNode*>* visited, std::vector<ConvexEdge*>* boundary,
                                 ConvexNode* start, const uint32_t* zoneMask)
{
    if (!visited || !boundary || !start)
        return;
    const uint32_t z = zoneMask ? *zoneMask : 0;
    std::unordered_set<ConvexNode*> seen(visited->begin(), visited->end());
    // Depth first with an explicit stack: each frame keeps the edge to look at
    // next, so the order is that of the recursive walk.
    struct Frame {
        ConvexNode* node;
        ConvexEdge* next;
    };
    std::vector<Frame> stack;
    seen.insert(start);
    visited->push_back(start);
    stack.push_back({start, start->edges.First()});
    while (!stack.empty()) {
        Frame& top = stack.back();
        ConvexEdge* e = top.next;
        if (!e) {
            stack.pop_back();
            continue;
        }
        // The frame moves on to its next edge before anything is pushed, because push_back may
        // move the frames and leave top referring to freed memory.
        top.next = CSListHeader<ConvexEdge>::Next(e);
        ConvexNode* d = e->destination;
        if (!d)
            continue;
        // An enabled, non-recovery node inside the wanted zones is where the flood stops: the edge
        // is noted and the node is not entered. Without an ordinary zone in the mask there is no
        // such border, and the flood covers all that is connected.
        if ((z & kZoneOrdinaryMask) && d->Enabled() && !(d->zones & kZoneRecovery) && (d->zones & z)) {
            if (std::find(boundary->begin(), boundary->end(), e) == boundary->end())
                boundary->push_back(e);
        } else if (seen.insert(d).second) {
            visited->push_back(d);
            stack.push_back({d, d->edges.First()});
        }
    }
}

// ---- locators, links, groupers ---------------------------------------------

AIConvexLocator::AIConvexLocator(int32_t slot) : Placeable(slot)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

AIConvexLocator::~AIConvexLocator()
{
    // Works on a copy, since each removal also erases the set from the locator's own list.
    const std::vector<AIConvexLocatorSet*> joined = sets;
    for (AIConvexLocatorSet* set : joined)
        AIConvexLocatorSet_RemoveLocator(set, this, 0);
    sets.clear();
}

void AIConvexLocator::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void AIConvexLocator::GetPosition(float* out)
{
    if (out)
        std::memcpy(out, &matrix[12], 3 * sizeof(float));
}

// Moves only the locator. The centroids of its sets are recomputed when a member is added or
// removed, not here.
void AIConvexLocator::SetPosition(const float* in)
{
    if (!in)
        return;
    std::memcpy(&matrix[12], in, 3 * sizeof(float));
    matrix[15] = 1.0f;
}

AIConvexLocatorLink::~AIConvexLocatorLink()
{
    ShortString_Free(&name);
    ShortString_Free(&edgeGroup);
}

AILocatorRef::~AILocatorRef()
{
    ShortString_Free(&name);
}

AIConvexLocatorSet::~AIConvexLocatorSet()
{
    // The locators live on, so each forgets this set before it goes; otherwise a locator's
    // destructor would call into a deleted set.
    for (const Member& m : members)
        std::erase(m.locator->sets, this);
    members.clear();
    DeleteAll(refs);
    ShortString_Free(&name);
}

namespace {

// An empty set keeps the centroid it had last, since there is nothing to divide by.
void UpdateCentroid(AIConvexLocatorSet* set)
{
    if (set->members.empty())
        return;
    float sum[3] = {};
    for (const AIConvexLocatorSet::Member& m : set->members)
        for (int k = 0; k < 3; ++k)
            sum[k] += m.locator->matrix[12 + k];
    for (int k = 0; k < 3; ++k)
        set->centroid[k] = sum[k] / float(set->members.size());
    set->centroid[3] = 1.0f;
}

} // namespace

// The locator's own list decides whether it is already a member, so a second add does nothing.
// Both lists must be changed together, and the removal does the same.
void AIConvexLocatorSet_AddLocator(AIConvexLocatorSet* set, AIConvexLocator* locator)
{
    if (!set || !locator || std::find(locator->sets.begin(), locator->sets.end(), set) != locator->sets.end())
        return;
    set->members.push_back({locator, 0xFFFF});
    set->lastMember = locator;
    if (set->flags & kLocatorSetMarksMembers)
        locator->flags |= kLocatorInMarkingSet;
    locator->sets.push_back(set);
    UpdateCentroid(set);
}

void AIConvexLocatorSet_RemoveLocator(AIConvexLocatorSet* set, AIConvexLocator* locator, int32_t alsoFromLocator)
{
    if (!set || !locator)
        return;
    std::erase_if(set->members, [&](const AIConvexLocatorSet::Member& m) { return m.locator == locator; });
    // The locator's list follows the set's whatever the flag: a list naming a
    // set that no longer holds the locator would make a later add a no-op.
    (void)alsoFromLocator;
    std::erase(locator->sets, set);
    // If the last one added goes, the role falls to the member now at the end of the list.
    if (set->lastMember == locator)
        set->lastMember = set->members.empty() ? nullptr : set->members.back().locator;
    UpdateCentroid(set);
}

// The box reaches a radius to each side of a locator and its height above it, with the position as
// the bottom. A null or empty set leaves the minimum above the maximum, so callers have to check
// for that first.
void AIConvexLocatorSet_GetBounds(const AIConvexLocatorSet* set, float* minimum, float* maximum)
{
    for (int k = 0; k < 3; ++k) {
        minimum[k] = FLT_MAX;
        maximum[k] = -FLT_MAX;
    }
    minimum[3] = maximum[3] = 1.0f;
    if (!set)
        return;
    for (const AIConvexLocatorSet::Member& m : set->members) {
        const float* p = &m.locator->matrix[12];
        const float r = m.locator->GetRadius(), h = m.locator->height;
        minimum[0] = std::min(minimum[0], p[0] - r);
        minimum[1] = std::min(minimum[1], p[1]);
        minimum[2] = std::min(minimum[2], p[2] - r);
        maximum[0] = std::max(maximum[0], p[0] + r);
        maximum[1] = std::max(maximum[1], p[1] + h);
        maximum[2] = std::max(maximum[2], p[2] + r);
    }
}

LocatorPath::~LocatorPath()
{
    ShortString_Free(&name);
}

// Fills a closed track. n counts the stored points with the closing one, so n = 5 reads four
// points from the source and stores five, the fifth a copy of the first. source is called only for
// indices below n - 1, or for index 0 when n is 1.
void LocatorPath_FillTrack(LocatorPath* path, size_t n, const float* (*source)(const void* from, size_t i),
                           const void* from)
{
    path->points.clear();
    path->length = 0.0f;
    if (n == 0)
        return;
    // A single point makes a path of its one point.
    const size_t taken = std::max<size_t>(1, n - 1);
    path->points.assign(4 * std::max(n, taken), 0.0f);
    for (size_t i = 0; i < taken; ++i) {
        std::memcpy(&path->points[4 * i], source(from, i), 3 * sizeof(float));
        path->points[4 * i + 3] = 1.0f;
    }
    std::memcpy(&path->points[4 * (path->points.size() / 4 - 1)], &path->points[0], 4 * sizeof(float));
    float sum[3] = {};
    for (size_t i = 0; i < taken; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] += path->points[4 * i + k];
    for (int k = 0; k < 3; ++k) {
        path->centroid[k] = sum[k] / float(taken);
        // The box starts at the mean, which lies inside it anyway. The closing copy is left out of
        // the mean so that the first point does not weigh twice.
        path->boundsMin[k] = path->boundsMax[k] = path->centroid[k];
    }
    for (size_t i = 0; i < taken; ++i)
        for (int k = 0; k < 3; ++k) {
            path->boundsMin[k] = std::min(path->boundsMin[k], path->points[4 * i + k]);
            path->boundsMax[k] = std::max(path->boundsMax[k], path->points[4 * i + k]);
        }
    // Half a unit is added at the top and again at the bottom. Heights from 0 to 2 with the mean
    // at 1 give a top margin of 1.5 and a span of 3.
    path->topMargin = path->boundsMax[1] - path->centroid[1] + 0.5f;
    path->heightSpan = path->topMargin + (path->centroid[1] - path->boundsMin[1]) + 0.5f;
    static const float kSwarmDefaults[14] = {0.25f, 0.1f, -1000.0f, -1000.0f, 0.5f, 0.25f, 0.5f,
                                             50.0f, 2.5f, 0.6f,     0.5f,     43691.0f, 10923.0f, 262144.0f};
    path->mode = 6;
    std::memcpy(path->settings, kSwarmDefaults, sizeof kSwarmDefaults);
    const size_t count = path->points.size() / 4;
    // The length is measured in the ground plane and includes the stretch back to the first point.
    for (size_t i = 1; i < count; ++i) {
        const float dx = path->points[4 * i] - path->points[4 * (i - 1)];
        const float dz = path->points[4 * i + 2] - path->points[4 * (i - 1) + 2];
        path->length += std::sqrt(dx * dx + dz * dz);
    }
}

// The path is emptied before the checks, so a null or empty set leaves a path with no points and
// not the old one. The set itself is only borrowed.
void LocatorPath_Init(LocatorPath* path, const AIConvexLocatorSet* set)
{
    if (!path)
        return;
    ShortString_Free(&path->name);
    path->points.clear();
    path->length = 0.0f;
    path->set = set;
    if (!set)
        return;
    if (set->name)
        path->name = ShortString_Create(ShortString_Text(set->name));
    size_t n = set->members.size();
    if (n == 0)
        return;
    const float* first = &set->members.front().locator->matrix[12];
    const float* last = &set->members.back().locator->matrix[12];
    // Four members with the ends apart give n = 5: all four are read and the ring is closed. If
    // the last member already lies within 0.1 of the first, n stays 4 and the first is repeated in
    // place of that last one.
    if (Length3(first, last) >= 0.1f)
        ++n; // the path closes with an extra point
    LocatorPath_FillTrack(
        path, n,
        [](const void* from, size_t i) -> const float* {
            return &static_cast<const AIConvexLocatorSet*>(from)->members[i].locator->matrix[12];
        },
        set);
}

Grouper::Grouper(int32_t slot) : Placeable(slot)
{
    displayFlags = 0;
    classId = 0xFF;
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

void Grouper::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void Grouper::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(matrix, in, sizeof matrix);
}

void Grouper::GetPosition(float* out)
{
    if (out)
        std::memcpy(out, &matrix[12], 3 * sizeof(float));
}

void Grouper::SetPosition(const float* in)
{
    if (!in)
        return;
    matrix[12] = in[0];
    matrix[13] = in[1];
    matrix[14] = in[2];
    matrix[15] = 1.0f;
}

// ---- the manager -----------------------------------------------------------

QueryList::~QueryList()
{
    DeleteQueued();
}

void QueryList::DeleteQueued()
{
    while (SearchQuery* q = First()) {
        Unlink(q);
        // QueryList_Run goes on with current before it looks at the lists, so a deleted query must
        // not stay there.
        if (q->manager && q->manager->current == q)
            q->manager->current = nullptr;
        delete q;
    }
}

AIManager::AIManager(LevelContainer* owner) : container(owner)
{
    this->owner = owner;
    world = this; // its lists are its own
    thingFlags = (thingFlags & ~kThingRunsUnderPages) | kThingNoProcess | kThingNoRender;
}

AIManager::~AIManager()
{
    // The brains' routes own their queries: they let go of them first.
    AIManager_ReleaseBrainsAndGroups(this);
    // Queries still queued go with their lists (last list first) before the
    // clearing, which would only unlink them.
    for (int i = kQueryLists - 1; i >= 0; --i)
        queries[i].DeleteQueued();
    AIManager_DeleteGroups(this);
    AIWorld_ClearGraph(this, 0);
    current = nullptr;
    delete savedEdges;
    // The null matters as well as the delete: nodes deleted with the graphs below look at this
    // list and would write records into it.
    savedEdges = nullptr;
    DeleteAll(costPenalties);
    DeleteAll(routes);
    DeleteAll(failedKeys);
    DeleteAll(links);
    // With the sets gone first, the locators' lists are already empty and their destructors have
    // nothing to look up.
    DeleteAll(locatorSets);
    DeleteAll(locators);
    DeleteAll(groupers);
    DeleteAll(spawners);
    // The nodes go while the named areas still exist, and each one takes itself off its area's
    // list.
    DeleteAll(graphs);
    DeleteAll(areas);
    DeleteAll(splines);
    // Behaviours do not unlink themselves.
    while (AIBehaviour* b = behaviours.First()) {
        behaviours.Unlink(b);
        delete b;
    }
    for (ConvexNode* n : codeMadeNodes)
        if (!n->graph)
            delete n;
    codeMadeNodes.clear();
}

// An index out of range and a class that is not registered both give 0, so a result of 0 does not
// tell them apart from a class whose index is 0.
int32_t AIManager::GetClassId(int32_t index) const
{
    static const char* const kClassNames[kManagedClasses] = {"Locator", "ConvexGraph", "Grouper",     "Area",
                                                              "CreatureAI", "Link",     "Locator Set", "Wander"};
    if (index < 0 || index >= kManagedClasses)
        return 0;
    const int32_t id = EdClassRegistry_FindClassIndex(&gEdClassRegistry, kClassNames[index]);
    return id < 0 ? 0 : id;
}

namespace {

// Loaded: on one of the manager's lists, active or not.
bool ContainerLoaded(const LevelContainer* container)
{
    if (!container || !gLevelContainerManager)
        return false;
    LevelContainerManager& m = *gLevelContainerManager;
    for (const CSListHeader<LevelContainer>* list : {&m.containers, &m.active, &m.others})
        for (LevelContainer* c = list->First(); c; c = CSListHeader<LevelContainer>::Next(c))
            if (c == container)
                return true;
    return false;
}

// The edge's cost byte: its base plus the raises still running.
void ReapplyPenalties(AIManager* manager, AStarItem* edge)
{
    // The cost is built up again from the base because it stops at 255 and a raise cannot simply
    // be subtracted. A base of 10 with raises of 100 and 200 stands at 255; when the 100 ends, the
    // rest gives 210.
    edge->RestoreCost();
    for (EdgeCostPenalty* p = manager->costPenalties.First(); p; p = CSListHeader<EdgeCostPenalty>::Next(p))
        if (p->edge == edge)
            edge->RaiseCost(uint32_t(std::max(0.0f, p->amount)));
}

} // namespace

// Reset and rebuild both clear setUp before the graph is set up again, while a level start leaves
// it as it is. Only the reset also resets the brains and empties the grid cells. The answer is 1
// for each code, known or not.
int32_t AIManager::HandleEvent(uint32_t code, FrameworkEventData*)
{
    switch (code) {
    case kEventLevelStarted:
        AIWorld_SetUpGraph(this);
        break;
    case kEventEditorDataLoadEnd:
        if (ContainerLoaded(container))
            ConvexGraph_PostLoad(this);
        break;
    case kEventAIWorldReset:
        Brain_ResetList(&brains);
        for (ConvexGraph* g = graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
            for (auto& cell : g->cells)
                cell.clear();
        setUp = 0;
        AIWorld_SetUpGraph(this);
        break;
    case kEventAIWorldRebuild:
        setUp = 0;
        AIWorld_SetUpGraph(this);
        break;
    default:
        break;
    }
    return 1;
}

// Works off queries until the budget is used up or the queues are empty. A search that was
// interrupted goes on first, ahead of anything queued since; after it the lists are served from
// the highest index down.
void QueryList_Run(AIManager* manager, float budgetMs)
{
    float left = budgetMs;
    while (left > 0.0f) {
        SearchQuery* q = manager->current;
        if (!q)
            for (int i = AIManager::kQueryLists - 1; i >= 0 && !q; --i)
                q = manager->queries[i].First();
        if (!q)
            return;
        // A query answered from the cache (or failed) waits only for its
        // requester: it leaves the queue without a search.
        if (q->state != kQueryFinished && q->state != kQueryFailed) {
            manager->current = q;
            // The manager's own processing function is used if it has one. The time it reports is
            // taken off the budget, so several short searches can fit into one frame.
            left -= (manager->processQuery ? manager->processQuery : SearchQuery_Process)(q, left);
            if (q->state == kQuerySearching)
                return; // out of budget: it goes on next frame
        }
        manager->current = nullptr;
        // The query may sit in any of the lists, so all are looked through. It is only unlinked,
        // not deleted, because its requester still reads the result.
        bool unlinked = false;
        for (QueryList& list : manager->queries)
            for (SearchQuery* e = list.First(); e && !unlinked; e = QueryList::Next(e))
                if (e == q) {
                    list.Unlink(q);
                    unlinked = true;
                }
    }
}

// One frame of the manager, skipped while paused. Raises that have run out are taken off before
// the searches so that these see the current costs; the routes age after them, and the behaviours
// and groups come last.
void AIManager::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    if (!data || data->paused)
        return;
    const float dt = data->frameTime;
    clock += dt;
    for (EdgeCostPenalty* p = costPenalties.First(); p;) {
        // The next entry is read first because p may be deleted below.
        EdgeCostPenalty* next = CSListHeader<EdgeCostPenalty>::Next(p);
        if (p->endTime < clock) {
            AStarItem* edge = p->edge;
            // The raise leaves the list before the cost is built up again, or ReapplyPenalties
            // would count it once more.
            costPenalties.Unlink(p);
            delete p;
            if (edge)
                ReapplyPenalties(this, edge);
        }
        p = next;
    }
    QueryList_Run(this, searchBudget);
    for (CSListHeader<RouteCacheEntry>* list : {&routes, &failedKeys})
        for (RouteCacheEntry* r = list->First(); r;) {
            RouteCacheEntry* next = CSListHeader<RouteCacheEntry>::Next(r);
            // In use: the countdown starts again from the base life.
            if (r->users.count != 0) {
                r->remainingTime = r->baseTime;
            } else {
                r->remainingTime -= dt;
                if (r->remainingTime < 0.0f)
                    RouteCacheEntry_Release(list, r);
            }
            r = next;
        }
    for (ConvexGraph* g = graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        if (g->rebuildRequest && g->rebuildFlag && ++g->rebuildFrames >= 5)
            ConvexGraph_RebuildSearcher(g);
    float step = dt;
    for (AIBehaviour* b = behaviours.First(); b; b = CSListHeader<AIBehaviour>::Next(b))
        b->Update(&step);
    AIManager_EvaluateGroups(this, dt);
}

// A request that is already waiting is left alone and its frame count does not start again, so a
// steady stream of new edges cannot put the rebuild off.
void ConvexGraph_RequestSearcherRebuild(ConvexGraph* graph)
{
    if (!graph || (graph->rebuildRequest && graph->rebuildFlag))
        return;
    graph->rebuildRequest = 1;
    graph->rebuildFlag = 1;
    graph->rebuildFrames = 0;
}

// Numbers the graph's own area and each named area of its manager, since nodes of this graph may
// have been moved into those. A node is in one area at a time, so an edge's id is unique within
// its area.
void ConvexGraph_RebuildSearcher(ConvexGraph* graph)
{
    if (!graph)
        return;
    graph->searchArea.NumberItems();
    if (graph->manager)
        for (AIConvexArea* a = graph->manager->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a))
            a->NumberItems();
    graph->rebuildRequest = 0;
    graph->rebuildFlag = 0;
    graph->rebuildFrames = 0;
}

// Each release has to take its entry off the list, as the loops run until First finds nothing.
void AIManager_ReleaseRouteCache(AIManager* manager)
{
    if (!manager)
        return;
    while (RouteCacheEntry* r = manager->routes.First())
        RouteCacheEntry_Release(&manager->routes, r);
    while (RouteCacheEntry* r = manager->failedKeys.First())
        RouteCacheEntry_Release(&manager->failedKeys, r);
}

// Ends the raises of one edge early, or of all edges when it is null, and puts the base cost back.
// An edge without a raise is not touched.
void AIManager_RestoreEdgeCosts(AIManager* manager, AStarItem* edge)
{
    if (!manager)
        return;
    for (EdgeCostPenalty* p = manager->costPenalties.First(); p;) {
        EdgeCostPenalty* next = CSListHeader<EdgeCostPenalty>::Next(p);
        if (!edge || p->edge == edge) {
            if (p->edge)
                p->edge->RestoreCost();
            manager->costPenalties.Unlink(p);
            delete p;
        }
        p = next;
    }
}

// Raises on the same edge add up, each with its own end on the manager's clock. The full amount is
// recorded even when the cost byte stops at 255, so the sum can be worked out again when another
// raise ends.
void AIManager_AddEdgeCostPenalty(AIManager* manager, AStarItem* edge, uint32_t amount, float seconds)
{
    if (!manager || !edge)
        return;
    EdgeCostPenalty* p = new EdgeCostPenalty;
    p->edge = edge;
    p->amount = float(amount);
    p->endTime = manager->clock + seconds;
    manager->costPenalties.Append(p);
    edge->RaiseCost(amount);
}

// The same raise with the duration before the amount. A negative amount counts as 0, and a large
// one is cut to 255 before the conversion to an integer.
void AIManager_AddEdgePenalty(AIManager* manager, AStarItem* edge, float duration, float amount)
{
    AIManager_AddEdgeCostPenalty(manager, edge, amount > 0.0f ? uint32_t(std::min(amount, 255.0f)) : 0u, duration);
}

// Turns the stored node numbers of the edges back into pointers, within the edge's own graph, and
// then puts the ends of each true edge in the order the rest of the code relies on. A number that
// matches no node leaves the destination null, and Admits refuses such an edge from an ordinary
// node.
void AIManager_RelinkEdges(AIManager* manager)
{
    if (!manager)
        return;
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
                // Stored ids are 16-bit numbers: a node's signed, an edge's unsigned.
                ConvexNode* target = nullptr;
                for (ConvexNode* m = g->nodes.First(); m && !target; m = CSListHeader<ConvexNode>::Next(m))
                    if (uint16_t(m->saveIndex) == uint16_t(e->destinationSaveIndex))
                        target = m;
                e->destination = target;
                if (e->Kind() != kConvexEdge)
                    continue;
                float d[3], v[3], owner[3];
                Sub3(d, e->max, e->min);
                n->GetPosition(owner);
                Sub3(v, owner, e->min);
                // d x (0, 1, 0) = (-d.z, 0, d.x)
                if (-d[2] * v[0] + d[0] * v[2] < 0.0f) {
                    for (int k = 0; k < 3; ++k)
                        std::swap(e->min[k], e->max[k]);
                    // The wall flags belong to the ends, so they change places with them. An edge
                    // with both walls, or with neither, looks the same afterwards.
                    const uint32_t sides = e->flags & (kEdgeMinWall | kEdgeMaxWall);
                    uint32_t swapped = 0;
                    if (sides & kEdgeMinWall)
                        swapped |= kEdgeMaxWall;
                    if (sides & kEdgeMaxWall)
                        swapped |= kEdgeMinWall;
                    e->flags = (e->flags & ~(kEdgeMinWall | kEdgeMaxWall)) | swapped;
                }
            }
}

// Makes the manager on the first call and returns the same one afterwards. The container holds it
// until AIManager_Detach.
AIManager* AIManager_Attach(LevelContainer* container)
{
    if (!container)
        return nullptr;
    if (!container->aiManager)
        container->aiManager = new AIManager(container);
    return container->aiManager;
}

void AIManager_Detach(LevelContainer* container)
{
    if (!container)
        return;
    // The container's pointer stays set while the destructor runs, so a lookup through the scene
    // slot from inside it still finds the manager.
    delete container->aiManager;
    container->aiManager = nullptr;
}

// Null stands for a slot out of range, an empty slot and a container without a manager alike.
AIManager* AI_GetSlotData(int32_t sceneSlot)
{
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return nullptr;
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    return slot && slot->container ? slot->container->aiManager : nullptr;
}

AIConvexArea* AILevelData_GetArea(AILevelData* data, int32_t index)
{
    if (!data || index < 0 || uint32_t(index) >= data->areas.count)
        return nullptr;
    const int32_t count = int32_t(data->areas.count);
    // The list is walked from the nearer end. With ten areas, index 5 takes five steps from the
    // front and index 6 three steps from the back.
    if (index <= count / 2) {
        AIConvexArea* a = data->areas.First();
        for (int32_t i = 0; i < index && a; ++i)
            a = CSListHeader<AIConvexArea>::Next(a);
        return a;
    }
    CSListLinkBase* link = data->areas.last;
    for (int32_t i = count - 1; i > index && link; --i)
        link = link->prev;
    return CSListLink<AIConvexArea>::ObjectOf(link);
}
