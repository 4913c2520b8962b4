/*
 * Builds small tile maps with known heights, generates a graph from each and checks the cells and
 * joins that come out. The map builders lay out height by x alone, so a cell can be picked by its
 * x position and joins counted per direction. Two tests swap global function pointers, the cell
 * class hook and the physics scene lookup, and must put them back because later tests share them.
 * The polygon-merge cosine in gAIProperties is shared too, and is compared before and after
 * generation.
 */
#include "gameapi/ai/AIGraphGenerate.h"

#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIProperties.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A tile map of 4 x 4 tiles over 8 x 8 units, the left half at height 0 and
// the right half at the given height.
void Halves(TileMapGeom* geom, float right)
{
    // Four tiles over 8 units make tiles of 2 units and cells of 1 unit. The grid is centred on
    // the origin, so the two halves meet at x = 0.
    geom->SetGrid(8.0f, 8.0f, 4, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const float y = x < 2 ? 0.0f : right;
            geom->SetCell(x, z, KineTileCell{{y, y, y, y}});
        }
}

// What Joins finds in one direction: plain edges and links are kept apart, because a step gives
// one edge while a jump gives a link per border cell.
struct Counts {
    int edges = 0, links = 0;
};

// Only the list of the first cell is walked, so Joins(a, b) and Joins(b, a) can differ. An edge of
// a kind other than kConvexLink is counted as a plain edge.
Counts Joins(ConvexNode* from, ConvexNode* to)
{
    Counts c;
    for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->destination == to)
            (e->Kind() == kConvexLink ? c.links : c.edges)++;
    return c;
}

TEST(AIGraphGeneration, AFlatMapIsOneCell)
{
    AIManager m;
    TileMapGeom geom;
    Halves(&geom, 0.0f);
    AIGraphGenerateParams params;
    const float bounds[4] = {-4, -4, 4, 4};
    std::memcpy(params.bounds, bounds, sizeof bounds);
    // Remembered before the run, to check that the generator gives the setting back.
    const float merge = gAIProperties.polyMergeNormalCos;
    ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->nodes.count, 1u);
    EXPECT_EQ(graph->nodes.First()->edges.count, 0u);
    EXPECT_EQ(gAIProperties.polyMergeNormalCos, merge);

    // Cells outside the bounds get none.
    AIManager m2;
    // With the maximum x at 0, the cell centres from -3.5 to -0.5 are kept, so the centre of the
    // one remaining cell must lie at a negative x.
    const float left[4] = {-4, -4, 0, 4};
    std::memcpy(params.bounds, left, sizeof left);
    ConvexGraph* half = AIGraph_Generate(&m2, &geom, params);
    ASSERT_EQ(half->nodes.count, 1u);
    float c[3];
    half->nodes.First()->GetCentre(c);
    EXPECT_LT(c[0], 0.0f);
    EXPECT_EQ(AIGraph_Generate(nullptr, &geom, params), nullptr);
}

TEST(AIGraphGeneration, StepsJumpsAndWalls)
{
    struct Case {
        float height;
        int upEdges, upLinks, downEdges;
    };
    // 8 border cells a side; stepping down is a plain step.
    for (const Case& k : {Case{0.05f, 1, 0, 1}, Case{0.2f, 0, 8, 1}, Case{0.6f, 0, 0, 1}}) {
        SCOPED_TRACE(k.height);
        AIManager m;
        TileMapGeom geom;
        Halves(&geom, k.height);
        AIGraphGenerateParams params;
        params.jumpLinkFlags = 0x4;
        ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
        ASSERT_EQ(graph->nodes.count, 2u);
        // The test doesn't rely on the order of the cells in the graph: the one whose centre lies
        // at positive x is the raised half, and the two are swapped if it came first.
        ConvexNode* low = graph->nodes.First();
        ConvexNode* high = CSListHeader<ConvexNode>::Next(low);
        float c[3];
        low->GetCentre(c);
        if (c[0] > 0.0f)
            std::swap(low, high);
        const Counts up = Joins(low, high), down = Joins(high, low);
        EXPECT_EQ(up.edges, k.upEdges);
        EXPECT_EQ(up.links, k.upLinks);
        EXPECT_EQ(down.edges, k.downEdges);
        EXPECT_EQ(down.links, 0);
        for (ConvexEdge* e = low->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->Kind() == kConvexLink) {
                // The whole word is compared, so a generated link may require nothing beyond the
                // given flags. The attribute bit tested next is the one ConvexLink_Create sets on
                // its links, and generated links must not carry it.
                EXPECT_EQ(e->required, 0x4u);
                EXPECT_EQ(e->attributes & 0x10000000u, 0u);
            }
    }
    // The same 0.2 step that gave 8 links above must give none when the flags are -1.
    AIManager m;
    TileMapGeom geom;
    Halves(&geom, 0.2f);
    AIGraphGenerateParams params;
    params.jumpLinkFlags = -1;
    ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            EXPECT_NE(e->Kind(), kConvexLink);
}

// Columns of unit tiles (8 x 8 over 8 units, cells half a unit) at the
// given heights, x tile by x tile.
void Columns(TileMapGeom* geom, const float (&heights)[8])
{
    // Tile x covers x - 4 to x - 3 in world units; tile 3, for example, lies between -1 and 0.
    geom->SetGrid(8.0f, 8.0f, 8, 8);
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            geom->SetCell(x, z, KineTileCell{{heights[x], heights[x], heights[x], heights[x]}});
}

// Finds the first cell whose extent along x holds the position. Depth is ignored, which is enough
// for maps that vary along x only. Both comparisons are strict, so a position right on a shared
// border belongs to neither cell; callers ask for one well inside. Null if no cell covers it.
ConvexNode* NodeOver(ConvexGraph* graph, float x)
{
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n)) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < n->vertexCount; ++i) {
            // Vertices are stored four floats apart, with x first.
            lo = std::min(lo, n->vertices[4 * i]);
            hi = std::max(hi, n->vertices[4 * i]);
        }
        if (x > lo && x < hi)
            return n;
    }
    return nullptr;
}

TEST(AIGraphGeneration, DropLinksCrossAPitToLowerGround)
{
    // Ground at 0 (x -4 to -1), a pit at -1 (x -1 to 0), lower ground at -0.6.
    AIManager m;
    TileMapGeom geom;
    Columns(&geom, {0, 0, 0, -1, -0.6f, -0.6f, -0.6f, -0.6f});
    AIGraphGenerateParams params;
    params.jumpLinkFlags = 0x4;
    ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
    ConvexNode* high = NodeOver(graph, -2.0f);
    ConvexNode* pit = NodeOver(graph, -0.5f);
    ConvexNode* low = NodeOver(graph, 2.0f);
    ASSERT_TRUE(high && pit && low);
    EXPECT_NE(high, pit);
    // One drop link a row of cells (16 rows) from the ledge over the pit.
    EXPECT_EQ(Joins(high, low).links, 16);
    EXPECT_EQ(Joins(low, high).links, 0); // 0.6 up is beyond a jump
    for (ConvexEdge* e = high->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->Kind() == kConvexLink && e->destination == low) {
            // The ledge cell spans -1.5 to -1, so its centre is -1.25, and 0.075 less gives
            // -1.325. The landing cell spans 0 to 0.5, with its centre at 0.25.
            EXPECT_NEAR(e->min[0], -1.325f, 1e-4f); // the ledge cell's centre, moved back 0.075
            EXPECT_NEAR(e->max[0], 0.25f, 1e-4f);   // the first cell of the lower ground
            EXPECT_NEAR(e->max[1], -0.6f, 1e-4f);
            EXPECT_EQ(e->required, 0x4u);
            EXPECT_EQ(e->attributes & 0x10000000u, 0u);
        }
    // Without jump-link flags no drop links either.
    AIManager m2;
    params.jumpLinkFlags = -1;
    ConvexGraph* none = AIGraph_Generate(&m2, &geom, params);
    EXPECT_EQ(Joins(NodeOver(none, -2.0f), NodeOver(none, 2.0f)).links, 0);
}

// Cell centres lie at odd quarters here, so none falls on a limit: from 2.25 up a cell is class 3,
// from -3.25 down class 2, and those between stay open.
int32_t ClassByX(float* x, float*, float*)
{
    return *x > 2.0f ? 3 : *x < -3.0f ? 2 : 0;
}

TEST(AIGraphGeneration, GameClassesOfCells)
{
    int32_t (*saved)(float*, float*, float*) = gAIGraphCellClassHook;
    gAIGraphCellClassHook = ClassByX;
    AIManager m;
    TileMapGeom geom;
    Columns(&geom, {0, 0, 0, 0, 0, 0, 0, 0});
    AIGraphGenerateParams params;
    ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
    // Put back before the first ASSERT, because a failing ASSERT leaves the function at once and
    // the hook would stay in place for the tests after it.
    gAIGraphCellClassHook = saved;
    ConvexNode* open = NodeOver(graph, 0.0f);
    ConvexNode* own = NodeOver(graph, 3.0f);
    ASSERT_TRUE(open && own);
    EXPECT_NE(open, own);                      // class 3: cells of its own
    EXPECT_EQ(NodeOver(graph, -3.5f), nullptr); // class 2: none
    EXPECT_EQ(graph->nodes.count, 2u);
    EXPECT_EQ(Joins(open, own).edges + Joins(own, open).edges, 0); // no plain edges in or out
}

// The lookup is a plain function pointer and can't capture anything, so the scene of the test
// reaches it through this global.
KineScene* gGenerationScene = nullptr;
KineScene* GenerationScene(AIManager*) { return gGenerationScene; }

TEST(AIGraphGeneration, RegeneratesFromThePhysicsScene)
{
    KineScene scene(64);
    KineScene* (*saved)(AIManager*) = gAIPhysicsSceneOf;
    gAIPhysicsSceneOf = GenerationScene;
    gGenerationScene = &scene;
    AIManager m;
    AIGraphGenerateParams params;
    // No tile map: nothing is made, and the old graphs are gone.
    m.graphs.Append(new ConvexGraph);
    // The old graph must go even though there is nothing to build a new one from.
    EXPECT_EQ(AIGraph_Regenerate(&m, params), nullptr);
    EXPECT_EQ(m.graphs.count, 0u);

    auto* body = new RigidBody(MOTION_FIXED);
    auto* tiles = new TileMapGeom;
    Columns(tiles, {0, 0, 0, 0, 0, 0, 0, 0});
    body->SetGeom(tiles);
    body->SetPosition(KineVec(10.0f, 1.0f, 0.0f));
    scene.AddEntity(body);
    const float merge = gAIProperties.polyMergeNormalCos;
    ConvexGraph* first = AIGraph_Regenerate(&m, params);
    ASSERT_NE(first, nullptr);
    // The second run deletes the graph that first points to, so first must not be read from here
    // on.
    ConvexGraph* graph = AIGraph_Regenerate(&m, params);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(m.graphs.count, 1u); // the first one was replaced
    EXPECT_EQ(gAIProperties.polyMergeNormalCos, merge);
    ASSERT_EQ(graph->nodes.count, 1u);
    float c[3];
    graph->nodes.First()->GetCentre(c);
    EXPECT_NEAR(c[0], 10.0f, 1e-4f); // placed by the body
    EXPECT_NEAR(c[1], 1.0f, 1e-4f);
    gAIPhysicsSceneOf = saved;
    gGenerationScene = nullptr;
    // The scene is destroyed at the end of the function, after the body, so the body has to leave
    // it before being deleted.
    scene.RemoveEntity(body);
    delete body;
}

} // namespace
