/*
 * Builds navigation cells from point lists at run time, joins them to their neighbours and thins
 * out their polygons. ConvexGraph_CreateNode is the base for splines and locator cells; it
 * registers a cell but makes no edges, which come from a later ConvexNode_ConnectToArea. Joining
 * looks for overlapping polygon sides in ConvexNode_FindOrCreateSharedEdge, and
 * ConvexNode_CreateEdge then orients the border by the owner's position, so a cell needs its
 * polygon before it is joined. Point lists hold bare pointers, and the floats behind them must
 * stay alive for the length of a call.
 */
#include "gameapi/ai/AIMadeNodes.h"

#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/framework/ShortString.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A separate bit from kAISplineNode, so a spline carries both.
constexpr uint32_t kMadeByCode = 0x10000000;
// The walking plane of the up vector (0, 1, 0): axes x and z.
constexpr int kA = 0;
constexpr int kB = 2;

// The size of the result is the distance of r from the line p-q times the length of p-q, measured
// in x and z alone, so a caller that wants a distance limit must scale it by that length. The sign
// tells the side: with p (0, 0), q (1, 0) and r (0, 1) as (x, z) it is -1.
float Cross2(const float* p, const float* q, const float* r)
{
    // (r - p) x (q - p) in the plane.
    return (r[kA] - p[kA]) * (q[kB] - p[kB]) - (r[kB] - p[kB]) * (q[kA] - p[kA]);
}

} // namespace

bool ConvexNode_SetPolygon(ConvexNode* node, const PolygonPoints& points)
{
    if (!node || points.size() > 255)
        return false;
    std::vector<float> flat;
    flat.reserve(points.size() * 4);
    // Four floats are read from each pointer, so a point of only x, y and z would be read past its
    // end.
    for (const float* p : points)
        flat.insert(flat.end(), p, p + 4);
    if (!node->SetVertices(flat.data(), int32_t(points.size())))
        return false;
    // The vertices have just changed, so a position cached from the old polygon no longer holds.
    // The flag goes first, then the new centre is stored. When SetVertices fails, neither is
    // touched.
    node->flags = uint8_t(node->flags & ~kNodePositionCached);
    float c[3];
    node->GetCentre(c);
    std::memcpy(node->position, c, sizeof c);
    return true;
}

ConvexNode* ConvexGraph_CreateNode(AIManager* manager, const PolygonPoints& points, const char* name,
                                   uint32_t owner)
{
    ConvexGraph* graph = manager ? manager->graphs.First() : nullptr;
    if (!graph || points.size() < 3 || points.size() > 255)
        return nullptr;
    // Made in the graph at once, without a create notice (flags 6).
    ConvexNode* node = ConvexNode_CreateThroughHelper(graph, manager->sceneIndex, 6);
    if (!node)
        return nullptr;
    ConvexNode_SetPolygon(node, points);
    // The helper has already put the node in the graph, so the count includes it: the first cell
    // made after ten others gets 11. Taken before the creation, the index would be one lower.
    node->index = int16_t(graph->NodeCount());
    // Whatever name the node came with is released before the field is overwritten; with a null
    // name nothing takes its place.
    ShortString_Free(&node->name);
    if (name)
        node->name = ShortString_Create(name);
    node->data = owner;
    node->attributes |= kMadeByCode;
    manager->codeMadeNodes.push_back(node);
    return node;
}

ConvexNode* AISpline_Create(AIManager* manager, const PolygonPoints& points, const char* name, uint32_t owner)
{
    ConvexNode* node = points.size() > 2 ? ConvexGraph_CreateNode(manager, points, name, owner) : nullptr;
    // Or-ed in, because ConvexGraph_CreateNode has already set kMadeByCode in the same word.
    if (node)
        node->attributes |= kAISplineNode;
    return node;
}

void ConvexGraph_CreateLocatorNodes(AIManager* manager)
{
    if (!manager)
        return;
    for (AIConvexLocator* l = manager->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l)) {
        if (!(l->flags & 0x10))
            continue;
        float p[3];
        l->GetPosition(p);
        // A locator at the origin with radius 0.5 gets a square from -0.5 to 0.5 in x and z, at y
        // -0.01. The corners run in the turning direction that Polygon_RemoveRedundantVertex
        // accepts, so none of them counts as turning backward.
        const float r = l->GetRadius(), y = p[1] - 0.01f;
        const float q[4][4] = {{p[0] - r, y, p[2] - r, 1}, {p[0] - r, y, p[2] + r, 1},
                               {p[0] + r, y, p[2] + r, 1}, {p[0] + r, y, p[2] - r, 1}};
        // Long names are cut to fit the suffix.
        char name[64];
        const char* own = l->GetName();
        // At most 52 characters of the name, nine of suffix and the terminator make 62, which fits
        // the 64 bytes.
        std::snprintf(name, sizeof name, "%.52s_loc_node", own ? own : "Locator");
        l->node = ConvexGraph_CreateNode(manager, {q[0], q[1], q[2], q[3]}, name, 0);
        // The locator's data word: attaching it to the graph keeps this cell.
        l->dataCell = l->node;
    }
}

// Tries every side of a against every side of b and makes an edge from the first pair that lies on
// one line and overlaps, so a call adds one edge at most. An edge found in the list is returned as
// it is, and cost is then ignored.
ConvexEdge* ConvexNode_FindOrCreateSharedEdge(ConvexNode* a, ConvexNode* b, float cost)
{
    if (!a || !b || a == b || a->vertexCount < 2 || b->vertexCount < 2)
        return nullptr;
    for (ConvexEdge* e = a->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->Kind() == kConvexEdge && e->destination == b)
            return e;
    constexpr float kTol = 1e-4f;
    for (int i = 0; i < a->vertexCount; ++i) {
        const float* p = a->vertices + 4 * i;
        const float* q = a->vertices + 4 * ((i + 1) % a->vertexCount);
        const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A side of no length has no direction and would divide by zero below; the negated test
        // also skips NaN.
        if (!(len2 > 0.0f))
            continue;
        const float len = std::sqrt(len2);
        for (int j = 0; j < b->vertexCount; ++j) {
            const float* r = b->vertices + 4 * j;
            const float* s = b->vertices + 4 * ((j + 1) % b->vertexCount);
            // Both ends of b's side must lie within 1e-4 of the line through a's side. Cross2
            // grows with the side's length, hence the factor len.
            if (std::fabs(Cross2(p, q, r)) > kTol * len || std::fabs(Cross2(p, q, s)) > kTol * len)
                continue;
            auto along = [&](const float* x) {
                return ((x[0] - p[0]) * d[0] + (x[1] - p[1]) * d[1] + (x[2] - p[2]) * d[2]) / len2;
            };
            const float tr = along(r), ts = along(s);
            // Places along a's side run from 0 at p to 1 at q. The neighbour's side may run either
            // way, so its ends are sorted before they are clamped. With p at x 0 and q at x 4, a
            // side from 6 to 1 gives 1.5 and 0.25, clamped to 0.25..1, which is the border from x
            // 1 to 4.
            const float t0 = std::fmax(0.0f, std::fmin(tr, ts)), t1 = std::fmin(1.0f, std::fmax(tr, ts));
            // Sides that only meet at a corner give a length of 0 and separate ones a negative
            // length; neither is a border to cross.
            if ((t1 - t0) * len <= kTol)
                continue;
            float from[3], to[3];
            for (int k = 0; k < 3; ++k) {
                from[k] = p[k] + d[k] * t0;
                to[k] = p[k] + d[k] * t1;
            }
            return ConvexNode_CreateEdge(a, to, from, b, cost, 0, 100.0f, 100.0f);
        }
    }
    return nullptr;
}

ConvexEdge* ConvexNode_CreateEdge(ConvexNode* a, const float* end, const float* start, ConvexNode* b, float cost,
                                  uint32_t flags, float minThreshold, float maxThreshold)
{
    if (!a || !end || !start)
        return nullptr;
    auto* e = new ConvexEdge;
    for (int k = 0; k < 3; ++k) {
        e->min[k] = start[k];
        e->max[k] = end[k];
    }
    e->destination = b;
    // The cost is kept as a whole number from 0 to 255: 2.7 becomes 2, 300 becomes 255, and
    // negative or NaN becomes 0. The limits are tested before the cast, as converting a float
    // outside the range of uint32_t is undefined.
    e->SetCost(!(cost > 0.0f) ? 0u : cost >= 255.0f ? 255u : uint32_t(cost));
    e->required = flags;
    bool minWall = maxThreshold < 0.01f, maxWall = minThreshold < 0.01f;
    float owner[3];
    a->GetPosition(owner);
    // For an owner at (0.5, 0.5) and a border from (1, 0) to (1, 1), dx is 0 and dz is 1, so the
    // test gives -1 * -0.5 = 0.5 and the ends stay. Given from (1, 1) to (1, 0) it gives -0.5 and
    // they are swapped.
    const float dx = e->max[0] - e->min[0], dz = e->max[2] - e->min[2];
    // (max - min) x (0, 1, 0) = (-dz, 0, dx)
    if (-dz * (owner[0] - e->min[0]) + dx * (owner[2] - e->min[2]) < 0.0f) {
        for (int k = 0; k < 3; ++k)
            std::swap(e->min[k], e->max[k]);
        // The wall marks belong to places, not to the names min and max, so they move along with
        // the ends.
        std::swap(minWall, maxWall);
    }
    if (minWall)
        e->flags |= kEdgeMinWall;
    if (maxWall)
        e->flags |= kEdgeMaxWall;
    a->AddEdge(e);
    return e;
}

bool SavedEdgeRecord_Holds(const SavedEdgeRecord& record, const float* a, const float* b)
{
    const float* p = record.min;
    const float* q = record.max;
    // The range is checked on the axis where the segment is longer. On a segment at x = 1 from z 0
    // to 1, checking x would let through every point of the endless line.
    const int axis = std::fabs(q[kA] - p[kA]) >= std::fabs(q[kB] - p[kB]) ? kA : kB;
    auto holds = [&](const float* r) {
        const float c = Cross2(p, q, r);
        if (!(c > -FLT_EPSILON && c < FLT_EPSILON))
            return false;
        const float lo = std::fmin(p[axis], q[axis]), hi = std::fmax(p[axis], q[axis]);
        return r[axis] >= lo && r[axis] <= hi;
    };
    return holds(a) && holds(b);
}

void ConvexNode_ConnectToArea(ConvexNode* node, AIManager* manager)
{
    ConvexGraph* graph = node ? node->graph : nullptr;
    if (!graph)
        return;
    // Old edges go first; otherwise the search below would find and return them instead of
    // building from the present polygons.
    ConvexNode_DeleteEdges(node);
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n)) {
        if (n == node || n->isDynamic)
            continue;
        ConvexEdge* e = ConvexNode_FindOrCreateSharedEdge(node, n, 0.0f);
        if (e && manager && manager->savedEdges)
            for (const SavedEdgeRecord& r : *manager->savedEdges) {
                // The first record that holds both ends wins, and the break below ends the search,
                // so the order of the saved records matters where they overlap.
                if (!SavedEdgeRecord_Holds(r, e->min, e->max))
                    continue;
                e->required |= r.flags;
                AIManager_RestoreEdgeCosts(manager, e);
                // Set after the restore call, so the record's own cost is the one that stands,
                // capped at 255.
                e->SetCost(r.cost > 255 ? 255 : r.cost);
                ShortString_Free(&e->name);
                if (!r.name.empty()) {
                    // The saved name is a run of characters with its own length, so it is copied
                    // into a string to gain the terminator.
                    const std::string text(r.name.begin(), r.name.end());
                    e->name = ShortString_Create(text.c_str());
                }
                e->data = r.data;
                for (EdgeGroup* g : r.groups)
                    g->edges.push_back(e);
                break;
            }
        // Edges lead one way, so the way back is a second edge, owned by n and turned to n's side.
        ConvexNode_FindOrCreateSharedEdge(n, node, 0.0f);
    }
}

// Adds up the cross products at every run of three neighbouring vertices, so one straight corner
// does not spoil the result. The unit square (0,0), (0,1), (1,1), (1,0) in x and z adds 1 in y at
// each of four corners, and dividing by the length 4 gives (0, 1, 0). Points all on one line give
// a zero vector.
void Polygon_Normal(float* out, const PolygonPoints& points)
{
    float sum[3] = {};
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k) {
        const float* p = points[(k + 2) % n];
        const float* q = points[(k + 3) % n];
        const float* r = points[(k + 4) % n];
        const float u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        const float v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        sum[0] += u[1] * v[2] - u[2] * v[1];
        sum[1] += u[2] * v[0] - u[0] * v[2];
        sum[2] += u[0] * v[1] - u[1] * v[0];
    }
    const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int k = 0; k < 3; ++k)
        out[k] = len > 0.0f ? sum[k] / len : 0.0f;
    out[3] = 1.0f;
}

int32_t Polygon_RemoveRedundantVertex(PolygonPoints& points)
{
    const size_t n = points.size();
    // A triangle has no vertex to spare.
    if (n < 4)
        return 0;
    float c[3] = {};
    for (const float* p : points)
        for (int k = 0; k < 3; ++k)
            c[k] += p[k] / float(n);
    float normal[4];
    Polygon_Normal(normal, points);
    // Direction from the centre in degrees, from 0 up to 360, with 0 along +z and 90 along +x.
    auto angle = [&](const float* p) {
        float a = float(std::atan2(double(p[kA] - c[kA]), double(p[kB] - c[kB])) * 180.0 / M_PI);
        return a < 0.0f ? a + 360.0f : a;
    };
    auto height = [&](const float* p) {
        return std::fabs(normal[0] * (p[0] - c[0]) + normal[1] * (p[1] - c[1]) + normal[2] * (p[2] - c[2]));
    };
    for (size_t k = 0; k < n; ++k) {
        const size_t iPrev = k, iCur = (k + 1) % n;
        const float* prev = points[iPrev];
        const float* cur = points[iCur];
        const float aPrev = angle(prev);
        float aCur = angle(cur);
        // Brings a step across the 360 mark back together: 359.9998 followed by 0 becomes 359.9998
        // and 360, which counts as one ray.
        while (aPrev - aCur > 180.0f)
            aCur += 360.0f;
        if (std::fabs(aCur - aPrev) <= 0.001f) {
            // Of two vertices on one ray, the one closer to the polygon's plane goes. On a flat
            // polygon the heights tie and the earlier one goes.
            points.erase(points.begin() + long(height(cur) <= height(prev) ? iPrev : iCur));
            return 1;
        }
        // A negative value puts the centre on the wrong side of the step. For (1,0), (1,1), (0,1),
        // (0,0) with centre (0.5, 0.5) the first step gives -0.5, so (1,1) is removed.
        if (Cross2(prev, cur, c) < 0.0f) {
            points.erase(points.begin() + long(iCur));
            return 1;
        }
    }
    return 0;
}

void ConvexGraph_SimplifyPolygons(AIManager* manager)
{
    for (ConvexGraph* g = manager ? manager->graphs.First() : nullptr; g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n)) {
            if (n->isDynamic)
                continue;
            PolygonPoints points;
            for (int i = 0; i < n->vertexCount; ++i)
                points.push_back(n->vertices + 4 * i);
            if (!Polygon_RemoveRedundantVertex(points))
                continue;
            // The remaining pointers still lead into the node's own vertices, which are about to
            // be replaced, so the floats are copied out. The copy is filled completely before
            // pointers into it are taken, because growing would move it.
            std::vector<float> copy;
            for (const float* p : points)
                copy.insert(copy.end(), p, p + 4);
            PolygonPoints kept;
            for (size_t i = 0; i < points.size(); ++i)
                kept.push_back(copy.data() + 4 * i);
            ConvexNode_SetPolygon(n, kept);
        }
}
