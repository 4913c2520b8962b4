/*
 * Checks how a text is read into the global character lists and the area record, then the list
 * helpers and the start-up pre-scans. The fixture provides six characters, one level and one area
 * holding that level, and points the permanent buffer at an arena of its own, so a test can see
 * whether anything was taken from it. Read runs a text from memory and Chars turns a list into
 * numbers that can be compared. Because the lists are globals, TearDown restores the buffer and
 * switches alternatives off again.
 */
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/SuperCounter.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The indexes of Def1 and Def2 in the fixture's catalogue.
const int16_t kDefaults[2] = {3, 4};

class AreaTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The place in this array is the character's index, from Hero 0 to Linked 5, and the
        // expected lists below are built on it.
        const char* names[] = {"Hero", "Friend", "Boss", "Def1", "Def2", "Linked"};
        for (int i = 0; i < 6; ++i) {
            chars_[i] = CharListEntry{};
            strcpy(chars_[i].name, names[i]);
        }
        gCharList = chars_;
        gCharListCount = 6;
        levels_[0] = LevelRecord{};
        levels_[0].index = 0;
        strcpy(levels_[0].name, "lev");
        gLevels = levels_;
        gLevelCount = 1;
        area_ = AreaRecord{};
        strcpy(area_.folder, "zone");
        strcpy(area_.name, "zone");
        // The area's only slot points at level 0, so that level's pre-scanned lists join each read
        // of the area.
        area_.levels[0] = 0;
        area_.levelCount = 1;
        gAreas = &area_;
        gAreaCount = 1;
        savedCursor_ = *PermBuffer_Cursor();
        savedEnd_ = *PermBuffer_End();
        *PermBuffer_Cursor() = arena_.data();
        *PermBuffer_End() = arena_.data() + arena_.size();
    }
    void TearDown() override
    {
        *PermBuffer_Cursor() = savedCursor_;
        *PermBuffer_End() = savedEnd_;
        LevelsTest_ClearCatalogues();
        gCharAlternativesOn = false;
    }
    // Area -1 makes it a read of a level's text, which has no area record to write to.
    void Read(std::string text, int32_t area = 0, const CharLinkEntry* links = nullptr)
    {
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("zone.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        AreaText_Read(p, area, 0, links, kDefaults);
        RyParCloseFile(p);
    }
    // Packs an entry as character times ten plus kind: Boss with kind 1 is 21, Hero with kind 1 is
    // just 1. Flags are not part of it and are checked separately.
    static std::vector<int> Chars(const CharIdEntry* list)
    {
        std::vector<int> out;
        for (; list->character != kCharIdEnd; ++list)
            out.push_back(list->character * 10 + list->kind);
        return out;
    }
    CharListEntry chars_[6];
    LevelRecord levels_[1];
    AreaRecord area_;
    // Large enough for 30 counters, so the check that none are taken from it does not pass merely
    // for want of room.
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(sizeof(SuperCounterRecord) * 30 + 256);
    uint8_t* savedCursor_ = nullptr;
    uint8_t* savedEnd_ = nullptr;
    std::string text_;
};

TEST_F(AreaTextTest, PlayerListsAndMissingFile)
{
    Read("character hero player\n");
    // One player line gives two entries, as a single player is doubled.
    EXPECT_EQ(Chars(gPlayerList), (std::vector<int>{1, 1}));
    EXPECT_EQ(gPlayerList[0].kind, 1);
    EXPECT_EQ(gPlayerIds[0], 0);
    EXPECT_EQ(gPlayerIds[2], kCharIdEnd);

    Read("character boss resident boss expendable\ncharacter hero player\ncharacter nobody player\ncharacter friend\n");
    // The unknown "nobody" and the line for friend without a role add nothing.
    EXPECT_EQ(Chars(gLoadList), (std::vector<int>{21, 1}));
    EXPECT_EQ(gPlayerListCount, 2); // filled from the load list: the boss, twice, kind 0
    // Hero's player line comes after a resident, so it reaches the load list only and the player
    // list is left to be filled.
    EXPECT_EQ(Chars(gPlayerList), (std::vector<int>{20, 20}));
    EXPECT_EQ(gResidentFlagged[0].flags, kCharIdBoss | kCharIdExpendable);
    EXPECT_EQ(gResidentCount, 1);

    Read("character hero resident\ncharacter friend cutscene load_anims_anyway\ncharacter boss cutscene\n"
         "character friend cutscene\n");
    // Friend keeps kind 2 from its first line; the plain cutscene line after it does not lower it.
    EXPECT_EQ(Chars(gLoadList), (std::vector<int>{1, 12, 20}));

    // The area exists but its file does not, so both defaults are listed and the residents of the
    // read before are gone.
    AreaText_Load(0, 0, nullptr, kDefaults); // no such file
    EXPECT_EQ(Chars(gPlayerList), (std::vector<int>{31, 41}));
    EXPECT_EQ(Chars(gLoadList), (std::vector<int>{31, 41}));
    EXPECT_EQ(gResidentCount, 0);
}

TEST_F(AreaTextTest, LinksAlternativesAndPreScannedLevels)
{
    const CharIdEntry match[] = {{0, 1, 0}, {}};
    const CharIdEntry linked[] = {{5, 1, 0}, {}};
    // The first row links Hero to Linked; the second, with a null match list and -1, ends the
    // table.
    const CharLinkEntry links[] = {{match, 0, linked}, {nullptr, -1, nullptr}};
    gCharAlternativesOn = true;
    const CharIdEntry preScanned[] = {{1, 1, 0}, {2, 1, 0}, {}};
    levels_[0].charLists[1] = const_cast<CharIdEntry*>(preScanned);
    // Def1 can use Hero, which the line above has loaded. Boss is among the level's pre-scanned
    // characters, but those are added after the text, too late to serve as Def2's alternative.
    Read("character hero player\ncharacter def1 cutscene alternative hero\ncharacter def2 cutscene alternative boss\n",
         0, links);
    // Hero, its linked character (flag bit 1), Def2 itself (its alternative was not loaded), then the
    // level's pre-scanned characters with flag bit 5.
    EXPECT_EQ(Chars(gLoadList), (std::vector<int>{1, 51, 40, 11, 21}));
    EXPECT_EQ(gLoadList[1].flags, kCharIdLinked);
    EXPECT_EQ(gLoadList[3].flags, kCharIdPreScanned);
    EXPECT_EQ(Chars(gPlayerList), (std::vector<int>{1, 1})); // the player list takes no links
    ASSERT_EQ(area_.alternativeCount, 1);
    EXPECT_EQ(area_.charAlternatives[0].character, 3);
    EXPECT_EQ(area_.charAlternatives[0].alternative, 0);
}

TEST_F(AreaTextTest, AreaFieldsSuperCountersAndLevelTexts)
{
    std::string text = "story_coins 40\ntimetrial_time 90\nicon_scale 1.5\nTask name=t1 icon=i priority=3 level=lev\n"
                       "Guide task=t1 activation=story\n";
    // One block more than the area can hold: the last one kept is p23, and p24 is passed over.
    for (int i = 0; i < 25; ++i)
        text += "supercounter_start\npickup p" + std::to_string(i) + " in_level lev\nsupercounter_end\n";
    Read(text);
    EXPECT_EQ(area_.storyCoins, 40);
    // The text gives only story_coins, and the same amount is used for free play.
    EXPECT_EQ(area_.freeplayCoins, 40);
    EXPECT_EQ(area_.timeTrialTime, 90);
    EXPECT_FLOAT_EQ(area_.iconScale, 1.5f);
    ASSERT_EQ(area_.taskCount, 1);
    EXPECT_EQ(area_.tasks[0].priority, 3);
    EXPECT_EQ(area_.tasks[0].level, -1); // "level" is not a key of the text file
    // The same words give 1 in the area table's guide block, but 0 in this text.
    EXPECT_EQ(area_.guides[0].activation, 0);
    ASSERT_EQ(area_.superCounterCount, 24);
    EXPECT_STREQ(area_.superCounters[23].entries[0].name, "p23");
    EXPECT_EQ(*PermBuffer_Cursor(), arena_.data()) << "no permanent data is taken for them";

    AreaRecord before = area_;
    // Read as a level's text, the task, scale and coin lines have no area to go to, and the area
    // keeps its counters as well.
    Read("Task name=x\nicon_scale 9\nstory_coins 1\n", -1);
    EXPECT_EQ(area_.taskCount, before.taskCount);
    EXPECT_FLOAT_EQ(area_.iconScale, 1.5f);
    EXPECT_EQ(area_.superCounters, before.superCounters);
}

TEST_F(AreaTextTest, ListsAndAlternativesStopAtTheirCapacities)
{
    std::vector<CharListEntry> many(170);
    std::string text;
    // c0 to c9 are players and come before any resident, so the player list fills up at c7. The
    // load list ends at c149 and the resident list, which starts with c10, at c159.
    for (int i = 0; i < 170; ++i) {
        snprintf(many[size_t(i)].name, sizeof many[size_t(i)].name, "c%d", i);
        text += "character c" + std::to_string(i) + (i < 10 ? " player\n" : " resident boss\n");
    }
    // Twenty requests whose alternatives c0 to c19 are all loaded, so the limit of 16 is the only
    // thing that can refuse one.
    for (int i = 0; i < 20; ++i)
        text += "character c" + std::to_string(160 + (i % 10)) + " cutscene alternative c" + std::to_string(i) + "\n";
    gCharList = many.data();
    gCharListCount = 170;
    gCharAlternativesOn = true;
    Read(text);
    EXPECT_EQ(gPlayerListCount, 8);
    EXPECT_EQ(gPlayerList[8].character, kCharIdEnd);
    EXPECT_EQ(gLoadListCount, 150);
    EXPECT_EQ(gLoadList[150].character, kCharIdEnd);
    EXPECT_EQ(gResidentFlaggedCount, 150);
    EXPECT_EQ(gLoadList[0].character, 0); // no flags in the load list: the order stays
    // Every resident here is a boss, so putting bosses first must leave their order as it was.
    EXPECT_EQ(gResidentFlagged[0].character, 10);
    EXPECT_EQ(area_.alternativeCount, 16);
    // The large catalogue is local to this test and gone before TearDown runs, so the global goes
    // back to the fixture's.
    gCharList = chars_;
    gCharListCount = 6;
}

TEST_F(AreaTextTest, FiltersUnavailableCharactersAndFindsSlots)
{
    chars_[1].kindFlags = 1u << 18;
    const CharIdEntry list[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, kCharIdBoss}, {}};
    const CharIdEntry* a = CharIdList_WithoutUnavailable(list);
    // Starts at the third entry, so the second buffer gets a different list and the first result
    // must still be intact.
    const CharIdEntry* b = CharIdList_WithoutUnavailable2(list + 2);
    EXPECT_EQ(Chars(a), (std::vector<int>{1, 21}));
    EXPECT_EQ(Chars(b), (std::vector<int>{21}));
    EXPECT_NE(a, b);
    const CharIdEntry empty[] = {{}};
    EXPECT_EQ(CharIdList_WithoutUnavailable(empty)[0].character, kCharIdEnd);
    // Filtered again because the empty list has just overwritten the first buffer.
    gAreaPlayableChars = CharIdList_WithoutUnavailable(list);
    // Slots count the filtered list: with Friend taken out, Boss moves from place 2 to place 1.
    EXPECT_EQ(AreaChars_FindSlot(2), 1);
    EXPECT_EQ(AreaChars_FindSlot(1), 255);
    gAreaPlayableChars = nullptr;
    EXPECT_EQ(AreaChars_FindSlot(0), 255);
}

// The area's and the level's texts are read into the character system's
// lists in the arena: the players, the residents and the cutscene list.
TEST_F(AreaTextTest, PreScansReadEachFileAndGiveTheBlockBack)
{
    ry::test::FileLayerRoot root;
    // The folder and the name, both "zone", make up this path.
    root.Write("levels\\zone\\zone.txt", "character Hero player\ncutscene_character Friend\n");
    // Four times the size of the 1024-byte arena used below, so there is no room to load it.
    root.Write("levels\\d\\lev.txt", std::string(4096, 'x'));
    levels_[0].folder = const_cast<char*>("d");
    std::vector<uint8_t> arena(1024);
    uint8_t* cursor = arena.data();
    AreaTable_PreScanTexts(&cursor, arena.data() + arena.size(), nullptr);
    ASSERT_NE(area_.charLists[0], nullptr);
    EXPECT_EQ(area_.charLists[0][0].character, 0);
    EXPECT_EQ(area_.charLists[0][1].character, kCharIdEnd);
    EXPECT_EQ(area_.charLists[1], nullptr) << "no residents";
    ASSERT_NE(area_.charList, nullptr);
    EXPECT_EQ(area_.charList[0].character, 1);
    // Lists that are kept must lie below the cursor, where the next file cannot overwrite them.
    for (const CharIdEntry* list : {area_.charLists[0], area_.charList}) {
        EXPECT_GE(reinterpret_cast<const uint8_t*>(list), arena.data());
        EXPECT_LT(reinterpret_cast<const uint8_t*>(list), cursor) << "below the cursor, in the arena";
    }
    uint8_t* const afterArea = cursor;
    // The level's file is larger than the free arena: skipped.
    LevelTable_PreScanTexts(&cursor, arena.data() + arena.size(), nullptr);
    EXPECT_EQ(cursor, afterArea);
    EXPECT_EQ(levels_[0].charList, nullptr);
    EXPECT_EQ(levels_[0].charLists[0], nullptr);
    // An ending area is cleared and skipped.
    area_.flags |= kAreaEnding;
    AreaTable_PreScanTexts(&cursor, arena.data() + arena.size(), nullptr);
    EXPECT_EQ(area_.charList, nullptr);
    EXPECT_EQ(area_.charLists[0], nullptr);
    EXPECT_EQ(cursor, afterArea);
    levels_[0].folder = nullptr;
}

} // namespace
