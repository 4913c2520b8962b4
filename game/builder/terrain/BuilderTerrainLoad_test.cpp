#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include "game/builder/BuilderModes.h"
#include "game/levels/LevelTable.h"
#include "physics/ComplexGeom.h"

#include <string>

namespace {

// A builder level's world with an arena for the terrain record.
class BuilderTerrainLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gBuilderTerrainServices;
        terraintest::gDoubles = &doubles_;
        gBuilderTerrainServices = terraintest::Recording();
        arena.resize(2u << 20);
        world.bufferStart = world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        level.flags2 = kLevel2BuiltByBuilder;
        world.level = &level;
    }
    void TearDown() override
    {
        if (world.builderTerrain)
            BuilderTerrain_Shutdown(world.builderTerrain);
        gBuilderTerrainServices = saved_;
        terraintest::gDoubles = nullptr;
    }
    BuilderTerrain* Load(const std::string& text)
    {
        BuilderTerrain_LevelLoad(&world, text.c_str());
        return world.builderTerrain;
    }

    std::vector<uint8_t> arena;
    WorldInfo world;
    LevelRecord level;

private:
    terraintest::Doubles doubles_;
    BuilderTerrainServices saved_{};
};

} // namespace

TEST_F(BuilderTerrainLoadTest, WithoutABlockTheDefaultGridAndWallsApply)
{
    BuilderTerrain* t = Load("; a level without a terrain block\nfog_start 10\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->initialised, 1u);
    EXPECT_EQ(t->gridSize, 72);
    EXPECT_FLOAT_EQ(t->cellSize, 0.3048f);
    EXPECT_FLOAT_EQ(t->origin[0], -9.7536f);
    EXPECT_FLOAT_EQ(t->origin[1], -0.005f);
    EXPECT_FLOAT_EQ(t->origin[2], 9.7536f);
    EXPECT_NEAR(t->bounds[3], 12.192f, 1e-4f);
    EXPECT_NEAR(t->bounds[2], -12.192f, 1e-4f);
    EXPECT_NEAR(t->wallLeftX, -2.4384f, 1e-4f);
    EXPECT_NEAR(t->wallRightX, 4.8768f, 1e-4f);
    EXPECT_NEAR(t->wallBackZ, -7.3152f, 1e-4f);
    EXPECT_NEAR(world.builderAreaCentre[0], (-2.4384f + 4.8768f) / 2, 1e-4f);
    EXPECT_EQ(t->activeRange[1], 72);
    EXPECT_EQ(t->brushRadius[1], 3);
    EXPECT_EQ(t->cursorI[0], -1);
    EXPECT_EQ(t->cursorSnap[0], 1);
    EXPECT_EQ(level.farClip, 50);
    EXPECT_FLOAT_EQ(level.nearClip, 0.5f);
    ASSERT_NE(t->tileMap, nullptr);
    int16_t x = 0, z = 0;
    t->tileMap->GetGridSize(x, z);
    EXPECT_EQ(x, 72);
    // A second load keeps the terrain it has.
    BuilderTerrain_LevelLoad(&world, "grid_size 10\n");
    EXPECT_EQ(world.builderTerrain, t);
    EXPECT_EQ(t->gridSize, 72);
}

TEST_F(BuilderTerrainLoadTest, OnlyBuilderLevelsGetATerrain)
{
    level.flags2 = 0;
    EXPECT_EQ(Load("builderterrain_start\nbuilderterrain_end\n"), nullptr);
}

TEST_F(BuilderTerrainLoadTest, ABasePlateLevelPutsTheSideWallsAtTheGridEdges)
{
    level.flags2 |= kLevel2BaseplateBuilder;
    BuilderTerrain* t = Load("");
    // An empty text cannot be opened: the terrain stays uninitialised.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->initialised, 0u);
    BuilderTerrain_Shutdown(t);
    world.builderTerrain = nullptr;
    t = Load("\n");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->wallLeftX, t->bounds[0]);
    EXPECT_FLOAT_EQ(t->wallRightX, t->bounds[3]);
}

TEST_F(BuilderTerrainLoadTest, TheBlocksKeywordsAndWhereTheyStand)
{
    BuilderTerrain* t = Load("pos_x 1.5\n"
                             "builderterrain_start\n"
                             "  GRID_SIZE 40 ; in capitals\n"
                             "  tile_width\n"
                             "  pos_z -2\n"
                             "  safety\n"
                             "builderterrain_end\n"
                             "pos_y 7\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gridSize, 40);
    EXPECT_EQ(t->tileWidth, 4); // a keyword without a value changes nothing
    EXPECT_FLOAT_EQ(t->origin[0], 1.5f);
    EXPECT_FLOAT_EQ(t->origin[1], -0.005f);
    EXPECT_FLOAT_EQ(t->origin[2], -2.0f);
    EXPECT_NEAR(t->uvPerMetre, 10.0f / 40.0f / 0.3048f, 1e-5f);
}

TEST_F(BuilderTerrainLoadTest, OutOfRangeBlockValuesKeepTheDefaults)
{
    for (const char* text : {"grid_size 0\ntile_width -3\n", "grid_size 75\ntile_width 0\n"}) {
        BuilderTerrain* t = Load(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->gridSize, 72) << text;
        EXPECT_EQ(t->tileWidth, 4) << text;
        BuilderTerrain_Shutdown(t);
        world.builderTerrain = nullptr;
    }
}

TEST(BuilderTerrainShades, GreysRunFromTheLowestToTheHighestCorner)
{
    BuilderTerrain_BuildShadeTable();
    struct Case {
        int height, grey;
    } cases[] = {{-18, 76}, {-17, 78}, {-2, 110}, {-1, 112}, {0, 114}, {12, 126}, {13, 128}, {60, 177}};
    for (const Case& c : cases) {
        const uint8_t* e = gTerrainShadeTable[c.height + 18];
        EXPECT_EQ(e[0], c.grey) << c.height;
        EXPECT_EQ(e[1], c.grey);
        EXPECT_EQ(e[2], c.grey);
        EXPECT_EQ(e[3], 127);
    }
}
