/*
 * Tests the collection from its text format up to the views built from it. Each test loads its own
 * lines through the shared fixture, then compares the stored records, the global state and the
 * cursor with values worked out from those lines. Later tests attach local arrays as save data or
 * change globals for play mode and area, to see how availability, unlocking and completion
 * respond. The second group builds filtered views into a separate arena and looks types up in
 * them.
 */
#include "game/chartypes/CharCollection.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameModes.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/app/PlayModes.h"
#include "game/levels/AreaTable.h"
#include "game/progress/SaveData.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/progress/Completion.h"
#include "game/app/KuboGame.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Collection : public CollectionFixture {};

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
    // Seven lines name a listed character or try to; the unknown name is skipped and the
    // debug-only rat is dropped, which leaves hero, mage, troll, owl and hero again.
    ASSERT_EQ(gCollection.count, 5);
    EXPECT_EQ(Record(0).type, 1);
    EXPECT_EQ(Record(0).condition, kCollectStory);
    EXPECT_STREQ(Record(0).code, "ABC12Z");
    EXPECT_EQ(Record(0).flags, kCollectCounts | kCollectCustomiserParts | kCollectFirstOfCategory);
    EXPECT_EQ(Record(0).category, 1);
    // The mage has no condition but counts through the shop, and is second in category 1, so the
    // first-of-category flag is absent.
    EXPECT_EQ(Record(1).flags, kCollectBuyInShop | kCollectToken | kCollectCounts);
    EXPECT_EQ(Record(1).price, 500u);
    EXPECT_EQ(Record(1).category, 1);
    EXPECT_EQ(gCollection.categoryCount[1], 2);
    // Two members at half a unit each.
    EXPECT_FLOAT_EQ(gCollection.cyclePeriod[1], 1.0f);
    // A free character does not count towards completion.
    EXPECT_EQ(Record(2).type, 3);
    EXPECT_EQ(Record(2).flags, 0);
    // A bad code and a category past 31 change nothing; the last condition word wins.
    EXPECT_EQ(Record(3).condition, kCollectGoldBricks);
    EXPECT_EQ(Record(3).goldBricks, 40);
    // Castle is area 1. The gold brick word replaced the condition but not this value, so it is
    // still there.
    EXPECT_EQ(Record(3).conditionValue, 1);
    EXPECT_EQ(Record(3).code[0], 0);
    EXPECT_EQ(Record(3).category, -1);
    // The second line for hero is flagged as repeated.
    EXPECT_EQ(Record(4).flags & kCollectRepeated, kCollectRepeated);
    // Hero, mage, rat, owl and the second hero; the free troll is left out.
    EXPECT_EQ(gCollection.counted, 5); // the dropped debug line still counted
    // The first hero record is found, although a later one exists at index 4.
    EXPECT_EQ(IdTable_Find(1, nullptr, 0), 0);
    EXPECT_EQ(IdTable_Find(4, nullptr, 0), -1);
    EXPECT_EQ(Collection_GetPrice(2, -1), 500);
    // The troll is in the collection, but its condition value is -1 and not 5.
    EXPECT_EQ(Collection_GetPrice(3, 5), -1);
    EXPECT_EQ(Collection_HasCustomiserParts(1), 1);
    EXPECT_EQ(Collection_HasCustomiserParts(2), 0);
    EXPECT_LE(cursor_, end_);
}

TEST_F(Collection, ARepeatedTypeMovesItsIndexToTheLaterRecord)
{
    Load("collect hero story\ncollect mage\ncollect hero area_complete Forest supercounter_complete 7\n");
    ASSERT_EQ(gCollection.count, 3);
    // The type index follows the last line for hero, record 2, where a search from the front would
    // give 0.
    EXPECT_EQ(gCollection.typeIndex[1], 2);
    EXPECT_EQ(Record(2).flags & kCollectRepeated, kCollectRepeated);
    EXPECT_EQ(Record(2).condition, kCollectSuperCounter);
    // Forest set the value first and the super counter then replaced it, together with the
    // condition.
    EXPECT_EQ(Record(2).conditionValue, 7);
    EXPECT_EQ(Record(0).flags & kCollectRepeated, 0);
}

TEST_F(Collection, TheThirteenthMemberOfACategoryHasNone)
{
    std::string text;
    // Thirteen characters, 6 to 18, go into a category that holds twelve.
    for (int32_t i = 6; i < 19; ++i)
        text += "collect extra" + std::to_string(i) + " story cat 3\n";
    Load(text);
    ASSERT_EQ(gCollection.count, 13);
    EXPECT_EQ(gCollection.categoryCount[3], 12);
    EXPECT_EQ(Record(0).flags & kCollectFirstOfCategory, kCollectFirstOfCategory);
    EXPECT_EQ(Record(1).flags & kCollectFirstOfCategory, 0);
    EXPECT_EQ(Record(11).category, 3);
    // The record itself is kept; only its category is taken away.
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
    // Hero stands above the "debug_level" line and stays. Mage names another area and rat names
    // none, so both go; Castle matches although its case differs.
    ASSERT_EQ(gCollection.count, 2);
    EXPECT_EQ(Record(0).type, 1);
    EXPECT_EQ(Record(1).type, 3);
}

TEST_F(Collection, RecordsNeverPassTheirSpaceAndAMissingFileLeavesNone)
{
    // The second argument limits the space to two records, so the third line ends the read.
    Load("collect hero\ncollect mage\ncollect troll\ncollect rat\n", 2);
    EXPECT_EQ(gCollection.count, 2);
    EXPECT_LE(cursor_, end_);
    // The last byte still has its fill, so nothing was written there.
    EXPECT_EQ(arena_.back(), 0xA5);

    Load("", 4);
    EXPECT_FALSE(Collection_IsLoaded());
    // An empty read does not move the cursor, not even to align it.
    EXPECT_EQ(cursor_, arena_.data());
    // The missing collection is asked about before the missing save data, so the answer is no
    // instead of yes.
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 0);
    EXPECT_EQ(IdTable_Find(1, nullptr, 0), -1);

    // With the file gone, the load must still end in "no collection" and leave the cursor alone.
    root_.Clear();
    uint8_t* cursor = arena_.data();
    Collection_Load("chars\\collection.txt", &cursor, end_);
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

    // One bit for each type: 88 bytes make 704 bits, the same as kCollectionMaxTypes.
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    // The same question gave 1 above; attaching zeroed save bytes is what locks the character.
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 0);
    EXPECT_EQ(CharType_Unlock(1), 1);
    // Type 1 is bit 1 of the first byte, hence 0x02, and its availability byte is set with it.
    EXPECT_EQ(unlocks[0], 0x02);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 1);
    // An area above 255 is refused even for an unlocked character.
    EXPECT_EQ(CharType_IsAvailable(1, 300, 0), 0);
    EXPECT_EQ(CharType_Unlock(1), 0); // already available
    EXPECT_EQ(CharType_Unlock(0), 0); // type 0 is no character
    EXPECT_EQ(CharType_Unlock(4), 0); // not collected

    // Only the free record (no condition, no price) unlocks by itself.
    Collection_UnlockFree();
    EXPECT_EQ(bytes[2], 1);
    // The troll has no condition either, but its price of 10 keeps it locked.
    EXPECT_EQ(bytes[3], 0);

    int32_t total = -1, unlocked = -1;
    Collection_CountTokens(&total, &unlocked);
    // Only the troll is a token character, and it counts because it is sold in the shop.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(unlocked, 0);
    CharType_Unlock(3);
    Collection_CountTokens(&total, &unlocked);
    EXPECT_EQ(unlocked, 1);
}

// The characters that count towards completion (a condition, or a price in
// the shop; not the free one) are the units of the completion's characters
// category, two units of weight 2 each; one is achieved once its type is
// unlocked in the save.
TEST_F(Collection, TheCountedCharactersAreTheCompletionsCharactersCategory)
{
    // The completion totals and weights are global, so they are saved here and put back at the end
    // for the tests that follow.
    const CompletionTotals savedTotals = gCompletion;
    const CompletionWeights savedWeights = gCompletionWeights;
    Completion_ComputeMaxima();
    // The maximum without characters is the base that the later one is compared with.
    const uint32_t without = gCompletion.maximum;
    EXPECT_EQ(GameInterface_CountCharacters(), 0) << "no collection";

    Load("collect hero story\ncollect mage\ncollect troll buy_in_shop 10 token\n");
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    EXPECT_EQ(GameInterface_CountCharacters(), 2);
    EXPECT_EQ(Completion_CategoryUnits(kCompCharacters), 2);
    Completion_ComputeMaxima();
    // Two counted characters with two units each at weight 2 add 8.
    EXPECT_EQ(gCompletion.maximum, without + 2 * 2 * 2);
    // The cases build on one another: nothing unlocked, then the troll, then the hero as well,
    // with the troll still achieved in the last one.
    struct Case {
        int32_t unlock;
        int32_t hero, troll;
    } cases[] = {{-1, 0, 0}, {3, 0, 1}, {1, 1, 1}};
    for (const Case& k : cases) {
        if (k.unlock >= 0) {
            EXPECT_EQ(CharType_Unlock(k.unlock), 1);
        }
        // Units follow the order of the counted records, so the hero is unit 0 and the troll unit
        // 1; the mage between them takes no number.
        EXPECT_EQ(Completion_UnitAchieved(kCompCharacters, 0), k.hero) << k.unlock;
        EXPECT_EQ(Completion_UnitAchieved(kCompCharacters, 1), k.troll) << k.unlock;
    }
    EXPECT_EQ(CharType_Unlock(2), 1);
    EXPECT_EQ(Completion_UnitAchieved(kCompCharacters, 2), 0) << "the free mage is no unit";
    EXPECT_EQ(Completion_UnitAchieved(kCompCharacters, -1), 0);
    gCompletion = savedTotals;
    gCompletionWeights = savedWeights;
}

TEST_F(Collection, ALinkedTypeFollowsItsAreasProgress)
{
    Load("collect hero story\ncollect mage\ncollect troll\n");
    // A type is linked only when both sides agree: its list entry carries the flag, and an area
    // names it as its character.
    list_[2].listFlags = kListLinkedArea;
    areas_[1].zorezirChar = 2;
    // Without area progress records a linked type is not available, even
    // where the missing character save would make everything available.
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 0);
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 1);

    // Entries for two areas lie one after the other, so the byte for area 1 starts one entry size
    // further on.
    uint8_t areaEntries[SaveLayout::kAreaEntryBytes * 2] = {};
    uint8_t bytes[700] = {};
    gSaveData.areas = areaEntries;
    gSaveData.characterBytes = bytes;
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 0);
    areaEntries[SaveLayout::kAreaEntryBytes + kAreaEntryLinkedByte] = kAreaLinkedTypeBit;
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 2);
    // The area and the area list do not matter for a linked type, which is answered before either
    // is looked at.
    EXPECT_EQ(CharType_IsAvailable(2, 0, 1), 2);
    // The other area's entry and the type's own byte do not count.
    areaEntries[SaveLayout::kAreaEntryBytes + kAreaEntryLinkedByte] = 0;
    areaEntries[kAreaEntryLinkedByte] = kAreaLinkedTypeBit;
    bytes[2] = 1;
    // The mage's own byte is set now, yet its area's bit is clear and the area decides.
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 0);
    // A linked type that is no area's kit character goes by its byte.
    areas_[1].zorezirChar = -1;
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 1);
    // The bit alone on a type outside the collection gives nothing.
    list_[4].listFlags = kListLinkedArea;
    areas_[0].zorezirChar = 4;
    areaEntries[kAreaEntryLinkedByte] = kAreaLinkedTypeBit;
    EXPECT_EQ(CharType_IsAvailable(4, -1, 0), 0);
}

// Bonus play, this game's identity and a valid current area, with the area
// list asked for: only the current area's characters flagged playable.
TEST_F(Collection, BonusPlayAllowsTheCurrentAreasPlayableCharacters)
{
    Load("collect hero story\ncollect mage story\ncollect troll story\n");
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    // Only the hero is unlocked, so a yes for the troll below can come only from the area's list.
    CharType_Unlock(1);
    // The troll is listed as playable and the hero without that flag; the last entry ends the
    // list.
    CharIdEntry forest[] = {{3, 1, kCharIdAreaPlayable}, {1, 1, 0}, {kCharIdEnd, 0, 0}};
    areas_[0].charList = forest;
    const PlayState savedPlay = gPlayState;
    const int32_t savedId = GameId_Index, savedArea = gCurrentAreaIndex;

    struct Case {
        const char* what;
        int32_t freePlay, gameId, currentArea, type, area, checkList, expected;
    };
    // Each case changes one of the things the list check depends on. Where the check is skipped,
    // the save's byte answers: the troll is refused as locked, and the hero is allowed with area
    // index 2, which is past the table. An area without a list refuses even the unlocked hero.
    const Case cases[] = {
        {"listed playable, locked", 1, 1, 0, 3, 0, 1, 1},
        {"listed playable, any area", 1, 1, 0, 3, -1, 1, 1},
        {"listed without the flag", 1, 1, 0, 1, 0, 1, 0},
        {"not listed", 1, 1, 0, 2, 0, 1, 0},
        {"unlocked with any area wins first", 1, 1, 0, 1, -1, 1, 1},
        {"list not asked for", 1, 1, 0, 3, 0, 0, 0},
        {"not bonus play", 0, 1, 0, 3, 0, 1, 0},
        {"another game", 1, 0, 0, 3, 0, 1, 0},
        {"no current area", 1, 1, -1, 3, 0, 1, 0},
        {"current area past the table", 1, 1, 2, 1, 0, 1, 1},
        {"area without a list", 1, 1, 1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        gPlayState.freePlay = c.freePlay;
        GameId_Index = c.gameId;
        gCurrentAreaIndex = c.currentArea;
        EXPECT_EQ(CharType_IsAvailable(c.type, c.area, c.checkList), c.expected) << c.what;
    }
    // Play state, game identity and current area are global and must not leak into other tests.
    gPlayState = savedPlay;
    GameId_Index = savedId;
    gCurrentAreaIndex = savedArea;
}

TEST_F(Collection, AChangeOfGameModeUnlocksTheFreeCharacters)
{
    Load("collect hero story\ncollect mage\n");
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    KuboGameThing thing;
    // Setting the mode it already has must not unlock anything, so the mage's byte is still 0.
    Game_SetMode(&thing, thing.mode); // the same mode is no change
    EXPECT_EQ(bytes[2], 0);
    Game_SetMode(&thing, kModePlay);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[1], 0) << "a story character waits for its condition";
}

TEST(CollectionMaths, CeilDivRoundsUpForPositiveValues)
{
    EXPECT_EQ(Math_CeilDiv(7, 3), 3);
    EXPECT_EQ(Math_CeilDiv(6, 3), 2);
    EXPECT_EQ(Math_CeilDiv(0, 3), 0);
    EXPECT_EQ(Math_CeilDiv(1, 12), 1);
    // -7 / 3 is about -2.33, and the next whole number up is -2.
    EXPECT_EQ(Math_CeilDiv(-7, 3), -2);
}

} // namespace

namespace {

// Adds a separate arena for built views, so the collection's own records stay untouched by the
// copies.
class CollectionViews : public CollectionFixture {
protected:
    // Builds a view with fixed caller values (7, 8 and 9) and 0 columns, which the tests check
    // afterwards. The returned view points into viewArena_, so it must be used before the next
    // call refills that arena.
    CollectionView Build(const CollectionViewFilter& filter, bool allTypes = false, size_t room = 64,
                         CollectionViewCallback callback = nullptr)
    {
        // Three spare bytes cover the most that aligning to 4 can skip, and are too few to make
        // room for another record.
        viewArena_.assign(room * sizeof(CollectionRecord) + 3, 0xA5);
        cursor_ = viewArena_.data();
        CollectionView view;
        CollectionView_Build(nullptr, 7, 8, &view, filter, 0, &cursor_, viewArena_.data() + viewArena_.size(),
                             allTypes, 9, callback);
        return view;
    }
    // Reduces a view to its types in order, so one comparison checks both the selection and the
    // sequence.
    std::vector<int32_t> Types(const CollectionView& v)
    {
        std::vector<int32_t> t;
        for (int32_t i = 0; i < v.count; ++i)
            t.push_back(v.records[i].type);
        return t;
    }
    std::vector<uint8_t> viewArena_;
    uint8_t* cursor_ = nullptr;
};

TEST_F(CollectionViews, BuiltViewsCopyTheRecordsEachFilterLets)
{
    Load("collect hero story cat 1\n"
         "collect mage buy_in_shop 500 token cat 1\n"
         "collect troll area_complete castle cat 2\n"
         "collect rat buy_in_shop 20\n"
         "collect owl token\n");
    list_[4].kindFlags = 0x2000; // the rat is a vehicle
    // This array is global and not part of the fixture, so the flag is cleared again after the
    // cases.
    gCharTypeRuntimeFlags[5] = 0x8;
    struct Case {
        CollectionViewFilter filter;
        std::vector<int32_t> types;
        const char* what;
    };
    // The last case asks for condition value 1, which is castle, and gets the troll; hero and mage
    // have grid category 1 and are not meant by it.
    const Case cases[] = {
        {{}, {1, 2, 3, 4, 5}, "no filter"},
        {{.exclude = 0x2000}, {1, 2, 3, 5}, "excluded class"},
        {{.required = 0x2000}, {4}, "required class"},
        {{.requiredRuntime = 0x8}, {5}, "required runtime flags"},
        {{.shopOnly = true}, {2, 4}, "shop only"},
        {{.tokenOnly = true}, {2, 5}, "tokens only"},
        {{.category = 1}, {3}, "condition value (the area)"},
    };
    for (const Case& c : cases) {
        const CollectionView v = Build(c.filter);
        EXPECT_EQ(Types(v), c.types) << c.what;
        EXPECT_EQ(v.columns, 1) << "columns 0 become 1";
        // Debug-only lines never became records, so both counts agree.
        EXPECT_EQ(v.notDebug, v.count);
        EXPECT_EQ(v.callerWords[0], 7);
        EXPECT_EQ(v.callerValue, 9);
        EXPECT_EQ(cursor_, reinterpret_cast<uint8_t*>(v.records + v.count)) << c.what;
    }
    gCharTypeRuntimeFlags[5] = 0;
    // One member per category is a one-shot request.
    gCollectionOnePerCategoryRequest = 1;
    CollectionView one = Build({});
    // The mage shares category 1 with the hero and is left out. Rat and owl have no category, so
    // neither displaces the other.
    EXPECT_EQ(Types(one), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_NE(one.flags & kViewOnePerCategory, 0u);
    EXPECT_EQ(gCollectionOnePerCategoryRequest, 0);
    // The request was used up by the build before, so all five are back.
    EXPECT_EQ(Build({}).count, 5);
    // The callback sees each record; all types give cleared records of the list.
    CollectionView odd = Build({}, false, 64, [](void*, int32_t type, const CollectionRecord* r) {
        return r && type % 2 == 1;
    });
    EXPECT_EQ(Types(odd), (std::vector<int32_t>{1, 3, 5}));
    CollectionView all = Build({.exclude = 0x2000}, true);
    // The character list has 20 types and the rat is excluded. Type 0 is included, so without the
    // rat index 4 holds type 5.
    EXPECT_EQ(all.count, 19);
    EXPECT_EQ(all.records[4].type, 5);
    EXPECT_EQ(all.records[4].price, 0u);
    // A cursor with room for two records gets two.
    CollectionView small = Build({}, false, 2);
    EXPECT_EQ(Types(small), (std::vector<int32_t>{1, 2}));
    EXPECT_LE(cursor_, viewArena_.data() + viewArena_.size());
}

TEST_F(CollectionViews, LookupsInAViewFallBackToTheCategory)
{
    Load("collect hero cat 4\n"
         "collect mage cat 4\n"
         "collect troll\n");
    // This hides the mage behind the hero, which the lookups below need: a collected type that the
    // view does not show.
    gCollectionOnePerCategoryRequest = 1;
    const CollectionView v = Build({});
    ASSERT_EQ(Types(v), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(CollectionView_IndexOf(3, &v), 1);
    // The plain lookup knows only the records in the view; just the other one falls back to the
    // category.
    EXPECT_EQ(CollectionView_IndexOf(2, &v), -1);
    EXPECT_EQ(CollectionView_FindForType(&v, 2), 0) << "the mage's category is shown by the hero";
    // The rat is not in the collection, so there is no category to fall back to.
    EXPECT_EQ(CollectionView_FindForType(&v, 4), -1);
    CollectionView whole;
    CollectionView_InitAll(1, 2, &whole, 3, 4);
    // The same pointer and not a copy, unlike a built view.
    EXPECT_EQ(whole.records, gCollection.records);
    EXPECT_EQ(whole.count, 3);
    EXPECT_EQ(whole.columns, 3);
    EXPECT_EQ(whole.scales[0], 1.0f);
    EXPECT_EQ(gCollection.typeIndex[2], 1);
    int32_t first = 0, second = 0;
    int16_t ids[4] = {};
    // Marks the troll alone, so mask 0x10 splits the three characters into hero and mage on one
    // side and troll on the other.
    list_[3].kindFlags = 0x10;
    EXPECT_EQ(Collection_ListAvailable(&whole, 0x10, 0, ids, &first, &second), 2) << "no save: all available";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Collection_ListAvailable(&whole, 0x10, 0x10, nullptr, &first, &second), 1);
    EXPECT_EQ(first, 3);
    // With a single match the second result is set back to -1, not left at the 2 from the call
    // before.
    EXPECT_EQ(second, -1);
}

TEST_F(CollectionViews, AMissingCollectionGivesEmptyViews)
{
    Load("", 4);
    // A built view without a collection still points into its arena and is empty by count, whereas
    // the whole view has no records at all.
    EXPECT_EQ(Build({}).count, 0);
    CollectionView whole;
    CollectionView_InitAll(0, 0, &whole, 0, 0);
    EXPECT_EQ(whole.records, nullptr);
    EXPECT_EQ(CollectionView_IndexOf(1, &whole), -1);
    EXPECT_EQ(CollectionView_FindForType(&whole, 1), -1);
    // All three outputs are optional, so a call that only wants the count passes null for each.
    EXPECT_EQ(Collection_ListAvailable(&whole, 0, 0, nullptr, nullptr, nullptr), 0);
}

} // namespace
