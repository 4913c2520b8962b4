/*
 * Checks which entries and flags the built collections get, and that a full group or buffer adds
 * nothing. The fixture swaps the global character list and permanent buffer for its own five
 * entries and 4096 bytes, and puts the old values back afterwards. The tests build collections
 * through the same global group that the game uses, then read the results from it.
 */
#include "game/chartypes/CharCollections.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/app/GameIdentity.h"
#include "game/basics/PermBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CharCollectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedList_ = gCharList;
        savedCount_ = gCharListCount;
        savedGame_ = GameId_Index;
        savedCursor_ = *PermBuffer_Cursor();
        savedEnd_ = *PermBuffer_End();
        arena_.assign(4096, 0);
        *PermBuffer_Cursor() = arena_.data();
        *PermBuffer_End() = arena_.data() + arena_.size();
        // hero, vehicle, mini-kit holder, non-character, second hero
        const uint32_t kinds[] = {0, 0x2000, 0x4000000, 0x4000000 | 0x2000, 0x1};
        // The expected lists hold indices 0 to 4 of this array. Entry 3 carries both mask bits,
        // which tells the exclude test from the include test.
        chars_.assign(5, CharListEntry{});
        for (size_t i = 0; i < chars_.size(); ++i)
            chars_[i].kindFlags = kinds[i];
        gCharList = chars_.data();
        gCharListCount = int32_t(chars_.size());
    }
    void TearDown() override
    {
        // The group's lists point into arena_, which dies with the fixture, so the group is
        // emptied here.
        gCollectionGroup = CharCollectionGroup{};
        for (CollectionFilter& f : gGameCollectionFilters)
            f = nullptr;
        gCharList = savedList_;
        gCharListCount = savedCount_;
        GameId_Index = savedGame_;
        *PermBuffer_Cursor() = savedCursor_;
        *PermBuffer_End() = savedEnd_;
    }
    static std::vector<int16_t> Entries(const char* name)
    {
        // The -99 marks a missing collection, which an empty one must not be mistaken for.
        const CharCollectionList* c = Collection_Find(name);
        return c ? std::vector<int16_t>(c->entries, c->entries + c->count) : std::vector<int16_t>{-99};
    }
    std::vector<uint8_t> arena_;
    std::vector<CharListEntry> chars_;
    CharListEntry* savedList_ = nullptr;
    int32_t savedCount_ = 0, savedGame_ = 0;
    uint8_t* savedCursor_ = nullptr;
    uint8_t* savedEnd_ = nullptr;
};

TEST_F(CharCollectionsTest, StartUpBuildsTheCollectionsByTheirMasks)
{
    GameId_Index = 2;
    Collections_Create();
    EXPECT_EQ(gCollectionGroup.count, 5);
    EXPECT_FLOAT_EQ(gCollectionGroup.itemScale, 0.8f);
    EXPECT_EQ(gCollectionGroup.built, 1);
    EXPECT_EQ(Entries("Characters"), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(Entries("CharsWithCats"), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(Entries("Vehicles"), (std::vector<int16_t>{1}));
    // Entry 3 also has the 0x2000 bit, but Vehicles excludes 0x4000000, so it appears only here.
    EXPECT_EQ(Entries("Doravavu"), (std::vector<int16_t>{2, 3}));
    EXPECT_EQ(Entries("Shop"), (std::vector<int16_t>{}));
    EXPECT_EQ(Collection_Find("Characters")->width, 32);
    EXPECT_EQ(Collection_Find("Vehicles")->flags, kCollectionPaged);
    EXPECT_EQ(Collection_Find("Doravavu")->flags, kCollectionPaged);
    EXPECT_EQ(Collection_Find("Characters")->flags, 0u);
    EXPECT_EQ(Collection_Find("InGameSelect"), nullptr);
}

TEST_F(CharCollectionsTest, TheGameAddsItsFilteredSelections)
{
    GameId_Index = 1;
    // Slot 1 filters the second game name; the other slots stay null and select by mask alone.
    gGameCollectionFilters[1] = [](const CharListEntry* e) { return e->kindFlags == 0x1; };
    Collections_Create();
    // Five common collections and four of the game's.
    EXPECT_EQ(gCollectionGroup.count, 9);
    EXPECT_EQ(Entries("InGameSelect"), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(Collection_Find("InGameSelect")->flags, kCollectionInGameSelect);
    EXPECT_EQ(Entries("Quellbrew_Y2Potions"), (std::vector<int16_t>{4}));
    EXPECT_EQ(Collection_Find("Quellbrew_Super")->width, 1);
}

TEST_F(CharCollectionsTest, FullGroupOrFullBufferAddsNothing)
{
    Collection_CreateGroup("All", 1, 1.0f);
    uint8_t* cursor = arena_.data();
    // Five entries of two bytes need 10 bytes, and 2 are offered.
    EXPECT_EQ(Collection_Create("Characters", 0, 0, 4, &cursor, arena_.data() + 2, true, nullptr), nullptr);
    EXPECT_EQ(cursor, arena_.data());
    EXPECT_EQ(gCollectionGroup.built, 0);
    ASSERT_NE(Collection_Create("Characters", 0, 0, 4, &cursor, arena_.data() + 64, true, nullptr), nullptr);
    // Here the buffer has room, but the one slot is taken.
    EXPECT_EQ(Collection_Create("Vehicles", 0x2000, 0, 4, &cursor, arena_.data() + 64, true, nullptr), nullptr);
    EXPECT_EQ(gCollectionGroup.count, 1);
}

} // namespace
