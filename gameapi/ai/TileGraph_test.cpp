/*
 * Checks the tile functions on small hand-set maps: the height tolerance for joining tiles, the
 * split of a tile into sub-cell corners, and the cutting of regions into rectangles. Each test
 * builds its own geometry and builder, so none relies on another having run.
 */
#include "gameapi/ai/TileGraph.h"

#include "physics/ComplexGeom.h"

#include <gtest/gtest.h>

TEST(TileGraph, NeighbouringTilesJoinWhenTheirSharedCornersAgree)
{
    TileMapGeom geom;
    geom.SetGrid(4.0f, 4.0f, 2, 2);
    TileGraphBuilder builder;
    // The steps 0.0002 and 0.00005 lie on either side of the 0.0001 tolerance.
    struct Case {
        float step;
        bool joined;
    } cases[] = {{0.0002f, false}, {0.00005f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        geom.SetCell(0, 0, KineTileCell{{1, 1, 1, 1}});
        // Corners 0 and 1 touch tile (0, 0); the heights of 2 are on the far edge and must not
        // affect the answer.
        geom.SetCell(1, 0, KineTileCell{{1 + c.step, 1 + c.step, 2, 2}});
        geom.SetCell(0, 1, KineTileCell{{1, 5, 5, 1}});
        EXPECT_EQ(TileGraph_TilesJoined(&builder, &geom, 0, 0, 1, 0), c.joined) << c.step;
        EXPECT_EQ(TileGraph_TilesJoined(&builder, &geom, 1, 0, 0xFFFF, 0), c.joined) << c.step;
        EXPECT_TRUE(TileGraph_TilesJoined(&builder, &geom, 0, 0, 0, 1));
        EXPECT_TRUE(TileGraph_TilesJoined(&builder, &geom, 0, 1, 0, 0xFFFF));
    }
    // Diagonal steps never join; sub-cells of one tile always do.
    EXPECT_FALSE(TileGraph_TilesJoined(&builder, &geom, 0, 0, 1, 1));
    builder.subdivisionShift = 1;
    geom.SetCell(1, 0, KineTileCell{{9, 9, 9, 9}});
    EXPECT_TRUE(TileGraph_TilesJoined(&builder, &geom, 0, 0, 1, 0));
    // Going from sub-cell 1 to 2 crosses from tile 0 to tile 1, where heights 1 and 9 meet.
    EXPECT_FALSE(TileGraph_TilesJoined(&builder, &geom, 1, 0, 1, 0));
}

TEST(TileGraph, SubCellCornersSplitTheTile)
{
    TileMapGeom geom;
    geom.SetGrid(4.0f, 4.0f, 2, 2); // tiles 2 x 2, the map centred on the origin
    geom.SetCell(1, 1, KineTileCell{{0, 2, 2, 0}});
    TileGraphBuilder builder;
    builder.subdivisionShift = 1;
    // Element 13 is the y translation, so the corners come out 10 higher.
    builder.world[13] = 10.0f;
    float c[4][4];
    TileGraph_CellCorners(&builder, &geom, 3, 2, c[0], c[1], c[2], c[3]);
    // Sub-cell (1, 0) of tile (1, 1): x from 1 to 2, z from 0 to 1.
    EXPECT_FLOAT_EQ(c[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c[0][2], 0.0f);
    EXPECT_FLOAT_EQ(c[2][0], 2.0f);
    EXPECT_FLOAT_EQ(c[2][2], 1.0f);
    EXPECT_FLOAT_EQ(c[0][1], 10.0f);
    // The tile rises from 0 to 2 along z; half way up is 1, and the translation makes it 11.
    EXPECT_FLOAT_EQ(c[1][1], 11.0f);
}

TEST(TileGraph, RegionsAreCutIntoGreedyRectangles)
{
    TileMapGeom geom;
    geom.SetGrid(8.0f, 8.0f, 4, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            geom.SetCell(x, z, KineTileCell{{0.5f, 0.5f, 0.5f, 0.5f}});
    // One low corner under the top row must pull that whole cell down to 0.25.
    geom.SetCell(1, 0, KineTileCell{{0.5f, 0.25f, 0.5f, 0.5f}});
    TileGraphBuilder builder;
    ConvexGraph graph;
    const uint32_t region = 7, done = 99;

    // An L: the top row three wide, then the first column two rows down.
    TileGraphGrid grid;
    grid.Resize(4, 4);
    for (int x = 0; x < 3; ++x)
        grid.Id(x, 0) = region;
    // Row 1 has the region's id at x 0 alone, so the three-wide first rectangle cannot take it in.
    grid.Id(0, 1) = grid.Id(0, 2) = region;
    TileGraph_MakeRegionCells(&builder, &grid, &geom, &graph, &region, &done);
    ASSERT_EQ(grid.rectangles.size(), 2u);
    const TileRect& top = grid.rectangles[0];
    EXPECT_EQ(top.x, 0);
    EXPECT_EQ(top.z, 0);
    EXPECT_EQ(top.w, 3);
    EXPECT_EQ(top.h, 1);
    EXPECT_EQ(grid.rectangles[1].z, 1);
    EXPECT_EQ(grid.rectangles[1].w, 1);
    EXPECT_EQ(grid.rectangles[1].h, 2);
    EXPECT_EQ(grid.Id(0, 2), done);
    EXPECT_EQ(graph.nodes.count, 2u);
    // The cell spans its tiles, flat at the lowest corner under it.
    ConvexNode* cell = top.node;
    ASSERT_EQ(cell->vertexCount, 4);
    EXPECT_FLOAT_EQ(cell->vertices[0], -4.0f);
    // Vertex 2 is the high-x, high-z corner: from -4, three tiles of size 2 reach x 2 and one tile
    // reaches z -2.
    EXPECT_FLOAT_EQ(cell->vertices[4 * 2], 2.0f);
    EXPECT_FLOAT_EQ(cell->vertices[4 * 2 + 2], -2.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(cell->vertices[4 * i + 1], 0.25f);
    EXPECT_NE(cell->attributes & 0x10000000u, 0u);

    // A wall between columns 1 and 2 stops the width at column 1.
    TileGraphGrid walled;
    walled.Resize(4, 1);
    for (int x = 0; x < 4; ++x)
        walled.Id(x, 0) = region;
    // The wall is recorded on cell 1 alone; cell 2 has no matching side, and the cut must still
    // stop there.
    walled.SetWalls(1, 0, kTileWallPosX);
    TileGraph_MakeRegionCells(&builder, &walled, &geom, &graph, &region, &done);
    ASSERT_EQ(walled.rectangles.size(), 2u);
    EXPECT_EQ(walled.rectangles[0].w, 2);
    EXPECT_EQ(walled.rectangles[1].x, 2);
    // Cells 0 and 1 share a byte, so this also shows that writing one nibble left the other at 0.
    EXPECT_EQ(walled.Walls(1, 0), kTileWallPosX);
    EXPECT_EQ(walled.Walls(0, 0), 0);
}
