/*
 * Checks the glue queries against small hand-built tables hung on the global pointers, the effect
 * texture loader on missing input, the default name label and the story variants. The tests that
 * change globals put them back or clear them at their end. A new case has to do the same, since
 * the tables are often locals and later tests would follow pointers to memory that is gone.
 */
#include "game/characters/CharacterInstance.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/app/GameGlue.h"
#include "game/hud/KuboapiText.h"
#include "game/characters/Players.h"
#include "gameapi/framework/FrameworkText.h"
#include "game/levels/LevelStart.h"
#include "game/app/PermResources.h"
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(GameGlue, EpisodeStartsAndFlaggedLevelsReadOnlyTheTables)
{
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, nullptr), 0);
    AreaRecord areas[3];
    for (int i = 0; i < 3; ++i)
        areas[i].index = static_cast<uint8_t>(i);
    // The episode starts at area 1, not 0, so the match has to come from the area's index and not
    // from its place at the head of the area table.
    EpisodeRecord episodes[1];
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
    // With a null area the world's area 1 is used, but only when a character comes along: the
    // second call below has the same world and still gets 0.
    world.area = &areas[1];
    gCurrentWorld = &world;
    CharacterInstance character;
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, &character), 1);
    EXPECT_EQ(Area_IsEpisodeStart(nullptr, nullptr), 0);
    // The world is a local of this test, so the global must not keep its address.
    gCurrentWorld = nullptr;

    // The allocation below points the global save data into region, which dies with this test.
    // This copy is put back before that happens.
    const SaveData saved = gSaveData;
    std::vector<uint8_t> region(kSaveDataBytes + 32);
    uint8_t* cursor = region.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, region.data() + region.size()));
    // Five levels make 4 the highest valid number. The flag query ignores a level at or past
    // gLevelCount, so a smaller count would hide the flag set below.
    std::vector<LevelRecord> levels(5);
    gLevels = levels.data();
    gLevelCount = 5;
    areas[0].levels[0] = 3;
    areas[0].levels[1] = 4;
    areas[0].levelCount = 2;
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 0), 0);
    // Sets the flag byte of level 4, at 12 * 4 + 3 = 51. Level 4 is the second one listed in area
    // 0, so the query has to go on past level 3, whose flag is clear.
    gSaveData.levels[12 * 4 + 3] = 1;
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 0), 1);
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 1), 0); // no levels listed
    // Area 7 lies past the three areas of the table and is refused before the table is read.
    EXPECT_EQ(Area_AnyLevelFlagged(&gSaveData, 7), 0);
    // The first episode's first area, until the save data says everything is unlocked.
    levels[0].areaIndex = 1;
    levels[1].areaIndex = 2;
    levels[2].areaIndex = 255;
    EXPECT_EQ(Level_IsFirstEpisodeArea(&levels[0]), 1);
    EXPECT_EQ(Level_IsFirstEpisodeArea(&levels[1]), 0); // the episode's second area
    EXPECT_EQ(Level_IsFirstEpisodeArea(&levels[2]), 0); // no area
    EXPECT_EQ(Level_IsFirstEpisodeArea(nullptr), 0);
    gSaveData.block.data[SaveLayout::kUnlockedAll] = 1;
    EXPECT_EQ(Level_IsFirstEpisodeArea(&levels[0]), 0);
    gSaveData.block.data[SaveLayout::kUnlockedAll] = 0;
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
    uint8_t* cursor = block + 3;
    // The material starts out non-null, so finding null afterwards proves that the loader wrote
    // it.
    RYMTL* material = reinterpret_cast<RYMTL*>(block);
    EffectTexture_LoadMaterial(nullptr, &material, &cursor, 0);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(cursor, block + 3);
    // A texture that is not there: null, the cursor only aligned.
    material = reinterpret_cast<RYMTL*>(block);
    EffectTexture_LoadMaterial("no_such_effect", &material, &cursor, 0);
    EXPECT_EQ(material, nullptr);
    // The first call left the cursor at block + 3. Aligning to 16 moves it by at most 15 bytes, to
    // block + 18, which is still inside the 64 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor) % 16, 0u);
}

TEST(GameGlue, TheDefaultPlayerNameIsTheKeptNameOrText13AndTheButtonCutToTheOutput)
{
    CharacterInstance* savedSlot = PlayerSlots[0];
    const char* savedName = gDefaultPlayerName;
    CharacterInstance player;
    player.stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = &player;
    Text_SetLookup([](int32_t, int32_t glyph) {
        // The string is static because the returned pointer is used after the call ends. Each
        // lookup overwrites the text of the one before.
        static std::string name;
        name = "button" + std::to_string(glyph);
        return name.c_str();
    });
    char button[64] = "";
    // The expected button text comes from the same call the label makes, so the test does not
    // depend on a particular glyph number. Without a substitution the comparisons below would mean
    // little, hence the assert.
    ASSERT_EQ(ButtonGlyph_Substitute("[T]", button, sizeof button, 2), 1);

    char out[64];
    gDefaultPlayerName = "Harold";
    Label_DefaultPlayerName(out, sizeof out);
    EXPECT_EQ(std::string(out), std::string("Harold ") + button);
    gDefaultPlayerName = nullptr;
    Label_DefaultPlayerName(out, sizeof out);
    EXPECT_EQ(std::string(out), std::string(GameText_Get(kDefaultPlayerNameText)) + " " + button);

    // A short output holds what fits and its terminator; none at all is left alone.
    char small[5];
    // The fill leaves no zero byte in the buffer, so the terminator has to come from the label:
    // five bytes hold the four letters "Haro" and the zero.
    std::memset(small, 'x', sizeof small);
    gDefaultPlayerName = "Harold";
    Label_DefaultPlayerName(small, sizeof small);
    EXPECT_STREQ(small, "Haro");
    Label_DefaultPlayerName(nullptr, 8);
    Label_DefaultPlayerName(small, 0);
    EXPECT_STREQ(small, "Haro");

    // The slot points at a local character, so it has to be restored along with the lookup and the
    // name before the test returns.
    Text_SetLookup(nullptr);
    gDefaultPlayerName = savedName;
    PlayerSlots[0] = savedSlot;
}

} // namespace

namespace {

TEST(GameGlue, TheSelectedStoryVariantAndItsDataCountOnlyUnderTheVariantWord)
{
    const StoryVariants saved = gStoryVariants;
    const int32_t savedWord = gLevelStart.storyVariant;
    // Only the table's address is compared. Its values are never read.
    static const int32_t table[3] = {7, 8, 9};
    gStoryVariants = StoryVariants{table, 3, 2};
    gLevelStart.storyVariant = 0;
    EXPECT_EQ(Story_IsSelectedVariant(2), 0);
    EXPECT_EQ(Story_GetVariantData(), nullptr);
    gLevelStart.storyVariant = 1;
    EXPECT_EQ(Story_GetVariantData(), table);
    // In the case {-1, -1} the index equals the selection, yet "none selected" must not count as a
    // variant. In {3, 3} they are equal too, but a count of 3 ends at index 2.
    const struct {
        int32_t index, selected, expected;
    } cases[] = {{2, 2, 1}, {1, 2, 0}, {-1, -1, 0}, {3, 3, 0}, {0, 0, 1}};
    for (const auto& k : cases) {
        gStoryVariants.selected = k.selected;
        EXPECT_EQ(Story_IsSelectedVariant(k.index), k.expected) << k.index << " " << k.selected;
    }
    // A word of 2 shows that exactly 1 is needed, not just a non-zero value.
    gLevelStart.storyVariant = 2;
    EXPECT_EQ(Story_GetVariantData(), nullptr);
    gStoryVariants = saved;
    gLevelStart.storyVariant = savedWord;
}

} // namespace
