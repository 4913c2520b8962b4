// The walls of a builder level move to the record's custom positions or to the
// terrain's own, carrying their segments and narrowing the editable cells.

#include "game/builder/BuilderWallPlacement.h"

#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"
#include "game/builder/BuilderWalls.h"

#include <gtest/gtest.h>

namespace {

// Gives each test three walls standing away from every target position, so that a wall that was
// not moved is noticed. The world points at the fixture's own terrain and record.
class WallPlacementTest : public terraintest::BuilderTerrainTest {
protected:
    void SetUp() override
    {
        BuilderTerrainTest::SetUp();
        // Positions are written in cells from the terrain's origin. Cells count up along +x but
        // along -z, hence the minus signs on z; the .5 puts a wall in the middle of a cell.
        const float cs = terrain->cellSize, ox = terrain->origin[0], oz = terrain->origin[2];
        const float start[3][3] = {{ox + 2.5f * cs, 0.3f, oz - 30.0f * cs},
                                   {ox + 70.5f * cs, 0.3f, oz - 30.0f * cs},
                                   {ox + 36.0f * cs, 0.3f, oz - 71.5f * cs}};
        for (int32_t w = 0; w < 3; ++w)
            std::copy(start[w], start[w] + 3, walls[w].position);
        // These lie in cells 10, 60 and 50, from which the expected ranges of the first test
        // follow.
        terrain->wallLeftX = ox + 10.5f * cs;
        terrain->wallRightX = ox + 60.5f * cs;
        terrain->wallBackZ = oz - 50.5f * cs;
        world.builderTerrain = terrain.get();
        world.builderRecord = &record;
    }

    // The level's walls, each carrying its segments.
    terraintest::LevelWalls level;
    // References into level, which must therefore be declared before them.
    BuilderWallPiece (&walls)[3] = level.walls;
    BuilderWallPiece (&segments)[3][18] = level.segments;
    WorldInfo world;
    BuilderLevelRecord record;
};

TEST_F(WallPlacementTest, WithoutCustomWallsTheTerrainsPositionsPlaceThemAndBoundTheCells)
{
    // The builder argument is not used for placing walls, so null will do.
    Builder_PlaceWalls(nullptr, &world);
    EXPECT_FLOAT_EQ(walls[0].position[0], terrain->wallLeftX);
    EXPECT_FLOAT_EQ(walls[1].position[0], terrain->wallRightX);
    EXPECT_FLOAT_EQ(walls[2].position[2], terrain->wallBackZ);
    // Only the wall's own axis moves.
    EXPECT_FLOAT_EQ(walls[0].position[1], 0.3f);
    // The back wall moves along z alone, so it keeps its starting x of 36 cells.
    EXPECT_FLOAT_EQ(walls[2].position[0], terrain->origin[0] + 36.0f * terrain->cellSize);
    // The segments go with their wall.
    EXPECT_FLOAT_EQ(segments[0][17].position[0], terrain->wallLeftX);
    EXPECT_FLOAT_EQ(segments[2][0].position[2], terrain->wallBackZ);
    EXPECT_EQ(terrain->activeRange[0], 11); // the left wall's cell 10 stays outside
    // The right wall's own cell is the limit, without the + 1 of the other two: 60.5 cells gives
    // 60.
    EXPECT_EQ(terrain->activeRange[1], 60);
    // The back wall lies in cell 50, so the range starts one further on.
    EXPECT_EQ(terrain->activeRange[2], 51);
    EXPECT_EQ(terrain->activeRange[3], kTerrainDefaultGrid);
}

TEST_F(WallPlacementTest, CustomWallsComeFromTheRecordAndOffTheGridOpenTheRange)
{
    const float cs = terrain->cellSize, ox = terrain->origin[0];
    record.flags = kBuilderCustomWalls;
    record.wallLeftX = ox + 20.5f * cs;
    record.wallRightX = ox + 200.0f * cs; // off the grid: the right limit stays
    // Cells run towards -z, so a positive offset lies before the first row and the back limit
    // falls to 0.
    record.wallBackZ = terrain->origin[2] + 5.0f;
    // A value that no wall position here would give, so that a kept limit can be told from a
    // recomputed one.
    terrain->activeRange[1] = 66;
    Builder_PlaceWalls(nullptr, &world);
    EXPECT_FLOAT_EQ(walls[0].position[0], record.wallLeftX);
    EXPECT_FLOAT_EQ(walls[1].position[0], record.wallRightX);
    EXPECT_FLOAT_EQ(walls[2].position[2], record.wallBackZ);
    // Cell 20 plus one. The terrain's own left wall would have given 11, so the record has won.
    EXPECT_EQ(terrain->activeRange[0], 21);
    EXPECT_EQ(terrain->activeRange[1], 66);
    EXPECT_EQ(terrain->activeRange[2], 0);
}

TEST_F(WallPlacementTest, WithoutTerrainOrCustomWallsTheyStayAndAMissingWallIsSkipped)
{
    world.builderTerrain = nullptr;
    const float left = walls[0].position[0], back = walls[2].position[2];
    // The right wall is gone for the rest of this test; the other two must still be handled.
    gBuilderWalls.walls[1] = nullptr;
    Builder_PlaceWalls(nullptr, &world);
    EXPECT_FLOAT_EQ(walls[0].position[0], left);
    EXPECT_FLOAT_EQ(walls[2].position[2], back);
    // Custom walls need no terrain.
    record.flags = kBuilderCustomWalls;
    record.wallLeftX = -1.0f;
    record.wallBackZ = 2.0f;
    // The custom positions need just the record; with no terrain there is no cell range to narrow.
    Builder_PlaceWalls(nullptr, &world);
    EXPECT_FLOAT_EQ(walls[0].position[0], -1.0f);
    EXPECT_FLOAT_EQ(walls[2].position[2], 2.0f);
    // A null world returns at once; the call only has to come back.
    Builder_PlaceWalls(nullptr, nullptr);
}

} // namespace
