/*
 * Fills the game and default table globals by hand, runs the start-up steps and checks what the
 * flock and creature tables then hold. A fixture supplies a small character list, because the
 * special creature is stored as an index into it. A separate test points the permanent buffer at a
 * local arena to show that three other steps take nothing from it.
 */
#include "game/app/StartUpTables.h"
#include "game/gizmos/MixerPermLoad.h"

#include "game/chartypes/CharList.h"
#include "game/app/NeighbourSteps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// gCharList points into chars_ while a test runs, so the vector must not grow after SetUp.
// TearDown puts the old list back before the vector is destroyed.
class StartUpTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedList_ = gCharList;
        savedCount_ = gCharListCount;
        chars_.assign(3, CharListEntry{});
        std::strcpy(chars_[0].name, "hero");
        std::strcpy(chars_[1].name, "spider");
        std::strcpy(chars_[2].name, "bigbat");
        gCharList = chars_.data();
        gCharListCount = int32_t(chars_.size());
    }
    void TearDown() override
    {
        gCharList = savedList_;
        gCharListCount = savedCount_;
        // These globals are emptied, not restored, because the tests leave them pointing at their
        // own data.
        Flocks_SetTable(nullptr);
        gGameFlockDefinitions = nullptr;
        gCreatureTable = CreatureTable{};
        gGameCreatureNames = nullptr;
        gGameSpecialCreatureName = nullptr;
        gDefaultCreatureNames = nullptr;
        gDefaultCreatureCount = 0;
    }
    std::vector<CharListEntry> chars_;
    CharListEntry* savedList_ = nullptr;
    int32_t savedCount_ = 0;
};

TEST_F(StartUpTablesTest, FlockStepStoresTheGameDefinitions)
{
    // Only the address matters: the bytes are never read as a flock definition.
    alignas(8) static const uint8_t table[8] = {};
    gGameFlockDefinitions = reinterpret_cast<const FlockDefinition*>(table);
    Flocks_SetDefinitionTable();
    EXPECT_EQ(Flocks_GetTable(), gGameFlockDefinitions);
    gGameFlockDefinitions = nullptr;
    Flocks_SetDefinitionTable(); // a game without flocks clears the table
    EXPECT_EQ(Flocks_GetTable(), nullptr);
}

TEST_F(StartUpTablesTest, CreatureStepsStoreTheListAndTheSpecialCreaturesType)
{
    static const char* const game[] = {"spider", "bigbat"};
    gGameCreatureNames = game;
    // Matches "bigbat" despite the capitals, which gives index 2 in the fixture's list.
    gGameSpecialCreatureName = "BigBat";
    Creatures_SetGameTable();
    EXPECT_EQ(gCreatureTable.names, game);
    EXPECT_EQ(gCreatureTable.count, 2);
    EXPECT_EQ(gCreatureTable.specialType, 2);

    // A failed lookup must replace the 2 stored by the previous call with -1.
    gGameSpecialCreatureName = "dragon"; // not in the character list
    Creatures_SetGameTable();
    EXPECT_EQ(gCreatureTable.specialType, -1);

    static const char* const defaults[] = {"spider"};
    gDefaultCreatureNames = defaults;
    gDefaultCreatureCount = 1;
    Creatures_SetDefaultList(); // replaces the game's list; no special creature
    EXPECT_EQ(gCreatureTable.names, defaults);
    EXPECT_EQ(gCreatureTable.count, 1);
    EXPECT_EQ(gCreatureTable.specialType, -1);

    // A negative count drops the names too, so names and count are empty together even after a
    // filled list.
    Creatures_SetTable(defaults, -3, nullptr);
    EXPECT_EQ(gCreatureTable.names, nullptr);
    EXPECT_EQ(gCreatureTable.count, 0);
}

} // namespace

#include "game/chartypes/CharTypeSteps.h"
#include "game/basics/PermBuffer.h"

namespace {

// The start-up steps that keep nothing of their own take nothing from the
// permanent buffer, so the steps after them find it as it was.
TEST(StartUpStepsTest, StepsKeepingNothingLeaveThePermanentBufferAsItWas)
{
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    // The cursor starts 3 bytes in, so even a step that only aligned it would be noticed. The 0x5A
    // fill shows up any write to the arena.
    std::vector<uint8_t> arena(64, 0x5A);
    *PermBuffer_Cursor() = arena.data() + 3;
    *PermBuffer_End() = arena.data() + arena.size();
    for (void (*step)() : {DefinedLocators_Init, IconTemplate_LoadMask, Mixer_InitFont3D}) {
        step();
        EXPECT_EQ(*PermBuffer_Cursor(), arena.data() + 3);
        EXPECT_EQ(*PermBuffer_End(), arena.data() + arena.size());
    }
    // Catches a step that writes into the buffer without moving the cursor.
    EXPECT_EQ(std::vector<uint8_t>(arena.size(), 0x5A), arena);
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
}

} // namespace
