/*
 * Checks how area text becomes area records, and how those records are then found by name, level
 * or character. The fixture first reads a level table of 47 records into an arena, because area
 * lines name their levels and the names must resolve. Each Read then parses an area text and
 * points gAreas and gAreaCount at the result, which the lookup functions use as well. The last
 * test uses no text: it swaps in a small level table of its own and puts the previous one back.
 */
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class AreaTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string levels;
        // L0 to L44 land at table indexes 0 to 44, so an expected index in the tests equals the
        // number in the name.
        for (int i = 0; i < 45; ++i)
            levels += "level_start\ndir d\nfile L" + std::to_string(i) + "\nlevel_end\n";
        // The status level takes index 45 and the intro level index 46; there is no level named
        // L45.
        levels += "level_start\ndir d\nfile status\nstatus_level\nlevel_end\n";
        levels += "level_start\ndir d\nfile intro\nintro_level\nlevel_end\n";
        levelText_ = levels;
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        // A character's index is its place here: Guide is 0 and Boss is 1.
        chars_[0] = CharListEntry{};
        strcpy(chars_[0].name, "Guide");
        chars_[1] = CharListEntry{};
        strcpy(chars_[1].name, "Boss");
        gCharList = chars_;
        gCharListCount = 2;
    }
    void TearDown() override { LevelsTest_ClearCatalogues(); }
    // Parses a text and publishes the records as the current area table. The cursor goes back to
    // the start of the arena, so a second Read in a test overwrites the records of the first. The
    // text is kept in a member because the parser is given a pointer to it.
    AreaRecord* Read(std::string text)
    {
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("areas.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        cursor_ = arena_.data();
        // A count no read can produce, so a test can tell a count left alone from one set to 0.
        count_ = -7;
        AreaRecord* first = AreaTable_Read(p, &cursor_, arena_.data() + arena_.size(), kAreaCapacity, &count_);
        RyParCloseFile(p);
        gAreas = first;
        // After a failed read count_ still holds -7, so the global count is set to 0 instead.
        gAreaCount = first ? count_ : 0;
        return first;
    }
    // The body must be empty or end with a newline, or area_end would run on from its last line.
    static std::string Area(const std::string& name, const std::string& body)
    {
        return "area_start\ndir levels\\" + name + "\nfile " + name + "\n" + body + "area_end\n";
    }
    std::string levelText_, text_;
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 50 + 16);
    // Room for eight records and a few spare bytes: this, not kAreaCapacity, is what limits the
    // ten areas of the capacity test.
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(sizeof(AreaRecord) * 8 + 16);
    uint8_t* cursor_ = nullptr;
    int32_t count_ = 0;
    CharListEntry chars_[2];
};

TEST_F(AreaTableTest, DroppedAreasAndCapacity)
{
    // Three ways to be dropped: no level, a test_area line, and no dir line. With nothing left the
    // result is null and the count is not written.
    EXPECT_EQ(Read(Area("empty", "") + Area("test", "level L0\ntest_area\n") + "area_start\nfile x\nlevel L0\narea_end\n"),
              nullptr);
    EXPECT_EQ(count_, -7);
    // An unknown level name does not count as a level, so the first area is dropped and "a" moves
    // up to index 0.
    ASSERT_NE(Read(Area("empty", "level nosuch\n") + Area("a", "level L1\n")), nullptr);
    EXPECT_EQ(count_, 1);
    EXPECT_STREQ(gAreas[0].name, "a");
    EXPECT_EQ(gAreas[0].index, 0);
    // Arena room for eight records bounds the count.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += Area("A" + std::to_string(i), "level L0\n");
    Read(text);
    EXPECT_EQ(count_, 8);
}

TEST_F(AreaTableTest, LevelListsSubAreasAndGuests)
{
    std::string body;
    // 41 levels, of which L0 to L8 ask for sub-areas S0 to S8, and only L2 is a guest. The
    // expectations show 40 levels and eight sub-area names kept: L8 gets 255, the value for no
    // sub-area, just like L9, which asked for none.
    for (int i = 0; i < 41; ++i)
        body += "level L" + std::to_string(i) + (i < 9 ? " sub_area S" + std::to_string(i) : "") +
                (i == 2 ? " guest" : "") + "\n";
    body += "level L0 sub_area S5\n";
    ASSERT_NE(Read(Area("big", body) + Area("twice", "level L3 guest\nlevel L3\nlevel L4 guest sub_area Q sub_area "
                                                      "sixteen_chars_xx\n")),
              nullptr);
    const AreaRecord& a = gAreas[0];
    EXPECT_EQ(a.levelCount, 40);
    EXPECT_EQ(a.levels[39], 39);
    EXPECT_EQ(a.subAreaOf[0], 0);
    EXPECT_EQ(a.subAreaOf[7], 7);
    EXPECT_EQ(a.subAreaOf[8], 255);
    EXPECT_EQ(a.subAreaOf[9], 255);
    EXPECT_STREQ(a.subAreas[7], "S7");
    const AreaRecord& b = gAreas[1];
    EXPECT_EQ(b.levelCount, 2);
    // L3 is listed twice but takes one slot, and the second line without "guest" does not clear
    // its bit. Slots 0 and 1 are both guests, which gives binary 11.
    EXPECT_EQ(b.guestBits[0], 3u);
    // Of two sub_area words on one line the first, Q, is the one kept.
    EXPECT_EQ(b.subAreaOf[1], 0);
    EXPECT_STREQ(b.subAreas[0], "Q");

    // L3 is a guest in "twice" and at home in "big", so the two searches return different areas
    // for the same level. L44 is in neither.
    EXPECT_EQ(Area_FindGuestArea(3), &gAreas[1]);
    EXPECT_EQ(Area_FindHomeArea(3), &gAreas[0]);
    EXPECT_EQ(Area_FindHomeArea(44), nullptr);
    EXPECT_EQ(Area_HasGuestLevel(&gLevels[2], &gAreas[0]), 1);
    EXPECT_EQ(Area_HasGuestLevel(&gLevels[1], &gAreas[0]), 0);
    int32_t index = 0;
    EXPECT_EQ(Area_FindByName("TWICE", &index), &gAreas[1]);
    EXPECT_EQ(index, 1);
    // A failed search writes -1 to the index as well as returning null.
    EXPECT_EQ(Area_FindByName("none", &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(AreaTableTest, LevelNamesResolveToTheFirstOfTheirNameWithoutCase)
{
    // Two records share a name: the first in table order wins, as without the index.
    strcpy(gLevels[7].name, "l3");
    ASSERT_NE(Read(Area("a", "level l3\nlevel L7\nlevel L44\nlevel STATUS\nlevel L45\n")), nullptr);
    ASSERT_EQ(gAreas[0].levelCount, 3); // "L7" is no longer a name, "L45" never was
    EXPECT_EQ(gAreas[0].levels[0], 3);
    EXPECT_EQ(gAreas[0].levels[1], 44);
    // Index 45 is the record named "status", matched here in upper case.
    EXPECT_EQ(gAreas[0].levels[2], 45);
    int32_t index = -1;
    EXPECT_EQ(Level_FindByName("L3", &index), &gLevels[3]); // the index is closed after the read
    strcpy(gLevels[7].name, "L7");
}

TEST_F(AreaTableTest, TasksAndGuides)
{
    ASSERT_NE(Read(Area("t", "level L0\ntasks_start\nTask name=FirstTaskNameIsLong iconyoffset=1.5 icon=star "
                             "priority=3 level=L2\nTask level=nosuch\ntasks_end\n"
                             "guides_start\nguide task=T1 door=in,out Character=Guide activation=story\n"
                             "guide door=nocomma Script=ThisScriptNameIs21chr\n"
                             "guide \"door=nineteen_chars_long,x\" Locator=ExactlyTwentyCharsXX\nguides_end\n"
                             "boss Boss\nzorezir Guide\n")),
              nullptr);
    const AreaRecord& a = gAreas[0];
    ASSERT_EQ(a.taskCount, 2);
    // The name is cut to its first 15 characters.
    EXPECT_STREQ(a.tasks[0].name, "FirstTaskNameIs");
    EXPECT_FLOAT_EQ(a.tasks[0].iconYOffset, 1.5f);
    EXPECT_STREQ(a.tasks[0].icon, "star");
    EXPECT_EQ(a.tasks[0].priority, 3);
    EXPECT_EQ(a.tasks[0].level, 2);
    EXPECT_EQ(a.tasks[0].area, &gAreas[0]);
    // An unknown level does not drop the task; it only leaves the level at -1.
    EXPECT_EQ(a.tasks[1].level, -1);
    ASSERT_EQ(a.guideCount, 3);
    EXPECT_STREQ(a.guides[0].door, "in");
    EXPECT_STREQ(a.guides[0].door2, "out");
    EXPECT_STREQ(a.guides[0].character, "Guide");
    EXPECT_EQ(a.guides[0].activation, 1);
    // A guide that names no script gets "guide".
    EXPECT_STREQ(a.guides[0].script, "guide");
    // The door value must hold a comma to be split in two; without one both names stay empty.
    EXPECT_STREQ(a.guides[1].door, "");
    EXPECT_STREQ(a.guides[1].door2, "");
    // The 21-character script name is refused and the default stays, while the 20-character
    // locator below is cut to 19.
    EXPECT_STREQ(a.guides[1].script, "guide");
    // Each side of the comma is judged alone: the 19-character door is left out and "x" is still
    // stored.
    EXPECT_STREQ(a.guides[2].door, "");
    EXPECT_STREQ(a.guides[2].door2, "x");
    EXPECT_STREQ(a.guides[2].locator, "ExactlyTwentyCharsX");
    EXPECT_EQ(a.bossChar, 1);
    EXPECT_EQ(a.zorezirChar, 0);
    EXPECT_EQ(Area_FindByZorezirChar(0), 0);
    EXPECT_EQ(Area_FindByZorezirChar(1), -1);
}

TEST_F(AreaTableTest, FlagsTimeTrialsAndNumbers)
{
    ASSERT_NE(Read(Area("bonus", "level L0\nbonus_area\nzorezir\n") + Area("zor", "level L0\nzorezir\n") +
                   Area("super", "level L0\nsuper_bonus_area\n") + Area("own", "level L0\nbonus_area\ntimetrial_time 42\n") +
                   Area("misc", "level L0\nprogress_buffer_size -5\ncoin_total -12\nflying_vehicle_area\n"
                                "floating_vehicle_area\ndisable_characterbuffershrink\nhas_peril\nstory_hub off\n"
                                "char_token Guide\nchar_token Boss\nsuper_character_buffer\n") +
                   Area("plain", "level L0\npsp_only bonus_area\n")),
              nullptr);
    // bonus_area brings a default time of 300 and keeps the zorezir line from setting its flag;
    // zorezir alone gives 600, and an explicit timetrial_time 42 replaces the default.
    EXPECT_EQ(gAreas[0].timeTrialTime, 300);
    EXPECT_EQ(gAreas[0].flags & kAreaZorezir, 0u);
    EXPECT_EQ(gAreas[1].timeTrialTime, 600);
    EXPECT_EQ(gAreas[2].timeTrialTime, 0);
    EXPECT_EQ(gAreas[3].timeTrialTime, 42);
    const AreaRecord& m = gAreas[4];
    // Negative numbers are stored without their sign.
    EXPECT_EQ(m.progressBufferSize, 5u);
    EXPECT_EQ(m.coinTotal, 12u);
    // The whole word is compared, so a line that set one bit more would fail here.
    EXPECT_EQ(m.flags, (1u << 0) | (1u << 20) | kAreaSuperCharBuffer);
    EXPECT_EQ(m.areaBits, 1);
    EXPECT_EQ(Area_CountCharTokens(4), 2);
    EXPECT_EQ(Area_CountCharTokens(-1), 0);
    EXPECT_EQ(Area_IsNormalCharacterBuffer(4), 0);
    // An index without an area counts as having the normal buffer; area 4 asked for the super one.
    EXPECT_EQ(Area_IsNormalCharacterBuffer(-1), 1);
    EXPECT_EQ(gAreas[5].flags, 1u << 17);
    EXPECT_EQ(gAreas[5].progressBufferSize, 102400u);
    // 255 stands for an area without an episode number, which the listing of unnumbered areas
    // relies on.
    EXPECT_EQ(gAreas[5].episodeNumber, 255);
}

TEST_F(AreaTableTest, StatusAndNextLevelsAndUnnumbered)
{
    ASSERT_NE(Read(Area("a", "level L0\nlevel intro\nlevel status\nlevel L1\n") + Area("b", "level intro\n")), nullptr);
    int32_t index = 0;
    EXPECT_EQ(Area_GetStatusLevel(&gAreas[0], &index), &gLevels[45]);
    EXPECT_EQ(index, 45);
    EXPECT_EQ(Area_GetStatusLevel(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
    // The level after L0 in the list is the intro, which is passed over for the status level. The
    // last level of an area, and a level in no area such as L44, give themselves back.
    EXPECT_EQ(Level_GetNextInArea(0), 45);
    EXPECT_EQ(Level_GetNextInArea(1), 1);
    EXPECT_EQ(Level_GetNextInArea(44), 44);

    gAreas[0].episodeNumber = 0;
    std::vector<uint8_t> arena(64);
    // Starting one byte into the arena forces the list to be aligned before its 32-bit entries are
    // written.
    uint8_t* cursor = arena.data() + 1;
    Areas_ListUnnumbered(&cursor, arena.data() + arena.size());
    ASSERT_EQ(gUnnumberedAreaCount, 1);
    EXPECT_EQ(gUnnumberedAreas[0], 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gUnnumberedAreas) % 4, 0u);
    // The cursor ends right behind the single entry, so the list takes no more than it needs.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(gUnnumberedAreas + 1));
}

TEST_F(AreaTableTest, MissingFileWritesCountZero)
{
    ry::test::FileLayerRoot root;
    int32_t count = -7;
    uint8_t* cursor = arena_.data();
    EXPECT_EQ(AreaTable_Load("levels\\areas.txt", &cursor, arena_.data() + arena_.size(), 72, &count), nullptr);
    EXPECT_EQ(count, 0);
    // Carriage returns and a last line without a line end must both be accepted.
    root.Write("levels\\areas.txt", "area_start\r\ndir d\r\nfile real\r\nlevel L7\r\narea_end");
    EXPECT_NE(AreaTable_Load("levels\\areas.txt", &cursor, arena_.data() + arena_.size(), 72, &count), nullptr);
    EXPECT_EQ(count, 1);
}

} // namespace

namespace {

// An area's enabled levels are its slots' table entries: a slot outside the
// table names no level, and a level past the area's count is not its own.
TEST(AreaEnabledLevels, OnlyTheAreasCountedSlotsInsideTheTableCount)
{
    // This test has no fixture to clean up after it, and the local table dies with the function,
    // so the globals are kept and restored.
    LevelRecord* const keptLevels = gLevels;
    const int32_t keptCount = gLevelCount;
    LevelRecord levels[4];
    gLevels = levels;
    gLevelCount = 4;
    AreaRecord area;
    area.levels[0] = 2;
    area.levels[1] = 9; // outside the table
    area.levels[2] = 3; // past the count
    area.levelCount = 2;
    EXPECT_EQ(Area_HasEnabledLevel(&area, &levels[2]), 1);
    EXPECT_EQ(Area_HasEnabledLevel(&area, &levels[3]), 0);
    // This level is inside the table, but no slot of the area names index 0.
    EXPECT_EQ(Area_HasEnabledLevel(&area, &levels[0]), 0);
    EXPECT_EQ(Area_HasEnabledLevel(nullptr, &levels[2]), 0);
    EXPECT_EQ(Area_HasEnabledLevel(&area, nullptr), 0);
    gLevels = nullptr;
    EXPECT_EQ(Area_HasEnabledLevel(&area, &levels[2]), 0) << "no table";
    gLevels = keptLevels;
    gLevelCount = keptCount;
}

} // namespace
