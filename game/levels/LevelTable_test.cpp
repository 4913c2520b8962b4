/*
 * Feeds small levels texts to the level table's reader and checks the records, the cursor, the
 * count and the special-level globals it leaves behind. Most tests build their text from Block and
 * pass it to the fixture's Read, which parses it into the fixture's arena and publishes the result
 * as gLevels and gLevelCount, so that the lookups and handle functions can be tried on it. Tests
 * that need their own arena end, a callback or a real file call LevelTable_Read or LevelTable_Load
 * directly. The globals are shared by the whole process, so the fixture resets them after each
 * test.
 */
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines in extra must each end with a newline, because level_end is appended straight after them.
// They come after dir and file, so a block is complete before its extra keywords are read.
std::string Block(const std::string& name, const std::string& extra = "")
{
    return "level_start\n dir levels\\" + name + "\n file " + name + "\n" + extra + "level_end\n";
}

class LevelTableTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The level pointers may point into arena_, which goes away with the fixture, or to a
        // test's local record, so none may survive into the next test.
        gLevels = nullptr;
        gLevelCount = 0;
        gTitlesLevel = gNewGameLevel = gNextStoryLevel = gLoadGameLevel = gIdentLevel = gLevelplayLevel = nullptr;
        gLevelKeepProgressDefault = 0;
        gLevelSelectionOverride = 0;
        gCurrentLevelIndex = -1;
        LevelText_SetSource(nullptr);
    }
    // Reads the text from memory into the arena and makes it the level table.
    LevelRecord* Read(std::string text, int32_t capacity = kLevelCapacity)
    {
        // The member keeps the text buffer in place until the parser over it has been closed.
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("levels.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        EXPECT_NE(p, nullptr);
        cursor_ = arena_.data();
        // A value no read would produce, so a test can tell an untouched count from a written
        // zero.
        count_ = -7;
        LevelRecord* first = LevelTable_Read(p, &cursor_, arena_.data() + arena_.size(), capacity, &count_, nullptr);
        RyParCloseFile(p);
        gLevels = first;
        // A failed read leaves count_ at -7, which must not reach the lookups as a table size.
        gLevelCount = first ? count_ : 0;
        return first;
    }
    std::string text_;
    // Room for 430 records, plus slack for rounding the start up to 16, so a full table of 420 is
    // stopped by the capacity and not by the arena.
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 430 + 64);
    uint8_t* cursor_ = nullptr;
    int32_t count_ = 0;
};

TEST_F(LevelTableTest, CapacityDroppedBlocksAndIndexes)
{
    std::string text;
    for (int i = 0; i < 421; ++i)
        text += Block("L" + std::to_string(i));
    ASSERT_NE(Read(text), nullptr);
    EXPECT_EQ(count_, 420);
    EXPECT_EQ(gLevels[419].index, 419);
    // The cursor ends directly behind the last record, with no padding added.
    EXPECT_EQ(cursor_, reinterpret_cast<uint8_t*>(gLevels + 420));

    // A test level, one without a folder and one without a name are dropped;
    // the next block takes the slot and its index.
    Read(Block("a") + Block("t", "test_level\n") + "level_start\n file nodir\nlevel_end\n" +
         "level_start\n dir x\nlevel_end\n" + Block("b"));
    ASSERT_EQ(count_, 2);
    EXPECT_STREQ(gLevels[1].name, "b");
    EXPECT_EQ(gLevels[1].index, 1);
    EXPECT_STREQ(gLevels[1].folder, "levels\\b");
    EXPECT_EQ(gLevels[0].commonFolder, nullptr);
}

TEST_F(LevelTableTest, CapacityAlsoStopsAtTheArenaEnd)
{
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += Block("L" + std::to_string(i));
    text_ = text;
    RyParser* p = RyParOpenMem("levels.txt", text_.data(), static_cast<uint32_t>(text_.size()));
    uint8_t* cursor = arena_.data();
    // Repeats the reader's rounding to find where the first record lands: an address ending in 9
    // moves up to the next multiple of 16, and one already aligned stays.
    uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(cursor) + 15) & ~uintptr_t(15));
    int32_t count = 0;
    // The end leaves space for three whole records and 8 spare bytes, so the fourth block must be
    // refused although the capacity of 420 is far off.
    LevelRecord* first = LevelTable_Read(p, &cursor, base + 3 * sizeof(LevelRecord) + 8, 420, &count, nullptr);
    RyParCloseFile(p);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first), base);
}

TEST_F(LevelTableTest, EmptyOrMissingFileLeavesCursorAndCount)
{
    LevelRecord titles;
    gTitlesLevel = &titles;
    // The only block has neither dir nor file, so it is dropped, and its titles_level line must
    // not replace the titles level set beforehand.
    EXPECT_EQ(Read("; nothing\nlevel_start\ntitles_level\nlevel_end\n"), nullptr);
    EXPECT_EQ(gTitlesLevel, &titles);
    EXPECT_EQ(count_, -7);
    EXPECT_EQ(cursor_, arena_.data());
    // Nothing is written under this root, so opening the file fails.
    ry::test::FileLayerRoot root;
    int32_t count = -7;
    uint8_t* cursor = arena_.data();
    EXPECT_EQ(LevelTable_Load("levels\\levels.txt", &cursor, arena_.data() + arena_.size(), 420, &count, nullptr),
              nullptr);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(cursor, arena_.data());
}

TEST_F(LevelTableTest, FlagDefaultsAndSpecialLevels)
{
    gLevelKeepProgressDefault = 1;
    ASSERT_NE(Read(Block("status", "status_level\n") + Block("t1", "titles_level\n") + Block("t2", "titles_level\n") +
                   Block("intro", "intro_level\nkeep_progress\n") + Block("plain") +
                   Block("peril", "has_peril\nhas_goldbrick off\narcade_all\n") +
                   Block("bank", "dont_use_bank\nstatus_continue_to_door a_very_long_door_name_of_more_than_31\n")),
              nullptr);
    // A status level starts without bits 1 and 3, which the plain level below does have (0xE is
    // bits 1, 2 and 3).
    EXPECT_EQ(gLevels[0].flags, (1u << 2) | (1u << 10));
    EXPECT_EQ(gTitlesLevel, &gLevels[1]);
    EXPECT_TRUE(gLevels[1].flags & kLevelTitles);
    EXPECT_EQ(gLevels[1].titlesLevel, 1);
    // The first titles level wins; a later one loses the flag as well.
    EXPECT_FALSE(gLevels[2].flags & kLevelTitles);
    // An intro level ends up without the bit even though both the default and its own keyword ask
    // for it.
    EXPECT_EQ(gLevels[3].flags2 & kLevel2KeepProgress, 0u);
    EXPECT_EQ(gLevels[4].flags, 0xEu);
    EXPECT_EQ(gLevels[4].flags2, kLevel2KeepProgress);
    // The low bound is 0xFC, which is -4 as a signed byte, the save slot is 255 for none, and the
    // gold brick bit is clear.
    EXPECT_EQ(gLevels[4].builderWord, 0xFCFF0000u);
    EXPECT_EQ(gLevels[4].flags3, 0xFF00u);
    EXPECT_EQ(gLevels[5].flags3 & (3u << 24), 1u << 24);
    EXPECT_EQ(gLevels[5].flags2 & 0x38u, 0x38u);
    EXPECT_EQ(gLevels[6].flags2 & (kLevel2DontUseBank | kLevel2UseBank), kLevel2DontUseBank);
    // The door name has 37 characters and the field holds 31 plus the terminator; a name that is
    // too long is left out, not cut short.
    EXPECT_STREQ(gLevels[6].statusDoorName, "");
}

TEST_F(LevelTableTest, LevelReferencesResolveAfterTheFile)
{
    ASSERT_NE(Read(Block("i1", "intro_level\n") + Block("i2", "intro_level Target\n") +
                   Block("hub", "continue_story_door early\nhub_level\ncontinue_story_door door2\n"
                                "status_exit_to_level nowhere\nnext_area_start_level target\n") +
                   Block("gone", "test_level\nnext_area_start_level hub\nintro_level hub\n") + Block("target")),
              nullptr);
    EXPECT_TRUE(gLevels[0].flags & kLevelIntro);
    EXPECT_EQ(gLevels[0].introTarget, -1);
    // The target is declared further down and spelled "target", so references are matched without
    // regard to case once all indexes are known.
    EXPECT_EQ(gLevels[1].introTarget, 3);
    // The door line before hub_level has no effect; only the one after it counts.
    EXPECT_STREQ(gLevels[2].doorName, "door2");
    EXPECT_EQ(gLevels[2].exitLevel, -1);
    EXPECT_EQ(gLevels[2].continueLevel, 3);
    // The dropped block's references do not reach the record in its slot.
    EXPECT_EQ(gLevels[3].continueLevel, -1);
    EXPECT_EQ(gLevels[3].introTarget, -1);

    Read(Block("door", "continue_story_door early\nhub_level\n"));
    EXPECT_STREQ(gLevels[0].doorName, "");
}

TEST_F(LevelTableTest, BuilderSaveSlotsAndCoins)
{
    std::string text = Block("base", "built_by_builder\nbaseplate_builder\n") +
                       Block("status", "built_by_builder\nstatus_level\n");
    for (int i = 0; i < 27; ++i)
        text += Block("B" + std::to_string(i), "built_by_builder\n");
    text += Block("Coins", "story_coins 250\nfreeplay_coins x\n") + Block("heir", "story_inherit_coins coins\n") +
            Block("heir2", "story_inherit_coins Coins\n") + Block("self", "story_coins 3\nstory_inherit_coins self\n");
    ASSERT_NE(Read(text), nullptr);
    // Baseplate and status levels get no slot and use up no number, so B0 at index 2 starts at 0.
    // B25 at index 27 gets 25, the last one, and B26 is left with 255.
    EXPECT_EQ((gLevels[0].builderWord >> 16) & 0xFF, 255u);
    EXPECT_EQ((gLevels[1].builderWord >> 16) & 0xFF, 255u);
    EXPECT_EQ((gLevels[2].builderWord >> 16) & 0xFF, 0u);
    EXPECT_EQ((gLevels[27].builderWord >> 16) & 0xFF, 25u);
    EXPECT_EQ((gLevels[28].builderWord >> 16) & 0xFF, 255u);
    EXPECT_EQ(gLevels[29].storyCoins, 250);
    EXPECT_EQ(gLevels[29].freeplayCoins, 0);
    // Unlike Level_FindByName below, this lookup is case-sensitive: "coins" does not find "Coins".
    EXPECT_EQ(gLevels[30].inheritedCoins, nullptr);
    EXPECT_EQ(gLevels[30].inheritedCoinsLevel, -1);
    // The pointer leads into the other record, so it holds only as long as the table stays where
    // it is.
    EXPECT_EQ(gLevels[31].inheritedCoins, &gLevels[29].storyCoins);
    EXPECT_EQ(gLevels[31].inheritedCoinsLevel, 29);
    EXPECT_EQ(gLevels[32].inheritedCoinsLevel, 32);

    int32_t index = 0;
    EXPECT_EQ(Level_FindByName("COINS", &index), &gLevels[29]);
    EXPECT_EQ(index, 29);
    EXPECT_EQ(Level_FindByName("none", &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(LevelTableTest, HandlesAndLookups)
{
    ASSERT_NE(Read(Block("a") + Block("b", "hub_level\nsplit_off\n")), nullptr);
    EXPECT_EQ(Level_FindByIndex(1), &gLevels[1]);
    EXPECT_EQ(Level_FindByIndex(2), nullptr);
    EXPECT_EQ(LevelTable_GetRecord(-1), nullptr);
    EXPECT_EQ(LevelTable_GetRecord(2), nullptr);
    int32_t handle = 0;
    EXPECT_EQ(*LevelHandle_SetFromRecord(&handle, nullptr), -1);
    // A handle of -1 names no record, so even full masks match nothing.
    EXPECT_FALSE(LevelHandle_TestFlags(handle, ~0u, ~0u));
    LevelHandle_SetFromRecord(&handle, &gLevels[1]);
    EXPECT_TRUE(LevelHandle_TestFlags(handle, kLevelHub, 0));
    // One matching bit in either word is enough; a zero mask simply never matches.
    EXPECT_TRUE(LevelHandle_TestFlags(handle, 0, 1u << 11));
    EXPECT_FALSE(LevelHandle_TestFlags(0, kLevelHub, 1u << 11));
    gCurrentLevelIndex = -1;
    EXPECT_TRUE(Level_IsNoneSelected());
    gLevelSelectionOverride = 1;
    EXPECT_FALSE(Level_IsNoneSelected());
}

// The position is the text id. Entry 2 is the fallback for a key without text, and here it is
// itself a text that counts as missing.
const char* kTexts[] = {"text0", "text1", "missing", "t3", "t4", "t5", "text6"};
const LevelTextSource kTextSource = {
    [](int32_t id) -> const char* { return kTexts[id]; },
    [](const char* text) { return std::string(text) == "missing"; },
};

TEST_F(LevelTableTest, NameTextsAndRecordStartCallback)
{
    LevelText_SetSource(&kTextSource);
    text_ = Block("a", "name\ntext_CHAR no_such_key\n") + Block("b");
    RyParser* p = RyParOpenMem("levels.txt", text_.data(), static_cast<uint32_t>(text_.size()));
    uint8_t* cursor = arena_.data();
    int32_t count = 0;
    // Static, so the lambda can reach it without a capture and still convert to the plain function
    // pointer the reader takes. It is cleared because it outlives a single run of the test.
    static std::vector<int16_t> started;
    started.clear();
    LevelRecord* first = LevelTable_Read(p, &cursor, arena_.data() + arena_.size(), 420, &count,
                                         [](LevelRecord* r) { started.push_back(r->index); });
    RyParCloseFile(p);
    ASSERT_NE(first, nullptr);
    // The index is already set when the callback runs.
    EXPECT_EQ(started, (std::vector<int16_t>{0, 1}));
    // A name line without a key gives text 6, an unknown key gives text 2 as it stands, and a
    // block with no such line gives text 0.
    EXPECT_STREQ(first[0].nameText, "text6");
    EXPECT_STREQ(first[0].descriptionText, "missing");
    EXPECT_STREQ(first[1].nameText, "text0");
}

TEST_F(LevelTableTest, ReadsThroughTheFileLayer)
{
    ry::test::FileLayerRoot root;
    // The second block has CRLF line ends and no newline after its level_end; it must still be
    // accepted, with no carriage return left in the name.
    root.Write("levels\\levels.txt", Block("one") + "\r\nlevel_start\r\ndir d\r\nfile two\r\nlevel_end");
    uint8_t* cursor = arena_.data();
    int32_t count = 0;
    LevelRecord* first =
        LevelTable_Load("levels\\levels.txt", &cursor, arena_.data() + arena_.size(), 420, &count, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(first[1].name, "two");
}

} // namespace
