/*
 * Runs the set-up, rebuild, editor load and clearing of a level's AI world on a real container and
 * manager, without a running level. The fixture lays out four unit cells in a row with six edges
 * between them, and most tests add placeables, drive the world through events or direct calls and
 * compare counts and pointers afterwards. A recorder on the container's listener list stands in
 * for the gizmos that answer events by making nodes and areas. Set-ups are often run twice, since
 * leftovers from the first round would only show in the second.
 */
#include "gameapi/ai/AIWorld.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using ai::test::SquareCell;

// Records the AI events posted to its container, and may act on them.
class Recorder : public IFrameworkEventListener {
public:
    // Puts itself at the end of the container's listener list and takes itself off in the
    // destructor, so it must go before the container does. As a local of a test body it does: the
    // fixture deletes the container later, in TearDown.
    explicit Recorder(LevelContainer* container) : IFrameworkEventListener(0xFFFFFFFFu, 0), container_(container)
    {
        CMListBase::PushBack(&container_->listeners, this);
    }
    ~Recorder() override { FrameworkListenerList_Remove(&container_->listeners, this); }
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        // Noted before the callback runs, so the codes stay in order even when the callback sets
        // off further events.
        codes.push_back(type);
        if (onEvent)
            onEvent(type, event);
        return 1;
    }
    std::vector<uint32_t> codes;
    std::function<void(uint32_t, FrameworkEventData*)> onEvent;

private:
    LevelContainer* container_;
};

// A level container with its AI manager and a row of unit cells joined both
// ways, the cells' editor ids their positions in the row.
class World : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = LevelContainer_Create("Level", nullptr);
        manager = AIManager_Attach(container);
        graph = new ConvexGraph;
        manager->graphs.Append(graph);
        for (int i = 0; i < 4; ++i) {
            ConvexNode* n = SquareCell(float(i), 0, 1);
            // The saved id equals the position in the row, which is what an edge's
            // destinationSaveIndex is matched against after an editor load.
            n->saveIndex = int16_t(i);
            graph->AddNode(n);
            cells.push_back(n);
        }
        // Three shared sides, each crossed both ways, make the six edges that later counts start
        // from.
        for (int i = 0; i + 1 < 4; ++i) {
            Join(i, i + 1);
            Join(i + 1, i);
        }
    }
    void TearDown() override
    {
        // The manager is detached while its container still exists; only then is the container
        // deleted.
        AIManager_Detach(container);
        delete container;
    }
    // A plain edge across the shared side, its ends in the order that puts
    // the owner on the positive side of (max - min) x up.
    ConvexEdge* Join(int from, int to)
    {
        ConvexEdge* e = new ConvexEdge;
        const float x = float(std::max(from, to));
        // Example: from cell 0 to cell 1 the side is at x 1 and runs from z 0 to z 1. The
        // direction (0, 0, 1) crossed with up gives (-1, 0, 0), which points at cell 0, the owner.
        // The way back runs from z 1 to z 0 and points at cell 1.
        const bool right = to > from;
        e->min[0] = e->max[0] = x;
        e->min[2] = right ? 0.0f : 1.0f;
        e->max[2] = right ? 1.0f : 0.0f;
        e->destination = cells[size_t(to)];
        e->destinationSaveIndex = int16_t(to);
        cells[size_t(from)]->AddEdge(e);
        return e;
    }
    // The locator is handed to the manager's list, and clearing the world deletes it; tests only
    // borrow the pointer.
    AIConvexLocator* Locator(float x, float z, float radius = 0.3f)
    {
        AIConvexLocator* l = new AIConvexLocator;
        const float p[3] = {x, 0.0f, z};
        l->SetPosition(p);
        l->radius = radius;
        manager->locators.Append(l);
        return l;
    }
    // Counts the edges that carry the given attribute bit; 0 counts them all.
    size_t CountEdges(uint32_t attributeBit = 0) const
    {
        size_t n = 0;
        for (ConvexNode* c = graph->nodes.First(); c; c = CSListHeader<ConvexNode>::Next(c))
            for (ConvexEdge* e = c->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                if (!attributeBit || (e->attributes & attributeBit))
                    ++n;
        return n;
    }

    LevelContainer* container = nullptr;
    AIManager* manager = nullptr;
    ConvexGraph* graph = nullptr;
    std::vector<ConvexNode*> cells;
};

} // namespace

TEST_F(World, TheManagerServesEightClassesAndNamesItself)
{
    EXPECT_EQ(manager->GetClassCount(), 8);
    EXPECT_EQ(manager->ClassCount(), 8);
    // The ids run from 0 to 7, so 8 is one past the end and -1 one before the start; both give 0.
    EXPECT_EQ(manager->GetClassId(8), 0);
    EXPECT_EQ(manager->GetClassId(-1), 0);
    EXPECT_STREQ(manager->GetName(), "AI Manager");
    EXPECT_EQ(manager->CreateObject(nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(manager->container, container);
    EXPECT_FLOAT_EQ(manager->searchBudget, 16.666666f);
}

TEST_F(World, SetUpPostsItsEventsInOrderAndOnlyOnceUntilARebuild)
{
    Recorder recorder(container);
    EXPECT_EQ(manager->HandleEvent(kEventLevelStarted, nullptr), 1);
    // The first comes from AIWorld_SetUpGraph itself, the second from the rebuilding of made
    // nodes, the last two from the link building around its work. The row has a single graph, so
    // each is posted once.
    const std::vector<uint32_t> setUp = {kEventAIRespawn, kEventAIReset, kEventAILinksBuilding, kEventAILinksBuilt};
    EXPECT_EQ(recorder.codes, setUp);
    EXPECT_EQ(manager->setUp, 1u);
    EXPECT_EQ(manager->edgeCount, 6u);
    EXPECT_GT(graph->lookupMode, 0);

    recorder.codes.clear();
    // The flag is already 1, so the set-up returns before it posts anything.
    manager->HandleEvent(kEventLevelStarted, nullptr);
    EXPECT_TRUE(recorder.codes.empty());
    manager->HandleEvent(kEventAIWorldRebuild, nullptr);
    EXPECT_EQ(recorder.codes, setUp);
    recorder.codes.clear();
    // A rebuild runs in full each time, not just the first.
    manager->HandleEvent(kEventAIWorldRebuild, nullptr);
    EXPECT_EQ(recorder.codes, setUp);

    // A reset empties the grid cells before the set-up fills them again.
    recorder.codes.clear();
    // Starts at a value that cannot pass for an empty grid, so the check fails if the event never
    // arrives.
    size_t listedDuringReset = 99;
    recorder.onEvent = [&](uint32_t code, FrameworkEventData*) {
        if (code == kEventAIRespawn) {
            listedDuringReset = 0;
            for (const auto& cell : graph->cells)
                listedDuringReset += cell.size();
        }
    };
    manager->HandleEvent(kEventAIWorldReset, nullptr);
    EXPECT_EQ(listedDuringReset, 0u);
    EXPECT_EQ(recorder.codes, setUp);
    // An event the manager has no use for is still answered with 1.
    EXPECT_EQ(manager->HandleEvent(0x12345, nullptr), 1);
}

TEST_F(World, SetUpTwiceLeavesOneCopyOfEverythingMadeByCode)
{
    Recorder recorder(container);
    // A gizmo makes one node and one area of its own at every set-up.
    const float corners[4][4] = {{10, 0, 10, 1}, {10, 0, 11, 1}, {11, 0, 11, 1}, {11, 0, 10, 1}};
    recorder.onEvent = [&](uint32_t code, FrameworkEventData*) {
        // The node is made during the reset event, after the previous round's made nodes have been
        // removed. Its corners lie far from the row, so it joins no cell and adds no edge to the
        // counts.
        if (code == kEventAIReset)
            ConvexGraph_CreateNode(manager, {corners[0], corners[1], corners[2], corners[3]}, "Lift", 0);
        if (code == kEventAILinksBuilding) {
            // Carries the mark of code-made objects, so the next round deletes it and the listener
            // makes another. With the unmarked area below, the count stays at 2.
            AIConvexArea* area = new AIConvexArea;
            area->attributes |= kAIAutoCreated;
            manager->areas.Append(area);
        }
    };
    manager->areas.Append(new AIConvexArea); // placed by hand: stays
    AIConvexLocatorSet* respawn = new AIConvexLocatorSet;
    // Lower case on purpose: the set-up looks for the name without regard to case.
    respawn->name = ShortString_Create("vecrespawn");
    manager->locatorSets.Append(respawn);
    AIConvexLocator* a = Locator(0.5f, 0.5f);
    AIConvexLocator* b = Locator(3.5f, 0.5f);
    AIConvexLocatorLink* jump = new AIConvexLocatorLink;
    jump->root = a;
    jump->destination = b;
    jump->cost = 7.9f;
    jump->capabilityFlags = 0x4;
    manager->links.Append(jump);
    AIConvexLocatorLink* border = new AIConvexLocatorLink;
    border->root = b;
    border->destination = a;
    border->editorFlags = 0x02;
    border->width = 2.0f;
    manager->links.Append(border);
    AIConvexLocatorLink* dangling = new AIConvexLocatorLink;
    // With no destination the link can make no edge, and its madeEdge must stay null.
    dangling->root = a;
    manager->links.Append(dangling);

    AIConvexLocatorSet_AddLocator(respawn, a);
    AIConvexLocatorSet_AddLocator(respawn, b);
    for (int round = 0; round < 2; ++round) {
        // Clearing the flag by hand is what lets the direct call run in full a second time.
        manager->setUp = 0;
        AIWorld_SetUpGraph(manager);
        EXPECT_EQ(manager->areas.count, 2u) << round;
        ASSERT_NE(manager->locatorGrid, nullptr);
        EXPECT_EQ(manager->locatorGrid->set, respawn);
        EXPECT_EQ(manager->locatorGrid->count, 2);
        EXPECT_EQ(a->node, cells[0]);
        EXPECT_EQ(b->node, cells[3]);
        // One edge for the jump and one for the border. With the row's six that makes eight, in
        // the first round and again in the second.
        EXPECT_EQ(CountEdges(kAIAutoCreated), 2u) << round;
        EXPECT_EQ(CountEdges(), 8u) << round;
        EXPECT_EQ(graph->nodes.count, 5u) << round;
        EXPECT_EQ(manager->edgeCount, 8u);
    }
    EXPECT_EQ(dangling->madeEdge, nullptr);

    // The jump became a link with the locators' ends and radii.
    ASSERT_NE(jump->madeEdge, nullptr);
    EXPECT_EQ(jump->madeEdge->Kind(), uint32_t(kConvexLink));
    EXPECT_EQ(jump->madeEdge->source, cells[0]);
    EXPECT_EQ(jump->madeEdge->destination, cells[3]);
    // The cost of 7.9 is cut to a whole number, not rounded.
    EXPECT_EQ(jump->madeEdge->GetCost(), 7.0f);
    EXPECT_EQ(jump->madeEdge->required & 0x4, 0x4u);
    EXPECT_FLOAT_EQ(static_cast<ConvexLink*>(jump->madeEdge)->rootRadius, 0.3f);

    // The 0x02 link became a border as long as its width, centred on its
    // root locator and across the link's direction.
    ConvexEdge* e = border->madeEdge;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Kind(), uint32_t(kConvexEdge));
    EXPECT_EQ(e->source, cells[3]);
    EXPECT_EQ(e->destination, cells[0]);
    // The link runs along x, so its border runs along z. It reaches beyond the unit cell on both
    // sides, because its length comes from the link's width and not from the cell.
    EXPECT_NEAR(std::hypot(e->max[0] - e->min[0], e->max[2] - e->min[2]), 2.0f, 1e-5f);
    EXPECT_NEAR(0.5f * (e->min[0] + e->max[0]), 3.5f, 1e-5f);
    EXPECT_NEAR(0.5f * (e->min[2] + e->max[2]), 0.5f, 1e-5f);
    EXPECT_NEAR(e->min[0], e->max[0], 1e-5f);
}

// A box of the AI world round c with half sizes h.
Grouper* Box(AIManager* m, const float* c, const float* h, uint32_t rules, const char* name)
{
    // The half sizes stand on the diagonal and the centre in the last row. The manager's list
    // takes the box over.
    auto* g = new Grouper;
    const float mat[16] = {h[0], 0, 0, 0, 0, h[1], 0, 0, 0, 0, h[2], 0, c[0], c[1], c[2], 1};
    g->SetMatrix(mat);
    g->rules = rules;
    g->SetName(name);
    m->groupers.Append(g);
    return g;
}

// The first edge that leads from one cell to the other, or null when there is none. Edges made
// from links count as well.
ConvexEdge* EdgeTo(ConvexNode* from, const ConvexNode* to)
{
    for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->destination == to)
            return e;
    return nullptr;
}

TEST_F(World, SetUpCleansCellsRegroupsAndAttachesEveryPlaceable)
{
    // Cell 1's first corner is doubled: the clean-up drops the copy.
    const float doubled[20] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 2, 0, 1, 1, 2, 0, 0, 1};
    cells[1]->SetVertices(doubled, 5);
    // Named cells make their groups; groups from before the set-up go.
    cells[0]->groupName = ShortString_Create("Ramp");
    // Differs from the name above only in case, and both cells have to land in one group.
    cells[2]->groupName = ShortString_Create("ramp");
    NodeGroup* stale = new NodeGroup;
    stale->SetName("Stale");
    manager->nodeGroups.Append(stale);
    EdgeGroup* old = ConvexGraph_NewEdgeGroup(manager, 0, 0);
    old->SetName("Old");
    // A door box over the border at x 2 groups its edges; a blocking box
    // over the border at x 3 closes them.
    const float door[3] = {2, 0, 0.5f}, wall[3] = {3, 0, 0.5f}, half[3] = {0.1f, 1, 1};
    Box(manager, door, half, kGrouperEdgeGroup, "Door");
    Box(manager, wall, half, kGrouperBlocksEdges, "Wall");
    // A spawner over cell 2, two creatures a row: position 1 stands on cell
    // 1, position 2 (a row behind) off the graph.
    AIConvexCreature* spawner = new AIConvexCreature;
    spawner->position[0] = 2.5f;
    spawner->position[2] = 0.5f;
    spawner->creaturesPerRow = 2;
    // The bit of position 2 starts out set, so the check below can see the set-up clear it.
    // Positions 0 and 1 stand on cells, which leaves 0x3.
    spawner->groupValid = 0x4;
    manager->spawners.Append(spawner);
    // A locator on a cell of its own, and one a little above the floor
    // that asks to be put onto it.
    AIConvexLocator* own = Locator(0.5f, 0.5f, 0.25f);
    own->flags = 0x10;
    own->SetName("Perch");
    AIConvexLocator* lifted = Locator(1.5f, 0.5f);
    const float above[3] = {1.5f, 0.05f, 0.5f};
    lifted->SetPosition(above);
    lifted->flags = 0x01;
    // A gizmo adds a ledge beside cell 3 and files it in its own group.
    Recorder recorder(container);
    // The ledge shares the side at x 4 with cell 3, which is what allows the two to be joined.
    const float ledge[4][4] = {{4, 0, 0, 1}, {4, 0, 1, 1}, {5, 0, 1, 1}, {5, 0, 0, 1}};
    ConvexNode* made = nullptr;
    recorder.onEvent = [&](uint32_t code, FrameworkEventData*) {
        if (code != kEventAIReset)
            return;
        // Assigned anew in each round, since the set-up deletes the node of the round before. The
        // checks below must use this pointer and not a saved one.
        made = ConvexGraph_CreateNode(manager, {ledge[0], ledge[1], ledge[2], ledge[3]}, "LedgeyLedgington", 0);
        ConvexGraph_AddToNodeGroup(manager, "AllLedgeNodes", made);
    };

    for (int round = 0; round < 2; ++round) {
        manager->setUp = 0;
        AIWorld_SetUpGraph(manager);
        EXPECT_EQ(cells[1]->vertexCount, 4) << round;
        EXPECT_EQ(AIManager_FindNodeGroup(manager, "Stale"), nullptr);
        // One group for the two ramp cells and one filed by the listener. The listener's group
        // lives because the old groups are deleted before the reset event goes out.
        EXPECT_EQ(manager->nodeGroups.count, 2u) << round;
        NodeGroup* ramp = AIManager_FindNodeGroup(manager, "RAMP");
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(ramp->nodes, (std::vector<ConvexNode*>{cells[0], cells[2]})) << round;
        NodeGroup* ledges = AIManager_FindNodeGroup(manager, "AllLedgeNodes");
        ASSERT_NE(ledges, nullptr);
        EXPECT_EQ(ledges->nodes, std::vector<ConvexNode*>{made});

        // The ledge is joined to cell 3 both ways.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->graph, graph);
        EXPECT_NE(EdgeTo(made, cells[3]), nullptr) << round;
        EXPECT_NE(EdgeTo(cells[3], made), nullptr) << round;

        EXPECT_EQ(AIManager_FindEdgeGroup(manager, "Old"), nullptr);
        EXPECT_EQ(manager->edgeGroups.count, 1u) << round;
        EdgeGroup* doorGroup = AIManager_FindEdgeGroup(manager, "door");
        ASSERT_NE(doorGroup, nullptr);
        // The edges are expected in the order of the node list: the one out of cell 1 first, then
        // the one out of cell 2.
        EXPECT_EQ(doorGroup->edges, (std::vector<ConvexEdge*>{EdgeTo(cells[1], cells[2]), EdgeTo(cells[2], cells[1])}));
        for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
                // Exact comparison works here, since 3 has an exact float value and the corners
                // were written as such. Both directions across that border must be closed, and no
                // other edge.
                const bool atWall = e->min[0] == 3.0f && e->max[0] == 3.0f;
                EXPECT_EQ((e->required & kEdgeFlagPermBlock) != 0, atWall) << round;
            }

        EXPECT_EQ(spawner->node, cells[2]);
        EXPECT_EQ(spawner->groupValid & 0x7u, 0x3u) << round;

        // The perch stands on its own cell, made once per set-up.
        ASSERT_NE(own->node, nullptr);
        // The locator stands over cell 0, yet it must be attached to the cell made for it.
        EXPECT_NE(own->node, cells[0]);
        EXPECT_STREQ(ShortString_Text(own->node->name), "Perch_loc_node");
        EXPECT_NE(own->node->attributes & kAIAutoCreated, 0u);
        EXPECT_EQ(own->node->vertexCount, 4);
        EXPECT_EQ(lifted->node, cells[1]);
        float p[3];
        lifted->GetPosition(p);
        EXPECT_FLOAT_EQ(p[1], 0.0f);
        // The four cells of the row, the ledge and the perch's own cell.
        EXPECT_EQ(graph->nodes.count, 6u) << round;
    }
}

TEST_F(World, ALinkWithoutTheBorderBitClosesOrOpensTheDirectEdges)
{
    AIConvexLocator* a = Locator(0.5f, 0.5f);
    AIConvexLocator* b = Locator(1.5f, 0.5f);
    AIConvexLocatorLink* link = new AIConvexLocatorLink;
    link->root = a;
    link->destination = b;
    link->editorFlags = 0x01;
    manager->links.Append(link);
    AIWorld_SetUpGraph(manager);
    // The row gives cell 0 a single edge, and it was added before any link was built. It is not
    // marked as made by code, so the pointer stays good through the rebuild.
    ConvexEdge* direct = cells[0]->edges.First();
    ASSERT_EQ(direct->destination, cells[1]);
    EXPECT_NE(direct->required & kEdgeFlagPermBlock, 0u);
    // Without bit 0 the same link has to lift the block on the next rebuild.
    link->editorFlags = 0;
    manager->HandleEvent(kEventAIWorldRebuild, nullptr);
    EXPECT_EQ(direct->required & kEdgeFlagPermBlock, 0u);
}

// The level's container counts as loaded on any of the framework manager's
// lists: the active one, where a playing level's container is, or the others.
TEST_F(World, AnEditorDataLoadRelinksTheGraphOfAContainerTheManagerHoldsActiveOrNot)
{
    ry::test::FrameworkGlobalsKept kept;
    LevelContainerManager containers;
    for (CSListHeader<LevelContainer>* list : {&containers.active, &containers.others}) {
        ConvexEdge* first = cells[0]->edges.First();
        // The saved target id stays in place, and the relinking has to find cell 1 again from that
        // alone.
        first->destination = nullptr;
        list->Append(container);
        manager->HandleEvent(kEventEditorDataLoadEnd, nullptr);
        // Taken off again, because the next round puts the container on the other list and the
        // fixture deletes it at the end.
        list->Unlink(container);
        EXPECT_EQ(first->destination, cells[1]) << (list == &containers.active ? "active" : "other");
    }
}

TEST_F(World, AnEditorDataLoadRelinksAndTurnsPlainEdges)
{
    ry::test::FrameworkGlobalsKept kept;
    LevelContainerManager containers;
    // A load for a container the framework does not list changes nothing.
    ConvexEdge* first = cells[0]->edges.First();
    first->destination = nullptr;
    manager->HandleEvent(kEventEditorDataLoadEnd, nullptr);
    EXPECT_EQ(first->destination, nullptr);

    containers.containers.Append(container);
    AIConvexLocator* placed = Locator(2.5f, 0.5f);
    AIConvexCreature* spawner = new AIConvexCreature;
    spawner->position[0] = 1.5f;
    spawner->position[2] = 0.5f;
    manager->spawners.Append(spawner);
    // Turn two edges the wrong way round and give one a target id nobody has.
    ConvexEdge* turned = cells[1]->edges.First();
    // Swapping the z values reverses the side, so the owner is now on its negative side. The load
    // has to swap the ends back, and the wall mark must move with its end: set at the minimum
    // here, it is expected at the maximum below.
    std::swap(turned->min[2], turned->max[2]);
    turned->flags |= kEdgeMinWall;
    ConvexEdge* orphan = cells[3]->edges.First();
    orphan->destinationSaveIndex = 77;
    manager->HandleEvent(kEventEditorDataLoadEnd, nullptr);
    containers.containers.Unlink(container);

    EXPECT_EQ(first->destination, cells[1]);
    // No node has the id 77, so the edge stays in the graph without a target until a set-up
    // deletes it.
    EXPECT_EQ(orphan->destination, nullptr);
    // The placeables stand on the loaded cells.
    EXPECT_EQ(placed->node, cells[2]);
    EXPECT_EQ(spawner->node, cells[1]);
    EXPECT_EQ(turned->flags & (kEdgeMinWall | kEdgeMaxWall), kEdgeMaxWall);
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            float owner[3];
            n->GetPosition(owner);
            const float d[3] = {e->max[0] - e->min[0], e->max[1] - e->min[1], e->max[2] - e->min[2]};
            const float v[3] = {owner[0] - e->min[0], owner[1] - e->min[1], owner[2] - e->min[2]};
            // The product of (max - min) x up with the way from the edge's start to its owner. It
            // must not be negative for any edge in the graph, turned or not.
            EXPECT_GE(-d[2] * v[0] + d[0] * v[2], 0.0f);
        }
    // The orphan goes at the next set-up.
    AIWorld_SetUpGraph(manager);
    for (ConvexEdge* e = cells[3]->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        EXPECT_NE(e, orphan);
    // The six edges of the row less the orphan.
    EXPECT_EQ(CountEdges(), 5u);
}

TEST_F(World, ClearingEmptiesEveryListAndCanRunTwice)
{
    Recorder recorder(container);
    Locator(0.5f, 0.5f);
    manager->areas.Append(new AIConvexArea);
    manager->behaviours.Append(AIBehaviour_Create(4));
    // Lives on the stack, so the clearing may unlink it but must never delete it.
    SearchQuery queued;
    manager->queries[1].Append(&queued);
    AIWorld_SetUpGraph(manager);
    recorder.codes.clear();
    AIWorld_ClearGraph(manager, 1);
    // The second call finds every list empty and is told not to post, so the recorder holds the
    // one event from the first.
    AIWorld_ClearGraph(manager, 0);
    EXPECT_EQ(recorder.codes, std::vector<uint32_t>{kEventAIRespawn});
    EXPECT_EQ(manager->graphs.count, 0u);
    EXPECT_EQ(manager->locators.count, 0u);
    EXPECT_EQ(manager->areas.count, 0u);
    EXPECT_EQ(manager->behaviours.count, 0u);
    EXPECT_EQ(manager->edgeCount, 0u);
    // Queued queries are their requesters': unlinked, not deleted.
    EXPECT_EQ(manager->queries[1].count, 0u);
    EXPECT_EQ(queued.state, kQuerySearching);
}

TEST(AIBehaviours, NamesAndThePathTimer)
{
    const char* names[] = {"Path To Target", "Direct To Target", "Wander", "Circle Target", "Retreat"};
    // The names are listed from kind 2 on, hence the offset. Kind 1 yields no behaviour at all.
    for (int kind = 2; kind <= 6; ++kind) {
        AIBehaviour* b = AIBehaviour_Create(kind);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->GetName(), names[kind - 2]);
        // A null brain is refused with 0 and not followed.
        EXPECT_EQ(b->Steer(nullptr), 0);
        delete b;
    }
    EXPECT_EQ(AIBehaviour_Create(1), nullptr);
    PathToTarget path;
    path.timer = 0.02f;
    const float dt = 0.05f;
    path.Update(&dt);
    // 0.02 less 0.05 gives -0.03. The timer is then past zero, and the second update leaves it
    // where it is.
    EXPECT_NEAR(path.timer, -0.03f, 1e-6f);
    path.Update(&dt);
    EXPECT_NEAR(path.timer, -0.03f, 1e-6f);
}

TEST(AIGraphPlaceables, AGraphMadeInASlotWithAManagerIsNamedAndListed)
{
    const int32_t slot = 17;
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    // Hung into the editor's slot table by hand, so that the creation context can lead from the
    // slot number to this container. The manager is not attached beforehand; the test picks it up
    // from the container after the create call.
    gLevelEditor.slots[slot].container = container;
    const EdCreationContext inSlot{1, slot, 0};
    auto* graph = static_cast<ConvexGraph*>(ConvexGraphHelper_Get()->CreateObject(nullptr, 0, 0, 0, &inSlot));
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(ShortString_Text(graph->name), "Graph_000");
    AIManager* manager = container->aiManager;
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(graph->manager, manager);
    EXPECT_EQ(manager->graphs.First(), graph);

    // No container was put into this slot, so the graph gets neither manager nor name. It is on no
    // list, and the test has to delete it itself.
    const EdCreationContext outside{1, 120, 0};
    auto* loose = static_cast<ConvexGraph*>(ConvexGraphHelper_Get()->CreateObject(nullptr, 0, 0, 0, &outside));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->manager, nullptr);
    EXPECT_EQ(loose->name, nullptr);
    EXPECT_EQ(manager->graphs.count, 1u);
    delete loose;

    AIManager_Detach(container);
    // Cleared before the container is deleted, so that the global table is not left with a dead
    // pointer for later tests.
    gLevelEditor.slots[slot].container = nullptr;
    delete container;
}

TEST_F(World, AnEdgeAddedWhileTheWorldRunsIsNumberedOnTheFifthFrame)
{
    AIWorld_SetUpGraph(manager);
    // No request may be left over here, or the frame count below would not start from the new
    // edge.
    EXPECT_EQ(graph->rebuildRequest, 0u); // set-up numbered everything
    const size_t numbered = graph->searchArea.search.records.size();
    EXPECT_EQ(numbered, CountEdges() + 2);

    auto frame = [&] {
        ThingProcessData data;
        data.frameTime = 1.0f / 30.0f;
        manager->Update(&data, nullptr, 0);
    };
    ConvexLink* late = new ConvexLink;
    late->destination = cells[3];
    cells[0]->AddEdge(late);
    EXPECT_EQ(late->id, -1); // no search record yet
    // On a world that is set up, adding an edge only asks for a renumbering, which then waits for
    // the frames to pass.
    EXPECT_EQ(graph->rebuildRequest, 1u);
    frame();
    frame();
    // A second edge joins the pending request: the count goes on.
    ConvexEdge* later = new ConvexEdge;
    later->destination = cells[1];
    cells[2]->AddEdge(later);
    // Two frames have passed, and the new edge has not set the count back. It will be numbered
    // together with the first.
    EXPECT_EQ(graph->rebuildFrames, 2u);
    // A search under way holds pointers into the records about to move.
    SearchContext& search = graph->searchArea.search;
    // Fakes a search in the middle of its work, with its open list pointing at the first record.
    // The rebuild adds records and may move them all, so it has to end the search and empty that
    // list.
    search.inProgress = 1;
    search.ownerId = 7;
    search.open.push_back(&search.records[0]);
    frame();
    frame();
    // Four frames are not enough; the fifth does the work.
    EXPECT_EQ(late->id, -1);
    EXPECT_EQ(graph->rebuildFrames, 4u);
    frame();
    EXPECT_GE(late->id, 0);
    EXPECT_GE(later->id, 0);
    EXPECT_NE(late->id, later->id);
    // The two more records are those of the two late edges.
    EXPECT_EQ(search.records.size(), numbered + 2);
    EXPECT_EQ(search.inProgress, 0); // started again by its query
    EXPECT_TRUE(search.open.empty());
    EXPECT_EQ(graph->rebuildRequest, 0u);
    EXPECT_EQ(graph->rebuildFlag, 0u);
    frame();
    // With no request pending, a further frame does not count.
    EXPECT_EQ(graph->rebuildFrames, 0u);
}

TEST_F(World, EdgesAddedBeforeTheWorldIsSetUpWaitForTheSetUp)
{
    ConvexEdge* e = new ConvexEdge;
    e->destination = cells[0];
    cells[3]->AddEdge(e);
    // Before the first set-up an added edge asks for nothing, since the set-up numbers every edge
    // anyway.
    EXPECT_EQ(graph->rebuildRequest, 0u);
    AIWorld_SetUpGraph(manager);
    EXPECT_GE(e->id, 0);
}
