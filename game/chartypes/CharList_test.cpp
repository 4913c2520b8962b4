/*
 * Checks how the list reader turns text into arena entries and parameter blocks, and how the loose
 * look-up searches the result. Read wraps each text in a parser and gives CharList_Read a fresh
 * arena; the returned entries live in that arena, so the next Read overwrites them. The cursor,
 * count and params base are kept in the fixture for the tests to inspect after the call.
 */
#include "game/chartypes/CharList.h"

#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CharListTest : public ::testing::Test {
protected:
    std::vector<uint8_t> arena;
    uint8_t* cursor = nullptr;
    // Starts at -1 so that a reader that never wrote the count would not pass for one that
    // reported 0.
    int32_t count = -1;
    uint8_t* paramsBase = nullptr;

    // The reader raises the overflow flag but a later read is not relied on to lower it, so it is
    // cleared here to keep one test from affecting the next.
    void TearDown() override { gCharListOverflow = false; }

    // The text is taken by value, so the parser's buffer belongs to this call and outlives the
    // parser. The checks inside use EXPECT because gtest's ASSERT macros return without a value
    // and cannot stand in a function that returns one.
    CharListEntry* Read(std::string text, int32_t max = 700, size_t bytes = 64 * 1024, int32_t paramsSize = 0)
    {
        arena.assign(bytes + 64, 0x5A);
        cursor = arena.data() + 1; // the reader aligns it
        RyParser* p = RyParOpenMem("chars.txt", text.data(), uint32_t(text.size()));
        EXPECT_NE(p, nullptr);
        CharListEntry* list = CharList_Read(p, &cursor, arena.data() + bytes, max, &count, paramsSize, &paramsBase);
        RyParClose(p);
        for (size_t i = bytes; i < arena.size(); ++i)
            EXPECT_EQ(arena[i], 0x5A) << "nothing written past the arena";
        return list;
    }
};

TEST_F(CharListTest, EntriesTakeLowerCaseNamesFlagsAndTheShapeDefaults)
{
    // A char_start inside an open entry does not begin another, and the unknown word is passed
    // over, so three char_start words give two entries.
    CharListEntry* list = Read("char_end ; ignored outside an entry\n"
                               "char_start dir Heroes file \"HeRo\xC4\xDF\" super_char\n"
                               "  char_start mystery_word char_end\n"
                               "char_start\n dir X file Face face_char\nchar_end\n");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % 16, 0u);
    EXPECT_STREQ(list[0].folder, "heroes");
    // Both high bytes move up by 0x20: 0xC4 becomes 0xE4 and 0xDF becomes 0xFF.
    EXPECT_STREQ(list[0].name, "hero\xE4\xFF") << "A-Z and Latin-1 0xC0-0xDF map down";
    EXPECT_EQ(list[0].listFlags, kListSuperChar);
    EXPECT_EQ(list[1].listFlags, kListFaceChar);
    EXPECT_STREQ(list[1].name, "face");
    // The arena held 0x5A bytes before the read, so these values show that the reader sets every
    // default itself and does not count on zeroed memory.
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].id, i);
        EXPECT_EQ(list[i].icon, 0xFFFF);
        EXPECT_EQ(list[i].modelCharacter, 0xFFFF);
        EXPECT_EQ(list[i].mass, 1.0f);
        EXPECT_EQ(list[i].radius, 0.5f);
        EXPECT_EQ(list[i].bottom, -0.5f);
        EXPECT_EQ(list[i].top, 0.5f);
        EXPECT_EQ(list[i].modelScale, 1.0f);
        EXPECT_EQ(list[i].params, nullptr) << "no parameter size given";
    }
    EXPECT_FALSE(gCharListOverflow);
    EXPECT_GE(cursor, reinterpret_cast<uint8_t*>(list + 2));
}

TEST_F(CharListTest, EntriesPastTheMaximumOrTheArenaOverflowAndAreNotRead)
{
    ASSERT_NE(Read("char_start file a char_end char_start file b char_end char_start file c dir z char_end", 2),
              nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(gCharListOverflow);
    // Lowered by hand so that the second read has to raise it again by running out of room, not by
    // reaching the maximum.
    gCharListOverflow = false;
    // Room for one entry only (the cursor aligns up from one byte in).
    CharListEntry* list = Read("char_start file a char_end char_start file b char_end", 700, 15 + 16 + sizeof(CharListEntry));
    ASSERT_NE(list, nullptr);
    // Aligning from byte 1 skips at most 15 bytes, so one entry fits in the 31 spare bytes plus
    // its own size. At most 30 bytes remain after it, less than the 32 that the name field alone
    // takes.
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(list[0].name, "a");
    EXPECT_TRUE(gCharListOverflow);
}

TEST_F(CharListTest, ParameterBlocksFollowTheEntriesOrTheListIsRefused)
{
    const std::string text = "char_start file a char_end char_start file b char_end";
    constexpr int32_t kParamsBytes = int32_t(sizeof(CharacterParams)); // the size the game configures
    CharListEntry* list = Read(text, 700, 64 * 1024, kParamsBytes);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(paramsBase, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(paramsBase) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(list[0].params), paramsBase);
    // Only a lower bound is checked, since the blocks may lie further apart than the record's
    // size.
    EXPECT_GE(reinterpret_cast<uint8_t*>(list[1].params) - paramsBase, ptrdiff_t(sizeof(CharacterParams)));
    EXPECT_GE(cursor, reinterpret_cast<uint8_t*>(list[1].params + 1));
    // Each block starts as the template, before any text file is read: a type
    // whose file gives no speeds still walks, accelerates and turns.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(list[i].params->walkSpeed, 2.0f);
        EXPECT_FLOAT_EQ(list[i].params->runSpeed, 3.0f);
        EXPECT_FLOAT_EQ(list[i].params->acceleration, 5.0f);
        EXPECT_FLOAT_EQ(list[i].params->turnRate, 1.0f);
    }
    // The entries fit but their blocks do not: nothing is taken.
    EXPECT_EQ(Read(text, 700, 16 + 2 * sizeof(CharListEntry) + sizeof(CharacterParams), kParamsBytes), nullptr);
    // That arena had room for both entries and one block but not for the second block, and a
    // partly served list is not returned.
    EXPECT_EQ(count, 0);
    // The cursor is back at its unaligned start, so even the alignment bytes are given back.
    EXPECT_EQ(cursor, arena.data() + 1);
}

TEST_F(CharListTest, NoEntriesGiveANullListAndTheFileIsOptional)
{
    EXPECT_EQ(Read("; only a comment\nchar_end dir x\n"), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Read("char_start file unfinished"), nullptr) << "an entry never closed is not counted";

    ry::test::FileLayerRoot root;
    root.Write("chars/chars.txt", "char_start file Solo char_end\n");
    std::vector<uint8_t> block(4096);
    uint8_t* at = block.data();
    // With a params size of 0 the params base may be null.
    CharListEntry* list = CharList_Load("chars\\chars.txt", &at, block.data() + block.size(), 700, &count, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(list[0].name, "solo");
    EXPECT_EQ(CharList_Load("chars\\missing.txt", &at, block.data() + block.size(), 700, &count, 0, nullptr), nullptr);
    // The count was 1 after the load before, so 0 here shows that a missing file resets it.
    EXPECT_EQ(count, 0);
}

TEST_F(CharListTest, ALooseNameLookUpTriesTheNameLessItsLastLetter)
{
    CharListEntry* list = Read("char_start file guard char_end char_start file guards2 char_end");
    ASSERT_NE(list, nullptr);
    CharListEntry* const saved = gCharList;
    const int32_t savedCount = gCharListCount;
    // The look-ups search the global list. Only EXPECT checks follow until it is restored, because
    // a failing ASSERT would return early and leave gCharList pointing into this fixture's arena.
    gCharList = list;
    gCharListCount = count;
    EXPECT_EQ(CharList_FindByNameLoose("Guard"), 0);
    // "guards" is not listed, so the retry drops the last letter and finds "guard" at 0.
    EXPECT_EQ(CharList_FindByNameLoose("guardS"), 0);
    EXPECT_EQ(CharList_FindByNameLoose("guards23"), 1) << "one letter only, then the plain look-up";
    // One letter less gives "guardsx", which is not listed either, and there is no second retry.
    EXPECT_EQ(CharList_FindByNameLoose("guardsxx"), -1);
    EXPECT_EQ(CharList_FindByNameLoose("g"), -1);
    EXPECT_EQ(CharList_FindByNameLoose(""), -1);
    EXPECT_EQ(CharList_FindByNameLoose(nullptr), -1);
    gCharList = saved;
    gCharListCount = savedCount;
}

} // namespace
