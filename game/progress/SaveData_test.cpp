/*
 * Drives the save block from carving to its last name and checks the raw bytes against literal
 * offsets, so a moved field shows up even when the code that writes it moves along. The fixture
 * lends each test an oversized buffer and puts the block, the completion totals and the default
 * characters back afterwards. A test calls Allocate before it looks at any bytes, then points the
 * area and level tables at its own arrays where the call under test reads them. The last test
 * covers the wider setup, which makes the level time table and the bought-spells mask views into
 * the same block.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/GameData.h"
#include "game/app/GameRules.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/levels/LevelSelection.h"
#include "game/shop/ShopRules.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace SaveLayout;

// Builds the word byte by byte, so the little-endian image reads the same on any host, and copies
// the bits because a pointer cast would break aliasing and alignment rules.
float F32At(const uint8_t* p)
{
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A permanent region holding one block, and the tables a new game reads.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The nonzero fill makes a later zero proof that the block was cleared. The 64 spare bytes
        // cover the one-byte offset in Allocate plus at most 31 bytes of rounding.
        region_.assign(kSaveDataBytes + 64, 0xCD);
        saved_ = gSaveData;
        savedCompletion_ = gCompletion;
        // Totals start at zero, so what an earlier test counted cannot shift the sums expected
        // here.
        gCompletion = CompletionTotals{};
        savedDefaults_[0] = gDefaultCharacters[0];
        savedDefaults_[1] = gDefaultCharacters[1];
    }
    void TearDown() override
    {
        gSaveData = saved_;
        gCompletion = savedCompletion_;
        gDefaultCharacters[0] = savedDefaults_[0];
        gDefaultCharacters[1] = savedDefaults_[1];
        // The tests aim these tables at arrays local to their bodies, which are gone by now, so
        // the pointers must not stay.
        gAreas = nullptr;
        gAreaCount = 0;
        gLevels = nullptr;
        gLevelCount = 0;
    }
    uint8_t* Allocate()
    {
        // Starting one byte in makes the cursor misaligned, so the rounding up to 32 is exercised
        // on every call.
        uint8_t* cursor = region_.data() + 1;
        EXPECT_TRUE(SaveData_Allocate(&cursor, region_.data() + region_.size()));
        return cursor;
    }

    std::vector<uint8_t> region_;
    SaveData saved_;
    CompletionTotals savedCompletion_;
    int16_t savedDefaults_[2] = {};
};

TEST_F(SaveDataTest, TheBlockIsCarvedAlignedAndItsPartsSitAtTheirOffsets)
{
    uint8_t* cursor = region_.data() + 1;
    uint8_t* small = region_.data() + kSaveDataBytes; // one block does not fit above an unaligned cursor
    EXPECT_FALSE(SaveData_Allocate(&cursor, small));
    // A failed carve must leave the cursor where it was, without even the alignment step applied.
    EXPECT_EQ(cursor, region_.data() + 1);

    uint8_t* after = Allocate();
    uint8_t* base = gSaveData.block.data;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 32, 0u);
    // 385328 is 0x5E130, the whole block; the cursor ends directly behind it with no extra
    // padding.
    EXPECT_EQ(after, base + 385328);
    EXPECT_EQ(gSaveData.block.size, 385328u);
    EXPECT_EQ(gSaveData.levels, base + 0x001C);
    EXPECT_EQ(gSaveData.areas, base + 0x13CC);
    EXPECT_EQ(gSaveData.bestResults, base + 0x1970);
    EXPECT_EQ(gSaveData.completion, base + 0x1A80);
    EXPECT_EQ(gSaveData.regionStart, base + 0xE0EA);
    EXPECT_EQ(gSaveData.regionCursor, gSaveData.regionStart);
    EXPECT_EQ(gSaveData.regionEnd, base + 0xE0EA + 0x50000);
    EXPECT_EQ(base[0x1234], 0); // cleared
    // The names end inside the block.
    EXPECT_LE(kNameB + kNameBytes, kSaveDataBytes);
    // Region 0 ends at 0xE0EA + 0x50000 = 0x5E0EA, exactly where the first name begins, so a write
    // past its end would land in that name.
    EXPECT_EQ(gSaveData.regionEnd, base + kNameA);
}

TEST_F(SaveDataTest, ANewGameKeepsTheOptionsAndFillsTheStartingValues)
{
    Allocate();
    uint8_t* base = gSaveData.block.data;
    SaveData_InitOptions(1);
    // The options record starts at 0x04, so these are its bytes 4, 7 and 12, and the float at 0x14
    // is at its byte 16.
    EXPECT_EQ(base[0x08], 10);
    EXPECT_EQ(base[0x0B], 1);
    EXPECT_EQ(base[0x10], 1);
    EXPECT_EQ(F32At(base + 0x14), 10.0f);
    SaveData_InitOptions(3);
    EXPECT_EQ(base[0x10], 0);
    // The record is 24 bytes from 0x04, which puts its sixth word at 0x18. Keeping one word too
    // few would lose this value.
    base[0x18] = 0x77; // the last option word is kept too
    std::memset(base + 0x2000, 0x55, 64);

    AreaRecord areas[2];
    areas[0].timeTrialTime = 90;
    areas[1].timeTrialTime = 0;
    gAreas = areas;
    gAreaCount = 2;
    std::vector<LevelRecord> levels(3);
    gLevels = levels.data();
    gLevelCount = 3;
    gDefaultCharacters[0] = 4;
    gDefaultCharacters[1] = 9;
    // A new game starts the adaptive difficulty afresh, enabled as configured.
    ry::test::KeptGlobals kept;
    kept(gAdaptive);
    kept(gGameConfig);
    // Each value differs from the one expected after the clear, so the checks cannot pass on
    // leftovers.
    gAdaptive.level = 3;
    gAdaptive.meter = 0.9f;
    gAdaptive.enabled = 1;
    gGameConfig.adaptiveDifficulty = 0;
    Game_ClearSaveData();
    EXPECT_EQ(gAdaptive.level, 0);
    EXPECT_EQ(gAdaptive.meter, 0.5f);
    EXPECT_EQ(gAdaptive.enabled, 0);

    EXPECT_EQ(base[0x0001], 5);
    EXPECT_EQ(base[0x08], 10);
    EXPECT_EQ(base[0x18], 0x77);
    EXPECT_EQ(base[0x2000], 0);
    // An area entry is 20 bytes with its time limit as a float at byte 16; the second area's limit
    // is therefore at 0x13CC + 20 + 16.
    EXPECT_EQ(F32At(base + 0x13CC + 16), 90.0f);
    EXPECT_EQ(F32At(base + 0x13CC + 20 + 16), 0.0f);
    // Checks the first and last byte of the word at byte 8 of each 12-byte level entry.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(base[0x1C + 12 * i + 8], 0xFF);
        EXPECT_EQ(base[0x1C + 12 * i + 11], 0xFF);
    }
    EXPECT_EQ(base[0x1C + 12 * 3 + 8], 0); // no fourth level
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(F32At(base + 0x1970 + 24 * i), 3600.0f);
        EXPECT_EQ(U32At(base + 0x1970 + 24 * i + 4), 100000u);
        EXPECT_EQ(U32At(base + 0x1970 + 24 * i + 8), 0u);
    }
    // The table holds one byte per character id: 4 and 9 are the defaults set above, and 5 shows
    // that a neighbour stays clear.
    EXPECT_EQ(base[0x6B14 + 4], 1);
    EXPECT_EQ(base[0x6B14 + 9], 1);
    EXPECT_EQ(base[0x6B14 + 5], 0);

    // A default character outside the byte table writes nothing.
    gDefaultCharacters[0] = 0x7FFF;
    // The table has 0x6DD0 - 0x6B14 = 700 bytes. Id 0x7FFF used unchecked would write at 0xEB13,
    // inside region 0. Byte 4 reading zero also shows that the earlier default was wiped by the
    // second clear.
    Game_ClearSaveData();
    EXPECT_EQ(base[0x6B14 + 4], 0);
}

TEST_F(SaveDataTest, UnlockingEverythingSetsTheAreaAndLevelBitsAndTheLimits)
{
    Allocate();
    uint8_t* base = gSaveData.block.data;
    AreaRecord areas[2];
    areas[0].timeTrialTime = 90;
    gAreas = areas;
    gAreaCount = 2;
    std::vector<LevelRecord> levels(2);
    levels[1].flags = 0x200;
    gLevels = levels.data();
    gLevelCount = 2;
    Completion_UnlockAll(1);
    // Bits 20 and 21 are the awards and bit 12 is the timer bit, present because withTimer was 1.
    EXPECT_EQ(U32At(base + 0x13CC + 8), (3u << 20) | (1u << 12));
    // The stored limit is half a unit below the area's time of 90, while an area without a time
    // keeps zero.
    EXPECT_EQ(F32At(base + 0x13CC + 16), 89.5f);
    EXPECT_EQ(F32At(base + 0x13CC + 20 + 16), 0.0f); // no limit
    EXPECT_EQ(U32At(base + 0x1C), 0u);
    // Only the level with flag 0x200 gains bit 24, which is bit 0 of byte 3 in the little-endian
    // entry.
    EXPECT_EQ(U32At(base + 0x1C + 12), 0x1000000u);
    EXPECT_EQ(base[0x0003], 1);
    Completion_UnlockAll(0);
    // With withTimer 0 the area's word holds the two award bits alone.
    EXPECT_EQ(U32At(base + 0x13CC + 20 + 8), 3u << 20);
}

TEST_F(SaveDataTest, PointsStopAtTheMaximumAndMarkTheSaveFullOnce)
{
    Completion_AddPoints(5); // no block: only the running total
    EXPECT_EQ(gCompletion.runningPoints, 5u);
    Allocate();
    gCompletion.maximum = 100;
    Completion_AddPoints(95);
    EXPECT_EQ(Completion_Points(), 95);
    EXPECT_EQ(Completion_IsFull(), 0);
    // 95 + 10 would be 105; the stored points stop at 100, and reaching the maximum is what turns
    // the full mark on.
    Completion_AddPoints(10);
    EXPECT_EQ(Completion_Points(), 100);
    EXPECT_EQ(Completion_IsFull(), 1);
    Completion_AddPoints(10);
    EXPECT_EQ(Completion_Points(), 100);
    // The running total is not capped and includes the 5 added before the block existed: 5 + 95 +
    // 10 + 10 = 120.
    EXPECT_EQ(gCompletion.runningPoints, 120u);
}

TEST_F(SaveDataTest, ItemsCountOnlyUpToATotal)
{
    Allocate();
    for (int i = 0; i < 3; ++i)
        Completion_AddItem();
    EXPECT_EQ(Completion_Items(), 0); // no total: never changes
    gCompletion.itemTotal = 2;
    for (int i = 0; i < 4; ++i)
        Completion_AddItem();
    EXPECT_EQ(Completion_Items(), 2);
    // The completion record at 0x1A80 is two bytes of points, one of items and one of flags, hence
    // 0x1A83.
    EXPECT_NE(gSaveData.block.data[0x1A83] & kCompletionAllItems, 0);
}

TEST_F(SaveDataTest, NamesAreClearedAndCutAtTheirWidth)
{
    Allocate();
    uint8_t* base = gSaveData.block.data;
    SaveName_SetA(&gSaveData, "first save", 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + 0x5E0EA), "first save");
    const std::string longName(40, 'n');
    SaveName_SetB(&gSaveData, longName.c_str(), 0);
    // A name of 32 or more characters fills the field and leaves no terminator, so readers must
    // stop at the width themselves.
    EXPECT_EQ(std::memcmp(base + 0x5E10A, longName.data(), 32), 0);
    EXPECT_EQ(base[0x5E10A + 32], 0); // nothing past its 32 bytes
    SaveName_SetA(&gSaveData, nullptr, 0);
    EXPECT_EQ(base[0x5E0EA], 0);
}

TEST(SaveNames, DifferCompareWithinTheThirtyTwoBytes)
{
    char full[2][32];
    // With no terminator in either buffer, an unbounded string compare would run past them.
    std::memset(full[0], 'n', 32);
    std::memset(full[1], 'n', 32); // neither ends within its buffer
    struct Case {
        const char* a;
        const char* b;
        int32_t differ;
    };
    // Case counts, and null compares as an empty name.
    const Case cases[] = {{"Ann", "Ann", 0},     {"Ann", "Anna", 1}, {"ann", "Ann", 1},
                          {"", nullptr, 0},      {nullptr, "x", 1},  {full[0], full[1], 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SaveName_Differ(cases[i].a, cases[i].b), cases[i].differ) << "case " << i;
    // Changing only the last byte shows that the comparison reaches all 32.
    full[1][31] = 'm';
    EXPECT_EQ(SaveName_Differ(full[0], full[1]), 1);
}

} // namespace

namespace {

TEST(GameDataSetup, TheRegionsTimeWordsTheBlockAndTheColourTables)
{
    // This test runs without the fixture, so it keeps the globals it redirects by itself.
    const SaveData saved = gSaveData;
    LevelBestTime* const savedTimes = gLevelBestTimes;
    const int32_t savedTimeCount = gLevelBestTimeCount;
    uint8_t* const savedSpells = gShopRules.boughtSpells;
    std::vector<uint8_t> region(kSaveDataBytes + 64, 0xAB);
    uint8_t* cursor = region.data() + 1;
    ASSERT_TRUE(GameData_Setup(1, &cursor, region.data() + region.size()));
    // Setup value 1 gives 0.02 per frame, 50 to the second; value 0 further down gives about 1/60.
    EXPECT_FLOAT_EQ(gGameDataTimes.frameTime, 0.02f);
    EXPECT_FLOAT_EQ(gGameDataTimes.inverse, 50.0f);
    EXPECT_FLOAT_EQ(gGameDataTimes.nominal, 0.0166667f);
    EXPECT_FLOAT_EQ(gGameDataTimes.step, 0.1f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gSaveData.block.data) % 32, 0u);
    EXPECT_EQ(cursor, gSaveData.block.data + kSaveDataBytes);
    EXPECT_FLOAT_EQ(gSaveData.block.F32(0x14), 10.0f); // the options record is set up
    EXPECT_EQ(gFrameworkColourTable[0], 251);
    EXPECT_EQ(gFrameworkColourTable[17], 255);
    EXPECT_EQ(gHudColourBytes[10], 80);
    // The level completion table is the block's level entries: a level marked completed is in the save.
    ASSERT_EQ(static_cast<void*>(gLevelBestTimes), static_cast<void*>(gSaveData.levels));
    EXPECT_EQ(gLevelBestTimeCount, int32_t(SaveLayout::kLevelCapacity));
    // Entry 3 starts at 0x1C + 3 * 12 = 0x40, with the flags word first and the best time behind
    // it.
    gLevelBestTimes[3].flags |= 1u << 24;
    gLevelBestTimes[3].bestTime = 61.5f;
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kLevels + 3 * SaveLayout::kLevelEntryBytes), 1u << 24);
    EXPECT_FLOAT_EQ(gSaveData.block.F32(SaveLayout::kLevels + 3 * SaveLayout::kLevelEntryBytes + 4), 61.5f);
    // The known-spells mask the shop and the spell rules read is the block's: a bought spell is in the save.
    EXPECT_EQ(gShopRules.boughtSpells, gSaveData.block.data + SaveLayout::kKnownSpells);
    // Bit 40 falls in the upper word as bit 40 - 32 = 8, while bit 23 stays in the lower one.
    BoughtSpells_Set(uint64_t{1} << 40 | 1u << 23);
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kKnownSpells), 1u << 23);
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kKnownSpells + 4), 1u << 8);
    // These pointers lead into the local region and must be put back before it goes. Having the
    // old table in place also lets the failing setup below prove that it leaves the pointer alone.
    gShopRules.boughtSpells = savedSpells;
    gLevelBestTimes = savedTimes;
    gLevelBestTimeCount = savedTimeCount;

    // A region without room: the words still follow the region, no block is taken.
    gSaveData = saved;
    uint8_t small[64];
    uint8_t* at = small;
    EXPECT_FALSE(GameData_Setup(0, &at, small + sizeof small));
    EXPECT_EQ(at, small);
    EXPECT_FLOAT_EQ(gGameDataTimes.frameTime, 0.0166667f);
    EXPECT_EQ(gLevelBestTimes, savedTimes) << "no block, no table";
    gSaveData = saved;
    gGameDataTimes = GameDataTimes{};
}

} // namespace
