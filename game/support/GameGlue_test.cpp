/*
 * Checks the small area, save-name and effect-texture queries against tables built on the stack
 * and the heap. The queries read global pointers, so the first test points these at its local data
 * step by step and clears them before that data goes away. The second test watches what a texture
 * load does to the material pointer and the memory cursor when there is nothing to load.
 */
#include "game/characters/CharacterInstance.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/GameGlue.h"
#include "game/support/PermResources.h"
#include "game/support/SaveData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GameGlue, EpisodeStartsAndFlaggedLevelsReadOnlyTheTables)
{
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, nullptr), 0);
    AreaRecord areas[3];
    for (int i = 0; i < 3; ++i)
        areas[i].index = static_cast<uint8_t>(i);
    EpisodeRecord episodes[1];
    // Area 1 opens the episode and area 2 follows it, so only area 1 counts as a start.
    episodes[0].areas[0] = 1;
    episodes[0].areas[1] = 2;
    episodes[0].areaCount = 2;
    EXPECT_EQ(Area_IsEpisodeStart(&areas[1], nullptr), 0); // no area table yet
    gAreas = areas;
    gAreaCount = 3;
    gEpisodes = episodes;
    gEpisodeCount = 1;
    EXPECT_EQ(Area_IsEpisodeStart(&areas[1], nullptr), 1);
    EXPECT_EQ(Area_IsEpisodeStart(&areas[2], nullptr), 0);
    WorldInfo world;
    world.area = &areas[1];
    gCurrentWorld = &world;
    CharacterInstance character;
    // A null area stands for the current world's area only when a character is given; the next
    // line has the same world without a character and gets 0.
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, &character), 1);
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, nullptr), 0);
    gCurrentWorld = nullptr;

    // The copy is put back at the end, so the global does not keep pointers into the region, which
    // is freed with this test.
    const SaveData saved = gSaveData;
    std::vector<uint8_t> region(kSaveDataBytes + 32);
    uint8_t* cursor = region.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, region.data() + region.size()));
    std::vector<LevelRecord> levels(5);
    gLevels = levels.data();
    gLevelCount = 5;
    areas[0].levels[0] = 3;
    areas[0].levels[1] = 4;
    areas[0].levelCount = 2;
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 0), 0);
    // The progress entries are 12 bytes long with the flag byte at offset 3, so level 4 has its
    // flag at 12 * 4 + 3 = 51. Level 4 is the second one listed, which shows that the search goes
    // past the first.
    gSaveData.levels[12 * 4 + 3] = 1;
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 0), 1);
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 1), 0); // no levels listed
    // Area 7 lies beyond the table of three and must give 0.
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 7), 0);
    EXPECT_EQ(SaveName_GetA(), nullptr);
    SaveName_SetA(&gSaveData, "Slot", 0);
    EXPECT_STREQ(SaveName_GetA(), "Slot");

    gSaveData = saved;
    gAreas = nullptr;
    gAreaCount = 0;
    gEpisodes = nullptr;
    gEpisodeCount = 0;
    gLevels = nullptr;
    gLevelCount = 0;
}

TEST(GameGlue, AnEffectTextureWithoutANameTouchesNothing)
{
    uint8_t block[64];
    // Starting off alignment shows whether the cursor was touched: without a name it must not even
    // be aligned.
    uint8_t* cursor = block + 3;
    // A pointer that is not null makes it visible that the call clears the result.
    RYMTL* material = reinterpret_cast<RYMTL*>(block);
    EffectTexture_LoadMaterial(nullptr, &material, &cursor, 0);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(cursor, block + 3);
    // A texture that is not there: null, the cursor only aligned.
    material = reinterpret_cast<RYMTL*>(block);
    EffectTexture_LoadMaterial("no_such_effect", &material, &cursor, 0);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor) % 16, 0u);
}

} // namespace
