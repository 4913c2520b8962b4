// A level's navigation from its physics: a tile map in a real physics scene
// generated into a graph, set up while a gizmo manager adds its own locator,
// link and cell, and an edge group that closes one of two doorways.

#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIGraphGenerate.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rytimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The cell under a point.
ConvexNode* CellUnder(AIManager* manager, const float* p)
{
    const float start[3] = {p[0], p[1] + 0.5f, p[2]}, ray[3] = {0, -10, 0};
    return ConvexGraph_FindNodeAt(manager, start, ray, -1, 0);
}

KineScene* gLevelScene = nullptr;
KineScene* LevelScene(AIManager*) { return gLevelScene; }

// Answers the set-up events as a gizmo manager does: its cell when the graph
// resets (0x103), its locator and a link to its cell while links are built
// (0x101).
class Gizmos : public IFrameworkEventListener {
public:
    Gizmos(LevelContainer* container, AIManager* manager)
        : IFrameworkEventListener(0xFFFFFFFFu, 0), container_(container), manager_(manager)
    {
        CMListBase::PushBack(&container_->listeners, this);
    }
    ~Gizmos() override { FrameworkListenerList_Remove(&container_->listeners, this); }
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        if (type == kEventAIReset) {
            // A lift platform's cell beyond the map, at x 10 to 11.
            static const float p[4][4] = {{10, 0, 0, 1}, {10, 0, 1, 1}, {11, 0, 1, 1}, {11, 0, 0, 1}};
            cell = ConvexGraph_CreateNode(manager_, PolygonPoints{p[0], p[1], p[2], p[3]}, "Lift", 7);
            ++resets;
        } else if (type == kEventAILinksBuilding) {
            const float at[3] = {10.5f, 0.0f, 0.5f};
            locator = AIConvexLocatorHelper_Get()->CreateLocator(manager_, at, 0.5f, 1.0f, 0, "LiftCall", nullptr);
            const float from[3] = {-3.75f, 0.0f, -1.75f}, to[3] = {10.5f, 0.0f, 0.5f};
            ConvexNode* start = CellUnder(manager_, from);
            link = start && cell ? ConvexLink_Create(manager_, start, cell, from, to, 0.1f, 0.1f, 0, 0, 0, 0, 0) : nullptr;
        }
        return 1;
    }
    ConvexNode* cell = nullptr;
    AIConvexLocator* locator = nullptr;
    ConvexLink* link = nullptr;
    int resets = 0;

private:
    LevelContainer* container_;
    AIManager* manager_;
};

// The route from a to b, searched to the end; its items in order.
std::vector<AStarItem*> Route(AIManager* manager, const float* a, const float* b)
{
    SearchQuery query;
    std::copy(a, a + 3, query.startPosition);
    std::copy(b, b + 3, query.goalPosition);
    query.startNode = CellUnder(manager, a);
    query.goalNode = CellUnder(manager, b);
    query.radius = 0.1f;
    query.ownerId = 1;
    AIManager_SubmitQuery(manager, &query, 0);
    for (int i = 0; i < 1000 && query.state == kQuerySearching; ++i)
        SearchQuery_Process(&query, 1000.0f);
    std::vector<AStarItem*> items;
    if (query.state == kQueryFinished && query.result && query.result->route)
        for (AIRoutePoint* p = query.result->route->head; p; p = p->next)
            if (p->item)
                items.push_back(p->item);
    manager->queries[0].Unlink(&query);
    return items;
}

// What a graph holds, cell by cell in list order: corners, zones and every
// edge's kind, destination position in the list, flag word and cost.
std::vector<std::vector<float>> Describe(ConvexGraph* graph)
{
    std::vector<const ConvexNode*> order;
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        order.push_back(n);
    auto position = [&](const ConvexNode* n) {
        return float(std::find(order.begin(), order.end(), n) - order.begin());
    };
    std::vector<std::vector<float>> out;
    for (const ConvexNode* c : order) {
        ConvexNode* n = const_cast<ConvexNode*>(c);
        std::vector<float> d{float(n->vertexCount), float(n->zones)};
        for (int i = 0; i < n->vertexCount * 4; ++i)
            d.push_back(n->vertices[i]);
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            d.insert(d.end(), {float(e->Kind()), position(e->destination), float(e->required), e->GetCost(),
                               float(e->flags & (kEdgeMinWall | kEdgeMaxWall))});
            d.insert(d.end(), e->min, e->min + 3);
            d.insert(d.end(), e->max, e->max + 3);
        }
        out.push_back(d);
    }
    return out;
}

// Whether the route item crosses into the bottom strip (z -2 to -1), which
// runs under the wall through the bottom doorway.
bool IntoBottomStrip(const AStarItem* item)
{
    const ConvexEdge* e = static_cast<const ConvexEdge*>(item);
    return e->Kind() == kConvexEdge && e->min[2] <= -0.99f && e->max[2] <= -0.99f;
}

bool InDoorway(const AStarItem* item, float zLow, float zHigh)
{
    const ConvexEdge* e = static_cast<const ConvexEdge*>(item);
    return e->Kind() == kConvexEdge && e->min[2] >= zLow && e->max[2] >= zLow && e->min[2] <= zHigh &&
           e->max[2] <= zHigh && e->min[0] >= -0.01f && e->min[0] <= 1.01f;
}

TEST(AINavigationEndToEnd, GeneratedGraphWithGizmoPiecesAndAClosedDoorway)
{
    RyTimerInit();
    KineScene scene(64);
    KineScene* (*saved)(AIManager*) = gAIPhysicsSceneOf;
    gAIPhysicsSceneOf = LevelScene;
    gLevelScene = &scene;

    // 8 x 4 unit tiles (x -4 to 4, z -2 to 2); a wall 1.5 high along x 0 to 1
    // with doorways at z -2 to -1 and 1 to 2.
    auto* body = new RigidBody(MOTION_FIXED);
    auto* tiles = new TileMapGeom;
    tiles->SetGrid(8.0f, 4.0f, 8, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 8; ++x) {
            const float y = x == 4 && z != 0 && z != 3 ? 1.5f : 0.0f;
            tiles->SetCell(x, z, KineTileCell{{y, y, y, y}});
        }
    body->SetGeom(tiles);
    scene.AddEntity(body);

    ed::test::RegistryScope registry;
    ConvexEdge_DefineClass(registry.get());
    ConvexLink_DefineClass(registry.get());
    ConvexDynamicLink_DefineClass(registry.get());
    ConvexNode_DefineClass(registry.get());
    ConvexGraph_DefineClass(registry.get());
    constexpr int32_t kSlot = 12;
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    gLevelEditor.slots[kSlot].container = container;
    AIManager* manager = AIManager_Attach(container);
    manager->sceneIndex = kSlot;
    auto owned = std::make_unique<Gizmos>(container, manager);
    Gizmos& gizmos = *owned;
    ConvexGraph* graph = AIGraph_GenerateFromScene(manager, AIGraphGenerateParams{});
    ASSERT_NE(graph, nullptr);
    AIWorld_SetUpGraph(manager);

    // The gizmo's cell joined the graph, counted after the generated ones;
    // its locator stands on it and its link reaches it.
    ASSERT_NE(gizmos.cell, nullptr);
    EXPECT_EQ(gizmos.cell->graph, graph);
    EXPECT_EQ(gizmos.cell->index, graph->NodeCount() - 1);
    ASSERT_NE(gizmos.locator, nullptr);
    EXPECT_EQ(gizmos.locator->node, gizmos.cell);
    EXPECT_NE(gizmos.locator->attributes & kAIAutoCreated, 0u);
    ASSERT_NE(gizmos.link, nullptr);
    EXPECT_EQ(gizmos.link->destination, gizmos.cell);
    // Asked again with the same name, place and sizes, the locator is the
    // same object; moved, it is made anew.
    const float at[3] = {10.5f, 0.0f, 0.5f}, moved[3] = {10.5f, 0.0f, 0.9f};
    EXPECT_EQ(AIConvexLocatorHelper_Get()->CreateLocator(manager, at, 0.5f, 1.0f, 0, "LiftCall", nullptr),
              gizmos.locator);
    AIConvexLocator* again = AIConvexLocatorHelper_Get()->CreateLocator(manager, moved, 0.5f, 1.0f, 0, "LiftCall", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(manager->locators.count, 1u);
    again->flags |= 0x40; // kept wherever it is asked for
    EXPECT_EQ(AIConvexLocatorHelper_Get()->CreateLocator(manager, at, 0.5f, 1.0f, 0, "LiftCall", nullptr), again);

    // The graph through an edit-stream file and back: the same cells, edges
    // and flags (the gizmo's own pieces are not saved; set-up makes them).
    AIWorld_RemoveAutoCreated(manager, 7); // what set-up makes again
    gizmos.cell = nullptr;
    gizmos.link = nullptr;
    const std::vector<std::vector<float>> before = Describe(graph);
    ASSERT_GE(before.size(), 3u);
    ed::test::DataRoot files;
    {
        const uint32_t handle = RyFileOpen("level_ai.led", 1);
        ASSERT_NE(handle, 0u);
        EdFileOutputStream out(handle);
        EdSerialiseContext context;
        context.stream = &out;
        ASSERT_TRUE(ClassEditor_SerialiseAll(registry.get(), &context)) << context.error;
        RyFileClose(handle);
    }
    while (ConvexGraph* g = manager->graphs.First()) {
        manager->graphs.Unlink(g);
        delete g;
    }
    manager->setUp = 0;
    {
        const uint32_t handle = RyFileOpen("level_ai.led", 0);
        ASSERT_NE(handle, 0u);
        EdFileInputStream in(handle);
        const EdCreationContext creation{1, kSlot, 0};
        EdSerialiseContext context;
        context.stream = &in;
        context.creation = &creation;
        ClassObjectList list;
        EdStreamOwner owner{};
        ASSERT_TRUE(list.LoadFromStream(registry.get(), &owner, &context)) << context.error;
        RyFileClose(handle);
    }
    AIManager_RelinkEdges(manager);
    ASSERT_EQ(manager->graphs.count, 1u);
    graph = manager->graphs.First();
    EXPECT_EQ(Describe(graph), before);
    AIWorld_SetUpGraph(manager);
    ASSERT_NE(gizmos.cell, nullptr); // made again by the gizmo
    EXPECT_EQ(gizmos.cell->graph, graph);

    // From the top left to the top right the route takes the top doorway.
    const float from[3] = {-3.0f, 0.0f, 1.5f}, to[3] = {3.0f, 0.0f, 1.5f};
    std::vector<AStarItem*> route = Route(manager, from, to);
    ASSERT_FALSE(route.empty());
    bool top = false, bottom = false;
    for (AStarItem* item : route) {
        top = top || InDoorway(item, 1.0f, 2.0f);
        bottom = bottom || IntoBottomStrip(item);
    }
    EXPECT_TRUE(top);
    EXPECT_FALSE(bottom);

    // An edge group over the top doorway's edges, switched closed.
    EdgeGroup* gate = ConvexGraph_NewEdgeGroup(manager, 0, 0);
    gate->SetName("Gate");
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (InDoorway(e, 1.0f, 2.0f))
                gate->edges.push_back(e);
    ASSERT_FALSE(gate->edges.empty());
    ASSERT_GT(manager->routes.count, 0u); // the open route is cached
    EdgeGroupPacket closed;
    closed.mask = kEdgeFlagPermBlock;
    gate->Apply(&closed, nullptr);
    EXPECT_EQ(manager->routes.count, 0u); // the flag change dropped the cached route
    route = Route(manager, from, to);
    ASSERT_FALSE(route.empty());
    top = bottom = false;
    for (AStarItem* item : route) {
        top = top || InDoorway(item, 1.0f, 2.0f);
        bottom = bottom || IntoBottomStrip(item);
    }
    EXPECT_FALSE(top);
    EXPECT_TRUE(bottom); // round by the other doorway

    owned.reset();
    AIManager_Detach(container);
    gLevelEditor.slots[kSlot].container = nullptr;
    delete container;
    for (const char* n : {"ConvexEdge", "ConvexLink", "ConvexDynamicLink", "ConvexNode", "ConvexGraph"})
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), n));
    gAIPhysicsSceneOf = saved;
    gLevelScene = nullptr;
    scene.RemoveEntity(body);
    delete body;
}

} // namespace
