/*
 * Checks the animation index table from text in memory and from a file on disk. The fixture
 * installs four action names, so an action is the name's position in that list, and hands the
 * reader an arena filled with a known byte. The tests then look at the returned count, the
 * lookups, the cursor and the bytes behind the arena's end.
 */
#include "game/chartypes/AnimIndex.h"

#include "game/chartypes/CharDefAnims.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AnimIndexTest : public ::testing::Test {
protected:
    void SetUp() override { CharAnim_SetActionNameTables(names, 4, nullptr); }
    // The global table points into this fixture's arena, so it is dropped before that memory goes
    // away.
    void TearDown() override
    {
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        gAnimIndexes = nullptr;
        gAnimIndexCount = 0;
    }
    int32_t Read(std::string text, size_t arenaBytes = 256)
    {
        // The 16 extra bytes lie past the end given to the reader; their fill shows any write
        // beyond it.
        arena.assign(arenaBytes + 16, 0x5A);
        cursor = arena.data() + 1; // the table starts at the next multiple of 4
        RyParser* p = RyParOpenMem("animindexes.txt", text.data(), uint32_t(text.size()));
        const int32_t n = AnimIndex_Read(p, &cursor, arena.data() + arenaBytes);
        RyParCloseFile(p);
        return n;
    }

    const char* const names[4] = {"idle", "walk", "run", "jump"};
    std::vector<uint8_t> arena;
    uint8_t* cursor = nullptr;
};

TEST_F(AnimIndexTest, IndexLinesMapNumbersToActionsAndTheFirstOfTwoIsFound)
{
    const int32_t n = Read("index 5 walk\n"
                           "index 0 run\n"      // not above 0
                           "index -3 run\n"
                           "index 7 flap\n"     // an unknown animation takes no entry
                           "index 5 jump\n"     // the same number again
                           "something 9 idle\n"
                           "index 9 RUN\n");
    // Kept are 5 walk, 5 jump and 9 RUN: the name lookup ignores case, and the second 5 still
    // takes an entry although lookups stop at the first.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(AnimIndex_ToAction(5), 1);
    EXPECT_EQ(AnimIndex_ToAction(9), 2);
    EXPECT_EQ(AnimIndex_ToAction(7), -1);
    EXPECT_EQ(AnimIndex_ToAction(0), -1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gAnimIndexes), arena.data() + 4);
    EXPECT_EQ(cursor, arena.data() + 4 + 3 * sizeof(AnimIndexEntry));
}

TEST_F(AnimIndexTest, AFullArenaKeepsWhatFitsAndAnEmptyFileGivesNoTable)
{
    // The end lies 12 bytes in and the table starts at 4, which leaves room for two entries; the
    // third line finds the table full.
    EXPECT_EQ(Read("index 1 idle\nindex 2 walk\nindex 3 run\n", 4 + 2 * sizeof(AnimIndexEntry)), 2);
    EXPECT_EQ(AnimIndex_ToAction(3), -1);
    for (size_t i = 4 + 2 * sizeof(AnimIndexEntry); i < arena.size(); ++i)
        ASSERT_EQ(arena[i], 0x5A) << "nothing written past the arena";
    EXPECT_EQ(Read("; nothing here\n"), 0);
    EXPECT_EQ(gAnimIndexes, nullptr);
    EXPECT_EQ(cursor, arena.data() + 4) << "no table: the cursor only aligned";
    EXPECT_EQ(AnimIndex_ToAction(1), -1);

    ry::test::FileLayerRoot root;
    root.Write("chars/animindexes.txt", "index 4 jump\n");
    arena.assign(64, 0);
    cursor = arena.data();
    EXPECT_EQ(AnimIndex_Load("chars\\animindexes.txt", &cursor, arena.data() + arena.size()), 1);
    EXPECT_EQ(AnimIndex_ToAction(4), 3);
    // The failed load must also drop the table of the load before it, which the next lookup
    // confirms.
    EXPECT_EQ(AnimIndex_Load("chars\\missing.txt", &cursor, arena.data() + arena.size()), 0);
    EXPECT_EQ(AnimIndex_ToAction(4), -1);
}

} // namespace
