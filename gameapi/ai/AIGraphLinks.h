#pragma once

// Links and dynamic nodes that gameplay code adds to the navigation graph,
// and the oriented-box test of groupers that refuses or groups them.

#include "gameapi/ai/AIData.h"

#include <cstdint>

// Grouper "Rules" bits.
constexpr uint32_t kGrouperEdgeGroup = 0x08;   // its edges form a group named after it
constexpr uint32_t kGrouperBlocksEdges = 0x40; // blocks the plain edges it touches
constexpr uint32_t kGrouperRefusesLinks = 0x80; // no code-made link may cross it

// The grouper's box: centre (its translation row), the three axes normalised
// and their lengths as half sizes. False for a degenerate axis.
bool ObjectBox_Build(const Grouper* grouper, float* centre, float axes[3][3], float* halfSizes);
// 1 when a and b both lie in the box, 2 when the segment crosses it, else 0.
int32_t ObjectBox_TestSegment(const Grouper* grouper, const float* a, const float* b);
// Non-zero when the segment meets the grouper's box (either result above).
inline int32_t Grouper_HitsSegment(const Grouper* grouper, const float* start, const float* end)
{
    return ObjectBox_TestSegment(grouper, start, end);
}

// One plain edge group per grouper with the group rule, holding the edges
// whose portal (links: root to destination) meets its box; then the locator
// link groups.
void AIManager_BuildObjectEdgeGroups(AIManager* manager);
inline void AIWorld_BuildGrouperEdgeGroups(AIManager* manager)
{
    AIManager_BuildObjectEdgeGroups(manager);
}
// Each locator link with an edge and an "Edge Group" name puts its edge in
// the group of that name (made when missing), once.
void AIManager_BuildLinkEdgeGroups(AIManager* manager);

// A link from one cell to another, appended to the from cell's edges and
// marked auto-created; null for one cell at both ends, a segment through a
// grouper that refuses links or, with the line test, a wall of the level's
// physics scene in the way (a sphere swept from just above the from point;
// floor and tile-map geometry do not count).
ConvexLink* ConvexLink_Create(AIManager* manager, ConvexNode* from, ConvexNode* to, const float* fromPoint,
                              const float* toPoint, float rootRadius, float destRadius, float rootHeight,
                              float destHeight, uint32_t capabilities, float cost, uint32_t owner,
                              uint8_t lineTest = 0);
// A dynamic link from one cell to another between the two points, appended
// to the from cell's edges and marked auto-created (a from cell that rides on
// an object makes its root end the moving one). Null for one cell at both
// ends, when a dynamic link of the from cell already joins the two points, or
// for a segment ConvexLink_Create would refuse. The lifetime is taken for the
// callers' sake: links here last until the graph's next set-up.
ConvexDynamicLink* ConvexDynamicLink_Create(AIManager* manager, ConvexNode* from, ConvexNode* to,
                                            const float* fromPoint, const float* toPoint, float rootRadius,
                                            float destRadius, float rootHeight, float destHeight,
                                            uint32_t capabilities, float lifetime, uint32_t owner,
                                            uint8_t lineTest = 0);
// The cell below the point along the probe (direction times length), the
// probe starting 0.1 above the point; its index in its graph goes to index.
// Null when no enabled cell lies under it.
ConvexNode* ConvexGraph_FindNodeBelow(AIManager* manager, const float* point, const float* probe,
                                      int32_t* index = nullptr);
// A link leaving a dynamic cell; null when the cell stands in a grouper that
// refuses links.
ConvexDynamicLink* ConvexDynamicLink_CreateAtNode(AIManager* manager, ConvexNode* node, const float* point,
                                                  uint8_t rootIsDynamic, const float* offset,
                                                  uint32_t capabilities, uint32_t owner);

// The dynamic cell bound to the object: the one already bound, else a new one
// in the first graph for a rigid object; null otherwise or without a graph.
ConvexDynamicNode* ConvexGraph_GetDynamicNodeForObject(AIManager* manager, PlaceableBase* object);

class AutoEdgeGroup;

// Edge-flag bits of the three jump kinds (0 until the game sets them).
extern uint32_t gAIJumpBit;
extern uint32_t gAIDoubleJumpBit;
extern uint32_t gAIBigJumpBit;

// Whether a jump from start with the launch velocity, under the jump gravity,
// reaches end (at or above its height once over it).
bool Jump_CanReach(const float* start, const float* end, const float* launch);
// The launch: the horizontal speed toward end in x and z, the vertical speed up.
bool Jump_CanReachWith(const float* start, const float* end, const float* horizontal, const float* vertical);
// Sets the link's jump bits and temporary block from what the group's checks
// find its gap to need; a link with a missing or disabled end is left alone.
void AutoEdgeGroup_RecheckLink(AutoEdgeGroup* group, ConvexLink* link);
// Moves the moving end of a dynamic link with its cell and finds the floor
// for the other end: blocked (bit 30) without one or when a sphere swept from
// above the moving end to that floor meets the physics scene, else unblocked.
void ConvexDynamicLink_UpdateEnd(ConvexDynamicLink* link, AIManager* manager);
