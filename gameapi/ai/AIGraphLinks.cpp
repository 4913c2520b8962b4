/*
 * Makes navigation links in code and keeps their ends, required bits and costs current, and
 * answers floor queries for cells that ride on objects by casting rays at the object's body. The
 * create functions first ask whether a link is refused, then fill it in and put it in a cell's
 * edge list. ConvexDynamicLink_UpdateEnd later follows the moving end and finds the floor beside
 * it, while automatic edge groups test by a jump arc which abilities a link needs. Grouper boxes
 * act on both sides: some refuse new links, others gather existing edges into named groups. Code
 * that changes the required bits of an existing link must call AIManager_RestoreEdgeCosts
 * afterwards, as is done here.
 */
#include "gameapi/ai/AIGraphLinks.h"

#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

// Set in the attributes of a link made by the create functions below. The next constant has the
// same value but goes into the attributes of a cell.
constexpr uint32_t kAutoCreated = 0x10000000;
constexpr uint32_t kObjectMadeByCode = 0x10000000; // bit 28 of the cell's object flags

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Wholly inside and merely crossing both count, since ObjectBox_TestSegment gives a nonzero answer
// for either.
bool InGroupers(AIManager* manager, const float* a, const float* b)
{
    for (Grouper* g = manager->groupers.First(); g; g = CSListHeader<Grouper>::Next(g))
        if ((g->rules & kGrouperRefusesLinks) && ObjectBox_TestSegment(g, a, b))
            return true;
    return false;
}

// The collision body of the object a dynamic cell rides on.
Entity* BodyOf(PlaceableBase* object)
{
    // The cast gives null for a null object as well, so callers may pass a cell's object
    // unchecked. A body without geometry is reported as null, which lets CastAtBody use body->geom
    // directly.
    auto* entity = dynamic_cast<EntityObject*>(object);
    return entity && entity->body && entity->body->geom ? entity->body : nullptr;
}

// A ray from start by ray against the body's geometry, cast in the body's
// own frame with the default filters. The collector keeps the first hit
// (its point in the body's frame).
bool CastAtBody(Entity* body, const float* start, const float* ray, FirstPointCollector& hit)
{
    KineRay r;
    // The origin has w = 1 and the displacement w = 0, so the translation of the body's matrix
    // affects the origin only.
    r.origin = KineVec(start[0], start[1], start[2], 1.0f);
    r.displacement = KineVec(ray[0], ray[1], ray[2], 0.0f);
    KineCastToLocal(r, body->matrix);
    // A fraction above 1 lies past the end of the ray and doesn't count.
    return body->geom->CastRay(r, hit) && hit.fraction <= 1.0f;
}

// The first thing a sphere of the radius meets on its way from start by
// move through the scene; null scene: nothing.
bool SweepHits(KineScene* scene, const float* start, const float* move, float radius, FirstPointCollector& hit)
{
    if (!scene)
        return false;
    SphereRay r;
    r.origin = KineVec(start[0], start[1], start[2], 1.0f);
    r.displacement = KineVec(move[0], move[1], move[2], 0.0f);
    r.radius = radius;
    return scene->CastSphere(r, hit);
}

} // namespace

// ---- dynamic cells -----------------------------------------------------------

void ConvexDynamicNode::GetCentre(float* out) const
{
    float p[4] = {}; // the object writes w as well
    if (object)
        object->GetPosition(p);
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] + floorOffset[k];
}

void ConvexDynamicNode::GetPosition(float* out) const
{
    // Worked out anew on each call and the cached flag cleared, because the object may have moved
    // since the last one. The out array needs room for as many floats as position holds.
    GetCentre(position);
    flags &= ~kNodePositionCached;
    std::memcpy(out, position, sizeof position);
}

// Finds the floor point of the object's body and keeps it for GetCentre. With up along y and the
// object at height 3, the ray runs from 63 down to -37. A miss or a missing body sets the offset
// to zero, while a disabled cell keeps its old one.
void ConvexDynamicNode::UpdateFloorOffset()
{
    if (!Enabled())
        return;
    float p[4] = {}; // the object writes w as well
    if (object)
        object->GetPosition(p);
    const float start[3] = {p[0], p[1] + 60.0f, p[2]};
    const float ray[3] = {-100.0f * gNavQuery.up[0], -100.0f * gNavQuery.up[1], -100.0f * gNavQuery.up[2]};
    Entity* body = BodyOf(object);
    FirstPointCollector hit;
    if (body && CastAtBody(body, start, ray, hit))
        for (int k = 0; k < 3; ++k)
            floorOffset[k] = hit.point[k];
    else
        floorOffset[0] = floorOffset[1] = floorOffset[2] = 0.0f;
}

// The value at best goes in as the nearest fraction so far and is replaced only by a strictly
// nearer hit. A caller can thus run one value through many cells and end with the closest; a tie
// leaves the earlier cell as winner.
bool ConvexDynamicNode::RayHit(const float* point, const float* ray, float* best) const
{
    Entity* body = Enabled() ? BodyOf(object) : nullptr;
    FirstPointCollector hit;
    if (!body || !best || !CastAtBody(body, point, ray, hit) || !(hit.fraction < *best))
        return false;
    *best = hit.fraction;
    return true;
}

// Drops the point vertically onto the body, looking 500 above and 500 below it. For a point at
// height 2 the ray starts at 502, and a hit at fraction 0.4995 gives 502 - 499.5 = 2.5. The x and
// z stay as they were, and on failure the point isn't touched.
bool ConvexDynamicNode::ProjectPoint(float* point) const
{
    Entity* body = Enabled() ? BodyOf(object) : nullptr;
    if (!body)
        return false;
    const float start[3] = {point[0], point[1] + 500.0f, point[2]};
    const float ray[3] = {0.0f, -1000.0f, 0.0f};
    FirstPointCollector hit;
    if (!CastAtBody(body, start, ray, hit))
        return false;
    // The hit in world space: the fraction is the same in either frame.
    for (int k = 0; k < 3; ++k)
        point[k] = start[k] + hit.fraction * ray[k];
    return true;
}

// The ray starts 0.05 higher so that a point lying exactly on the surface still meets it. Height
// above the body isn't limited otherwise: a surface anywhere along the 1000 units below makes the
// answer true.
bool ConvexDynamicNode::IsPointOn(const float* point) const
{
    Entity* body = Enabled() ? BodyOf(object) : nullptr;
    if (!body || !point)
        return false;
    const float start[3] = {point[0], point[1] + 0.05f, point[2]};
    const float ray[3] = {0.0f, -1000.0f, 0.0f};
    FirstPointCollector hit;
    return CastAtBody(body, start, ray, hit);
}

// Splits the grouper's matrix into unit axes, half sizes and centre. The length of a row is the
// half size: a row of (0, 0, 2) gives the axis (0, 0, 1) and half size 2. A row of zero or
// non-finite length makes the result false, though the outputs are still written.
bool ObjectBox_Build(const Grouper* grouper, float* centre, float axes[3][3], float* halfSizes)
{
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const float* row = grouper->matrix + 4 * i;
        const float len = std::sqrt(Dot(row, row));
        halfSizes[i] = len;
        for (int k = 0; k < 3; ++k)
            axes[i][k] = len > 0.0f ? row[k] / len : 0.0f;
        ok = ok && len > 0.0f && std::isfinite(len);
        centre[i] = grouper->matrix[12 + i];
    }
    return ok;
}

// Gives 0 when the segment misses the box, 1 when it lies wholly inside and 2 when it crosses or
// touches it. Null arguments and a box without volume give 0.
int32_t ObjectBox_TestSegment(const Grouper* grouper, const float* a, const float* b)
{
    float c[3], axes[3][3], h[3];
    if (!grouper || !a || !b || !ObjectBox_Build(grouper, c, axes, h))
        return 0;
    // The segment in box coordinates, clipped against the three slabs.
    float p[3], d[3];
    const float da[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const float db[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    // Testing the two ends is enough, as a box is convex and holds the whole segment between them.
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        p[i] = Dot(da, axes[i]);
        const float q = Dot(db, axes[i]);
        d[i] = q - p[i];
        inside = inside && std::fabs(p[i]) <= h[i] && std::fabs(q) <= h[i];
    }
    if (inside)
        return 1;
    // The part of the segment still inside, as fractions of its length. From x = -3 to 3 through a
    // box of half size 1 at the origin, u is 2/6 and v is 4/6, so the part from 1/3 to 2/3
    // remains.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // The segment runs parallel to this slab, so a division would be by zero. It is either
        // outside for its whole length or not limited by this axis.
        if (d[i] == 0.0f) {
            if (std::fabs(p[i]) > h[i])
                return 0;
            continue;
        }
        float u = (-h[i] - p[i]) / d[i], v = (h[i] - p[i]) / d[i];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (!(t0 <= t1))
            return 0;
    }
    return 2;
}

void AIManager_BuildObjectEdgeGroups(AIManager* manager)
{
    if (!manager)
        return;
    for (Grouper* g = manager->groupers.First(); g; g = CSListHeader<Grouper>::Next(g)) {
        if (!(g->rules & kGrouperEdgeGroup))
            continue;
        // A new group is made for each such grouper without looking up the name, and it stays even
        // if no edge falls into it.
        EdgeGroup* group = ConvexGraph_NewEdgeGroup(manager, 0, 0);
        group->SetName(g->GetName());
        for (ConvexGraph* graph = manager->graphs.First(); graph; graph = CSListHeader<ConvexGraph>::Next(graph))
            for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
                for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
                    const uint32_t kind = e->Kind();
                    int32_t hit = 0;
                    // Plain edges are tested by the segment they store, links by the line between
                    // their two end points. Other kinds keep hit at 0 and join no group.
                    if (kind == kConvexEdge) {
                        hit = ObjectBox_TestSegment(g, e->min, e->max);
                    } else if (kind == kConvexLink || kind == kConvexDynamicLink) {
                        float root[3], dest[3];
                        e->GetEndPoint(root, nullptr, 1);
                        e->GetEndPoint(dest, nullptr, 2);
                        hit = ObjectBox_TestSegment(g, root, dest);
                    }
                    if (hit)
                        group->edges.push_back(e);
                }
    }
    // Comes last so that a locator link naming one of the groups made above is added to it rather
    // than to a second one.
    AIManager_BuildLinkEdgeGroups(manager);
}

void AIManager_BuildLinkEdgeGroups(AIManager* manager)
{
    if (!manager)
        return;
    for (AIConvexLocatorLink* l = manager->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l)) {
        if (!l->madeEdge || ShortString_Length(l->edgeGroup) == 0)
            continue;
        char name[33];
        // strncpy writes no terminator when the text fills all 32 characters, hence the extra byte
        // set below. Longer names are cut to their first 32.
        std::strncpy(name, ShortString_Text(l->edgeGroup), 32);
        name[32] = 0;
        EdgeGroup* group = AIManager_FindEdgeGroup(manager, name);
        // The first link with a new name creates the group, and later links of that name find it
        // by the lookup.
        if (!group) {
            group = ConvexGraph_NewEdgeGroup(manager, 0, 0);
            group->SetName(name);
        }
        // Keeps an edge from being listed twice, for instance when a grouper already gathered it
        // or this function runs again.
        bool member = false;
        for (ConvexEdge* e : group->edges)
            member = member || e == l->madeEdge;
        if (!member)
            group->edges.push_back(l->madeEdge);
    }
}

namespace {
// Whether a code-made link between the two cells is refused: missing or equal
// ends, a grouper that refuses links, or (with the line test) a wall between.
bool LinkRefused(AIManager* manager, const ConvexNode* from, const ConvexNode* to, const float* fromPoint,
                 const float* toPoint, uint8_t lineTest)
{
    // These tests come first because the points are read right after. With a null manager or point
    // nothing further is touched.
    if (!manager || !from || !to || from == to || !fromPoint || !toPoint)
        return true;
    if (InGroupers(manager, fromPoint, toPoint))
        return true;
    if (lineTest) {
        // Walls between the ends refuse the link; floor and tile maps do not.
        const float start[3] = {fromPoint[0], fromPoint[1] + 0.25f, fromPoint[2]};
        // The move is that of the unraised ends, so the sphere travels 0.25 above the line between
        // them. With its radius of 0.08 it clears that line by 0.17.
        const float move[3] = {toPoint[0] - fromPoint[0], toPoint[1] - fromPoint[1], toPoint[2] - fromPoint[2]};
        FirstPointCollector hit;
        // Without a scene lookup or a scene there is nothing to hit and the link is allowed.
        if (SweepHits(gAIPhysicsSceneOf ? gAIPhysicsSceneOf(manager) : nullptr, start, move, 0.08f, hit) &&
            hit.geometry && hit.geometry->kind != GEOM_KDTERRAIN && hit.geometry->kind != GEOM_TILEMAP)
            return true;
    }
    return false;
}

// The ends, sizes, target, capabilities and owner every code-made link carries.
void SetUpLink(ConvexLink* link, ConvexNode* to, const float* fromPoint, const float* toPoint, float rootRadius,
               float destRadius, float rootHeight, float destHeight, uint32_t capabilities, uint32_t owner)
{
    for (int k = 0; k < 3; ++k) {
        link->min[k] = link->rootPosition[k] = fromPoint[k];
        link->max[k] = link->destPosition[k] = toPoint[k];
    }
    link->rootRadius = rootRadius;
    link->destRadius = destRadius;
    link->rootHeight = rootHeight;
    link->destHeight = destHeight;
    link->destination = to;
    // Added to the bits a new link already has, not put in their place.
    link->required |= capabilities;
    link->attributes |= kAutoCreated;
    link->data = owner;
}

bool SamePoint(const float* a, const float* b)
{
    // Applied to each coordinate by itself, not to the distance.
    constexpr float kTol = 1e-4f;
    return std::fabs(a[0] - b[0]) <= kTol && std::fabs(a[1] - b[1]) <= kTol && std::fabs(a[2] - b[2]) <= kTol;
}
} // namespace

ConvexLink* ConvexLink_Create(AIManager* manager, ConvexNode* from, ConvexNode* to, const float* fromPoint,
                              const float* toPoint, float rootRadius, float destRadius, float rootHeight,
                              float destHeight, uint32_t capabilities, float cost, uint32_t owner, uint8_t lineTest)
{
    if (LinkRefused(manager, from, to, fromPoint, toPoint, lineTest))
        return nullptr;
    auto* link = new ConvexLink;
    SetUpLink(link, to, fromPoint, toPoint, rootRadius, destRadius, rootHeight, destHeight, capabilities, owner);
    // The cost becomes a whole number from 0 to 255, with the fraction dropped: 3.9 gives 3.
    // Written this way the first test also turns a NaN into 0, and the limit is applied before the
    // cast because converting a float out of range is undefined.
    link->SetCost(!(cost > 0.0f) ? 0u : cost >= 255.0f ? 255u : uint32_t(cost));
    from->AddEdge(link);
    return link;
}

// Unlike ConvexLink_Create it ignores the cost argument, and it refuses a second dynamic link in
// the same cell with the same two ends. The destination cell isn't compared, only the points.
ConvexDynamicLink* ConvexDynamicLink_Create(AIManager* manager, ConvexNode* from, ConvexNode* to,
                                            const float* fromPoint, const float* toPoint, float rootRadius,
                                            float destRadius, float rootHeight, float destHeight,
                                            uint32_t capabilities, float, uint32_t owner, uint8_t lineTest)
{
    if (LinkRefused(manager, from, to, fromPoint, toPoint, lineTest))
        return nullptr;
    for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->Kind() == kConvexDynamicLink && SamePoint(e->min, fromPoint) && SamePoint(e->max, toPoint))
            return nullptr;
    auto* link = new ConvexDynamicLink;
    SetUpLink(link, to, fromPoint, toPoint, rootRadius, destRadius, rootHeight, destHeight, capabilities, owner);
    for (int k = 0; k < 3; ++k) {
        link->fromPosition[k] = fromPoint[k];
        link->toPosition[k] = toPoint[k];
    }
    // ConvexDynamicLink_UpdateEnd reads this flag to decide which end follows the object.
    if (from->isDynamic)
        link->flags |= kEdgeRootDynamic;
    from->AddEdge(link);
    return link;
}

ConvexNode* ConvexGraph_FindNodeBelow(AIManager* manager, const float* point, const float* probe, int32_t* index)
{
    if (!manager || !point || !probe)
        return nullptr;
    // Starting 0.1 higher finds a cell the point lies exactly on. The ray is longer by the same
    // amount, so it ends where the caller asked: from height 2 with a probe of -3 it runs from 2.1
    // down to -1. The index is written only when a cell is found.
    const float start[3] = {point[0], point[1] + 0.1f, point[2]};
    const float ray[3] = {probe[0], probe[1] - 0.1f, probe[2]};
    ConvexNode* node = ConvexGraph_FindNodeAt(manager, start, ray, -1, 1);
    if (node && index)
        *index = node->index;
    return node;
}

// Makes a link with one end on the object's cell and leaves the other for the update at the end to
// find. With a dynamic root the cell stays the source, otherwise it is the destination. The link
// is returned even when no floor is found, then carrying kEdgeFlagPermBlock.
ConvexDynamicLink* ConvexDynamicLink_CreateAtNode(AIManager* manager, ConvexNode* node, const float* point,
                                                  uint8_t rootIsDynamic, const float* offset,
                                                  uint32_t capabilities, uint32_t owner)
{
    if (!manager || !node || !point)
        return nullptr;
    float p[3];
    node->GetPosition(p);
    // A segment of 0.01 stands for the cell's position here, as the boxes are tested against
    // segments.
    const float below[3] = {p[0], p[1] - 0.01f, p[2]};
    if (InGroupers(manager, p, below))
        return nullptr;
    auto* link = new ConvexDynamicLink;
    link->attributes |= kAutoCreated;
    // Made in the dynamic cell's list; a moving destination end hands it to
    // the floor cell beside the object on the first update.
    node->AddEdge(link);
    link->flags &= ~(kEdgeRootDynamic | kEdgeRootDynamic2);
    if (rootIsDynamic) {
        link->flags |= kEdgeRootDynamic;
        for (int k = 0; k < 3; ++k)
            link->min[k] = link->rootPosition[k] = link->fromPosition[k] = point[k];
    } else {
        link->destination = node;
        for (int k = 0; k < 3; ++k)
            link->max[k] = link->destPosition[k] = link->toPosition[k] = point[k];
    }
    for (int k = 0; offset && k < 3; ++k)
        link->offset[k] = offset[k];
    link->data = owner;
    link->required |= capabilities;
    AIManager_RestoreEdgeCosts(manager, link);
    link->rootRadius = link->destRadius = 0.1f;
    // Must stay last: it reads the flags, the destination and the offset set above.
    ConvexDynamicLink_UpdateEnd(link, manager);
    return link;
}

// Returns the object's existing dynamic cell from whichever graph holds it. Otherwise a new one is
// made in the manager's first graph, but only for a RigidObject. Without a graph the result is
// null.
ConvexDynamicNode* ConvexGraph_GetDynamicNodeForObject(AIManager* manager, PlaceableBase* object)
{
    if (!manager || !object)
        return nullptr;
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n : g->dynamicNodes)
            if (n->isDynamic && static_cast<ConvexDynamicNode*>(n)->object == object)
                return static_cast<ConvexDynamicNode*>(n);
    ConvexGraph* first = manager->graphs.First();
    if (!first || !dynamic_cast<RigidObject*>(object))
        return nullptr;
    auto* node = new ConvexDynamicNode;
    node->object = object;
    node->attributes |= kObjectMadeByCode;
    first->AddNode(node);
    node->UpdateFloorOffset();
    return node;
}

// ---- jumps and automatic links ---------------------------------------------

uint32_t gAIJumpBit = 0;
// While one of these bits is 0, setting or clearing it changes nothing, so the jump checks below
// can only block or unblock a link.
uint32_t gAIDoubleJumpBit = 0;
uint32_t gAIBigJumpBit = 0;

// Tests whether a throw from s with velocity v, pulled down at 5, comes up to e or passes over it.
// With 1.5 forward and 2 up, the top is reached after 0.4 at height 0.4 and 0.6 away. On level
// ground it comes down again after 0.8, which is 1.2 away.
bool Jump_CanReach(const float* s, const float* e, const float* v)
{
    constexpr float g = -5.0f;
    const float d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    const float len2 = Dot(d, d);
    if (!(len2 > 0.0f) || std::sqrt(len2) < 1e-6f)
        return true;
    // Without forward speed only a target at the start itself, accepted above, can be reached.
    const float h = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    if (!(h * h > 0.0f) || h < 1e-6f)
        return false;
    const float top = std::fabs(v[1] / g);
    const float peak = v[1] * top + 0.5f * g * top * top;
    if (d[1] > peak)
        return false;
    const float hx = v[0] * top, hz = v[2] * top;
    const float flat2 = d[0] * d[0] + d[2] * d[2];
    // The target is nearer than the top of the arc and not higher than it, which is taken as
    // reachable without looking at the height on the way up.
    if (hx * hx + hz * hz > flat2)
        return true;
    const float t = std::sqrt(flat2) / h;
    return v[1] * t + 0.5f * g * t * t >= d[1];
}

// Turns the horizontal speed towards the target: for one at (3, 0, 4) from the origin, a speed of
// 1.5 becomes 0.9 along x and 1.2 along z. For a target straight above, the direction stays zero
// and Jump_CanReach answers false.
bool Jump_CanReachWith(const float* s, const float* e, const float* horizontal, const float* vertical)
{
    if (!s || !e || !horizontal || !vertical)
        return false;
    float w[2] = {e[0] - s[0], e[2] - s[2]};
    const float len = std::sqrt(w[0] * w[0] + w[1] * w[1]);
    if (len > 0.0f) {
        w[0] /= len;
        w[1] /= len;
    }
    const float v[3] = {w[0] * *horizontal, *vertical, w[1] * *horizontal};
    return Jump_CanReach(s, e, v);
}

// Decides anew which jump bits the link requires, by the checks the group has switched on. A link
// with a missing or disabled cell at either end is left as it is.
void AutoEdgeGroup_RecheckLink(AutoEdgeGroup* group, ConvexLink* link)
{
    if (!group || !link || !link->destination || !link->destination->Enabled() || !link->source ||
        !link->source->Enabled())
        return;
    AIManager* manager = group->manager;
    const uint8_t c = group->checks;
    float r[3], d[3];
    link->GetEndPoint(r, nullptr, 1);
    link->GetEndPoint(d, nullptr, 2);
    float u[2] = {r[0] - d[0], r[2] - d[2]};
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    if (ul > 0.0f) {
        u[0] /= ul;
        u[1] /= ul;
    }
    // Both ends are moved towards each other by their radii, so the jump is measured between the
    // facing rims. With ends at x = 0 and x = 3 and radii of 0.5, it runs from 0.5 to 2.5.
    const float rp[3] = {r[0] - u[0] * link->rootRadius, r[1], r[2] - u[1] * link->rootRadius};
    const float dp[3] = {d[0] + u[0] * link->destRadius, d[1], d[2] + u[1] * link->destRadius};
    auto change = [&](uint32_t set, uint32_t clear) {
        link->required = (link->required | set) & ~clear;
        AIManager_RestoreEdgeCosts(manager, link);
    };
    // The bits of the checks in use are taken off first, so that no result of an earlier run
    // remains.
    if (c & 1)
        change(0, gAIJumpBit);
    if (c & 2)
        change(0, gAIJumpBit | gAIDoubleJumpBit);
    if (c & 4)
        change(0, gAIJumpBit | gAIBigJumpBit);
    const float flat2 = (dp[0] - rp[0]) * (dp[0] - rp[0]) + (dp[2] - rp[2]) * (dp[2] - rp[2]);
    // A level gap shorter than twice the jump radius needs no ability: with a radius of 0.3,
    // anything under 0.6. All required bits are dropped, the block included, and the other checks
    // are skipped.
    if ((c & 8) && 4.0f * group->jumpRadius * group->jumpRadius > flat2 && std::fabs(dp[1] - rp[1]) < 0.01f) {
        link->required = 0;
        AIManager_RestoreEdgeCosts(manager, link);
        return;
    }
    const float horizontal = 1.5f;
    auto reaches = [&](float vy) { return Jump_CanReachWith(rp, dp, &horizontal, &vy); };
    // Kept for the checks below, which ask for the plain jump bit alone wherever a plain jump is
    // enough.
    const bool plain = reaches(2.0f);
    if (c & 1) {
        if (plain)
            change(gAIJumpBit, kEdgeFlagBlock);
        else if (!(c & 2))
            change(kEdgeFlagBlock, 0);
    }
    // A rise speed of 3 reaches a height of 0.9 and 1.8 across level ground. This check settles
    // the block bit either way, which is why the plain check leaves a failure to it.
    if (c & 2) {
        if (reaches(3.0f))
            change(plain ? gAIJumpBit : gAIDoubleJumpBit, kEdgeFlagBlock);
        else
            change(kEdgeFlagBlock, 0);
    }
    // The rise speed squared is 10, which gives a height of 1. Running last, this check has the
    // final say on the block bit when it is switched on.
    if (c & 4) {
        if (reaches(3.1622777f))
            change(plain ? gAIJumpBit : gAIBigJumpBit, kEdgeFlagBlock);
        else
            change(kEdgeFlagBlock, 0);
    }
    // A link left blocked still shows the bits of each check in use, next to the block.
    if (link->required & kEdgeFlagBlock) {
        if (c & 1)
            change(gAIJumpBit, 0);
        if (c & 2)
            change(gAIJumpBit | gAIDoubleJumpBit, 0);
        if (c & 4)
            change(gAIJumpBit | gAIBigJumpBit, 0);
    }
}

// Rechecks plain links only; dynamic links and ordinary edges in the group are passed over, and
// the time argument isn't used.
void AutoEdgeGroup::Update(float)
{
    if (edges.empty() || !checks)
        return;
    for (ConvexEdge* e : edges)
        if (e->Kind() == kConvexLink)
            AutoEdgeGroup_RecheckLink(this, static_cast<ConvexLink*>(e));
}

// Puts the moving end at its cell's position and the other on the floor beside the object. When no
// floor is found or something stands between, the link gets kEdgeFlagPermBlock and the far end
// stays where it was; a later successful call lifts the block.
void ConvexDynamicLink_UpdateEnd(ConvexDynamicLink* link, AIManager* manager)
{
    if (!link || !manager)
        return;
    const bool rootMoves = (link->flags & kEdgeRootDynamic) != 0;
    ConvexNode* moving = rootMoves ? link->source : link->destination;
    if (!moving)
        return;
    // Pointers into the link itself, so the moving end is already updated even if the function
    // returns early below.
    float* e = rootMoves ? link->min : link->max;
    float* f = rootMoves ? link->max : link->min;
    moving->GetPosition(e);
    // Only x and z of the offset are used; the height is 0.45 above the cell. For a cell at height
    // 1 the search starts at 1.55 and ends at -98.55, 100 below q.
    float q[3] = {e[0] + link->offset[0], e[1] + 0.45f, e[2] + link->offset[2]};
    const float start[3] = {q[0], q[1] + 0.1f, q[2]};
    const float ray[3] = {0.0f, -100.0f - 0.1f, 0.0f};
    ConvexNode* cell = ConvexGraph_FindNodeAt(manager, start, ray, -1, 1);
    if (!cell) {
        link->required |= kEdgeFlagPermBlock;
        AIManager_RestoreEdgeCosts(manager, link);
        return;
    }
    // Projected in a copy, so that q stays intact if the cell can't project it.
    float projected[3] = {q[0], q[1], q[2]};
    if (cell->ProjectPoint(projected))
        std::memcpy(q, projected, sizeof q);
    // A wall between the object and the floor beside it blocks the link.
    const float from[3] = {e[0], e[1] + 0.35f, e[2]};
    const float move[3] = {q[0] - e[0], q[1] - e[1], q[2] - e[2]};
    FirstPointCollector hit;
    // Any hit blocks the link here, terrain and tile maps included, unlike the line test for new
    // links.
    if (SweepHits(gAIPhysicsSceneOf ? gAIPhysicsSceneOf(manager) : nullptr, from, move, 0.1f, hit)) {
        link->required |= kEdgeFlagPermBlock;
        AIManager_RestoreEdgeCosts(manager, link);
        return;
    }
    if (!rootMoves) {
        // The fixed end is the owner: the link moves to the cell beside the object.
        ConvexNode* owner = link->source;
        if (cell != owner) {
            // Taken out of the old list before it enters the new one. A caller walking a cell's
            // edges must therefore fetch the next edge before this call, or it would carry on in
            // another cell's list.
            if (owner)
                owner->RemoveEdge(link);
            cell->AddEdge(link);
        }
    } else {
        link->destination = cell;
    }
    // Written only now that floor and path are both found, so a blocked link keeps its last good
    // end.
    std::memcpy(f, q, sizeof q);
    link->required &= ~kEdgeFlagPermBlock;
    AIManager_RestoreEdgeCosts(manager, link);
}
