// Keeping a brain's route usable while it is walked: dropping reached
// points, funnel smoothing, the blocked test, aiming over portals and links,
// the speed level along the route and the per-frame hold and stuck steps.

#include "gameapi/ai/AIRoute.h"

#include "gameapi/ai/AITasks.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AIPathSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// A null item counts as no link, so callers can pass a point's item unchecked.
// AIRoutePoint_SetToLinkDest casts to ConvexLink on the strength of this test.
bool IsLink(const AStarItem* e)
{
    return e && (e->Kind() == kConvexLink || e->Kind() == kConvexDynamicLink);
}

float Dist3(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float DistXZ(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Takes the point out of the list but neither frees it nor touches route->current; the caller must
// do both, as AIRoute_Advance does. Unlinking a sole point leaves head and tail null.
void Unlink(AIRoute* r, AIRoutePoint* p)
{
    if (p->prev)
        p->prev->next = p->next;
    else
        r->head = p->next;
    if (p->next)
        p->next->prev = p->prev;
    else
        r->tail = p->prev;
    --r->count;
    p->next = p->prev = nullptr;
}

// The parameter on a-b of the crossing of the line p-x with the line a-b in
// the ground plane, and the parameter along p-x; false when parallel.
bool Crossing(const float* p, const float* x, const float* a, const float* b, float* s, float* t)
{
    const float dx = x[0] - p[0], dz = x[2] - p[2];
    const float ex = b[0] - a[0], ez = b[2] - a[2];
    // The cross product of the two directions, near zero when they are parallel. Neither parameter
    // is clamped: from (0.5, 1) through (2, -3) in x and z, against a portal from (1, 0) to (1,
    // 2), denom is 3, t is 1/3 and s is -1/6, a crossing just outside the min end.
    const float denom = dx * ez - dz * ex;
    if (std::fabs(denom) < FLT_EPSILON)
        return false;
    const float wx = a[0] - p[0], wz = a[2] - p[2];
    if (t)
        *t = (wx * ez - wz * ex) / denom;
    if (s)
        *s = (wx * dz - wz * dx) / denom;
    return true;
}

float CrossParam(const float* p, const float* x, const float* a, const float* b)
{
    // Crossing leaves s unwritten for parallel lines, so the portal's middle is the answer then.
    float s = 0.5f;
    Crossing(p, x, a, b, &s, nullptr);
    return s;
}

// Turns a portal parameter into the point's position. The interpolated spot is only the aim handed
// to ClipToPortal with the body's full width, so the final position may differ from s.
void PlaceAt(AIRoutePoint* point, const ConvexEdge* e, const float* start, float s, float r)
{
    float aim[3];
    for (int k = 0; k < 3; ++k)
        aim[k] = e->min[k] + s * (e->max[k] - e->min[k]);
    e->ClipToPortal(start, aim, 2.0f * r, point->position);
    point->radius = r;
}

} // namespace

void ConvexLink_RootPoint(const AStarItem* link, float* out)
{
    // A dynamic node can move, so its position is asked for at each call instead of using the end
    // stored in the link.
    if (link->source && link->source->isDynamic)
        link->source->GetPosition(out);
    else
        std::memcpy(out, link->min, 3 * sizeof(float));
}

void ConvexLink_DestPoint(const AStarItem* link, float* out)
{
    if (link->destination && link->destination->isDynamic)
        link->destination->GetPosition(out);
    else
        std::memcpy(out, link->max, 3 * sizeof(float));
}

void AIRoute_CreateForBrain(Brain* brain)
{
    if (!brain)
        return;
    // The old route goes with its points and pending query, so a pointer to it or to one of its
    // points is dead after this call.
    delete brain->route;
    brain->route = new AIRoute;
    brain->route->manager = brain->manager;
}

void AIRoute_Advance(AIRoute* route, const float* from, const float* fallbackTarget, float radius)
{
    if (!route)
        return;
    if (!route->head) {
        route->current = nullptr;
        return;
    }
    if (!route->current)
        return;
    // The current point need not be the head, so it is looked up first; count bounds the walk. If
    // it is not in the list, nothing is deleted and the route is left without a current point.
    AIRoutePoint* found = route->head;
    for (int32_t i = 0; found && found != route->current && i < route->count; ++i)
        found = found->next;
    // Cleared before the point is deleted, so the early return below cannot leave it pointing at
    // freed memory.
    route->current = nullptr;
    AIRoutePoint* next = nullptr;
    if (found) {
        next = found->next;
        Unlink(route, found);
        delete found;
    }
    if (!next)
        return;
    // The fallback target is read only when a point follows, and must then hold three floats. The
    // first link replaces it, because the walker has to reach that link's root before anything
    // behind it.
    float target[3];
    std::memcpy(target, fallbackTarget, sizeof target);
    for (AIRoutePoint* p = route->head; p; p = p->next)
        if (IsLink(p->item)) {
            ConvexLink_RootPoint(p->item, target);
            break;
        }
    route->current = next;
    for (AIRoutePoint* p = route->head; p; p = p->next) {
        if (!p->item || p->item->Kind() == kTempItem)
            continue;
        ConvexEdge* e = static_cast<ConvexEdge*>(p->item);
        if (IsLink(e)) {
            e->GetEndPoint(p->position, from, 1);
        } else {
            e->ClipToPortal(from, target, 2.0f * radius, p->position);
            p->radius = radius;
        }
    }
}

void AIRoute_Smooth(AIRoute* route, const float* start, const float* endTarget, const float* bodyRadius)
{
    if (!route || !route->current || !route->current->item)
        return;
    AIRoutePoint* cur = route->current;
    ConvexEdge* e = static_cast<ConvexEdge*>(cur->item);
    const float r = bodyRadius ? *bodyRadius : 0.0f;
    if (IsLink(e)) {
        e->GetEndPoint(cur->position, start, 1);
        return;
    }
    // The window of portal parameters through which a straight line from start still passes the
    // portals seen so far. Each following portal is projected onto the current one and narrows it:
    // s0 = 0.25 and s1 = 1.5 turn 0..1 into 0.25..1.
    float lo = 0.0f, hi = 1.0f;
    for (AIRoutePoint* q = cur->next; q; q = q->next) {
        // A point without a real edge, or a link's root, is a fixed place to walk to. The search
        // ends there and the line to it decides, kept inside the window.
        if (!q->item || q->item->Kind() == kTempItem) {
            PlaceAt(cur, e, start, std::clamp(CrossParam(start, q->position, e->min, e->max), lo, hi), r);
            return;
        }
        if (IsLink(q->item)) {
            PlaceAt(cur, e, start, std::clamp(CrossParam(start, q->item->min, e->min, e->max), lo, hi), r);
            return;
        }
        const float s0 = CrossParam(start, q->item->min, e->min, e->max);
        const float s1 = CrossParam(start, q->item->max, e->min, e->max);
        // The next portal lies wholly past one end of the window, so the path has to bend there
        // and later portals no longer matter. Min is read as the lower bound and max as the upper,
        // so the portals must run the same way; lo then stays at or below hi, as std::clamp
        // requires.
        if (s0 >= hi) {
            PlaceAt(cur, e, start, hi, r);
            return;
        }
        if (s1 <= lo) {
            PlaceAt(cur, e, start, lo, r);
            return;
        }
        lo = std::max(lo, s0);
        hi = std::min(hi, s1);
    }
    float s = 0.5f, t = 0.0f;
    // No portal forced a bend, so the line to the target decides. A t at or below zero means that
    // the portal's line is crossed behind start, which is no use for walking forward.
    if (Crossing(start, endTarget, e->min, e->max, &s, &t) && t > FLT_EPSILON) {
        PlaceAt(cur, e, start, std::clamp(s, lo, hi), r);
        return;
    }
    // Without a forward crossing, one end of the window is taken, chosen by the side of the line
    // from start through the window's middle on which the target lies. A zero product, as when the
    // target equals start, gives hi.
    const float mid = 0.5f * (lo + hi);
    float m[3];
    for (int k = 0; k < 3; ++k)
        m[k] = e->min[k] + mid * (e->max[k] - e->min[k]) - start[k];
    // n = (m - p) x up = (-m.z, 0, m.x)
    const float n[3] = {-m[2], 0.0f, m[0]};
    const float toT[3] = {endTarget[0] - start[0], 0.0f, endTarget[2] - start[2]};
    PlaceAt(cur, e, start, n[0] * toT[0] + n[2] * toT[2] <= 0.0f ? hi : lo, r);
}

int32_t AIRoute_IsBlocked(AIRoute* route, const Brain* brain)
{
    if (!route || !brain)
        return 0;
    for (AIRoutePoint* p = route->head; p; p = p->next) {
        AStarItem* e = p->item;
        if (!e || e->Kind() == kTempItem)
            continue;
        // Points without a real edge cannot block. For the others the edge must admit the brain's
        // flags, full body width and zone mask, and both its nodes must exist and be enabled.
        if (!e->Admits(brain->allowedEdgeFlags, 2.0f * brain->bodyRadius, brain->zoneMask))
            return 1;
        if (!e->destination || !e->destination->Enabled() || !e->source || !e->source->Enabled())
            return 1;
        // Neither the flag nor the cost blocks alone, and the limit is strict: a flagged edge
        // passes at cost 20 and blocks at 21.
        if ((e->required & kEdgeFlagBlock) && e->GetCost() > 20.0f)
            return 1;
    }
    return 0;
}

void AIRoutePoint_SetToLinkDest(AIRoutePoint* point)
{
    if (!point || !IsLink(point->item))
        return;
    ConvexLink_DestPoint(point->item, point->position);
    point->radius = static_cast<ConvexLink*>(point->item)->destRadius;
}

void AIRoutePoint_GetAimPoint(const AIRoutePoint* point, float* out)
{
    if (!point->item || point->item->Kind() == kTempItem) {
        std::memcpy(out, point->position, 3 * sizeof(float));
        return;
    }
    const AStarItem* e = point->item;
    if (IsLink(e)) {
        ConvexLink_DestPoint(e, out);
        return;
    }
    // up x (max - min) = (d.z, 0, -d.x)
    const float d[3] = {e->max[0] - e->min[0], 0.0f, e->max[2] - e->min[2]};
    // The portal's normal in the ground plane, turned below to face the destination node, so the
    // result doesn't depend on which way the portal runs. A portal without ground length keeps a
    // zero normal, and the aim is then the point itself.
    float n[3] = {d[2], 0.0f, -d[0]};
    const float l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
    if (l > 0.0f)
        n[0] /= l, n[2] /= l;
    if (e->destination) {
        float c[3];
        e->destination->GetPosition(c);
        if (n[0] * (c[0] - e->min[0]) + n[2] * (c[2] - e->min[2]) < 0.0f)
            n[0] = -n[0], n[2] = -n[2];
    }
    out[0] = point->position[0] + 4.0f * n[0];
    out[1] = point->position[1];
    out[2] = point->position[2] + 4.0f * n[2];
}

namespace {

void SnapToNearerEnd(AIRoutePoint* point)
{
    float root[3], dest[3];
    ConvexLink_RootPoint(point->item, root);
    ConvexLink_DestPoint(point->item, dest);
    // A tie goes to the destination, which favours moving on over going back. The point's radius
    // stays as it was.
    if (Dist3(point->position, dest) <= Dist3(point->position, root))
        std::memcpy(point->position, dest, sizeof dest);
    else
        std::memcpy(point->position, root, sizeof root);
}

} // namespace

void AIRoutePoint_SnapToNearerLinkEnd(AIRoutePoint* point)
{
    if (!point || !IsLink(point->item))
        return;
    const AStarItem* e = point->item;
    if ((e->source && e->source->isDynamic) || (e->destination && e->destination->isDynamic))
        SnapToNearerEnd(point);
}

void AIRoute_SnapCurrentToNearerLinkEnd(AIRoute* route)
{
    if (route && route->current && IsLink(route->current->item))
        SnapToNearerEnd(route->current);
}

int32_t Brain_SteerAlongRoute(Task_Traverse* task, Brain* b)
{
    AIRoute* route = b->route;
    if (!route || !route->current)
        return 3;
    AIRoutePoint* cur = route->current;
    const float* p = b->Position();
    float x[3];
    std::memcpy(x, cur->position, sizeof x);
    if (!b->currentNode) {
        // Off the graph, a reached point is passed over in favour of the next one, or of the move
        // target after the last. passThrough latches this, so drifting out of the radius again
        // doesn't turn the brain back; it is reset once the brain has a current node.
        if ((Dist3(p, x) < cur->radius || (task && task->passThrough)) && cur->item) {
            if (task)
                task->passThrough = 1;
            if (cur->next)
                std::memcpy(x, cur->next->position, sizeof x);
            else
                std::memcpy(x, b->moveTarget, sizeof x);
        }
    } else if (task) {
        task->passThrough = 0;
    }
    float d[3] = {x[0] - p[0], x[1] - p[1], x[2] - p[2]};
    if (!(b->flags & kBrain3D))
        d[1] = 0.0f;
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // At zero distance the direction is zero, which avoids a division by zero.
    for (int k = 0; k < 3; ++k)
        b->desired[k] = l > 0.0f ? d[k] / l : 0.0f;
    b->desired[3] = 1.0f;
    // At a flagged edge the speed follows the distance to the steering point alone, not the length
    // of the whole route, so the brain can slow down for the edge itself.
    if (cur->item && (cur->item->required & kEdgeFlagBlock)) {
        const float dx = x[0] - p[0], dy = x[1] - p[1], dz = x[2] - p[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        Brain_UpdateSpeedLevel(b, &d2, &cur->radius);
        return 1;
    }
    float length = 0.0f;
    const float* from = p;
    for (AIRoutePoint* q = route->head; q; q = q->next) {
        length += Dist3(from, q->position);
        from = q->position;
    }
    length += Dist3(from, b->moveTarget);
    // The legs are summed before squaring, because the speed functions take a squared length: legs
    // of 3 and 4 give 49, not 25.
    const float l2 = length * length;
    Brain_RouteSpeedLevel(task, b, &l2);
    return 1;
}

void Brain_RouteSpeedLevel(AITask*, Brain* b, const float* squaredLength)
{
    // Without a usable node under the brain no distance is consulted; the level is fixed by
    // whether it is a walker.
    if (!b->currentNode || !ConvexNode_IsUsable(b->currentNode, b->zoneMask)) {
        b->speedLevel = (b->flags & kBrainWalker) ? 3 : 4;
        return;
    }
    if (b->previousTargetNode && ConvexNode_IsUsable(b->previousTargetNode, b->zoneMask)) {
        Brain_UpdateSpeedLevel(b, squaredLength, &b->arrivalRadius);
        return;
    }
    if (b->route) {
        float length = 0.0f;
        const float* from = b->Position();
        for (AIRoutePoint* q = b->route->head; q; q = q->next) {
            length += Dist3(from, q->position);
            from = q->position;
        }
        length += Dist3(from, b->previousTarget);
        // The way to the previous target can only shorten the length passed in, never extend it. A
        // null length counts as unlimited here.
        const float l2 = std::min(length * length, squaredLength ? *squaredLength : FLT_MAX);
        Brain_UpdateSpeedLevel(b, &l2, &b->previousRadius);
        return;
    }
    Brain_UpdateSpeedLevel(b, squaredLength, &b->arrivalRadius);
}

void Brain_LinkHoldStep(Brain* b)
{
    if (!b)
        return;
    b->status &= ~0x8u;
    if (!gAIBrainHooks.hold) {
        b->status &= ~kBrainHolding;
        return;
    }
    AIRoutePoint* cur = b->route ? b->route->current : nullptr;
    // While the hook reports a hold, the level is forced to 4. A link's point moves to the far end
    // once the brain is within its radius on the ground; height is ignored, so a character above
    // or below the point has arrived too.
    if (gAIBrainHooks.hold(b->manager, b->owner)) {
        b->status |= kBrainHolding;
        if (cur && cur->item) {
            if (cur->item->Kind() == kConvexEdge) {
                b->speedLevel = 4;
                return;
            }
            if (IsLink(cur->item) && DistXZ(b->Position(), cur->position) < cur->radius)
                AIRoutePoint_SetToLinkDest(cur);
        }
        b->speedLevel = 4;
        return;
    }
    // Without a hold, only an edge that requires nothing is handled here; a flagged link keeps its
    // point where it is.
    if (cur && cur->item && cur->item->required == 0 && DistXZ(b->Position(), cur->position) < cur->radius) {
        if (cur->item->Kind() == kConvexEdge) {
            b->status &= ~kBrainHolding;
            return;
        }
        if (IsLink(cur->item))
            AIRoutePoint_SetToLinkDest(cur);
    }
    b->status &= ~kBrainHolding;
}

void Brain_StuckStep(Brain* b)
{
    if (!b || !(b->status & kBrainStuck))
        return;
    AIRoute* route = b->route;
    if (route && route->current && route->current->item && b->manager) {
        // Must come before the points are cleared, since the edge is found through the current
        // one. The penalty adds 100 to the cost for 3 seconds, and emptying the cache keeps old
        // routes over this edge from being handed out again. The loop ends only because releasing
        // an entry takes it off the list.
        AIManager_AddEdgePenalty(b->manager, route->current->item, 3.0f, 100.0f);
        while (RouteCacheEntry* r = b->manager->routes.First())
            RouteCacheEntry_Release(&b->manager->routes, r);
    }
    if (route) {
        // Dropped before the points are freed, so it cannot dangle.
        route->current = nullptr;
        route->ClearPoints();
    }
    b->speedLevel = 0;
    b->status &= ~(kBrainHolding | kBrainOwnControl | kBrainStuck);
}
