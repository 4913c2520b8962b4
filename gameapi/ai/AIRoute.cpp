/*
 * Finds usable navigation nodes near a position and turns path searches into chains of route
 * points. RequestPath drives the route: it finds the nodes under start and goal, hands one
 * SearchQuery to the manager unless the cache answers it, and converts a finished result into
 * points that the route owns. A queued search is completed elsewhere, so callers repeat the
 * request to pick up its outcome. The node lookups share ConvexNode_IsUsable as their test of
 * which nodes count.
 */
#include "gameapi/ai/AIRoute.h"

#include "gameapi/ai/AIPathSearch.h"
#include "physics/KineScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// The link's root for a route point: the centre of a dynamic source node.
void LinkRoot(const ConvexEdge* link, float* out)
{
    if (link->source && link->source->isDynamic)
        link->source->GetPosition(out);
    else
        std::memcpy(out, link->min, 3 * sizeof(float));
}

bool Finite3(const float* p)
{
    return p && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

ConvexNode* ProbeNode(AIManager* manager, const float* position)
{
    // Starting 0.1 higher still finds the floor when the position lies slightly below it. The ray
    // is longer by the same 0.1, so from y = 2 it starts at 2.1 and its vector ends at 1.0.
    const float start[3] = {position[0], position[1] + 0.1f, position[2]};
    const float ray[3] = {0.0f, -1.0f - 0.1f, 0.0f};
    return ConvexGraph_FindNodeAt(manager, start, ray, -1, 1);
}

float DistanceSquared3(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool GridHoldsNodes(const ConvexGraph* g)
{
    // A grid whose cells are all empty counts as no grid, which sends the search to the full scan.
    if (g->lookupMode <= 0)
        return false;
    for (const auto& cell : g->cells)
        if (!cell.empty())
            return true;
    return false;
}

// The distance is squared. The fourth component of the point stays 1 and is copied out with the
// rest.
struct Nearest {
    ConvexNode* node = nullptr;
    float distance = FLT_MAX;
    float point[4] = {0, 0, 0, 1};
};

// Keeps the node when it is strictly nearer than the best so far.
bool Consider(Nearest* best, ConvexNode* node, uint32_t mask, const float* position)
{
    // Dynamic nodes are left out because the nearest-node search measures them separately, by
    // their centres.
    if (node->isDynamic || !ConvexNode_IsUsable(node, mask))
        return false;
    float closest[3];
    const float d = ConvexNode_DistanceSquared(node, position, closest);
    if (d >= best->distance)
        return false;
    best->node = node;
    best->distance = d;
    std::memcpy(best->point, closest, sizeof closest);
    return true;
}

bool ScanCell(Nearest* best, const std::vector<ConvexNode*>& cell, uint32_t mask, const float* position)
{
    bool found = false;
    // The |= doesn't short-circuit, so every node in the cell is compared even after one has been
    // taken.
    for (ConvexNode* n : cell)
        found |= Consider(best, n, mask, position);
    return found;
}

} // namespace

bool ConvexNode_IsUsable(const ConvexNode* node, uint32_t mask)
{
    // The mask must contain an ordinary zone and also share a zone with the node. A recovery node
    // is refused even if the mask names its zone.
    return node && (mask & kZoneOrdinaryMask) && node->Enabled() && !(node->zones & kZoneRecovery) &&
           (mask & node->zones);
}

float ConvexNode_DistanceSquared(const ConvexNode* node, const float* point, float* closest)
{
    float best = FLT_MAX;
    // With no polygon to measure, the result is FLT_MAX and closest is left unwritten.
    if (!node || !node->vertices || node->vertexCount < 3)
        return best;
    const KineVec4 p = KineVec(point[0], point[1], point[2]);
    auto vertex = [&](int i) {
        // Vertices are stored four floats apart, of which three are used.
        const float* v = &node->vertices[4 * i];
        return KineVec(v[0], v[1], v[2]);
    };
    const KineVec4 q0 = vertex(0);
    // The polygon is split into a fan around vertex 0. With 5 vertices the triangles are (0,3,4),
    // (0,2,3) and (0,1,2), which covers the shape only if it is convex.
    for (int i = node->vertexCount - 2; i >= 1; --i) {
        KineVec4 c;
        KineClosestPointOnTriangle(p, q0, vertex(i), vertex(i + 1), c);
        const float d = DistanceSquared3(point, c.Data());
        if (d < best) {
            best = d;
            if (closest)
                std::memcpy(closest, c.Data(), 3 * sizeof(float));
        }
    }
    return best;
}

void ConvexNode_CollectExitEdges(ConvexNode* start, uint32_t mask, std::vector<ConvexEdge*>* exits)
{
    if (!start || !exits)
        return;
    // This is a flood through unusable nodes that stops at each usable one. The start is expanded
    // without being tested, and the seen set keeps loops between nodes from running forever.
    std::vector<ConvexNode*> stack{start};
    std::unordered_set<ConvexNode*> seen{start};
    while (!stack.empty()) {
        ConvexNode* n = stack.back();
        stack.pop_back();
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            ConvexNode* d = e->destination;
            if (!d)
                continue;
            // Usable destinations aren't marked as seen, so one node may be reached by several
            // exits and the caller can choose among the edges.
            if (ConvexNode_IsUsable(d, mask))
                exits->push_back(e);
            else if (seen.insert(d).second)
                stack.push_back(d);
        }
    }
}

ConvexNode* ConvexGraph_FindUsableNodeFrom(const float* position, ConvexNode* start, const uint32_t* mask,
                                           const uint32_t* extra, const float* clearance)
{
    const uint32_t m = mask ? *mask : 0;
    // A null start comes back as null, and a usable start is its own answer.
    if (!start || ConvexNode_IsUsable(start, m))
        return start;
    std::vector<ConvexEdge*> exits;
    ConvexNode_CollectExitEdges(start, m, &exits);
    ConvexEdge* best = nullptr;
    float bestDistance = FLT_MAX;
    for (ConvexEdge* e : exits) {
        // An exit that this mover can't take must not win merely by being close.
        if (!e->Admits(extra ? *extra : 0, clearance ? *clearance : 0.0f, m))
            continue;
        const float d = DistanceSquared3(e->min, position);
        if (d < bestDistance) {
            bestDistance = d;
            best = e;
        }
    }
    return best ? best->destination : nullptr;
}

ConvexNode* ConvexGraph_FindNearestNode(AIManager* manager, const float* position, const uint32_t* mask,
                                        float* closest, ConvexNode* hint)
{
    if (!manager || !Finite3(position))
        return nullptr;
    const uint32_t m = mask ? *mask : 0;
    Nearest best;
    // Neighbour cells in the order they are tried, as (column, row) offsets.
    static const int kNeighbours[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g)) {
        const bool gridded = GridHoldsNodes(g);
        // Once a node is known, further gridded graphs are skipped; graphs without a grid are
        // still scanned and may offer a nearer one.
        if (gridded && best.node)
            continue;
        if (hint) {
            const float clearance = 0.05f;
            const uint32_t extra = 0;
            if (ConvexNode* usable = ConvexGraph_FindUsableNodeFrom(position, hint, &m, &extra, &clearance)) {
                best.node = usable;
                float point[3];
                const float d = ConvexNode_DistanceSquared(usable, position, point);
                if (d < best.distance) {
                    best.distance = d;
                    std::memcpy(best.point, point, sizeof point);
                }
                // For a gridded graph the node reached from the hint settles the matter and saves
                // the cell search. Without a grid the full scan below still runs.
                if (gridded)
                    continue;
            }
        }
        if (gridded && !best.node) {
            const size_t cell = g->CellIndex(position);
            // Cells are stored row by row: with a width of 10, cell 23 is column 3, row 2.
            const int cx = int(cell % g->gridWidth), cz = int(cell / g->gridWidth);
            ScanCell(&best, g->cells[cell], m, position);
            // The loop ends at the first neighbour that yields a node, so later cells in the order
            // are not compared with it.
            for (int i = 0; i < 8 && !best.node; ++i) {
                const int nx = cx + kNeighbours[i][0], nz = cz + kNeighbours[i][1];
                // Without the column check, column -1 would wrap to the last cell of the row
                // before.
                if (nx < 0 || nz < 0 || nx >= int(g->gridWidth) || nz >= int(g->gridHeight))
                    continue;
                ScanCell(&best, g->cells[size_t(nz) * g->gridWidth + size_t(nx)], m, position);
            }
        }
        // The full scan serves graphs without a grid, and is the fallback when the cell and its
        // neighbours held nothing usable.
        if (!gridded || !best.node) {
            for (ConvexNode* n : g->dynamicNodes) {
                if (!ConvexNode_IsUsable(n, m))
                    continue;
                float centre[3];
                n->GetPosition(centre);
                const float d = DistanceSquared3(centre, position);
                if (d < best.distance) {
                    best.node = n;
                    best.distance = d;
                    std::memcpy(best.point, centre, sizeof centre);
                }
            }
            for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
                Consider(&best, n, m, position);
        }
    }
    if (closest && best.node)
        std::memcpy(closest, best.point, sizeof best.point);
    return best.node;
}

// ---- the route ---------------------------------------------------------------

AIRoute::~AIRoute()
{
    // The route owns both its points and its pending query, so both go with it.
    ClearPoints();
    delete pending;
    pending = nullptr;
}

void AIRoute::ClearPoints()
{
    AIRoutePoint_FreeChain(head);
    // The current point lies inside the freed chain, so it has to be cleared along with the ends.
    head = tail = current = nullptr;
    count = 0;
}

void AIRoute::AppendPoint(AIRoutePoint* p)
{
    // Both links are overwritten and the route takes ownership, so the point must not belong to
    // another chain.
    p->next = nullptr;
    p->prev = tail;
    if (tail)
        tail->next = p;
    else
        head = p;
    tail = p;
    ++count;
}

void AIRoute::SetPointsFromEdges(const std::vector<AStarItem*>& edges)
{
    ClearPoints();
    for (AStarItem* item : edges) {
        // Temporary items are not edges and give no point, so the chain can be shorter than the
        // list.
        if (!item || item->Kind() == kTempItem)
            continue;
        ConvexEdge* edge = static_cast<ConvexEdge*>(item);
        AIRoutePoint* p = new AIRoutePoint;
        p->item = edge;
        edge->GetMidpoint(p->position);
        // The midpoint and 0.2 are starting values; a link replaces both with its root and its own
        // radius.
        p->radius = 0.2f;
        if (edge->Kind() != kConvexEdge) {
            LinkRoot(edge, p->position);
            p->radius = static_cast<ConvexLink*>(edge)->rootRadius;
        }
        AppendPoint(p);
    }
}

int32_t AIRoute::RequestPath(Brain*, const float* start, const float* goal, float radius, uint32_t extra,
                             ConvexNode* startNode, ConvexNode* goalNode, const uint32_t* mask)
{
    // Positions that are not numbers lie over no node.
    if (!Finite3(start) || !Finite3(goal))
        return kRouteNoGoal;
    // Nodes supplied by the caller are used as given; only missing ones are looked up.
    if (!startNode)
        startNode = ProbeNode(manager, start);
    if (!goalNode)
        goalNode = ProbeNode(manager, goal);
    if (!goalNode)
        return kRouteNoGoal;
    // Without a start node, or with both ends in one node, there are no edges to cross. The caller
    // gets Ready with an empty chain.
    if (!startNode || startNode == goalNode) {
        ClearPoints();
        return kRouteReady;
    }
    const uint32_t m = mask ? *mask : 0;
    // Only the goal is tested here. Leaving at this point keeps any earlier points.
    if (!ConvexNode_IsUsable(goalNode, m))
        return kRouteUnusable;
    // One query runs at a time. While it is pending, further calls only poll it, and their start
    // and goal affect just the point positions computed at the end.
    if (!pending && manager) {
        SearchQuery* q = new SearchQuery;
        std::memcpy(q->startPosition, start, sizeof q->startPosition);
        q->startNode = startNode;
        std::memcpy(q->goalPosition, goal, sizeof q->goalPosition);
        q->goalNode = goalNode;
        q->radius = radius;
        q->capabilities = extra;
        q->zoneMask = m;
        q->listIndex = 1;
        q->state = kQueryNew;
        q->ownerId = 0;
        q->manager = manager;
        pending = q;
        // The flag skips the cache for a single request and is cleared below.
        if (!forceSearch)
            SearchQuery_CacheLookup(q);
        // A cache hit is already finished, so it bypasses the queue and is converted by the switch
        // in this same call.
        if (q->state != kQueryFinished) {
            manager->queries[q->listIndex].Append(q);
            q->state = kQueryQueued;
        }
    }
    forceSearch = 0;
    int32_t code = kRouteReady;
    if (pending) {
        switch (pending->state) {
        case kQueryQueued:
            code = kRouteQueued;
            break;
        case kQuerySearching:
            code = kRouteSearching;
            break;
        case kQueryFailed:
            delete pending;
            pending = nullptr;
            code = kRouteNoGoal;
            break;
        case kQueryFinished: {
            SearchResult* result = pending->result;
            if (result && result->route) {
                // The edges are copied out first, because the query that leads to the result is
                // deleted below.
                std::vector<AStarItem*> edges;
                for (AIRoutePoint* p = result->route->head; p; p = p->next)
                    edges.push_back(p->item);
                SetPointsFromEdges(edges);
                code = kRouteReady;
            } else {
                // A finished search without a route drops the old points, whereas a failed one
                // leaves them in place.
                ClearPoints();
                code = kRouteNone;
            }
            delete pending;
            pending = nullptr;
            break;
        }
        default:
            break;
        }
    }
    // The code from the switch is returned only when there are no points. If an older chain
    // remains, the call answers Ready even while a new search is queued, so the old route stays in
    // use meanwhile.
    if (!head) {
        current = nullptr;
        return code;
    }
    current = head;
    float reference[3];
    std::memcpy(reference, goal, sizeof reference);
    // The first link on the route replaces the goal as the aiming point, since the path has to
    // pass through it. The break keeps later links from overriding it.
    for (AIRoutePoint* p = head; p; p = p->next)
        if (p->item && p->item->Kind() != kConvexEdge && p->item->Kind() != kTempItem) {
            LinkRoot(static_cast<ConvexEdge*>(p->item), reference);
            break;
        }
    for (AIRoutePoint* p = head; p; p = p->next) {
        if (!p->item || p->item->Kind() == kTempItem)
            continue;
        ConvexEdge* edge = static_cast<ConvexEdge*>(p->item);
        if (edge->Kind() == kConvexEdge) {
            // Positions are recomputed on each call that gets this far, so they follow a moving
            // start. A request radius of 0.3 passes 0.6 here and replaces the initial 0.2 on the
            // point.
            edge->GetCrossingPoint(p->position, start, reference, 2.0f * radius);
            p->radius = radius;
        } else {
            // A link only gets a new position; its radius remains the root radius set when the
            // chain was built.
            edge->GetEntryPoint(p->position, start, 1);
        }
    }
    return kRouteReady;
}
