#include "gameapi/ai/AIGraphGenerate.h"

#include "gameapi/ai/AINavSettings.h"
#include "physics/ComplexGeom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// A tile map of 4 x 4 tiles over 8 x 8 units, the left half at height 0 and
// the right half at the given height.
void Halves(TileMapGeom* geom, float right)
{
    geom->SetGrid(8.0f, 8.0f, 4, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const float y = x < 2 ? 0.0f : right;
            geom->SetCell(x, z, KineTileCell{{y, y, y, y}});
        }
}

struct Counts {
    int edges = 0, links = 0;
};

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
    const float merge = gAINavSettings.polyMergeNormalCos;
    ConvexGraph* graph = AIGraph_Generate(&m, &geom, params);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->nodes.count, 1u);
    EXPECT_EQ(graph->nodes.First()->edges.count, 0u);
    EXPECT_EQ(gAINavSettings.polyMergeNormalCos, merge);

    // Cells outside the bounds get none.
    AIManager m2;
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
                EXPECT_EQ(e->required, 0x4u);
                EXPECT_EQ(e->attributes & 0x10000000u, 0u);
            }
    }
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

} // namespace
