#pragma once

// The AI's navigation records: the convex graph (graphs, nodes and their
// edges, links and dynamic links, all searchable items), areas with their
// search context, locators and the links between them, groupers, spawners,
// and the AI manager of a level container that lists them all together
// with its path queries and route cache.

#include "gameapi/ai/AIScript.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/CSList.h"
#include "gameapi/scene/Placeable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AIManager;
class AISpline;
class AIConvexArea;
class AIConvexLocatorSet;
class ConvexGraph;
class EdgeGroup;
class NodeGroup;
class ConvexNode;
class LevelContainer;
struct SearchContext;

// ---- searchable items ------------------------------------------------------

// Bits of an item's flag word.
constexpr uint32_t kEdgeCostMask = 0xFF;
constexpr uint32_t kEdgeKindShift = 8;
constexpr uint32_t kEdgeKindMask = 0xF00;
constexpr uint32_t kEdgeMinWall = 1u << 12;
constexpr uint32_t kEdgeMaxWall = 1u << 13;
constexpr uint32_t kEdgeRootDynamic = 1u << 14;
constexpr uint32_t kEdgeRootDynamic2 = 1u << 15;

// Edge-flag bits of an item's `required` word (the editor's "Flags").
constexpr uint32_t kEdgeFlagObstacle = 0x20000000;
constexpr uint32_t kEdgeFlagPermBlock = 0x40000000;
constexpr uint32_t kEdgeFlagBlock = 0x80000000;

// Zone bits of a node's `zones`.
constexpr uint32_t kZoneBase = 0x1;
constexpr uint32_t kZoneOrdinaryMask = 0x1FF;
constexpr uint32_t kZoneRecovery = 0x200;

// Bits of a node's `flags`.
constexpr uint8_t kNodeEnabled = 0x1;
constexpr uint8_t kNodeJumpCell = 0x2;
constexpr uint8_t kNodePositionCached = 0x4;

// Edge classes that only callers asking for them may use ("ForGoodies",
// "ForBaddies" and one spare); 0 until the game sets them.
extern uint32_t gRestrictedEdgeClasses[3];

enum ConvexEdgeKind : uint32_t {
    kConvexEdge = 0,
    kConvexLink = 1,
    kConvexDynamicLink = 2,
    kTempItem = 15,
};

// An item the A* search walks: a crossing into a destination node.
class AStarItem {
public:
    AStarItem() = default;
    AStarItem(const AStarItem&) = delete;
    AStarItem& operator=(const AStarItem&) = delete;
    // Frees the name.
    virtual ~AStarItem();

    uint32_t Kind() const { return (flags & kEdgeKindMask) >> kEdgeKindShift; }
    void SetKind(uint32_t kind) { flags = (flags & ~kEdgeKindMask) | ((kind << kEdgeKindShift) & kEdgeKindMask); }

    // The cost byte of the flag word.
    virtual float GetCost() const;
    // Moves the item's search position for a path from start to goal of the
    // given width: the middle of its crossing.
    virtual void UpdatePosition(const float* start, const float* goal, float width);
    // The items leaving the destination node, in its edge-list order.
    virtual AStarItem* FirstLink();
    virtual AStarItem* NextLink(AStarItem* after);
    // 1 when the item enters the goal item's node.
    virtual int ReachesGoal(const AStarItem* goal) const;
    // A walker with the capability flags and width, confined to the zones of
    // the mask (0: anywhere), may use the item.
    virtual int Admits(uint32_t capabilities, float width, uint32_t zoneMask) const;
    // ... coming from the previous item.
    virtual int AdmitsFrom(uint32_t capabilities, float width, const AStarItem* previous) const;
    virtual float ExtraCost() const;
    virtual float CostFactor() const;
    // The cell the item stands for (the temporary items' cells), else null.
    virtual ConvexNode* GetNode() const { return nullptr; }

    // The cost byte: a set also becomes the base the raises return to; a
    // raise saturates at 255; a restore goes back to the base.
    void SetCost(uint32_t cost);
    void RaiseCost(uint32_t amount);
    void RestoreCost();

    float min[3] = {};
    float max[3] = {};
    uint32_t flags = 0;
    ConvexNode* destination = nullptr;
    ConvexNode* source = nullptr; // the node whose edge list holds it
    float position[3] = {};
    // Index in its area's search-record table.
    int32_t id = -1;
    // Capability bits a walker needs to use the item (0: anyone).
    uint32_t required = 0;
    uint32_t attributes = 0;
    uint32_t data = 0;
    // The destination as loaded: its position in its area's node list.
    int16_t destinationSaveIndex = -1;
    // The cost byte as last set, before any timed raise.
    uint8_t baseCost = 0;
    uint8_t* name = nullptr; // heap short string
};

class ConvexEdge : public AStarItem, public CSListLink<ConvexEdge> {
public:
    ConvexEdge() { SetKind(kConvexEdge); }
    // The item point: where the segment from -> to crosses the portal, inset
    // at walled ends by half the width (the corners free for the walker).
    void UpdatePosition(const float* from, const float* to, float width) override;
    AStarItem* FirstLink() override;
    AStarItem* NextLink(AStarItem* after) override;
    int Admits(uint32_t capabilities, float width, uint32_t zoneMask) const override;
    // Corner clearance between the previous portal and this one.
    int AdmitsFrom(uint32_t capabilities, float width, const AStarItem* previous) const override;
    float CostFactor() const override;

    // Where from -> to crosses the inset portal in the ground plane (true),
    // else the portal point nearest that segment (false).
    bool ClipToPortal(const float* from, const float* to, float width, float* out) const;
    void GetMidpoint(float* out) const;
    // Mode 1 the min end, 2 the max end, 3 a portal point leaning toward
    // the reference; a link: 2 the destination, 3 the root circle's point
    // nearest the reference, other modes the root.
    virtual void GetEndPoint(float* out, const float* reference, int mode) const;
    // The portal point nearest the ray from point along direction, kept a
    // margin from the ends (none when margin is 0).
    virtual void NearestPortalPoint(float* out, const float* point, const float* direction, float margin) const;
    // Where a route over the border should cross it (the crossing of
    // start -> reference with the portal inset for the clearance).
    void GetCrossingPoint(float* out, const float* start, const float* reference, float clearance) const;
    // Where a route takes a link.
    void GetEntryPoint(float* out, const float* start, int mode) const { GetEndPoint(out, start, mode); }
    bool MinWall() const { return (flags & kEdgeMinWall) != 0; }
    bool MaxWall() const { return (flags & kEdgeMaxWall) != 0; }
};

class ConvexLink : public ConvexEdge {
public:
    ConvexLink()
    {
        SetKind(kConvexLink);
        attributes |= 0x10000000;
    }
    int AdmitsFrom(uint32_t, float, const AStarItem*) const override { return 1; }
    void GetEndPoint(float* out, const float* reference, int mode) const override;
    void NearestPortalPoint(float* out, const float* point, const float* direction, float margin) const override;
    float rootPosition[4] = {0, 0, 0, 1};
    float destPosition[4] = {0, 0, 0, 1};
    float linkPosition[4] = {0, 0, 0, 1};
    float rootRadius = 0.0f;
    float destRadius = 0.0f;
    float rootHeight = 0.0f;
    float destHeight = 0.0f;
};

class ConvexDynamicLink : public ConvexLink {
public:
    ConvexDynamicLink() { SetKind(kConvexDynamicLink); }
    float fromPosition[4] = {0, 0, 0, 1};
    float toPosition[4] = {0, 0, 0, 1};
    float offset[4] = {0, 0, 0, 1};
};

// The search's stand-ins at the start and goal positions. The start item
// leaves through every edge of the start node.
class TempAStarItem : public AStarItem {
public:
    TempAStarItem() { SetKind(kTempItem); }
    void UpdatePosition(const float*, const float*, float) override {}
    AStarItem* FirstLink() override;
    AStarItem* NextLink(AStarItem* after) override;
    int ReachesGoal(const AStarItem* goal) const override;
    int Admits(uint32_t, float, uint32_t) const override { return 1; }
    float ExtraCost() const override { return 0.0f; }
    float CostFactor() const override;
    ConvexNode* GetNode() const override { return destination; }

    SearchContext* context = nullptr;
    bool isStart = false;
};

// ---- nodes, areas, graphs --------------------------------------------------

class ConvexNode : public CSListLink<ConvexNode> {
public:
    ConvexNode() = default;
    ConvexNode(const ConvexNode&) = delete;
    ConvexNode& operator=(const ConvexNode&) = delete;
    virtual ~ConvexNode();

    // The centre of the vertices (the origin without any), cached until a
    // vertex changes; a fixed position once one is set.
    virtual void GetPosition(float* out) const;
    // As GetPosition, never touching the cache.
    virtual void GetCentre(float* out) const;
    // Whether the probe ray from the point meets the cell at a fraction below
    // the best one, which it then lowers.
    virtual bool RayHit(const float* point, const float* ray, float* best) const;
    // Moves the point along the up axis onto the cell's plane.
    virtual bool ProjectPoint(float* point) const;
    // Replaces the polygon (4 floats a vertex); false for more than 255.
    bool SetVertices(const float* source, int32_t count);
    bool Enabled() const { return (flags & kNodeEnabled) != 0; }
    // Appends an edge that leaves the node.
    void AddEdge(ConvexEdge* edge);
    // Unlinks (without deleting) an edge of the node.
    void RemoveEdge(ConvexEdge* edge);

    CSListHeader<ConvexEdge> edges;
    AIConvexArea* area = nullptr;
    ConvexGraph* graph = nullptr;
    int16_t index = 0;
    int16_t saveIndex = -1;
    float* vertices = nullptr; // 4 floats per vertex, owned
    int16_t vertexCount = 0;
    uint8_t* groupName = nullptr; // heap short string
    uint32_t zones = kZoneBase;
    uint32_t attributes = 0;
    uint8_t* name = nullptr; // heap short string
    uint32_t data = 0;
    // Cost of entering the node, in eighths.
    uint8_t costScale = 8;
    uint8_t isDynamic = 0;
    mutable uint8_t flags = kNodeEnabled;
    mutable float position[3] = {};
};

// A cell riding on a moving object: its position is the object's plus the
// floor offset, and its casts go against the object's collision geometry
// (in the body's own frame); without a body they all miss.
class ConvexDynamicNode : public ConvexNode {
public:
    ConvexDynamicNode() { isDynamic = 1; }
    ~ConvexDynamicNode() override;
    void GetPosition(float* out) const override;
    void GetCentre(float* out) const override;
    bool RayHit(const float* point, const float* ray, float* best) const override;
    // Drops the point onto the object's surface (from 500 above, 1000 down).
    bool ProjectPoint(float* point) const override;
    // Whether a cast from 0.05 above the point, 1000 down, meets the object.
    bool IsPointOn(const float* point) const;
    // The top of the object under its position (a cast from 60 above, 100
    // down), in the body's frame; zero on a miss or without a body.
    void UpdateFloorOffset();
    float floorOffset[3] = {};
    // The scene object the cell rides on (not owned).
    PlaceableBase* object = nullptr;
};

// One crossing record of an A* search.
struct SearchRecord {
    AStarItem* item = nullptr;
    SearchRecord* parent = nullptr;
    float g = 0.0f;
    float h = 0.0f;
    uint8_t open = 0;
    uint8_t closed = 0;
    uint8_t reachesGoal = 0;
};

// The one search an area runs at a time.
struct SearchContext {
    int32_t inProgress = 0;
    uint32_t ownerId = 0;
    TempAStarItem startItem;
    TempAStarItem goalItem;
    // The start node's edges the temporary start item leaves by.
    std::vector<ConvexEdge*> entries;
    ConvexNode* goalNode = nullptr;
    std::vector<SearchRecord*> open;   // sorted by f, descending
    std::vector<SearchRecord*> closed;
    // Indexed by item id; the last two are the start and goal records.
    std::vector<SearchRecord> records;
    SearchRecord* startRecord = nullptr;
    SearchRecord* goalRecord = nullptr;
    // Records expanded since the area was made (for measurement).
    uint64_t expanded = 0;
};

class AIConvexArea : public CSListLink<AIConvexArea> {
public:
    AIConvexArea();
    AIConvexArea(const AIConvexArea&) = delete;
    AIConvexArea& operator=(const AIConvexArea&) = delete;
    virtual ~AIConvexArea();

    // Gives every edge of the area's nodes its record index (the two
    // temporary items take the last two) and sizes the search table.
    void NumberItems();
    // Adds a node to the area's node list.
    void AddNode(ConvexNode* node);

    uint8_t* name = nullptr; // heap short string
    float position[3] = {};
    float size[3] = {1.0f, 1.0f, 1.0f}; // x is also the radius, y the height
    uint16_t heading = 0;
    uint32_t attributes = 0;
    uint32_t data = 0;
    char ledFile = 0;
    uint8_t occupants = 0; // bit 1 a goodie inside, bit 2 a baddie
    CMListBase nodes;
    int32_t itemCount = 0;
    SearchContext search;
};

class ConvexGraph : public CSListLink<ConvexGraph> {
public:
    ConvexGraph() = default;
    ConvexGraph(const ConvexGraph&) = delete;
    ConvexGraph& operator=(const ConvexGraph&) = delete;
    // Deletes its nodes.
    virtual ~ConvexGraph();
    // Appends the node (and enters it into the lookup grid once it is built).
    void AddNode(ConvexNode* node);
    int16_t NodeCount() const { return int16_t(nodes.count); }
    size_t CellIndex(const float* point) const;

    CSListHeader<ConvexNode> nodes;
    std::vector<ConvexNode*> dynamicNodes;
    // The search state of the nodes not placed in a named area: one search
    // at a time over the graph.
    AIConvexArea searchArea;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    char ledFile = 0;
    uint32_t uniqueId = 0;
    AIManager* manager = nullptr;
    int32_t sceneSlot = -1;
    uint8_t* name = nullptr; // heap short string
    // The node lookup grid: cell (cx, cz) is cells[cz * gridWidth + cx].
    float origin[3] = {};
    uint32_t gridWidth = 1;
    uint32_t gridHeight = 1;
    float cellWidth = 2.0f;
    float invCellWidth = 0.5f;
    float cellDepth = 2.0f;
    float invCellDepth = 0.5f;
    std::vector<std::vector<ConvexNode*>> cells;
    // > 0 lookups use the grid, 0 walk every node, < 0 none.
    int32_t lookupMode = 0;
    // Edges added after the items were numbered wait for a renumbering,
    // done by the manager's update on the fifth frame after the request.
    uint32_t rebuildRequest = 0;
    uint8_t rebuildFlag = 0;
    uint32_t rebuildFrames = 0;
};

// Asks for the graph's search items to be numbered again (requests made
// while one is pending join it).
void ConvexGraph_RequestSearcherRebuild(ConvexGraph* graph);
// Numbers the items of the graph's own area and of every named area of its
// manager afresh (a search in progress there starts again) and ends any
// pending request.
void ConvexGraph_RebuildSearcher(ConvexGraph* graph);

// The axes a lookup works in, set up by every lookup from the up vector.
struct NavQueryContext {
    uint32_t uAxis = 0, vAxis = 2, upAxis = 1;
    float up[4] = {0, 1, 0, 0};
    uint32_t upCode = 1;
    uint32_t winding = 0;
};
extern NavQueryContext gNavQuery;

// The cell under the point along the probe ray, over the graphs of the id
// (-1: all); the dynamic nodes join the candidates when dynamicFallback is 1.
ConvexNode* ConvexGraph_FindNodeAt(AIManager* manager, const float* point, const float* ray, int32_t graphId,
                                   int32_t dynamicFallback);
void ConvexGraph_FindNodeInGraph(ConvexGraph* graph, const float* point, const float* ray, int32_t dynamicFallback,
                                 float* best, ConvexNode** result);
// Bounding box of every vertex, widened by 0.4 (just the widening without nodes).
void ConvexGraph_ComputeBounds(ConvexGraph* graph);
// Recomputes the lookup grid over the bounds and enters every node.
void ConvexGraph_RebuildGrid(ConvexGraph* graph);
void ConvexGraph_AddNodeToGrid(ConvexGraph* graph, ConvexNode* node);
// Collects the cells reachable from start without entering a cell of the
// zones (visited) and the edges that lead into one (boundary).
void ConvexGraph_FloodZoneRegion(std::vector<ConvexNode*>* visited, std::vector<ConvexEdge*>* boundary,
                                 ConvexNode* start, const uint32_t* zoneMask);
// Deletes the node's out edges.
void ConvexNode_DeleteEdges(ConvexNode* node);

// Closest parameters s, t of the segments p + s d and q + t e, both in [0, 1].
void Seg_ClosestParams(const float* p, const float* d, const float* q, const float* e, float* s, float* t);
bool Seg_Intersect(const float* a0, const float* a1, const float* b0, const float* b1, float* s, float* t,
                   float* pointA, float* pointB);
// As Seg_Intersect with the up coordinate dropped.
bool Seg_IntersectInPlane(const float* a0, const float* a1, const float* b0, const float* b1, float* s, float* t,
                          float* pointA, float* pointB);
bool Tri_Normal(float* out, const float* a, const float* b, const float* c);

// ---- locators, links, groupers, spawners -----------------------------------

class AIConvexLocator : public Placeable, public CSListLink<AIConvexLocator> {
public:
    explicit AIConvexLocator(int32_t sceneSlot = -1);
    ~AIConvexLocator() override;
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void GetPosition(float* out) override;
    void SetPosition(const float* in) override;
    float GetRadius() override { return radius; }

    float matrix[16];
    float angle = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    uint32_t flags = 0;
    uint32_t nodeId = 0;
    uint64_t locatorSets = 0;
    char ledFile = 0;
    uint32_t autoCreated = 0;
    uint32_t attributes = 0;
    uint32_t crc = 0;
    int16_t saveId = 0;
    // The cell under the locator, found at set-up.
    ConvexNode* node = nullptr;
    // The sets it belongs to.
    std::vector<AIConvexLocatorSet*> sets;
    // Facing in 65536 units a turn, from the editor's rotation.
    int32_t heading = 0;
    // A locator made by gameplay code: the object it stands for (not owned)
    // and the key of the position and sizes it was made with.
    PlaceableBase* linkedObject = nullptr;
    uint32_t key = 0;
    // The data word of a locator standing on a cell of its own (flag bit 4):
    // that cell, which attaching to the graph keeps.
    ConvexNode* dataCell = nullptr;
};

class AIConvexLocatorLink : public CSListLink<AIConvexLocatorLink> {
public:
    AIConvexLocatorLink() = default;
    AIConvexLocatorLink(const AIConvexLocatorLink&) = delete;
    AIConvexLocatorLink& operator=(const AIConvexLocatorLink&) = delete;
    virtual ~AIConvexLocatorLink();

    AIConvexLocator* root = nullptr;
    AIConvexLocator* destination = nullptr;
    uint8_t* name = nullptr;      // heap short string
    uint8_t* edgeGroup = nullptr; // heap short string
    float position[3] = {};
    char editorFlags = 0;
    float width = 0.0f;
    float cost = 0.0f;
    uint32_t capabilityFlags = 0;
    char ledFile = 0;
    uint32_t autoCreated = 0;
    uint32_t attributes = 0;
    int32_t sceneSlot = -1;
    uint32_t data = 0;
    // The graph edge or link the last set-up made for it.
    ConvexEdge* madeEdge = nullptr;
};

// A box or sphere grouping the graph inside it.
class Grouper : public Placeable, public CSListLink<Grouper> {
public:
    explicit Grouper(int32_t sceneSlot = -1);
    ~Grouper() override = default;
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void GetPosition(float* out) override;
    void SetPosition(const float* in) override;

    float radius = 1.0f;
    float matrix[16];
    int32_t shape = 0; // 0 "AABB", 1 "Sphere"
    uint32_t rules = 0;
};

// A reference of a locator set to one locator.
struct AILocatorRef : CSListLink<AILocatorRef> {
    AILocatorRef() = default;
    AILocatorRef(const AILocatorRef&) = delete;
    AILocatorRef& operator=(const AILocatorRef&) = delete;
    ~AILocatorRef();
    uint8_t* name = nullptr; // heap short string
    AIConvexLocator* locator = nullptr;
};

// A named set of locators.
class AIConvexLocatorSet : public CSListLink<AIConvexLocatorSet> {
public:
    AIConvexLocatorSet() = default;
    AIConvexLocatorSet(const AIConvexLocatorSet&) = delete;
    AIConvexLocatorSet& operator=(const AIConvexLocatorSet&) = delete;
    // Deletes its references and leaves its members.
    virtual ~AIConvexLocatorSet();

    struct Member {
        AIConvexLocator* locator;
        uint16_t mark;
    };

    uint8_t* name = nullptr;
    float position[3] = {};
    char ledFile = 0;
    uint32_t flags = 0;
    CSListHeader<AILocatorRef> refs;
    int32_t sceneSlot = -1;
    // Mean position of the members (kept when the last one leaves).
    float centroid[4] = {0, 0, 0, 1};
    // In joining order, each locator once.
    std::vector<Member> members;
    AIConvexLocator* lastMember = nullptr;
    int32_t locatorCount = 0;
};

// Set flag bit 3: joining locators get their flag bit 5.
constexpr uint32_t kLocatorSetMarksMembers = 0x8;
constexpr uint32_t kLocatorInMarkingSet = 0x20;

// Adds the locator once; the centroid follows.
void AIConvexLocatorSet_AddLocator(AIConvexLocatorSet* set, AIConvexLocator* locator);
// Takes the locator out (and, with alsoFromLocator, the set out of the
// locator's list).
void AIConvexLocatorSet_RemoveLocator(AIConvexLocatorSet* set, AIConvexLocator* locator, int32_t alsoFromLocator);
// Bounds of the members' radii and heights (empty: FLT_MAX / -FLT_MAX).
void AIConvexLocatorSet_GetBounds(const AIConvexLocatorSet* set, float* minimum, float* maximum);

// A closed path over a locator set, for creature swarms.
struct LocatorPath {
    uint8_t* name = nullptr; // heap short string
    const AIConvexLocatorSet* set = nullptr;
    std::vector<float> points; // 4 floats a point; the last repeats the first
    float centroid[4] = {0, 0, 0, 1};
    float boundsMin[4] = {0, 0, 0, 1};
    float boundsMax[4] = {0, 0, 0, 1};
    float topMargin = 0.0f;
    float heightSpan = 0.0f;
    int32_t mode = 0;
    float settings[14] = {};
    float length = 0.0f;
    LocatorPath() = default;
    LocatorPath(const LocatorPath&) = delete;
    LocatorPath& operator=(const LocatorPath&) = delete;
    ~LocatorPath();
    int32_t PointCount() const { return int32_t(points.size() / 4); }
};
void LocatorPath_Init(LocatorPath* path, const AIConvexLocatorSet* set);
// The track from n places (n counts the closing one): points 0 to n - 2 are
// source(from, i), the last repeats point 0; then the centre, bounds,
// heights, length and the swarm settings' initial values.
void LocatorPath_FillTrack(LocatorPath* path, size_t n, const float* (*source)(const void* from, size_t i),
                           const void* from);

// The cells of a lookup grid over an extent: `along` cells on the x side,
// near-square cells, at most 500 x 500, 1 x 1 for an empty extent.
void NavGrid_Dimensions(float extentX, float extentZ, uint32_t along, uint32_t* columns, uint32_t* rows,
                        float* cellWidth, float* cellDepth);

// An index of one set's locators by the cell under their positions.
struct LocatorGrid {
    const AIConvexLocatorSet* set = nullptr;
    float origin[4] = {0, 0, 0, 1};
    uint32_t columns = 1, rows = 1;
    float cellWidth = 2.0f, invCellWidth = 0.5f;
    float cellDepth = 2.0f, invCellDepth = 0.5f;
    std::vector<std::vector<AIConvexLocator*>> cells;
    int32_t count = 0;
    float boundsMin[4] = {0, 0, 0, 1};
    float boundsMax[4] = {0, 0, 0, 1};
    size_t CellIndex(const float* point) const;
};
void LocatorGrid_Create(LocatorGrid* grid, const AIConvexLocatorSet* set);
void LocatorGrid_Rebuild(LocatorGrid* grid);

// A creature spawner (its settings are the game's).
class AIConvexCreature : public Placeable, public CSListLink<AIConvexCreature> {
public:
    explicit AIConvexCreature(int32_t sceneSlot = -1) : Placeable(sceneSlot) {}
    // The spawner's move: stores the position, then finds its cell and the
    // group positions on the graph again (the flag byte is not used).
    virtual void SetPositionFlags(const float* in, uint8_t flags);
    // Moves to the matrix's translation row.
    void SetMatrix(const float* in) override;
    // The position with w = 1.
    void GetPosition(float* out) override;
    float position[3] = {};
    ConvexNode* node = nullptr; // the cell under it
    uint32_t yaw = 0;           // a 16-bit angle, 65536 a turn
    uint8_t creaturesPerRow = 0;
    uint32_t groupValid = 0; // bit i: group position i stands on the graph
    float rowSpacing = 1.0f;
    float columnSpacing = 1.0f;
    // The editor's settings of the spawner. The name field holds 255
    // characters, more than the placeable's own name keeps.
    char editorName[256] = {};
    char scriptName[16] = {};
    int32_t characterId = -1;
    int16_t itemType = -1;
    AIConvexLocator* spawnLocator = nullptr;   // not owned
    AIConvexLocator* respawnLocator = nullptr; // not owned
    AIConvexLocatorSet* locatorSet = nullptr;  // not owned
    uint32_t spawnFlags = 0;
    uint8_t creatureCount = 1;
    uint8_t assignedSet = 0;
    uint8_t activateDifficulty = 0;
    int8_t activateType = 0;
    int8_t minRespawns = 0;
    int8_t maxRespawns = 0;
    char ledFile = 0;
    float scriptParameters[4] = {};
    float minRespawnTime = 0.0f;
    float maxRespawnTime = 0.0f;
    float staggerStart = 0.0f;
    float viewDistance = 0.0f;
    float hearingDistance = 0.0f;
    float minViewHeight = 0.0f;
    float maxViewHeight = 0.0f;
    uint32_t zones = kZoneBase;
    EdClassObjectValue gameData = {};
};

// ---- path queries and routes -----------------------------------------------

struct RouteCacheEntry;
class SearchQuery;

class RouteUser : public CSListLink<RouteUser> {
public:
    RouteUser() = default;
    RouteUser(const RouteUser&) = delete;
    RouteUser& operator=(const RouteUser&) = delete;
    virtual ~RouteUser() = default;
    virtual void RouteDropped() {}
};

class SearchResult : public RouteUser {
public:
    ~SearchResult() override;
    // The route record is going: forget it.
    void RouteDropped() override;

    float cost = 0.0f;
    int32_t status = 0;
    RouteCacheEntry* route = nullptr;
    SearchQuery* query = nullptr;
};

// The brains' task pool (Brain.h), which route points share.
void* TaskPool_Alloc(size_t size);
void TaskPool_Free(void* block, size_t size);

// One crossing of a route: the edge, where to aim and how near is near enough.
struct AIRoutePoint {
    AIRoutePoint() = default;
    AIRoutePoint(const AIRoutePoint&) = delete;
    AIRoutePoint& operator=(const AIRoutePoint&) = delete;
    virtual ~AIRoutePoint() = default;
    static void* operator new(size_t size) noexcept { return TaskPool_Alloc(size); }
    static void operator delete(void* block, size_t size) { TaskPool_Free(block, size); }
    AIRoutePoint* next = nullptr;
    AIRoutePoint* prev = nullptr;
    AStarItem* item = nullptr;
    float position[3] = {};
    float radius = 0.2f;
};

// Deletes the point and every point after it.
void AIRoutePoint_FreeChain(AIRoutePoint* first);

// The six words that make a query's cache key.
struct AIRouteKey {
    ConvexNode* start = nullptr;
    ConvexNode* goal = nullptr;
    uint32_t capabilities = 0;
    uint32_t zoneMask = 0;
    float radius = 0.0f;
    uint32_t ownerId = 0;
};

// A finished search kept for reuse (or, in the failed list, a key known to
// have no route).
struct RouteCacheEntry : CSListLink<RouteCacheEntry> {
    RouteCacheEntry() = default;
    RouteCacheEntry(const RouteCacheEntry&) = delete;
    RouteCacheEntry& operator=(const RouteCacheEntry&) = delete;
    // Frees the points and tells the users.
    ~RouteCacheEntry();
    void Prepend(AStarItem* item);

    AIRouteKey key;
    AIRoutePoint* head = nullptr;
    AIRoutePoint* tail = nullptr;
    int32_t count = 0;
    CSListHeader<RouteUser> users;
    float baseTime = 5.0f;
    float remainingTime = 10.0f;
};
// Unlinks the entry from its list (when listed) and deletes it.
void RouteCacheEntry_Release(CSListHeader<RouteCacheEntry>* list, RouteCacheEntry* entry);
// Releases every cached route and failed key of the manager.
void AIManager_ReleaseRouteCache(AIManager* manager);

enum SearchQueryState : int32_t {
    kQueryNew = 0,
    kQueryQueued = 1,
    kQuerySearching = 2,
    kQueryFinished = 3,
    kQueryFailed = 4,
};

class SearchQuery : public CSListLink<SearchQuery> {
public:
    SearchQuery() = default;
    SearchQuery(const SearchQuery&) = delete;
    SearchQuery& operator=(const SearchQuery&) = delete;
    virtual ~SearchQuery();

    AIRouteKey Key() const;
    // Each end whose node is unset gets the nearest node straight below its
    // point in the manager's graphs (none leaves it unset).
    void FindEndNodes();

    float startPosition[3] = {};
    ConvexNode* startNode = nullptr;
    float goalPosition[3] = {};
    ConvexNode* goalNode = nullptr;
    float radius = 0.0f;
    uint32_t capabilities = 0;
    // The walker's zones (0: anywhere), compared exactly in the cache key.
    uint32_t zoneMask = 0;
    int32_t listIndex = 0;
    int32_t state = kQuerySearching;
    SearchResult* result = nullptr;
    uint32_t ownerId = 0;
    AIManager* manager = nullptr;
};

// A queue of queries; queries still queued go with it.
class QueryList : public CSListHeader<SearchQuery> {
public:
    QueryList() = default;
    QueryList(const QueryList&) = delete;
    QueryList& operator=(const QueryList&) = delete;
    virtual ~QueryList();
    void DeleteQueued();
};

// ---- AI data of a scene slot -----------------------------------------------

struct AILevelData {
    CSListHeader<ConvexGraph> graphs;
    CSListHeader<AIConvexLocator> locators;
    CSListHeader<AIConvexCreature> spawners;
    CSListHeader<Grouper> groupers;
    CSListHeader<AIConvexArea> areas;
    CSListHeader<AIConvexLocatorLink> links;
    CSListHeader<AIConvexLocatorSet> locatorSets;
    CSListHeader<AISpline> splines; // wander paths
    // The level's AI record: made by AILevelData_Load, it reaches the level
    // container's AI manager through world (its own lists above stay empty).
    AIManager* world = nullptr;
    LevelContainer* container = nullptr;
    uint8_t levelFlag = 0;
    AIScriptList scripts = {}; // the level's own scripts, in list-file order
    uint8_t bindFlags = 0;     // bit 2: binding keeps references already resolved
};

class AIBehaviour;
class Brain;
struct AIGroup;
struct LocatorGrid;

// What a node's out edge was, kept while the node's edges are rebuilt.
struct SavedEdgeRecord {
    uint32_t cost = 0;
    uint32_t flags = 0; // the edge-flag word
    float min[4] = {0, 0, 0, 1};
    float max[4] = {0, 0, 0, 1};
    uint32_t data = 0;
    std::vector<uint8_t> name; // the short string's text, empty without one
    std::vector<EdgeGroup*> groups; // the edge groups it was in
};

// An edge's cost byte raised for a while.
struct EdgeCostPenalty : CSListLink<EdgeCostPenalty> {
    AStarItem* edge = nullptr;
    float endTime = 0.0f;
    float amount = 0.0f;
};

class AIManager : public EdClassManager, public AILevelData {
public:
    static constexpr int kQueryLists = 3;
    static constexpr int kManagedClasses = 8;
    explicit AIManager(LevelContainer* container = nullptr);
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;
    // Clears the world, then deletes every object it lists.
    ~AIManager() override;

    const char* GetName() const override { return "AI Manager"; }
    // Level start, editor data loads and resets; answers 1 to every code.
    virtual int32_t HandleEvent(uint32_t code, FrameworkEventData* data);
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override { return HandleEvent(type, event); }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    // The registry's class id of managed class index (0 above 7).
    int32_t GetClassId(int32_t index) const;
    int32_t GetClassCount() const { return kManagedClasses; }
    int32_t ClassCount() override { return kManagedClasses; }
    // AI objects are made through their class helpers.
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override { return nullptr; }

    LevelContainer* container = nullptr;
    void* levelAIRecord = nullptr;
    int32_t sceneIndex = -1;
    float clock = 0.0f;
    uint32_t edgeCount = 0;
    // Filled by node deletions while gameplay code keeps it (null: none).
    std::vector<SavedEdgeRecord>* savedEdges = nullptr;
    // Nodes made by gameplay code, joined to their graphs at set-up.
    std::vector<ConvexNode*> codeMadeNodes;
    uint32_t setUp = 0;
    CSListHeader<RouteCacheEntry> routes;
    CSListHeader<RouteCacheEntry> failedKeys;
    QueryList queries[kQueryLists];
    SearchQuery* current = nullptr;
    float searchBudget = 50.0f / 3.0f;
    CSListHeader<EdgeCostPenalty> costPenalties;
    CSListHeader<AIBehaviour> behaviours;
    // The level's edge and node groups, owned (AINavGroups.h).
    CSListHeader<EdgeGroup> edgeGroups;
    CSListHeader<NodeGroup> nodeGroups;
    // The cell grid over the "VecRespawn" locator set, made at set-up.
    LocatorGrid* locatorGrid = nullptr;
    // The registered brains (owned by their characters) and the named
    // groups (owned).
    CSListHeader<Brain> brains;
    AIGroup* firstGroup = nullptr;
    AIGroup* lastGroup = nullptr;
    // What the route searches may spend a frame, in the unit the search
    // reports; tests install a counter of their own.
    float (*processQuery)(SearchQuery* query, float budget) = nullptr;
};

// Ends the edge's timed cost raises (every edge's for null): its cost byte
// goes back to its base.
void AIManager_RestoreEdgeCosts(AIManager* manager, AStarItem* edge);
inline void AIManager_EndCostRaises(AIManager* manager, AStarItem* edge)
{
    AIManager_RestoreEdgeCosts(manager, edge);
}
// Raises the edge's cost byte by amount (saturating) until clock + seconds.
void AIManager_AddEdgeCostPenalty(AIManager* manager, AStarItem* edge, uint32_t amount, float seconds);
// The same raise by the whole part of amount for duration seconds.
void AIManager_AddEdgePenalty(AIManager* manager, AStarItem* edge, float duration, float amount);
// Runs the manager's queued searches for up to the budget: the current query
// first, else the head of the highest non-empty priority list.
void QueryList_Run(AIManager* manager, float budgetMs);
// Points every edge of every graph at the node of its stored target id and
// turns plain edges so that their owner lies on the side of (max - min) x up.
void AIManager_RelinkEdges(AIManager* manager);

// The manager of a container, made when it has none.
AIManager* AIManager_Attach(LevelContainer* container);
// Deletes the container's manager.
void AIManager_Detach(LevelContainer* container);
// The AI data of a scene slot (0 to 119), null when the slot has no level
// container or the container no manager.
AIManager* AI_GetSlotData(int32_t sceneSlot);
// The index-th area of the list, null when out of range.
AIConvexArea* AILevelData_GetArea(AILevelData* data, int32_t index);
