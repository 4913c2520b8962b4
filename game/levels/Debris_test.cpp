/*
 * Checks building the debris table, looking names up in it and refusing bad input, all within a
 * 256-byte arena that stands in for the permanent buffer. The fixture swaps the buffer's two
 * pointers before each test, then restores them and resets the debris globals.
 */
#include "game/levels/Debris.h"

#include "game/chartypes/CharTypeSteps.h"
#include "game/extras/Extras.h"
#include "game/basics/PermBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DebrisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCursor_ = *PermBuffer_Cursor();
        savedEnd_ = *PermBuffer_End();
        // The 0xCD filling and the start one byte in mean that zeroed fields and 16-byte alignment
        // must come from the code under test.
        arena_.assign(256, 0xCD);
        *PermBuffer_Cursor() = arena_.data() + 1;
        *PermBuffer_End() = arena_.data() + arena_.size();
    }
    void TearDown() override
    {
        gDebrisTable = nullptr;
        gGameDebrisNames = nullptr;
        gGameDebrisNameCount = 157;
        *PermBuffer_Cursor() = savedCursor_;
        *PermBuffer_End() = savedEnd_;
    }
    std::vector<uint8_t> arena_;
    uint8_t* savedCursor_ = nullptr;
    uint8_t* savedEnd_ = nullptr;
};

TEST_F(DebrisTest, StartUpBuildsTheTableTheLevelDataLookNamesUpIn)
{
    // The null in the middle must not shift later names: "wood_splinter" stays at index 2.
    static const char* const names[] = {"Rock", nullptr, "wood_splinter"};
    gGameDebrisNames = names;
    gGameDebrisNameCount = 3;
    EXPECT_EQ(Debris_FindByName("rock"), -1); // nothing built yet
    Debris_InitGame();

    ASSERT_NE(gDebrisTable, nullptr);
    EXPECT_EQ(gDebrisTable->capacity, 400);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gDebrisTable) % 16, 0u);
    EXPECT_GE(*PermBuffer_Cursor(), reinterpret_cast<uint8_t*>(gDebrisTable + 1));
    EXPECT_EQ(Debris_FindByName("ROCK"), 0);
    EXPECT_EQ(Debris_FindByName("Wood_Splinter"), 2);
    EXPECT_EQ(Debris_FindByName("glass"), -1);
    EXPECT_EQ(Debris_FindByName(""), -1);
    EXPECT_EQ(Debris_FindByName(nullptr), -1);
}

TEST_F(DebrisTest, TableThatDoesNotFitOrHasNoNamesNamesNothing)
{
    uint8_t* const before = *PermBuffer_Cursor();
    // From offset 1 to offset 8 there are 7 bytes, too few for a table.
    EXPECT_EQ(Debris_Init(PermBuffer_Cursor(), arena_.data() + 8, 400, 157, nullptr, 0), nullptr);
    EXPECT_EQ(Debris_Init(PermBuffer_Cursor(), *PermBuffer_End(), -1, 157, nullptr, 0), nullptr);
    EXPECT_EQ(Debris_Init(nullptr, *PermBuffer_End(), 400, 157, nullptr, 0), nullptr);
    // None of the three refused calls may have moved the cursor.
    EXPECT_EQ(*PermBuffer_Cursor(), before);

    Debris_InitGame(); // the game without a name table
    ASSERT_NE(gDebrisTable, nullptr);
    EXPECT_EQ(gDebrisTable->nameCount, 0);
    EXPECT_EQ(Debris_FindByName("Rock"), -1);
}

} // namespace
