// The permanent characters' load through the real resource loader: the
// hero project written into a data folder, its types loaded by list name.

#include "game/characters/PermanentCharacters.h"

#include "game/app/PermData.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using PermanentCharacters = chartypes::test::HeroListTest;

// Runs the load three times against one context: with no list, with a list and a rule, and once
// more to show that repeating it adds nothing.
TEST_F(PermanentCharacters, ThePermanentStepLoadsTheListAndWhatItsRulesBring)
{
    std::strcpy(entries[2].name, "second\\hero");
    std::strcpy(entries[3].name, "brought\\hero");
    const CharIdItem a[] = {{0, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem brings[] = {{3, 1, 0}, {kCharIdListEnd, 0, 0}};
    // The rule says that character 0 brings character 3. The permanent list names only 0 and 2, so
    // the expected three records are 0, 2 and the brought 3.
    const ExtraModelRule rules[] = {{a, -1, brings}, {nullptr, -1, nullptr}};
    const CharIdItem permList[] = {{0, 0, 0}, {2, 0, 0}, {kCharIdListEnd, 0, 0}};
    ResContext* savedContext = gPermResContext;
    const ExtraModelRule* savedRules = gExtraModelRules;
    const CharIdItem* savedList = gCharPermList;
    // With the list null the load must return early, although the table and the context are there.
    gCharPermList = nullptr;
    gPermResContext = ResContext_Create(loader, "Game", perm, 0, 0);
    Characters_LoadPerm();
    EXPECT_EQ(gCharTable->records.count, 0) << "nothing without a list";
    gExtraModelRules = rules;
    gCharPermList = permList;
    Characters_LoadPerm();
    EXPECT_EQ(RecordsIn(gPermResContext), 3);
    CharRecord* brought = CharTable_FindRecord(nullptr, gPermResContext, 3);
    ASSERT_NE(brought, nullptr) << "the rule's character comes too";
    EXPECT_EQ(brought->flags & kCharRecordModelsLoaded, kCharRecordModelsLoaded);
    ASSERT_NE(brought->definition, nullptr);
    EXPECT_EQ(brought->definition->firstEntry.size(), 878u);
    Characters_LoadPerm();
    EXPECT_EQ(RecordsIn(gPermResContext), 3) << "a second run makes no second record";
    // The characters are unloaded while their context still exists. The saved globals go back
    // last, because freeing the context works through gPermResContext itself.
    CharTable_UnloadContext(nullptr, gPermResContext);
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &gPermResContext);
    gCharPermList = savedList;
    gExtraModelRules = savedRules;
    gPermResContext = savedContext;
}

} // namespace
