/*
 * Runs the pre-scan on short texts against a character list of three names. The fixture swaps its
 * own array into gCharList, so the expected ids are indices into it: walker 0, guard 1, ghost 2.
 * Scan renews the arena each time, and the words it fills point into that arena until the next
 * Scan.
 */
#include "game/chartypes/CharListPreScan.h"

#include "game/chartypes/CharList.h"
#include "game/levels/AreaText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class CharListPreScanTest : public ::testing::Test {
protected:
    CharListEntry chars[3] = {};
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    std::vector<uint8_t> arena;
    uint8_t* cursor = nullptr;
    CharIdEntry* words[3] = {};

    void SetUp() override
    {
        std::strcpy(chars[0].name, "walker");
        std::strcpy(chars[1].name, "guard");
        std::strcpy(chars[2].name, "ghost");
        savedList = gCharList;
        savedCount = gCharListCount;
        gCharList = chars;
        gCharListCount = 3;
    }
    void TearDown() override
    {
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    void Scan(const std::string& text, size_t room = 256)
    {
        // The 16 bytes past the room keep their 0x5A pattern unless a write overruns the end
        // handed to the scan.
        arena.assign(room + 16, 0x5A);
        // Starting one byte in makes the cursor misaligned, so the modulo-4 check in the first
        // test depends on the rounding up.
        cursor = arena.data() + 1;
        CharLists_PreScan("area.txt", text.data(), uint32_t(text.size()), &cursor, arena.data() + room, words, 3);
        for (size_t i = room; i < arena.size(); ++i)
            ASSERT_EQ(arena[i], 0x5A) << "nothing written past the arena";
    }
    static std::vector<int> Ids(const CharIdEntry* list)
    {
        std::vector<int> out;
        for (; list && list->character != kCharIdEnd; ++list)
            out.push_back(list->character);
        return out;
    }
};

TEST_F(CharListPreScanTest, LoadedAndCutsceneCharactersGoToTheirOwnListsOnce)
{
    // The second walker line is a duplicate, GUARD matches in any case, and the words after the
    // kind go unread. The unlisted "nobody" and the last guard line, which has no kind, add
    // nothing.
    Scan("character walker player\n"
         "character GUARD resident boss\n"
         "character walker resident\n"
         "character ghost cutscene load_anims_anyway\n"
         "music theme\n"
         "character nobody player\n"
         "character guard\n");
    EXPECT_EQ(Ids(words[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(Ids(words[1]), (std::vector<int>{2}));
    EXPECT_EQ(words[2], nullptr);
    ASSERT_NE(words[0], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(words[0]) % 4, 0u);
    EXPECT_EQ(words[0][0].kind, 1);
    EXPECT_TRUE(words[0][0].flags & kCharIdPreScanned);
}

TEST_F(CharListPreScanTest, ATextWithoutCharactersOrAnArenaWithoutRoomLeavesTheWordsNull)
{
    Scan("music theme\ncoins 10\n");
    EXPECT_EQ(words[0], nullptr);
    EXPECT_EQ(words[1], nullptr);
    Scan("character walker player\ncharacter guard player\n", 8);
    EXPECT_EQ(words[0], nullptr) << "two entries and the end do not fit in 8 bytes";
}

} // namespace
