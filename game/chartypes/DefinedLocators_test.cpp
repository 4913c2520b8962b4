/*
 * Checks how locator names are read, indexed and looked up, from memory and from a file. The
 * fixture's Read parses a text into an arena of a chosen size, keeping the arena and the moved
 * cursor for the test to inspect. The table is global and points into that arena, so TearDown
 * clears it before the arena goes.
 */
#include "game/chartypes/DefinedLocators.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DefinedLocatorsTest : public ::testing::Test {
protected:
    void TearDown() override { DefinedLocators_Clear(); }
    int32_t Read(std::string text, size_t arenaBytes = 256)
    {
        // The 16 bytes past the end given to the reader keep the fill value, so an overrun can be
        // seen.
        arena.assign(arenaBytes + 16, 0x5A);
        cursor = arena.data();
        RyParser* p = RyParOpenMem("defined_locators.txt", text.data(), uint32_t(text.size()));
        const int32_t n = DefinedLocators_Read(p, &cursor, arena.data() + arenaBytes);
        RyParCloseFile(p);
        return n;
    }
    std::vector<uint8_t> arena;
    uint8_t* cursor = nullptr;
};

TEST_F(DefinedLocatorsTest, TheFirstWordOfEachLineIsANameInOrder)
{
    EXPECT_EQ(CharLocator_FindByName("hand_r"), -1) << "no table yet";
    ASSERT_EQ(Read("hand_r  right hand\n\nhand_l\n   \nHead 0 1\n"), 3);
    EXPECT_EQ(CharLocator_FindByName("hand_r"), 0);
    EXPECT_EQ(CharLocator_FindByName("HAND_L"), 1) << "case is ignored";
    EXPECT_EQ(Locator_FindByName("head"), 2);
    EXPECT_EQ(CharLocator_FindByName("right"), -1) << "only the first word names a locator";
    EXPECT_EQ(CharLocator_FindByName(nullptr), -1);
    // The three names take 7, 7 and 5 bytes with their zeros. The explicit 19 keeps the string
    // from stopping at the first zero.
    EXPECT_EQ(cursor, arena.data() + std::string("hand_r\0hand_l\0Head\0", 19).size());
}

TEST_F(DefinedLocatorsTest, AFullArenaKeepsTheNamesThatFitAndNothingPastItsEnd)
{
    ASSERT_EQ(Read("alpha\nbeta\ngamma\n", 12), 2); // "alpha\0beta\0" is 11 bytes
    EXPECT_EQ(CharLocator_FindByName("beta"), 1);
    EXPECT_EQ(CharLocator_FindByName("gamma"), -1);
    // The names use bytes 0 to 10, and "gamma" would need 6 where 1 is left. From byte 12 on the
    // memory is outside the reader's arena.
    for (size_t i = 12; i < arena.size(); ++i)
        ASSERT_EQ(arena[i], 0x5A) << i;
    EXPECT_EQ(Read(""), 0);
    EXPECT_EQ(DefinedLocators_Count(), 0);
    EXPECT_EQ(CharLocator_FindByName("alpha"), -1) << "an empty file empties the table";
}

TEST_F(DefinedLocatorsTest, TheStartUpReadsTheFileAndAMissingFileLeavesNone)
{
    ry::test::FileLayerRoot root;
    root.Write("chars/defined_locators.txt", "hand_r\nhand_l\n");
    arena.assign(64, 0);
    cursor = arena.data();
    EXPECT_EQ(DefinedLocators_Init("chars\\defined_locators.txt", &cursor, arena.data() + arena.size()), 2);
    EXPECT_EQ(CharLocator_FindByName("hand_l"), 1);
    // The table still holds two names here, so this also shows that a failed start-up forgets
    // them.
    EXPECT_EQ(DefinedLocators_Init("chars\\missing.txt", &cursor, arena.data() + arena.size()), 0);
    EXPECT_EQ(CharLocator_FindByName("hand_l"), -1);
}

} // namespace
