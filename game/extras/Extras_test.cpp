/*
 * Checks the extras list itself: switching, the effect mask, score multiplication, brick links,
 * unlocking and the per-game table. The list and its counters are global, so the fixtures save the
 * state, reset the list before a test and put the state back after it. ExtrasUnlockTest adds a
 * private save block with small area and level tables, then links one brick to an area and one to
 * a level. Its tests compare the functions' answers with the raw words of that block.
 */
#include "game/extras/Extras.h"

#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveDataTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

struct ExtrasTest : ::testing::Test {
    void SetUp() override
    {
        saved = gExtras;
        savedBase = Extras_BaseMultiplier;
        // Zero means no base multiplier, so the products below come from the extras alone.
        Extras_BaseMultiplier = 0;
        Extras_Init(Extras_GameList());
    }
    void TearDown() override
    {
        gExtras = saved;
        Extras_BaseMultiplier = savedBase;
    }
    // Gives null for a key that isn't in the list; Extras_SetOn answers null with -1 and changes
    // nothing.
    const ExtraDefinition* Def(const char* key) const
    {
        const int32_t row = Extras_FindByName(key);
        return row >= 0 ? gExtras.list[row].definition : nullptr;
    }
    ExtrasState saved;
    uint64_t savedBase = 0;
};

} // namespace

TEST_F(ExtrasTest, ScoreMultipliersMultiplyInSixtyFourBits)
{
    EXPECT_EQ(gExtras.count, 24);
    EXPECT_EQ(Extras_ScoreMultiplier(1), 1u);
    Extras_SetOn(Def("cheat_scorex2"), 1); // keys match whatever the case
    Extras_SetOn(Def("CHEAT_SCOREX4"), 1);
    // The multipliers multiply and don't add: 2 times 4 is 8, not 6.
    EXPECT_EQ(Extras_ScoreMultiplier(1), 8u);
    for (const char* key : {"CHEAT_SCOREX6", "CHEAT_SCOREX8", "CHEAT_SCOREX10"})
        Extras_SetOn(Def(key), 1);
    // 2 * 4 * 6 * 8 * 10 = 3840.
    EXPECT_EQ(Extras_ScoreMultiplier(1), 3840u);
    // The product, 11,520,000,000,000, is far beyond 32 bits and would be cut short in a narrower
    // type.
    EXPECT_EQ(Extras_ScoreMultiplier(3000000000ull), 3840ull * 3000000000ull);
    Extras_BaseMultiplier = 2;
    // The base multiplier comes on top of the extras: 2 * 3840.
    EXPECT_EQ(Extras_ScoreMultiplier(1), 7680u);

    // Switching off only the restricted ones leaves the others on.
    Extras_SetOn(Def("CHEAT_SILHOUETTES"), 1);
    Extras_SwitchOff(1);
    // A mask of all ones in both words returns the whole effect mask. Only the silhouettes bit is
    // left of the six extras that were on.
    EXPECT_EQ(Extras_MaskFlags(0xFFFFFFFFu, 0xFFFFFFFFu), 0x1u);
    Extras_SwitchOff(0);
    EXPECT_EQ(Extras_MaskFlags(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
}

TEST_F(ExtrasTest, AnUnreferencedDefinitionIsNeverOn)
{
    // Carries a score bit, so wrongly switching it on would show in the mask.
    const ExtraDefinition stray{"CHEAT_NOT_IN_THE_LIST", nullptr, 0x4};
    EXPECT_EQ(Extras_IsOn(&stray), 0);
    EXPECT_EQ(Extras_SetOn(&stray, 1), -1);
    EXPECT_EQ(gExtras.mask, 0u);
    EXPECT_EQ(Extras_SetOn(nullptr, 1), -1);
    EXPECT_EQ(Extras_FindByName("CHEAT_NOT_IN_THE_LIST"), -1);
    EXPECT_EQ(Extras_FindByName(nullptr), -1);

    const ExtraDefinition* high = Def("CHEAT_GOLDBRICK_DETECTOR");
    // The return value is the row in the list, not a plain success flag.
    EXPECT_EQ(Extras_SetOn(high, 1), 19);
    EXPECT_EQ(Extras_IsOn(high), 1);
    EXPECT_EQ(Extras_IsOn("cheat_goldbrick_detector"), 1);
    // The effect lies in the upper word: 0x20 there is bit 37 of the full mask, and the lower word
    // below gives nothing.
    EXPECT_EQ(Extras_MaskFlags(0, 0x20), 0x2000000000ull);
    EXPECT_EQ(Extras_MaskFlags(0xFFFFFFFFu, 0), 0u);
}

// Bricks are numbered in linking order; rows and places out of range are left.
TEST_F(ExtrasTest, BrickLinksNumberTheBricksInOrder)
{
    const int32_t savedAreas = gAreaCount, savedLevels = gLevelCount;
    // With counts of 3 and 10 the last valid area is 2 and the last valid level 9; both ends are
    // tried below.
    gAreaCount = 3;
    gLevelCount = 10;
    Extras_SetFoundInArea(4, 2);
    Extras_SetFoundInArea(1, 0);
    Extras_SetFoundInLevel(7, 9);
    Extras_SetFoundInArea(2, 3);   // no such area
    Extras_SetFoundInLevel(3, 10); // no such level
    Extras_SetFoundInLevel(-1, 1);
    // One past the last row, the first index that must be refused at the upper end.
    Extras_SetFoundInArea(gExtras.count, 1);
    const ExtraRecord* r = gExtras.list;
    EXPECT_EQ(r[4].area, 2);
    EXPECT_EQ(r[4].brickNumber, 0);
    EXPECT_EQ(r[1].area, 0);
    EXPECT_EQ(r[1].brickNumber, 1);
    EXPECT_EQ(r[7].level, 9);
    // A level link leaves the area at -1, so a row shows by which field is set where its brick is.
    EXPECT_EQ(r[7].area, -1);
    EXPECT_EQ(r[7].brickNumber, 2);
    EXPECT_EQ(r[2].area, -1);
    // 255 is the mark of a row without a brick number.
    EXPECT_EQ(r[2].brickNumber, 255);
    EXPECT_EQ(r[3].level, -1);
    // Three links were accepted. The four refused ones used up no number, so the numbering has no
    // gaps.
    EXPECT_EQ(gExtras.linkCounter, 3);
    gAreaCount = savedAreas;
    gLevelCount = savedLevels;
}

TEST(Extras, WithoutAListNothingIsFoundOrOn)
{
    const ExtrasState saved = gExtras;
    // A null list must leave a state that lookups and multiplication can still work on.
    Extras_Init(nullptr);
    EXPECT_EQ(Extras_FindByName("CHEAT_SCOREX2"), -1);
    EXPECT_EQ(Extras_IsOn("CHEAT_SCOREX2"), 0);
    EXPECT_EQ(Extras_ScoreMultiplier(5), 5u);
    gExtras = saved;
}

namespace {

// The unlocked bits and the brick-found marks live in a save data block of the test's own, over
// two areas and three levels.
struct ExtrasUnlockTest : ExtrasTest {
    void SetUp() override
    {
        // The base set-up resets every record, so it has to run before the bricks are linked.
        ExtrasTest::SetUp();
        ASSERT_TRUE(save.allocated());
        savedAreas = gAreas, savedAreaCount = gAreaCount, savedLevels = gLevels, savedLevelCount = gLevelCount;
        gAreas = areas;
        gAreaCount = 2;
        for (int16_t i = 0; i < 3; ++i)
            levels[i].index = static_cast<int16_t>(10 + i); // a level's progress record is by its own index
        gLevels = levels;
        // Both counts must be set before the links below, because a link to a place beyond the
        // count is dropped.
        gLevelCount = 3;
        areaRow = Extras_FindByName("CHEAT_SCOREX2");
        levelRow = Extras_FindByName("CHEAT_SCOREX4");
        // Linked first, so the area's brick gets number 0 and the level's number 1.
        Extras_SetFoundInArea(areaRow, 1);
        Extras_SetFoundInLevel(levelRow, 2);
    }
    void TearDown() override
    {
        gAreas = savedAreas, gAreaCount = savedAreaCount, gLevels = savedLevels, gLevelCount = savedLevelCount;
        ExtrasTest::TearDown();
    }
    uint32_t AreaWord(int32_t area) const
    {
        // The brick-found mark is bit 0x200 of this word of the area's entry.
        return gSaveData.block.U32(SaveLayout::kAreas + SaveLayout::kAreaEntryBytes * area + 8);
    }
    // The slot is the level's own index, 10 to 12 here, and not its position in the table.
    uint32_t LevelWord(int32_t slot) const
    {
        return gSaveData.block.U32(SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * slot);
    }
    ScopedSaveData save;
    AreaRecord areas[2];
    LevelRecord levels[3];
    AreaRecord* savedAreas = nullptr;
    LevelRecord* savedLevels = nullptr;
    int32_t savedAreaCount = 0, savedLevelCount = 0;
    int32_t areaRow = -1, levelRow = -1;
};

} // namespace

TEST_F(ExtrasUnlockTest, UnlockSetsTheRowBitAndMarksTheBrickOnlyWhenAsked)
{
    const int32_t plain = Extras_FindByName("CHEAT_DISGUISES"); // no brick
    EXPECT_EQ(Extras_IsUnlocked(areaRow), 0);
    EXPECT_EQ(Extras_IsBrickFound(plain), 1);
    EXPECT_EQ(Extras_IsBrickFound(areaRow), 0);
    EXPECT_EQ(Extras_IsBrickFound(levelRow), 0);

    Extras_Unlock(levelRow, 0);
    EXPECT_EQ(Extras_IsUnlocked(levelRow), 1);
    // Unlocking and finding are separate: without markBrick the level's brick stays unfound.
    EXPECT_EQ(Extras_IsBrickFound(levelRow), 0);

    Extras_Unlock(areaRow, 1);
    Extras_Unlock(levelRow, 1);
    EXPECT_EQ(Extras_IsUnlocked(areaRow), 1);
    EXPECT_EQ(AreaWord(1), 0x200u);
    EXPECT_EQ(AreaWord(0), 0u);
    EXPECT_EQ(LevelWord(12), 0x10000000u); // the level's own index, not its place in the table
    EXPECT_EQ(LevelWord(2), 0u);
    EXPECT_EQ(Extras_IsBrickFound(areaRow), 1);
    EXPECT_EQ(Extras_IsBrickFound(levelRow), 1);
    // Row n is bit n of word n / 32; nothing else of the block changed.
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kExtrasUnlocked), (1u << areaRow) | (1u << levelRow));
    // All 24 rows fit in the first word, so the second must stay untouched.
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kExtrasUnlocked + 4), 0u);
    EXPECT_EQ(Extras_IsUnlocked(plain), 0);
}

TEST_F(ExtrasUnlockTest, ABrickOfAnotherLevelThatStandsForTheRowCounts)
{
    levels[0].refExtra = static_cast<uint8_t>(levelRow);
    // The reference alone isn't enough; the brick of the level that refers to the row must be
    // found.
    EXPECT_EQ(Extras_IsBrickFound(levelRow), 0);
    // Table entry 0 has index 10, so its progress is in slot 10. The row's own level, slot 12,
    // stays unmarked.
    gSaveData.block.SetU32(SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * 10, 0x10000000u);
    EXPECT_EQ(Extras_IsBrickFound(levelRow), 1);
}

TEST_F(ExtrasUnlockTest, RowsOutOfRangeAndMissingSaveDataChangeNothing)
{
    for (int32_t row : {-1, gExtras.count, 1000}) {
        Extras_Unlock(row, 1);
        EXPECT_EQ(Extras_IsUnlocked(row), 0);
        // A row outside the list is not found, unlike a valid row without a brick, which counts as
        // found.
        EXPECT_EQ(Extras_IsBrickFound(row), 0);
    }
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kExtrasUnlocked), 0u);
    EXPECT_EQ(AreaWord(1), 0u);

    // Keeps the block aside so that it can be checked after the call made without save data.
    SaveData withBlock = gSaveData;
    gSaveData = SaveData{};
    Extras_Unlock(areaRow, 1); // no save data: nothing is unlocked and nothing is written
    EXPECT_EQ(Extras_IsUnlocked(areaRow), 0);
    EXPECT_EQ(Extras_IsBrickFound(areaRow), 1); // no area progress: the brick counts as found
    gSaveData = withBlock;
    // With the block back the row is still locked, so the earlier call wrote nothing to it.
    EXPECT_EQ(Extras_IsUnlocked(areaRow), 0);
}

TEST_F(ExtrasUnlockTest, ScoreExtrasAreBlockedInBonusAreasOnly)
{
    const int32_t savedBonus = gBonusAreaFlag;
    gBonusAreaFlag = 0;
    EXPECT_EQ(Extras_ScoreExtrasBlocked(0), 0);
    areas[0].flags |= 1u << 21; // pickups to the panel, but coins can be lost
    EXPECT_EQ(Extras_ScoreExtrasBlocked(0), 0);
    areas[0].areaBits |= 1u << 2; // and coins are kept
    // Both conditions are needed; the pickup flag alone gave 0 above.
    EXPECT_EQ(Extras_ScoreExtrasBlocked(0), 1);
    areas[1].flags |= 1u << 29; // a bonus builder area
    EXPECT_EQ(Extras_ScoreExtrasBlocked(1), 1);
    for (int32_t unknown : {-1, 2, 100})
        EXPECT_EQ(Extras_ScoreExtrasBlocked(unknown), 0) << unknown;
    gBonusAreaFlag = 1; // the current area is a bonus area
    // Area 5 is unknown and would give 0, so the bonus flag must be decided before the area is
    // looked up.
    EXPECT_EQ(Extras_ScoreExtrasBlocked(5), 1);
    gBonusAreaFlag = savedBonus;
}

TEST_F(ExtrasUnlockTest, BricksAreCountedAndNumberedAmongTheShownOnes)
{
    // Starting at -1 shows that a result of 0 was really written.
    int32_t found = -1, total = -1;
    Extras_CountBricks(&found, &total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(found, 0);
    Extras_Unlock(levelRow, 1);
    Extras_CountBricks(&found, &total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(found, 1);

    // The area's brick is number 0, the level's number 1: positions 0 and 1.
    EXPECT_EQ(Extras_BrickNumber(0, 0), 0);
    EXPECT_EQ(Extras_BrickNumber(1, 0), 1);
    EXPECT_EQ(Extras_BrickNumber(7, 0), 7) << "no brick has that number";
    // A hidden extra's brick before them is not counted.
    ExtraDefinition hidden{"CHEAT_HIDDEN", nullptr, kExtraHidden};
    // The list outlives this test while the hidden definition is a local, so the pointer has to be
    // put back at the end.
    const ExtraDefinition* kept = gExtras.list[0].definition;
    gExtras.list[0].definition = &hidden;
    gExtras.list[0].brickNumber = 5;
    gExtras.list[areaRow].brickNumber = 6;
    // Positions follow the list order and not the brick numbers: the level's brick is number 1,
    // yet brick 6 comes first because its row is earlier.
    EXPECT_EQ(Extras_BrickNumber(6, 0), 0);
    EXPECT_EQ(Extras_BrickNumber(5, 0), 0);
    // Group 1 counts only the 0x4000000 group.
    hidden.effectMask = kExtraHiddenGroup;
    // The brick in row 0 now belongs to group 1 and precedes this one, so the position is 1; group
    // 0 still skips it.
    EXPECT_EQ(Extras_BrickNumber(6, 1), 1);
    EXPECT_EQ(Extras_BrickNumber(6, 0), 0);
    gExtras.list[0].definition = kept;
}

TEST_F(ExtrasTest, TheLoadedLevelNamesItsBrickOrItsReference)
{
    LevelRecord level;
    WorldInfo world;
    EXPECT_EQ(Extras_LevelExtra(nullptr), -1);
    EXPECT_EQ(Extras_LevelExtra(&world), -1);
    world.level = &level;
    // Bits 8 to 15 of flags3 hold the row of the level's brick, and 0xFF there means none.
    level.flags3 = 0xFF00;
    EXPECT_EQ(Extras_LevelExtra(&world), -1);
    level.refExtra = 9;
    EXPECT_EQ(Extras_LevelExtra(&world), 9);
    // The level's own brick, row 4, wins over the reference to row 9.
    level.flags3 = 4u << 8;
    EXPECT_EQ(Extras_LevelExtra(&world), 4);
}

namespace {

TEST(ExtrasForGame, OnlyThisGamesIdentityLoadsTheExtrasList)
{
    const ExtrasState saved = gExtras;
    Extras_LoadTableForGame(1);
    EXPECT_EQ(gExtras.list, Extras_GameList());
    EXPECT_EQ(gExtras.count, 24);
    EXPECT_GE(Extras_FindByName("CHEAT_SILHOUETTES"), 0);
    // The first pass starts with the list still loaded, so it also shows that another id clears
    // what was there.
    for (int32_t other : {0, 2, 3}) {
        Extras_LoadTableForGame(other);
        EXPECT_EQ(gExtras.list, nullptr);
        EXPECT_EQ(gExtras.count, 0);
        EXPECT_EQ(Extras_FindByName("CHEAT_SILHOUETTES"), -1);
    }
    gExtras = saved;
}

} // namespace
