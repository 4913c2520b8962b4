#pragma once

// The AI's navigation records: the convex graph (graphs, nodes and their
// edges, links and dynamic links, all searchable items), areas with their
// search context, locators and the links between them, groupers, spawners,
// and the AI manager of a level container that lists them all together
// with its path queries and route cache.

#include "gameapi/framework/CSList.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>
#include <vector>

class AIManager;
class AISpline;
class AIConvexArea;
class ConvexGraph;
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
    virtual ~AStarItem() = default;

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
    // A walker with the capability flags, needing the width, under the cost
    // limit (0 or below: none), may use the item.
    virtual int Admits(uint32_t capabilities, float width, const float* costLimit) const;
    // ... coming from the previous item.
    virtual int AdmitsFrom(uint32_t capabilities, float width, const AStarItem* previous) const;
    virtual float ExtraCost() const;
    virtual float CostFactor() const;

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
};

class ConvexEdge : public AStarItem, public CSListLink<ConvexEdge> {
public:
    ConvexEdge() { SetKind(kConvexEdge); }
};

class ConvexLink : public ConvexEdge {
public:
    ConvexLink() { SetKind(kConvexLink); }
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

    // The centre of the vertices (the origin without any).
    virtual void GetPosition(float* out) const;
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
    uint32_t zones = 0;
    uint32_t attributes = 0;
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
    void AddNode(ConvexNode* node);
    int16_t NodeCount() const { return int16_t(nodes.count); }

    CSListHeader<ConvexNode> nodes;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    char ledFile = 0;
    uint32_t uniqueId = 0;
};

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
    // Deletes its references.
    virtual ~AIConvexLocatorSet();

    uint8_t* name = nullptr;
    float position[3] = {};
    char ledFile = 0;
    uint32_t flags = 0;
    CSListHeader<AILocatorRef> refs;
    int32_t sceneSlot = -1;
};

// A creature spawner (its settings are the game's).
class AIConvexCreature : public Placeable, public CSListLink<AIConvexCreature> {
public:
    explicit AIConvexCreature(int32_t sceneSlot = -1) : Placeable(sceneSlot) {}
    float position[3] = {};
};

// ---- path queries and routes -----------------------------------------------

struct AIRoute;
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
    AIRoute* route = nullptr;
    SearchQuery* query = nullptr;
};

struct AIRoutePoint {
    AIRoutePoint* next = nullptr;
    AIRoutePoint* prev = nullptr;
    AStarItem* item = nullptr;
};

// The six words that make a query's cache key.
struct AIRouteKey {
    ConvexNode* start = nullptr;
    ConvexNode* goal = nullptr;
    uint32_t capabilities = 0;
    float costLimit = 0.0f;
    float radius = 0.0f;
    uint32_t ownerId = 0;
};

struct AIRoute : CSListLink<AIRoute> {
    AIRoute() = default;
    AIRoute(const AIRoute&) = delete;
    AIRoute& operator=(const AIRoute&) = delete;
    // Frees the points and tells the users.
    ~AIRoute();
    void Prepend(AStarItem* item);

    AIRouteKey key;
    AIRoutePoint* head = nullptr;
    AIRoutePoint* tail = nullptr;
    int32_t count = 0;
    CSListHeader<RouteUser> users;
    float baseTime = 5.0f;
    float remainingTime = 10.0f;
};

enum SearchQueryState : int32_t {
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

    float startPosition[3] = {};
    ConvexNode* startNode = nullptr;
    float goalPosition[3] = {};
    ConvexNode* goalNode = nullptr;
    float radius = 0.0f;
    uint32_t capabilities = 0;
    float costLimit = 0.0f;
    int32_t listIndex = 0;
    int32_t state = kQuerySearching;
    SearchResult* result = nullptr;
    uint32_t ownerId = 0;
    AIManager* manager = nullptr;
};
using QueryList = CSListHeader<SearchQuery>;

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
};

class AIManager : public AILevelData {
public:
    static constexpr int kQueryLists = 2;
    AIManager() = default;
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;
    // Deletes every object it lists.
    virtual ~AIManager();

    QueryList queries[kQueryLists];
    SearchQuery* current = nullptr;
    CSListHeader<AIRoute> routes;
    CSListHeader<AIRoute> failedKeys;
};

// The manager of a container, made when it has none.
AIManager* AIManager_Attach(LevelContainer* container);
// Deletes the container's manager.
void AIManager_Detach(LevelContainer* container);
// The AI data of a scene slot (0 to 119), null when the slot has no level
// container or the container no manager.
AIManager* AI_GetSlotData(int32_t sceneSlot);
// The index-th area of the list, null when out of range.
AIConvexArea* AILevelData_GetArea(AILevelData* data, int32_t index);
