/*
 * Checks the built-in tables, the overrides read from level text and the conveyor movement. The
 * fixture refills the live tables and saves them as defaults in its own memory before each test.
 * Tests then read overrides into a world and restore it to see the effect in the live tables. The
 * conveyor test uses no fixture and sets the current world and switches itself.
 */
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Terrain_ResetBuiltIns();
        // Starts one byte in, so the cursor is misaligned and saving has to round it up before
        // placing the tables.
        uint8_t* cursor = perm_.data() + 1;
        Terrain_SaveDefaults(&cursor, perm_.data() + perm_.size());
        world_.bufferCursor = buffer_.data();
        world_.bufferEnd = buffer_.data() + buffer_.size();
    }
    // Also makes the module forget its defaults, which lie in perm_ and disappear with the
    // fixture.
    void TearDown() override { Terrain_ResetBuiltIns(); }
    void Overrides(WorldInfo& world, std::string text)
    {
        text_ = std::move(text);
        Terrain_ReadLevelOverrides(&world, text_.data(), static_cast<uint32_t>(text_.size()));
    }
    // Saving takes 32 + 17 = 49 entries, and the rest covers the rounding.
    std::vector<uint8_t> perm_ = std::vector<uint8_t>(sizeof(TerrainEntry) * 60);
    // The cursor is not rewound between readings. The longest test takes 49 entries and then 32
    // more, 81 in total.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(TerrainEntry) * 120);
    std::string text_;
    WorldInfo world_;
};

TEST_F(TerrainTest, BuiltInTables)
{
    struct Row {
        int index;
        const char* name;
        uint32_t flags;
        float friction;
    };
    const Row terrain[] = {{0, "default", 0, 1.0f},         {1, "kill", 0x41, 1.0f},
                           {17, "pushslippy", 0x20002, 0.2f}, {23, "damage", 0xC0, 1.0f},
                           {27, "detonatorslippy", 0x1440, 1.0f}, {31, "spinbackwards", 0x40, 1.0f}};
    for (const Row& r : terrain) {
        EXPECT_STREQ(gTerrain[r.index].name, r.name);
        EXPECT_EQ(gTerrain[r.index].flags, r.flags) << r.name;
        EXPECT_FLOAT_EQ(gTerrain[r.index].friction, r.friction) << r.name;
        EXPECT_EQ(gTerrain[r.index].debris, 0xFFFF);
    }
    EXPECT_STREQ(gLayers[1].name, "water");
    EXPECT_FLOAT_EQ(gLayers[1].friction, 2.0f);
    EXPECT_FLOAT_EQ(gLayers[2].friction, 2.0f);
    EXPECT_EQ(gLayers[8].flags, 0x20000u);
    EXPECT_EQ(gLayers[12].phobiaBits, 8);
    EXPECT_STREQ(gLayers[16].name, "hover2");
    EXPECT_EQ(Terrain_FlagFromName("PushSlippy"), 0x20000u);
    EXPECT_EQ(Terrain_FlagFromName("codes"), 0x80000000u);
    EXPECT_EQ(Terrain_FlagFromName("nothing"), 0u);
    Terrain_BuildDustMasks();
    // No built-in entry has the dust bit, so all 32 bits land in the other mask.
    EXPECT_EQ(gTerrainDustMask, 0u);
    EXPECT_EQ(gTerrainNoDustMask, 0xFFFFFFFFu);
    EXPECT_EQ(gTerrainMaskCount, 16u);
}

TEST_F(TerrainTest, OverridesBelongToTheirWorld)
{
    // Kill goes from 0x41 to 0x1, and water from 0x8 to 0x9. Pushslippy already has its bit, so
    // only its friction changes. The default entry stays at 0 because "wii_only" cuts its line
    // short, and the remaining lines name no known entry or are not override lines.
    Overrides(world_, "surface kill turn_off unsafe\nsurface PUSHSLIPPY turn_on pushslippy friction -0.5\n"
                      "surface default wii_only turn_on kill\nlayer water turn_on kill\nlayer nosuch turn_on kill\n"
                      "surface nosuch friction 3\nsurface\nsound kill turn_on kill");
    ASSERT_NE(world_.terrain, nullptr);
    ASSERT_NE(world_.layers, nullptr);
    EXPECT_EQ(gTerrain[1].flags, 0x41u); // live tables wait for the level start
    Terrain_RestoreForWorld(&world_);
    EXPECT_EQ(gTerrain[1].flags, 0x1u);
    EXPECT_EQ(gTerrain[17].flags, 0x20002u);
    EXPECT_FLOAT_EQ(gTerrain[17].friction, 0.5f);
    EXPECT_EQ(gTerrain[0].flags, 0u);
    EXPECT_EQ(gLayers[1].flags, 0x9u);

    WorldInfo plain;
    Overrides(plain, "; nothing here\nfarclip 100\n");
    EXPECT_EQ(plain.terrain, nullptr);
    Terrain_RestoreForWorld(&plain);
    EXPECT_EQ(gTerrain[1].flags, 0x41u);
    EXPECT_EQ(gLayers[1].flags, 0x8u);

    // Reading again starts from the defaults, not from the previous copy.
    Overrides(world_, "surface kill turn_on dust\n");
    Terrain_RestoreForWorld(&world_);
    // 0x41 plus dust 0x4 gives 0x45. Had the earlier private copy been reused, unsafe 0x40 would
    // still be off and the result would be 0x5.
    EXPECT_EQ(gTerrain[1].flags, 0x45u);
    EXPECT_EQ(world_.layers, nullptr);
}

TEST_F(TerrainTest, NoDefaultsOrNoBufferChangeNothing)
{
    // This world has no buffer, so there is nowhere to put a private table and the line is
    // dropped.
    WorldInfo noBuffer;
    Overrides(noBuffer, "surface kill turn_off kill\n");
    EXPECT_EQ(noBuffer.terrain, nullptr);
    Terrain_ResetBuiltIns();
    Overrides(world_, "surface kill turn_off kill\n");
    EXPECT_EQ(world_.terrain, nullptr);
    // 7 is a value that neither the built-ins nor the text would give this entry, so its survival
    // shows that the restore wrote nothing without defaults.
    gTerrain[1].flags = 7;
    Terrain_RestoreForWorld(&world_);
    EXPECT_EQ(gTerrain[1].flags, 7u);
}

TEST(TerrainConveyor, LevelSpeedsOrTheBuilderDirection)
{
    LevelRecord level;
    level.conveyor[0] = 1.5f;
    level.conveyor[1] = -2.0f;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    float move[3] = {1.0f, 0.0f, 1.0f};
    const float dir[3] = {3.0f, 0.0f, 4.0f};
    EXPECT_EQ(Terrain_ApplyConveyor(move, dir), 0);
    EXPECT_FLOAT_EQ(move[0], 1.0f); // the conveyor switch is off
    gConveyorOn = 1;
    Terrain_ApplyConveyor(move, dir);
    EXPECT_FLOAT_EQ(move[0], 2.5f);
    EXPECT_FLOAT_EQ(move[2], -1.0f);
    level.flags2 |= kLevel2BuiltByBuilder;
    Terrain_ApplyConveyor(move, dir);
    // The builder level adds the unit direction (0.6, 0.8) to 2.5 and -1.0. The switch is still
    // on, yet the level's own speeds are not added.
    EXPECT_FLOAT_EQ(move[0], 3.1f);
    EXPECT_FLOAT_EQ(move[2], -0.2f);
    // Only the vertical part is non-zero, which counts as no direction at all.
    const float still[3] = {0.0f, 1.0f, 0.0f};
    Terrain_ApplyConveyor(move, still);
    EXPECT_FLOAT_EQ(move[0], 3.1f);
    gBuilderPlayMode = 1;
    Terrain_ApplyConveyor(move, dir);
    EXPECT_FLOAT_EQ(move[0], 3.1f);
    // These globals outlive the test, and gCurrentWorld points at a local world, so they are put
    // back by hand.
    gBuilderPlayMode = 0;
    gConveyorOn = 0;
    gCurrentWorld = nullptr;
}

} // namespace
