#pragma once

// Cells that gameplay code adds to the navigation graph: made from a point
// list, joined to their graph's other cells (re-applying what the edges they
// replace carried), the small square cells of flagged locators, and the
// clean-up that takes one redundant vertex from each cell's polygon.

#include "gameapi/ai/AIData.h"

#include <cstdint>
#include <vector>

// Points are 4 floats (x, y, z, w).
using PolygonPoints = std::vector<const float*>;

// A cell from 3 or more points, made in the first graph through the node
// helper and listed in the manager's code-made list (set-up joins it to the
// other cells); its index is that graph's cell count, itself included. Null
// without a graph or with fewer than 3 points (or more than 255).
ConvexNode* ConvexGraph_CreateNode(AIManager* manager, const PolygonPoints& points, const char* name,
                                   uint32_t owner);
// Node attribute of the cells gameplay code makes as paths of its own (ledge
// lines, tube tops): the graph's spline list is its code-made cells with it.
constexpr uint32_t kAISplineNode = 0x20000000;
// A path cell through more than two points, made like any code-made cell and
// marked as a spline; the owner word is the gameplay object's. Null without a
// graph or with fewer than three points.
ConvexNode* AISpline_Create(AIManager* manager, const PolygonPoints& points, const char* name, uint32_t owner);
// The owner word a code-made cell or spline was given (its data word); 0 for null.
inline uint32_t ConvexNode_GetOwner(const ConvexNode* node) { return node ? node->data : 0u; }
// Replaces the cell's polygon by copies of the points.
bool ConvexNode_SetPolygon(ConvexNode* node, const PolygonPoints& points);
// One square cell under every locator with flag bit 4, named
// "<name>_loc_node"; the locator keeps it as its cell and its data word.
void ConvexGraph_CreateLocatorNodes(AIManager* manager);

// A plain edge from a to b over the border from start to end, appended to
// a's edges: the "Min Wall" side flag when maxThreshold is below 0.01, "Max
// Wall" when minThreshold is; the ends (and side flags) are swapped so that
// a lies on the positive side of (max - min) x up.
ConvexEdge* ConvexNode_CreateEdge(ConvexNode* a, const float* end, const float* start, ConvexNode* b, float cost,
                                  uint32_t flags, float minThreshold, float maxThreshold);
// The plain edge from a to b along the border their polygons share: the one
// a already has, else a new one; null when they share no border.
ConvexEdge* ConvexNode_FindOrCreateSharedEdge(ConvexNode* a, ConvexNode* b, float cost);
// Rebuilds the cell's edges to every other fixed cell of its graph (and
// theirs back); a new edge lying on a saved edge record's segment gets that
// record's flags, cost, name, owner and groups.
void ConvexNode_ConnectToArea(ConvexNode* node, AIManager* manager);
// Whether the record's segment holds both ends of the edge.
bool SavedEdgeRecord_Holds(const SavedEdgeRecord& record, const float* a, const float* b);

// The unit normal of the polygon (w 1).
void Polygon_Normal(float* out, const PolygonPoints& points);
// Removes one vertex that lies on a ray from the centre with its neighbour
// or turns backward; 1 when one went.
int32_t Polygon_RemoveRedundantVertex(PolygonPoints& points);
// At most one vertex leaves every fixed cell of every graph.
void ConvexGraph_SimplifyPolygons(AIManager* manager);
