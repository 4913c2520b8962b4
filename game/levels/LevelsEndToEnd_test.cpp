// The level catalogues read from a data folder through the engine's file
// layer and parser in start-up order, then one level's text configuring its
// record and a world, and the special names resolved against a scene.
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelConfig.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/Terrain.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by the two start handlers below, so the order in which the descriptors' callbacks ran can
// be compared at the end of the test.
std::vector<std::string> gOrder;
void HubStart(WorldInfo*) { gOrder.push_back("area"); }
void TowerStart(WorldInfo*) { gOrder.push_back("level"); }

// Runs the whole chain in one test because each stage reads globals that the stage before it
// filled: tables, then descriptors, character lists, area text, level text, surfaces and special
// names. The ASSERT lines guard counts and pointers that later lines index or follow.
TEST(LevelsEndToEnd, StartUpTablesThenALevelsTextAndNames)
{
    gOrder.clear();
    ry::test::FileLayerRoot root;
    // Gives three levels in file order: Tower is index 0, Hall 1 and Field 2. Later checks use
    // these indices.
    root.Write("levels\\levels.txt", "level_start\ndir town\nfile Tower\nlevel_end\n"
                                     "level_start\ndir town\nfile Hall\nstatus_level\nlevel_end\n"
                                     "level_start\ndir wild\nfile Field\nlevel_end\n");
    // Town becomes area 0 and Wild area 1. The level names are in lower case here although
    // levels.txt capitalises them.
    root.Write("levels\\areas.txt", "area_start\ndir town\nfile Town\nhub_area\nlevel tower\nlevel hall\narea_end\n"
                                    "area_start\ndir wild\nfile Wild\nlevel field\narea_end\n");
    // Only town belongs to an episode, which leaves Wild, index 1, as the single unnumbered area
    // expected below.
    root.Write("levels\\episodes.txt", "episode_start\narea town\nepisode_end\n");
    root.Write("levels\\town\\Town.txt", "character Hero player\ncharacter Guard resident boss\n"
                                         "supercounter_start\npickup coin in_level tower\nsupercounter_end\n");
    // Hall and Field get no text file on purpose; Hall is used below to check that a missing file
    // leaves its player list null.
    root.Write("levels\\town\\Tower.txt", "character Guard player\nfarclip 5 ; near the walls\nmetal\n"
                                          "load_icon_scene Hero\nsurface kill turn_off unsafe\n");

    // The position in this array is the character id that the lists store: Hero is 0 and Guard is
    // 1.
    CharListEntry chars[2] = {};
    strcpy(chars[0].name, "Hero");
    strcpy(chars[1].name, "Guard");
    gCharList = chars;
    gCharListCount = 2;
    std::vector<uint8_t> perm(1 << 20);
    // The permanent buffer is pointed at a local vector for the length of the test. The saved pair
    // has to be put back before that vector is destroyed, or the global cursor would point at
    // freed memory.
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    Terrain_ResetBuiltIns();

    Levels_ConfigureList();
    ASSERT_EQ(gLevelCount, 3);
    void* towerRecord = nullptr;
    void* townRecord = nullptr;
    // A row with a null name ends the table. After binding, towerRecord is expected to hold the
    // address of the matching level record, so the levels must have been read first.
    const LevelDescriptor levelRows[] = {{"tower", &towerRecord, {nullptr, TowerStart}}, {nullptr, nullptr, {}}};
    LevelTable_BindDescriptors(levelRows);
    Areas_ConfigureList();
    ASSERT_EQ(gAreaCount, 2);
    // The upper-case name checks that binding an area ignores case, as the file spells it Town.
    const LevelDescriptor areaRows[] = {{"TOWN", &townRecord, {nullptr, HubStart}}, {nullptr, nullptr, {}}};
    AreaTable_BindDescriptors(areaRows);
    EXPECT_EQ(towerRecord, &gLevels[0]);
    EXPECT_EQ(townRecord, &gAreas[0]);
    EXPECT_TRUE(gLevels[1].flags & kLevelHub);
    Episodes_ConfigureList();
    ASSERT_EQ(gEpisodeCount, 1);
    ASSERT_EQ(gUnnumberedAreaCount, 1);
    EXPECT_EQ(gUnnumberedAreas[0], 1);
    Areas_ConfigurePlayersAndResidents();
    Levels_ConfigurePlayersAndResidents();
    // The character system's lists: the players, then the residents.
    ASSERT_NE(gAreas[0].charLists[0], nullptr);
    // Town.txt names Hero as its only player, so the list is id 0 followed by the end marker.
    EXPECT_EQ(gAreas[0].charLists[0][0].character, 0);
    EXPECT_EQ(gAreas[0].charLists[0][1].character, kCharIdEnd);
    ASSERT_NE(gAreas[0].charLists[1], nullptr);
    EXPECT_EQ(gAreas[0].charLists[1][0].character, 1);
    ASSERT_NE(gLevels[0].charLists[0], nullptr);
    // Tower.txt makes Guard a player, although the area's text lists the same character as a
    // resident.
    EXPECT_EQ(gLevels[0].charLists[0][0].character, 1);
    EXPECT_EQ(gLevels[1].charLists[0], nullptr); // no text file
    LevelObjects_InitForGame();
    Surfaces_SaveOriginals();
    EXPECT_EQ(SpecialNames_Count(), 503);

    // Entering the area: its text file, with the level's pre-scanned list.
    const int16_t defaults[2] = {0, 0};
    AreaText_Load(0, -1, nullptr, defaults);
    EXPECT_EQ(gPlayerList[0].character, 0);
    EXPECT_EQ(gLoadListCount, 2);
    EXPECT_EQ(gResidentFlagged[0].flags, 0x10); // the boss
    ASSERT_EQ(gAreas[0].superCounterCount, 1);
    EXPECT_STREQ(gAreas[0].superCounters[0].entries[0].name, "coin");

    // Loading the level: its text into a world.
    std::vector<uint8_t> levelBuffer(1 << 18);
    // The world is filled by hand with just what the configuration passes need: its level and area
    // records, a buffer to allocate from, and a path without an extension.
    WorldInfo world;
    world.level = &gLevels[0];
    world.area = &gAreas[0];
    world.levelIndex = 0;
    world.bufferCursor = levelBuffer.data();
    world.bufferEnd = levelBuffer.data() + levelBuffer.size();
    strcpy(world.levelPath, "levels\\town\\Tower");
    gLoadingWorld = &world;
    std::vector<char> text(kLevelConfigTextBytes);
    // The text is loaded once, then the before, terrain, middle and after passes each read that
    // same buffer. A result of 0 or less would leave them nothing to read, hence the ASSERT.
    ASSERT_GT(Level_LoadConfigText(&world, text.data(), 0, nullptr), 0);
    Level_RunBeforeLoadConfig(&world, world.level, text.data(), nullptr, nullptr);
    Terrain_ReadLevelOverrides(&world, text.data(), static_cast<uint32_t>(strlen(text.data())));
    Level_RunMidLoadConfig(&world, world.level, text.data(), nullptr, nullptr);
    Level_RunAfterLoadConfig(&world, world.level, text.data(), nullptr, nullptr);
    // The text says farclip 5, and the stored value is expected to be 10. The words after the
    // semicolon on that line must not disturb the result.
    EXPECT_EQ(gLevels[0].farClip, 10);
    EXPECT_TRUE(gLevels[0].flags & (1u << 12));
    EXPECT_TRUE(gLevels[0].flags & kLevelConfigured);
    EXPECT_EQ(world.iconIdCount, 1);
    Terrain_RestoreForWorld(&world);
    // The level's "turn_off unsafe" shows as bit 0x40 missing: 0x41 becomes 0x01 for this world,
    // and restoring with a null world brings the saved 0x41 back.
    EXPECT_EQ(gTerrain[1].flags, 0x1u);
    Terrain_RestoreForWorld(nullptr);
    EXPECT_EQ(gTerrain[1].flags, 0x41u);

    // The scene holds a single special, so exactly one of the two handles checked below may
    // resolve; the other shows that an absent name stays unresolved.
    RySpecial specials[1] = {};
    specials[0].namePtr = "Parallax";
    RySceneDisplay display{};
    display.specialCount = 1;
    display.specials = specials;
    RyGScene scene;
    scene.displayRecord = &display;
    world.levelScene = &scene;
    SpecialNames_ResolveForWorld(&world);
    ASSERT_NE(world.specialHandles, nullptr);
    EXPECT_EQ(world.specialHandles[1].resolved, 1);
    EXPECT_EQ(world.specialHandles[2].resolved, 0);

    LevelDescriptors_Call(&world, kSlotStart);
    // The area's start handler must run before the level's.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"area", "level"}));

    // The globals still refer to the local world, character array and buffers, so they are reset
    // before these go out of scope.
    gLoadingWorld = nullptr;
    SpecialNames_Reset();
    NamedPoints_SetTable(nullptr);
    Terrain_ResetBuiltIns();
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
    LevelsTest_ClearCatalogues();
}

} // namespace
