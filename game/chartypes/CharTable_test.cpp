/*
 * Exercises the character type table, the per-character flag bits, id lists and the random pick by
 * ability through their public functions. The fixture builds a small tree of resource contexts and
 * a fresh table for each of its tests; records added to it are looked up from different contexts,
 * before and after the table is bound to one of them. Some tests also point the game's global
 * character list at local arrays, or change its count, and put the saved values back at the end,
 * since that state is shared with other tests.
 */
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"

#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A table of ten types over a context tree: global, its level below it and
// a cutscene below the level; a second branch stands apart.
class CharTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only these two links exist, so global and apart have no parent; a lookup starting at
        // cutscene can climb through level to global, while nothing leads from apart to the rest.
        level.parent = &global;
        cutscene.parent = &level;
        // Ten types make 0 to 9 the valid ids, which is why the lookups below try 10 as the first
        // one past the end.
        ASSERT_NE(CharTable_Create(10, 878, nullptr, nullptr), nullptr);
    }
    void TearDown() override { CharTable_Destroy(); }
    CharRecord* Add(int16_t id, ResContext* context)
    {
        // Each record is allocated on its own because the table is handed its raw address, which
        // must hold when the vector grows. The vector is a fixture member, so the records outlive
        // the TearDown that destroys the table.
        records.push_back(std::make_unique<CharRecord>());
        CharRecord* r = records.back().get();
        r->id = id;
        r->context = context;
        CharTable_AddRecord(nullptr, r);
        return r;
    }

    ResContext global{}, level{}, cutscene{}, apart{};
    std::vector<std::unique_ptr<CharRecord>> records;
};

TEST_F(CharTableTest, ARecordIsSeenFromItsContextAndBelowAndABoundTableAnswersFromItsArray)
{
    CharRecord* hero = Add(3, &global);
    CharRecord* guard = Add(4, &level);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &cutscene, 3), hero) << "a parent's record from a child";
    EXPECT_EQ(CharTable_FindRecord(nullptr, &level, 4), guard);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 4), nullptr) << "a child's record not from the parent";
    for (int32_t id : {-1, 10, 100})
        EXPECT_EQ(CharTable_FindRecord(nullptr, &global, id), nullptr);

    // From here the asking context matters less: with level bound, a query from global finds the
    // guard that it could not see a few lines above, because global is related to level.
    CharTable_BindContext(nullptr, &level);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 4), guard) << "bound: the array answers for the parent";
    EXPECT_EQ(CharTable_FindRecord(nullptr, &cutscene, 3), hero);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 5), nullptr) << "the array's null is the answer";
    // A record added while bound to a related context goes into the array too.
    CharRecord* extra = Add(5, &cutscene);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 5), extra);
    // Apart shares no ancestor with level, so this record stays out of the array and is found only
    // by a query from its own context.
    CharRecord* outside = Add(6, &apart);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &apart, 6), outside) << "an unrelated context walks the list";
    EXPECT_EQ(CharTable_FindRecord(nullptr, &level, 6), nullptr);

    CharTable_Unbind(nullptr);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 4), nullptr);
    CharTable_RemoveRecord(nullptr, guard);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &level, 4), nullptr);
    // Four records were added, 3, 4, 5 and 6, and the guard was removed, which leaves three.
    EXPECT_EQ(gCharTable->records.count, 3);
}

TEST_F(CharTableTest, RecordsOfOneIdInUnrelatedContextsAreFoundEachFromItsOwnBranch)
{
    ResContext apartChild{};
    apartChild.parent = &apart;
    CharRecord* mine = Add(2, &level);
    CharRecord* theirs = Add(2, &apart);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &cutscene, 2), mine);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &apartChild, 2), theirs);
    EXPECT_EQ(CharTable_FindRecord(nullptr, &global, 2), nullptr);
}

TEST_F(CharTableTest, BindingHandsTheLevelToEveryRelatedDefinition)
{
    CharDefinition near, far;
    Add(1, &global)->definition = &near;
    Add(2, &apart)->definition = &far;
    CharTable_BindContext(nullptr, &level);
    EXPECT_EQ(near.currentContext, &level);
    EXPECT_EQ(far.currentContext, nullptr);
    EXPECT_EQ(CharTable_FindCharDef(nullptr, &level, 1), &near);
}

TEST_F(CharTableTest, WalksVisitTheVisibleRecordsAndTheNextRecordWrapsWithinRelatedContexts)
{
    CharRecord* a = Add(1, &global);
    Add(2, &apart);
    CharRecord* c = Add(3, &level);
    std::vector<int16_t> seen;
    // The callbacks are lambdas without captures; their state travels through the void pointer
    // instead, here the vector that collects the ids.
    CharTable_ForEachRecord(
        nullptr, &level, [](CharRecord* r, CharListEntry*, void* out) { static_cast<std::vector<int16_t>*>(out)->push_back(r->id); },
        &seen);
    EXPECT_EQ(seen, (std::vector<int16_t>{1, 3}));
    EXPECT_EQ(CharTable_FindFirstRecord(nullptr, &level, [](CharRecord* r, CharListEntry*, void*) { return int(r->id == 3); },
                                        nullptr),
              c);
    // The last argument is the direction: 0 goes forwards in the order of adding, 1 backwards. The
    // list is 1, 2, 3 and record 2 lies in the unrelated context.
    EXPECT_EQ(CharTable_NextRecordInContext(nullptr, a, 0), c) << "the unrelated record is stepped over";
    EXPECT_EQ(CharTable_NextRecordInContext(nullptr, c, 0), a) << "wrapping to the start";
    EXPECT_EQ(CharTable_NextRecordInContext(nullptr, a, 1), c) << "backwards, wrapping to the end";
    CharRecord* alone = Add(4, &cutscene);
    // With both relatives gone, only record 2 and alone remain, and record 2 is unrelated, so the
    // search comes round to its starting point.
    CharTable_RemoveRecord(nullptr, a);
    CharTable_RemoveRecord(nullptr, c);
    EXPECT_EQ(CharTable_NextRecordInContext(nullptr, alone, 0), alone) << "no other qualifies";
}

TEST(CharFlags, OneBitPerCharacterAndNothingOutsideTheList)
{
    const int32_t savedCount = gCharListCount;
    // Forty characters make 0 to 39 valid, so 40 and -1 below probe both sides of the range. The
    // count is set before CharBits_Init runs.
    gCharListCount = 40;
    CharBits_Init();
    CharFlags_Set(37);
    EXPECT_EQ(CharFlags_Test(37), 1);
    EXPECT_EQ(CharFlags_Test(5), 0);
    CharFlags_Set(40);
    CharFlags_Set(-1);
    EXPECT_EQ(CharFlags_Test(40), 0);
    EXPECT_EQ(CharFlags_Test(-1), 0);
    CharBits_Init();
    EXPECT_EQ(CharFlags_Test(37), 0);
    gCharListCount = savedCount;
}

TEST(CharIdList, AnIdOrAnEntryOfTheVariantGroupIsFound)
{
    CharacterParams params[3];
    params[2].variant = 7;
    CharListEntry entries[3];
    for (int i = 0; i < 3; ++i)
        entries[i].params = &params[i];
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    // The global list now points at an array on this stack frame, so it must be restored before
    // the test returns.
    gCharList = entries;
    gCharListCount = 3;
    const int16_t ids[] = {0, 2, 1, -1};
    EXPECT_EQ(CharIdList_Find(ids, 4, 1, -1), 1);
    EXPECT_EQ(CharIdList_Find(ids, 2, 1, -1), 0) << "only the first two are looked at";
    EXPECT_EQ(CharIdList_Find(ids, 4, 1, 7), 2) << "entry 2 of group 7 comes before id 1";
    EXPECT_EQ(CharIdList_Find(ids, 4, 9, 3), 0);
    EXPECT_EQ(CharIdList_Find(nullptr, 4, 1, -1), 0);
    EXPECT_EQ(CharIdList_Find(ids, 0, 0, -1), 0);
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace

namespace {

TEST_F(CharTableTest, ACreatedRecordHoldsItsDefinitionResourceAndJoinsTheTable)
{
    auto sound = ry::test::SampleTableOf({"boom"});
    chartypes::test::LoaderScope loaderScope;
    ASSERT_NE(loaderScope.loader, nullptr);
    ResContext* context = gResourceLoader->current;
    SFXResourceInfo request("boom"); // any resource stands for the definition here

    CharRecord loaded, waiting;
    // Filled with ones so that the zero expected below can only come from CharRecord_Create.
    loaded.flags = 0xFF;
    CharRecord_Create(&loaded, context, 7, &request);
    CharRecord_Create(&waiting, context, 8, nullptr);
    ASSERT_NE(loaded.definitionRef.resource, nullptr);
    auto* entry = static_cast<ResourceSlot*>(loaded.definitionRef.resource);
    EXPECT_EQ(entry->referenceCount, 1);
    EXPECT_EQ(loaded.id, 7);
    EXPECT_EQ(loaded.flags, 0);
    EXPECT_EQ(loaded.definition, nullptr) << "not loaded into a definition yet";
    EXPECT_EQ(waiting.definitionRef.resource, nullptr);
    EXPECT_EQ(CharTable_FindRecord(nullptr, context, 7), &loaded);
    EXPECT_EQ(CharTable_FindRecord(nullptr, context, 8), &waiting);

    // Bound to the context: the per-id array takes a record created then.
    CharTable_BindContext(nullptr, context);
    CharRecord later;
    CharRecord_Create(&later, context, 9, &request);
    EXPECT_EQ(entry->referenceCount, 2) << "one loaded resource, two holders";
    EXPECT_EQ(gCharTable->perId[9], &later);

    // These records are locals and the table holds their addresses, so they are taken out before
    // they leave scope, and each gives back its resource reference.
    for (CharRecord* r : {&loaded, &waiting, &later}) {
        CharTable_RemoveRecord(nullptr, r);
        ResourceRef_ReleaseAndClearEntry(&r->definitionRef);
    }
}

} // namespace

namespace {

// Five types: 1, 2 and 4 can swim (low bit 0) and 2 and 4 also fly (high bit 3); 4 is not available.
TEST_F(CharTableTest, APickByAbilityTakesOnlyAvailableFittingTypesAndOneDrawsNoNumber)
{
    std::vector<CharListEntry> entries(5);
    std::vector<CharacterParams> params(5);
    for (int32_t i : {1, 2, 4})
        params[size_t(i)].abilities[0] = 0x1;
    for (int32_t i : {2, 4})
        params[size_t(i)].abilities[1] = 0x8;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].params = &params[i];
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = entries.data();
    gCharListCount = 5;
    // Types 2 and 4 both fit 0x1 with 0x8, but only 2 is in this set, so it is the single
    // candidate.
    chartypes::test::CollectedTypes collected({0, 1, 2, 3}); // type 4 is not collected: never available
    const uint32_t seed = Game_GetRandomSeed();

    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, nullptr, 0), 2) << "the only candidate";
    EXPECT_EQ(Game_GetRandomSeed(), seed) << "one candidate draws no number";
    const int16_t withoutTwo[] = {2, -1};
    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, withoutTwo, 0), -1);
    EXPECT_EQ(CharList_PickRandomByAbility(0x2, 0, nullptr, 0), -1) << "nobody has it";
    for (int round = 0; round < 20; ++round) {
        const int32_t pick = CharList_PickRandomByAbility(0x1, 0, nullptr, 0);
        EXPECT_TRUE(pick == 1 || pick == 2) << pick;
    }
    EXPECT_NE(Game_GetRandomSeed(), seed) << "two candidates draw";

    // A fitting type loaded in the current context already: no pick at all.
    chartypes::test::LoaderScope loaderScope;
    ASSERT_NE(loaderScope.loader, nullptr);
    ResContext* current = gResourceLoader->current;
    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, nullptr, 1), 2) << "nothing loaded yet";
    Add(2, current);
    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, nullptr, 1), -1);
    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, nullptr, 0), 2);
    // Type 2 is removed first so that the next check sees type 4 alone in the context.
    CharTable_RemoveRecord(nullptr, records.back().get());
    Add(4, current); // loaded, but not available: does not count
    EXPECT_EQ(CharList_PickRandomByAbility(0x1, 0x8, nullptr, 1), 2);
    CharTable_RemoveRecord(nullptr, records.back().get());

    // The seed is global too; putting it back keeps the draws above from shifting later tests.
    Game_SetRandomSeed(seed);
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace
