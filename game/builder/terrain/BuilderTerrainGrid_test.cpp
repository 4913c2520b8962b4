/*
 * Exercises the terrain's height grid: area edits, random fill, cell lookup, settling and the
 * saved section. An edit writes the wanted corner heights to target at once and marks a dirty
 * rectangle; settling then moves shown towards target and carries the result into the vertices and
 * the collision tiles. The edit tests therefore read target directly, while the settling tests
 * step frame by frame. Tests that install a builder or a world in a global put it back at their
 * end.
 */
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include "game/basics/GameRandom.h"
#include "game/builder/BuilderBuildAction.h"
#include "game/gizmos/GizmoSys.h"
#include "physics/ComplexGeom.h"

#include <array>

using terraintest::BuilderTerrainTest;

namespace {

using Corners = std::array<int, 4>;
// Corners 0 and 1 lie on the lower j side of a cell, 2 and 3 on the higher; 0 and 2 lie on the
// lower i side, 1 and 3 on the higher. Cell (11, 10) thus meets (10, 10) at its corners 0 and 2.
Corners Of(const int8_t* c) { return {c[0], c[1], c[2], c[3]}; }

} // namespace

TEST_F(BuilderTerrainTest, RaisingOneCellDragsItsJoinedNeighboursWithinTheStepLimit)
{
    // After the 1 x 1 size come the change of 7, the step limit of 6 and the lowest and highest
    // height allowed. A joined neighbour may slope by 6 at most, so its far corners end at 7 - 6 =
    // 1.
    BuilderTerrain_RaiseLowerArea(terrain.get(), 10, 10, 1, 1, 7, 6, -18, 60);
    EXPECT_EQ(Of(T(10, 10)), (Corners{7, 7, 7, 7}));
    // Straight neighbours: 7 at the shared corners, 1 at the far ones.
    EXPECT_EQ(Of(T(11, 10)), (Corners{7, 1, 7, 1}));
    EXPECT_EQ(Of(T(9, 10)), (Corners{1, 7, 1, 7}));
    EXPECT_EQ(Of(T(10, 9)), (Corners{1, 1, 7, 7}));
    EXPECT_EQ(Of(T(10, 11)), (Corners{7, 7, 1, 1}));
    // Diagonal neighbours: 7 at the shared corner, 1 beside it, 0 across.
    EXPECT_EQ(Of(T(11, 11)), (Corners{7, 1, 1, 0}));
    EXPECT_EQ(Of(T(9, 9)), (Corners{0, 1, 1, 7}));
    EXPECT_EQ(Of(T(11, 9)), (Corners{1, 0, 7, 1}));
    EXPECT_EQ(Of(T(9, 11)), (Corners{1, 7, 0, 1}));
    // The cells beyond take 1 at their shared corners and go no further.
    EXPECT_EQ(Of(T(12, 10)), (Corners{1, 0, 1, 0}));
    EXPECT_EQ(Of(T(13, 10)), (Corners{0, 0, 0, 0}));
    EXPECT_EQ(terrain->dirty, 1);
    // The settle covers every cell the fix-up looked at.
    EXPECT_EQ(terrain->dirtyRect[0], 8);
    EXPECT_EQ(terrain->dirtyRect[1], 12);
    EXPECT_EQ(terrain->dirtyRect[2], 8);
    EXPECT_EQ(terrain->dirtyRect[3], 12);
    EXPECT_EQ(terrain->raisedValid, 1);
    EXPECT_NEAR(terrain->raisedBounds[4], 7 * 0.03048f, 1e-6f);
}

TEST_F(BuilderTerrainTest, SteppedEditsAndCliffsLeaveNeighboursAlone)
{
    // A step limit of 0 turns the neighbour fix-up off, which leaves a sheer wall of 7 round the
    // cell.
    BuilderTerrain_RaiseLowerArea(terrain.get(), 10, 10, 1, 1, 7, 0, -18, 60);
    EXPECT_EQ(Of(T(10, 10)), (Corners{7, 7, 7, 7}));
    for (auto [i, j] : {std::pair{11, 10}, {9, 10}, {10, 9}, {10, 11}, {11, 11}})
        EXPECT_EQ(Of(T(i, j)), (Corners{0, 0, 0, 0})) << i << "," << j;

    // A neighbour that stood 3 above before the edit was not joined to it.
    BuilderTerrain_SetArea(terrain.get(), 20, 20, 1, 1, 3, 0, 0);
    // The edge towards (20, 20) is already a cliff of 3, so that cell keeps its height. Cell (18,
    // 20) met the edited one at 0 and is pulled along.
    BuilderTerrain_RaiseLowerArea(terrain.get(), 19, 20, 1, 1, 7, 6, -18, 60);
    EXPECT_EQ(Of(T(20, 20)), (Corners{3, 3, 3, 3}));
    EXPECT_EQ(Of(T(18, 20)), (Corners{1, 7, 1, 7}));
}

TEST_F(BuilderTerrainTest, EditsStopAtTheHeightLimitsAndTheActiveRange)
{
    BuilderTerrain_SetArea(terrain.get(), 5, 5, 1, 1, 58, 0, 0);
    // The first raise would take 58 to 65 and is held at 60; the further rounds show that a cell
    // at the limit stays there. Lowering from -15 stops at -18 in the same way.
    for (int n = 0; n < 3; ++n)
        BuilderTerrain_RaiseLowerArea(terrain.get(), 5, 5, 1, 1, 7, 0, -18, 60);
    EXPECT_EQ(Of(T(5, 5)), (Corners{60, 60, 60, 60}));
    BuilderTerrain_SetArea(terrain.get(), 5, 5, 1, 1, -15, 0, 0);
    for (int n = 0; n < 3; ++n)
        BuilderTerrain_RaiseLowerArea(terrain.get(), 5, 5, 1, 1, -7, 0, -18, 60);
    EXPECT_EQ(Of(T(5, 5)), (Corners{-18, -18, -18, -18}));

    // This entry is the first i that edits no longer reach. The area covers 29 to 31, so 29 takes
    // the 9 and 30 keeps its 0.
    terrain->activeRange[1] = 30;
    BuilderTerrain_SetArea(terrain.get(), 29, 40, 3, 1, 9, 0, 0);
    EXPECT_EQ(T(29, 40)[0], 9);
    EXPECT_EQ(T(30, 40)[0], 0);
}

TEST_F(BuilderTerrainTest, BasePlatesKeepTheirCellsUnlessTheSetIsForced)
{
    // A builder with one base plate; (pi, pj) is the plate's corner cell, so
    // the cell diagonally before it lies off the plate.
    BuilderEditor builder;
    theBuilderEditor = &builder;
    PlateOver(20, 20);
    float at[3];
    auto onPlate = [&](int32_t i, int32_t j) {
        Centre(i, j, at);
        return Builder_HasBasePlateAt(at) != 0;
    };
    int32_t pi = 20, pj = 20;
    // Stepping down while the previous cell is still covered stops on the plate's first cell, so
    // the test need not know the plate's size or exact place.
    while (onPlate(pi - 1, 20))
        --pi;
    while (onPlate(20, pj - 1))
        --pj;
    ASSERT_TRUE(onPlate(pi, pj));
    ASSERT_FALSE(onPlate(pi - 1, pj - 1));
    // The 3 x 3 area straddles the plate's corner: within one edit the cell off the plate rises by
    // 2 and the plate's own cell is skipped.
    BuilderTerrain_RaiseLowerArea(terrain.get(), pi - 1, pj - 1, 3, 3, 2, 0, -18, 60);
    EXPECT_EQ(T(pi, pj)[0], 0);
    EXPECT_EQ(T(pi - 1, pj - 1)[0], 2);
    BuilderTerrain_SetArea(terrain.get(), pi, pj, 1, 1, 5, 0, 0);
    EXPECT_EQ(T(pi, pj)[0], 0);
    // The last argument is the force flag; the same call with 0 just above changed nothing.
    BuilderTerrain_SetArea(terrain.get(), pi, pj, 1, 1, 5, 0, 1);
    EXPECT_EQ(T(pi, pj)[0], 5);
    theBuilderEditor = nullptr;
}

TEST_F(BuilderTerrainTest, RandomiseMakesOneRectangleEditPerTwentyCellsFromTheSeed)
{
    Game_SetRandomSeed(4321);
    BuilderTerrain_Randomise(terrain.get(), 0);
    const uint32_t after = Game_GetRandomSeed();
    std::vector<int8_t> first(&terrain->target[0][0][0], &terrain->target[0][0][0] + sizeof(TerrainHeights));
    // 71 x 71 / 20 = 252 edits of five draws each.
    Game_SetRandomSeed(4321);
    // Replaying 252 * 5 = 1260 draws from the same seed must end on the same seed, which pins the
    // number of draws without looking at the edits.
    for (int n = 0; n < 252 * 5; ++n)
        Game_Random();
    EXPECT_EQ(after, Game_GetRandomSeed());

    Game_SetRandomSeed(4321);
    BuilderTerrain_Randomise(terrain.get(), 0);
    EXPECT_EQ(std::memcmp(first.data(), terrain->target, first.size()), 0);
    bool anyRaised = false;
    for (int8_t h : first) {
        EXPECT_GE(h, -18);
        EXPECT_LE(h, 60);
        anyRaised |= h != 0;
    }
    EXPECT_TRUE(anyRaised);

    BuilderTerrain_Flatten(terrain.get());
    // The whole store of 74 x 74 x 4 heights is read, so cells beyond the 72-cell grid have to be
    // zero as well.
    for (int8_t h : std::vector<int8_t>(&terrain->target[0][0][0], &terrain->target[0][0][0] + sizeof(TerrainHeights)))
        ASSERT_EQ(h, 0);
    EXPECT_EQ(terrain->raisedValid, 0);
}

TEST_F(BuilderTerrainTest, CellQueryAndTheGridEdges)
{
    const float cs = terrain->cellSize, ox = terrain->origin[0], oz = terrain->origin[2];
    // Cells run from the origin towards higher x but towards lower z, so the centre of cell (3, 4)
    // lies at +3.5 and -4.5 cells.
    const float centre[3] = {ox + 3.5f * cs, 0.0f, oz - 4.5f * cs};
    Cell(3, 4, 1, 2, 3, 4);
    int8_t h = 0;
    EXPECT_EQ(BuilderTerrain_QueryCell(terrain.get(), centre, &h, 1), 0);
    EXPECT_EQ(h, 4);
    // Mode 1 gives the highest corner, 2 the lowest and 0 the mean cut towards zero: 10 / 4 = 2.5
    // gives 2, and further down -5 / 4 = -1.25 gives -1, not -2.
    BuilderTerrain_QueryCell(terrain.get(), centre, &h, 2);
    EXPECT_EQ(h, 1);
    BuilderTerrain_QueryCell(terrain.get(), centre, &h, 0);
    EXPECT_EQ(h, 2);
    Cell(3, 4, -1, -1, -1, -2);
    BuilderTerrain_QueryCell(terrain.get(), centre, &h, 0);
    EXPECT_EQ(h, -1);
    const float off[3] = {ox - 1.0f, 0.0f, oz - 1.0f};
    // The preset 9 shows that the height is written as 0 even for a miss. The query returns 1 for
    // a point off the grid, while BuilderTerrain_WorldToCell returns 1 for a point on it.
    h = 9;
    EXPECT_EQ(BuilderTerrain_QueryCell(terrain.get(), off, &h, 1), 1);
    EXPECT_EQ(h, 0);

    int32_t i = 0, j = 0;
    const float atX[3] = {ox, 0.0f, oz - 0.5f * cs};
    EXPECT_EQ(BuilderTerrain_WorldToCell(terrain.get(), atX, &i, &j), 1);
    EXPECT_EQ(i, 0);
    // The two origin edges differ: a point exactly on the origin's x belongs to i = 0, but one
    // exactly on its z gives j = -1 and is off the grid.
    const float atZ[3] = {ox + 0.5f * cs, 0.0f, oz};
    EXPECT_EQ(BuilderTerrain_WorldToCell(terrain.get(), atZ, &i, &j), 0);
    EXPECT_EQ(j, -1);
}

TEST_F(BuilderTerrainTest, SettlingMovesAStepAFrameAndWritesTheTileMap)
{
    BuilderTerrain_RaiseLowerArea(terrain.get(), 6, 7, 1, 1, 5, 0, -18, 60);
    // Frame 5 reaches the target height, yet dirty stays 1. It takes a sixth call, which finds
    // nothing left to move, to clear it.
    for (int frame = 1; frame <= 5; ++frame) {
        BuilderTerrain_UpdateSettle(terrain.get());
        EXPECT_EQ(terrain->shown[6][7][0], frame);
        EXPECT_EQ(terrain->dirty, 1);
    }
    BuilderTerrain_UpdateSettle(terrain.get());
    EXPECT_EQ(terrain->dirty, 0);
    EXPECT_FLOAT_EQ(terrain->vertices[6][7][3].y, 5 * 0.03048f);

    // Terrain cell (i, j) is tile (i, n - 1 - j), corners c2, c0, c1, c3.
    terrain->target[2][3][0] = 1;
    terrain->target[2][3][1] = 2;
    terrain->target[2][3][2] = 3;
    terrain->target[2][3][3] = 4;
    // With 10 steps allowed in one call all four corners arrive at once. The tile row is 72 - 1 -
    // 3 = 68, as tile rows count the other way along z.
    EXPECT_EQ(BuilderTerrain_Settle(terrain.get(), 10, 2, 3, 1, 1), 1);
    EXPECT_EQ(terrain->settleRect[0], 2);
    const KineTileCell* tile = terrain->tileMap->GetCell(2, 72 - 1 - 3);
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->h[0], 3 * 0.03048f);
    EXPECT_FLOAT_EQ(tile->h[1], 1 * 0.03048f);
    EXPECT_FLOAT_EQ(tile->h[2], 2 * 0.03048f);
    EXPECT_FLOAT_EQ(tile->h[3], 4 * 0.03048f);

    // Nothing left to move: 0, and nothing rebuilt.
    terrain->vertices[2][3][0].y = 123.0f;
    // The 123 written into a vertex just above would be overwritten by a rebuild, so its survival
    // shows that the idle settle left that cell alone.
    EXPECT_EQ(BuilderTerrain_Settle(terrain.get(), 1, 0, 0, 74, 74), 0);
    EXPECT_EQ(terrain->settleRect[0], -1);
    EXPECT_EQ(terrain->vertices[2][3][0].y, 123.0f);
}

TEST_F(BuilderTerrainTest, ABusySupportPassHoldsTheSettle)
{
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = nullptr; // no level yet: the support pass cannot run and stays owed
    auto builder = std::make_unique<BuilderEditor>();
    theBuilderEditor = builder.get();
    BuilderTerrain_RaiseLowerArea(terrain.get(), 6, 7, 1, 1, 3, 0, -18, 60);
    builder->changed = 0;
    // Moving the ground sets both builder flags. While the support pass is owed, the next frame
    // goes to it and the heights wait.
    BuilderTerrain_UpdateSettle(terrain.get());
    EXPECT_EQ(terrain->shown[6][7][0], 1);
    EXPECT_EQ(builder->changed, 1);
    EXPECT_EQ(builder->rebuildNeeded, 1);
    // A builder level with nothing placed: the owed pass finds nothing to move.
    GizmoSys gizmos{};
    WorldInfo world;
    world.gizmoSys = &gizmos;
    gCurrentWorld = &world;
    BuilderTerrain_UpdateSettle(terrain.get());
    EXPECT_EQ(terrain->shown[6][7][0], 1) << "the frame goes to the support pass";
    EXPECT_EQ(builder->changed, 0) << "the pass ran through the empty level";
    EXPECT_EQ(builder->rebuildNeeded, 0);
    BuilderTerrain_UpdateSettle(terrain.get());
    EXPECT_EQ(terrain->shown[6][7][0], 2) << "then the settling goes on";
    builder->changed = 1;
    gCurrentWorld = keptWorld;
    theBuilderEditor = nullptr;
    // With no builder installed the changed flag set above holds nothing back: this one call takes
    // the last step from 2 to 3 and clears dirty.
    BuilderTerrain_FinishSettle(terrain.get());
    EXPECT_EQ(terrain->shown[6][7][0], 3);
    EXPECT_EQ(terrain->dirty, 0);
}

namespace {

// A section image laid out by hand: big-endian words, then 74 x 74 x 4 heights.
std::vector<uint8_t> Section(uint32_t version, uint32_t grid)
{
    // The size is 8 + 74 * 74 * 4 = 21912 bytes whatever grid size the header names, since the
    // full store is saved.
    std::vector<uint8_t> s(kTerrainSectionBytes, 0);
    for (int b = 0; b < 4; ++b) {
        s[b] = uint8_t(version >> (24 - 8 * b));
        s[4 + b] = uint8_t(grid >> (24 - 8 * b));
    }
    return s;
}
// j runs fastest within i: At(5, 6, 0) is 8 + (5 * 74 + 6) * 4 = 1512.
size_t At(int i, int j, int k) { return 8 + size_t(i * 74 + j) * 4 + size_t(k); }

} // namespace

TEST_F(BuilderTerrainTest, TheSectionRoundTripsAndRefusesWhatItCannotHold)
{
    std::vector<uint8_t> image = Section(1, 72);
    image[At(5, 6, 0)] = 1;
    image[At(5, 6, 3)] = uint8_t(int8_t(-4));
    // This cell lies outside the 72-cell grid but inside the store, and has to survive the round
    // trip too.
    image[At(73, 73, 2)] = 60;
    const uint8_t* cursor = image.data();
    ASSERT_EQ(BuilderTerrain_ReadSection(terrain.get(), &cursor), 1);
    EXPECT_EQ(cursor, image.data() + 21912);
    EXPECT_EQ(terrain->target[5][6][0], 1);
    EXPECT_EQ(terrain->shown[5][6][3], -4); // shown at once, no settling
    EXPECT_EQ(terrain->shown[73][73][2], 60);
    EXPECT_EQ(terrain->dirty, 0);
    EXPECT_FLOAT_EQ(terrain->vertices[5][6][3].y, -4 * 0.03048f);

    std::vector<uint8_t> out(kTerrainSectionBytes + 4, 0xEE);
    uint8_t* w = out.data();
    BuilderTerrain_WriteSection(terrain.get(), &w);
    EXPECT_EQ(w, out.data() + 21912);
    EXPECT_EQ(out[21912], 0xEE);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));

    // An at of 0 marks a case where the header alone is wrong; heights start at byte 8, so 0 can't
    // mean one. Sizes 0 and 75 and heights 61 and -19 each lie one past a limit.
    struct Bad {
        uint32_t version, grid;
        size_t at;
        uint8_t value;
    } bad[] = {{2, 72, 0, 0}, {0, 72, 0, 0}, {1, 0, 0, 0}, {1, 75, 0, 0}, {1, 72, At(1, 1, 1), 61},
               {1, 72, At(2, 2, 2), uint8_t(int8_t(-19))}};
    for (const Bad& b : bad) {
        std::vector<uint8_t> s = Section(b.version, b.grid);
        if (b.at)
            s[b.at] = b.value;
        // A 9 where target holds 1 exposes a reader that copies heights before it has checked the
        // whole section.
        s[At(5, 6, 0)] = 9;
        const uint8_t* c = s.data();
        EXPECT_EQ(BuilderTerrain_ReadSection(terrain.get(), &c), 0) << b.version << " " << b.grid;
        EXPECT_EQ(c, s.data());
        EXPECT_EQ(terrain->target[5][6][0], 1); // nothing copied
        EXPECT_EQ(terrain->gridSize, 72);
    }
}
