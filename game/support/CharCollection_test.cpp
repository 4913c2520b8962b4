/*
 * Loads small collection files and checks the records, category tables, lookups and unlocks that
 * come out of them. Load writes the text to a temporary root and runs Collection_LoadFile over a
 * byte arena, moving a cursor as records are stored. Results are then read through the global
 * gCollection and the query functions, which also depend on the character list, the area table and
 * the save data. The fixture replaces those globals with its own, and a type number is an index
 * into its character list.
 */
#include "game/support/CharCollection.h"

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/support/SaveData.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "chars\collection.txt" in a temporary data root, read against a character
// list and an area table of the test's own, into an arena with room for a
// given number of records.
class Collection : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedSave_ = gSaveData;
        const char* names[] = {"nobody", "hero", "mage", "troll", "rat", "owl"};
        // The order fixes the type numbers the tests use: hero is 1, mage 2, troll 3, rat 4 and
        // owl 5.
        for (int32_t i = 0; i < 6; ++i)
            std::strncpy(list_[i].name, names[i], sizeof list_[i].name - 1);
        // Types 6 to 19 are filler, needed to push a category over its limit.
        for (int32_t i = 6; i < 20; ++i)
            std::snprintf(list_[i].name, sizeof list_[i].name, "extra%d", i);
        gCharList = list_;
        gCharListCount = 20;
        std::strncpy(areas_[0].name, "Forest", sizeof areas_[0].name - 1);
        std::strncpy(areas_[1].name, "Castle", sizeof areas_[1].name - 1);
        gAreas = areas_;
        gAreaCount = 2;
        gSaveData = SaveData{};
        Collection_Clear();
    }
    void TearDown() override
    {
        // Clearing comes first, while the arena and the test's tables still exist, so the
        // collection keeps no records in memory that is about to go.
        Collection_Clear();
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gSaveData = savedSave_;
    }
    void Load(const std::string& text, size_t records = 64)
    {
        root_.Write("chars\\collection.txt", text);
        // The three bytes over are too few for another record. The 0xA5 fill lets a test see
        // whether the last byte was overwritten. A second Load may move the buffer, so references
        // from Record must not be kept across it.
        arena_.assign(records * sizeof(CollectionRecord) + 3, 0xA5);
        cursor_ = arena_.data();
        end_ = arena_.data() + arena_.size();
        Collection_LoadFile("chars\\collection.txt", &cursor_, end_);
    }
    // The index is not checked here, so tests assert gCollection.count first.
    const CollectionRecord& Record(int32_t i) { return gCollection.records[i]; }

    ry::test::FileLayerRoot root_;
    CharListEntry list_[20];
    AreaRecord areas_[2];
    std::vector<uint8_t> arena_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    SaveData savedSave_;
};

TEST_F(Collection, TheLinesGiveConditionsFlagsCodesAndCategories)
{
    Load("; the collection\n"
         "collect hero story cat 1 cheat_code abc12z customiser_parts\n"
         "collect mage buy_in_shop 500 token cat 1\n"
         "collect troll\n"
         "collect nobody_at_all story\n"
         "collect rat debug_only story\n"
         "something else\n"
         "collect owl area_complete castle gold_bricks -40 cheat_code toolong cat 40\n"
         "collect hero area_complete Forest supercounter_complete 7\n");
    ASSERT_TRUE(Collection_IsLoaded());
    // Eight lines give five records: hero, mage, troll, owl and hero again. The comment line, the
    // unknown name, the debug_only line and the unknown keyword give none.
    ASSERT_EQ(gCollection.count, 5);
    EXPECT_EQ(Record(0).type, 1);
    EXPECT_EQ(Record(0).condition, kCollectStory);
    EXPECT_STREQ(Record(0).code, "ABC12Z");
    EXPECT_EQ(Record(0).flags, kCollectCounts | kCollectCustomiserParts | kCollectFirstOfCategory);
    EXPECT_EQ(Record(0).category, 1);
    // Mage joins category 1 after hero, so it lacks the flag for the first of the category.
    EXPECT_EQ(Record(1).flags, kCollectBuyInShop | kCollectToken | kCollectCounts);
    EXPECT_EQ(Record(1).price, 500u);
    EXPECT_EQ(Record(1).category, 1);
    EXPECT_EQ(gCollection.categoryCount[1], 2);
    EXPECT_FLOAT_EQ(gCollection.cyclePeriod[1], 1.0f);
    // A free character does not count towards completion.
    EXPECT_EQ(Record(2).type, 3);
    EXPECT_EQ(Record(2).flags, 0);
    // A bad code and a category past 31 change nothing; the last condition word wins.
    EXPECT_EQ(Record(3).condition, kCollectGoldBricks);
    // The file says -40 and the record holds 40: the sign is dropped.
    EXPECT_EQ(Record(3).goldBricks, 40);
    // The value 1 is Castle's area index, left by area_complete even though gold_bricks replaced
    // the condition. The name matched in spite of its lower case.
    EXPECT_EQ(Record(3).conditionValue, 1);
    // The refused code has seven characters, where the accepted one has six.
    EXPECT_EQ(Record(3).code[0], 0);
    EXPECT_EQ(Record(3).category, -1);
    // The second line for hero is flagged as repeated.
    EXPECT_EQ(Record(4).flags & kCollectRepeated, kCollectRepeated);
    // The five are hero, mage, rat, owl and the second hero line; troll is free and stays out.
    EXPECT_EQ(gCollection.counted, 5); // the dropped debug line still counted
    // Hero is found at its first record, 0, although record 4 repeats it. Rat's line was dropped,
    // so it gives -1.
    EXPECT_EQ(IdTable_Find(1, nullptr, 0), 0);
    EXPECT_EQ(IdTable_Find(4, nullptr, 0), -1);
    EXPECT_EQ(Collection_GetPrice(2, -1), 500);
    EXPECT_EQ(Collection_GetPrice(3, 5), -1);
    // The argument is a type: hero still answers 1 although its second line lacks
    // customiser_parts.
    EXPECT_EQ(Collection_HasCustomiserParts(1), 1);
    EXPECT_EQ(Collection_HasCustomiserParts(2), 0);
    EXPECT_LE(cursor_, end_);
}

TEST_F(Collection, ARepeatedTypeMovesItsIndexToTheLaterRecord)
{
    Load("collect hero story\ncollect mage\ncollect hero area_complete Forest supercounter_complete 7\n");
    ASSERT_EQ(gCollection.count, 3);
    EXPECT_EQ(gCollection.typeIndex[1], 2);
    EXPECT_EQ(Record(2).flags & kCollectRepeated, kCollectRepeated);
    // The later condition word replaces both the condition and its value, so 7 stands where
    // Forest's index 0 was.
    EXPECT_EQ(Record(2).condition, kCollectSuperCounter);
    EXPECT_EQ(Record(2).conditionValue, 7);
    EXPECT_EQ(Record(0).flags & kCollectRepeated, 0);
}

TEST_F(Collection, TheThirteenthMemberOfACategoryHasNone)
{
    std::string text;
    // The loop writes thirteen lines, types 6 to 18, for a category that takes twelve.
    for (int32_t i = 6; i < 19; ++i)
        text += "collect extra" + std::to_string(i) + " story cat 3\n";
    Load(text);
    ASSERT_EQ(gCollection.count, 13);
    EXPECT_EQ(gCollection.categoryCount[3], 12);
    EXPECT_EQ(Record(0).flags & kCollectFirstOfCategory, kCollectFirstOfCategory);
    EXPECT_EQ(Record(1).flags & kCollectFirstOfCategory, 0);
    EXPECT_EQ(Record(11).category, 3);
    // The thirteenth line keeps its record and loses only the category.
    EXPECT_EQ(Record(12).category, -1);
    EXPECT_EQ(Record(12).flags & kCollectFirstOfCategory, 0);
}

TEST_F(Collection, ADebugLevelKeepsOnlyTheLinesThatNameIt)
{
    Load("collect hero story\n"
         "debug_level castle\n"
         "collect mage area_complete Forest\n"
         "collect troll area_complete Castle\n"
         "collect rat story\n");
    // Hero stands before the debug_level line and is kept. After that line only troll names
    // Castle, so mage and rat are dropped.
    ASSERT_EQ(gCollection.count, 2);
    EXPECT_EQ(Record(0).type, 1);
    EXPECT_EQ(Record(1).type, 3);
}

TEST_F(Collection, RecordsNeverPassTheirSpaceAndAMissingFileLeavesNone)
{
    Load("collect hero\ncollect mage\ncollect troll\ncollect rat\n", 2);
    // Four valid lines meet room for two records: loading stops at the space, not at the end of
    // the text.
    EXPECT_EQ(gCollection.count, 2);
    EXPECT_LE(cursor_, end_);
    EXPECT_EQ(arena_.back(), 0xA5);

    Load("", 4);
    EXPECT_FALSE(Collection_IsLoaded());
    // An empty file takes nothing from the arena: the cursor stays at the start.
    EXPECT_EQ(cursor_, arena_.data());
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 0);
    EXPECT_EQ(IdTable_Find(1, nullptr, 0), -1);

    root_.Clear();
    uint8_t* cursor = arena_.data();
    // The missing file gets a cursor of its own, to show that a failed load does not move it.
    Collection_LoadFile("chars\\collection.txt", &cursor, end_);
    EXPECT_FALSE(Collection_IsLoaded());
    EXPECT_EQ(cursor, arena_.data());
}

TEST_F(Collection, AvailabilityAndUnlockingFollowTheSaveData)
{
    Load("collect hero story\ncollect mage\ncollect troll buy_in_shop 10 token\n");
    // Without save data every collected type is available and nothing unlocks.
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 1);
    EXPECT_EQ(CharType_IsAvailable(4, -1, 0), 0); // not collected
    EXPECT_EQ(CharType_IsAvailable(-1, -1, 0), 0);
    EXPECT_EQ(CharType_Unlock(1), 0);

    // Unlocks are kept twice, as one bit and as one byte per type. Type 1 is bit 1 of byte 0,
    // hence 0x02, and also bytes[1].
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    // Attaching empty save data locks hero, which was available a moment ago without any.
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 0);
    EXPECT_EQ(CharType_Unlock(1), 1);
    EXPECT_EQ(unlocks[0], 0x02);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 1);
    EXPECT_EQ(CharType_IsAvailable(1, 300, 0), 0);
    EXPECT_EQ(CharType_Unlock(1), 0); // already available
    EXPECT_EQ(CharType_Unlock(0), 0); // type 0 is no character
    EXPECT_EQ(CharType_Unlock(4), 0); // not collected

    // Only the free record (no condition, no price) unlocks by itself.
    Collection_UnlockFree();
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 0);

    // Starting at -1 shows that the zero below was written by the call.
    int32_t total = -1, unlocked = -1;
    Collection_CountTokens(&total, &unlocked);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(unlocked, 0);
    // Unlocking by type succeeds for troll in spite of its price, and the token count follows.
    CharType_Unlock(3);
    Collection_CountTokens(&total, &unlocked);
    EXPECT_EQ(unlocked, 1);
}

TEST(CollectionMaths, CeilDivRoundsUpForPositiveValues)
{
    EXPECT_EQ(Math_CeilDiv(7, 3), 3);
    EXPECT_EQ(Math_CeilDiv(6, 3), 2);
    EXPECT_EQ(Math_CeilDiv(0, 3), 0);
    EXPECT_EQ(Math_CeilDiv(1, 12), 1);
    // -7 / 3 is -2.33, which rounds up to -2. Adding 2 before a truncating division would give -1
    // here.
    EXPECT_EQ(Math_CeilDiv(-7, 3), -2);
}

} // namespace
