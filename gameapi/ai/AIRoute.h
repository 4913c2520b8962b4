#pragma once

// A brain's route over the navigation graphs: the request that turns two
// positions into a queued path query, the points of a finished route, and
// the node searches the request relies on.

#include "gameapi/ai/AIData.h"

#include <cstdint>
#include <vector>

class Brain;

// Result codes of AIRoute::RequestPath.
enum AIRouteRequestResult : int32_t {
    kRouteNone = 0,     // the search found no route
    kRouteReady = 1,    // points set, unchanged, or nothing to search
    kRouteSearching = 2,
    kRouteQueued = 3,
    kRouteNoGoal = 4,   // no node under the goal, or the search failed
    kRouteUnusable = 5, // the goal node is closed to the mask
};

class AIRoute : public CSListLink<AIRoute> {
public:
    AIRoute() = default;
    AIRoute(const AIRoute&) = delete;
    AIRoute& operator=(const AIRoute&) = delete;
    // Frees the points and the pending query.
    virtual ~AIRoute();

    // Asks for a path and reports the request's state; called again every
    // frame while it is pending. Null nodes are probed for under the points.
    int32_t RequestPath(Brain* brain, const float* start, const float* goal, float radius, uint32_t extra,
                        ConvexNode* startNode, ConvexNode* goalNode, const uint32_t* mask);
    // One point per edge, in order.
    void SetPointsFromEdges(const std::vector<AStarItem*>& edges);
    void ClearPoints();
    void AppendPoint(AIRoutePoint* point);

    AIRoutePoint* head = nullptr;
    AIRoutePoint* tail = nullptr;
    int32_t count = 0;
    AIRoutePoint* current = nullptr;
    // Set to demand a fresh search: the next request skips the cache.
    uint8_t forceSearch = 0;
    AIManager* manager = nullptr;
    SearchQuery* pending = nullptr;
};

// Open to a walker of the movement mask: some zone bit, enabled, not
// blocked (bit 9), and sharing a zone with the mask.
bool ConvexNode_IsUsable(const ConvexNode* node, uint32_t mask);

// The nearest node usable for the mask (null when none); its closest point
// goes to closest (x, y, z, w) when given.
ConvexNode* ConvexGraph_FindNearestNode(AIManager* manager, const float* position, const uint32_t* mask,
                                        float* closest, ConvexNode* hint);
// The start node when usable; else the node beyond the nearest usable exit
// of the unusable region around it; else null.
ConvexNode* ConvexGraph_FindUsableNodeFrom(const float* position, ConvexNode* start, const uint32_t* mask,
                                           const uint32_t* extra, const float* clearance);
// The edges leading from the region of unusable nodes around start into a
// usable node.
void ConvexNode_CollectExitEdges(ConvexNode* start, uint32_t mask, std::vector<ConvexEdge*>* exits);
// Squared distance from the point to the node's polygon (FLT_MAX without
// one); the closest point goes to closest when given.
float ConvexNode_DistanceSquared(const ConvexNode* node, const float* point, float* closest);

// ---- following a route ------------------------------------------------------

class AITask;
class Task_Traverse;

// Replaces the brain's route by an empty one bound to its manager.
void AIRoute_CreateForBrain(Brain* brain);
inline void Brain_CreateRoute(Brain* brain) { AIRoute_CreateForBrain(brain); }
// Drops the current point and aims the rest from the point (links at their
// roots, portals clipped towards the target or the first link's root).
void AIRoute_Advance(AIRoute* route, const float* from, const float* fallbackTarget, float radius);
inline void AIRoute_PopPoint(AIRoute* route, const float* from, const float* target, float radius)
{
    AIRoute_Advance(route, from, target, radius);
}
// Places the current point on its portal where a straight line from start
// passes the following portals (funnel smoothing).
void AIRoute_Smooth(AIRoute* route, const float* start, const float* endTarget, const float* bodyRadius);
// 1 when some point can no longer be passed by the brain.
int32_t AIRoute_IsBlocked(AIRoute* route, const Brain* brain);
void AIRoutePoint_SetToLinkDest(AIRoutePoint* point);
void AIRoutePoint_GetAimPoint(const AIRoutePoint* point, float* out);
void AIRoutePoint_SnapToNearerLinkEnd(AIRoutePoint* point);
void AIRoute_SnapCurrentToNearerLinkEnd(AIRoute* route);
// A link's two ends (a dynamic node's position stands for its end).
void ConvexLink_RootPoint(const AStarItem* link, float* out);
void ConvexLink_DestPoint(const AStarItem* link, float* out);
// 3 without a current point, else 1.
int32_t Brain_SteerAlongRoute(Task_Traverse* task, Brain* brain);
void Brain_RouteSpeedLevel(AITask* task, Brain* brain, const float* squaredLength);
// The per-frame hold step while the game moves the character over a link.
void Brain_LinkHoldStep(Brain* brain);
// After six seconds at a closed edge: a penalty on the edge, the cache
// emptied, the route dropped.
void Brain_StuckStep(Brain* brain);
inline void Brain_GiveUpClosedEdge(Brain* brain) { Brain_StuckStep(brain); }
