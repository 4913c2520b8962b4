#include "game/pickups/PickupHooks.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/ProgressStore.h"
#include "game/progress/SaveData.h"
#include "gameapi/editor/EdStream.h"
#include "game/progress/SaveCoreTestSupport_test.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopSales.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A category's one item of that index, its state refreshed from the save data.
template <class Category>
ShopItemBase* RefreshedItem(Category& category, int32_t index)
{
    auto* item = new ShopItemBase;
    item->index = index;
    category.AddItem(item);
    category.RefreshItemStates();
    return item;
}

class LevelState : public Serialisable {
public:
    void Serialise(EdStream* stream) override
    {
        stream->Move(&opened, 4, 1);
        stream->Move(collected, 1, static_cast<int32_t>(sizeof collected));
    }
    int32_t opened = 0;
    uint8_t collected[32] = {};
};

// A level's record stored into region 0 as it is left, the whole save data block written into a save
// slot of a private profile folder by the save core on its own thread, read back into a fresh block,
// and the level entered again from it.
TEST(SaveCoreEndToEnd, ALevelRecordSurvivesASaveSlotRoundTrip)
{
    const SaveData saved = gSaveData;
    std::vector<uint8_t> first(kSaveDataBytes + 32), second;
    uint8_t* cursor = first.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, first.data() + first.size()));
    ProgressStore store;
    ProgressStore_TakeSaveRegion(&store);

    LevelState played;
    played.opened = 3;
    played.collected[31] = 0x5C;
    uint8_t* block = Progress_FindOrStore(&store, 0, "Y2Greenhouse", kProgressKindLevel, &played, 0);
    ASSERT_NE(block, nullptr);
    played.opened = 11; // the state at departure
    Progress_WriteBlock(block, &played);

    SaveCore_RoundTrip(&second);

    ProgressStore again;
    ProgressStore_TakeSaveRegion(&again);
    LevelState entered;
    EXPECT_NE(Progress_FindOrStore(&again, 0, "Y2Greenhouse", kProgressKindLevel, &entered, 0), nullptr);
    EXPECT_EQ(entered.opened, 11);
    EXPECT_EQ(entered.collected[31], 0x5C);

    gSaveData = saved;
}

// The game's counters as a boot finds them, put back when the test ends.
class CountersKept {
public:
    CountersKept() : studs_(gPickupGame.sharedStuds), rewards_(gGameRewards) {}
    ~CountersKept()
    {
        gPickupGame.sharedStuds = studs_;
        gGameRewards = rewards_;
    }
    static void Fresh()
    {
        gPickupGame.sharedStuds = 0;
        gGameRewards = GameRewards{};
    }

private:
    uint64_t studs_;
    GameRewards rewards_;
};

// The stud total (past 32 bits) and the gold bricks go into the block as the
// save is asked for, through a save slot's file, and back into the counters
// of a fresh boot when the load is done.
TEST(SaveCoreEndToEnd, TheStudTotalAndTheGoldBricksSurviveASaveSlotRoundTrip)
{
    const SaveData saved = gSaveData;
    CountersKept kept;
    std::vector<uint8_t> first(kSaveDataBytes + 32), second;
    uint8_t* cursor = first.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, first.data() + first.size()));
    gPickupGame.sharedStuds = 0x12'3456'789AULL;
    gGameRewards.goldBricks = 37;
    Progress_StoreCounters();

    SaveCore_RoundTrip(&second);
    CountersKept::Fresh();
    Progress_TakeCounters();
    EXPECT_EQ(Progress_StudTotal(), 0x12'3456'789AULL);
    EXPECT_EQ(gGameRewards.goldBricks, 37);

    gSaveData = saved;
}

// A loaded game's counters replace the running ones; a gold-brick count past
// the game's total, as a damaged or foreign block may hold, stops at it.
TEST(SaveCoreEndToEnd, LoadedCountersReplaceTheRunningOnesAndKeepToTheCap)
{
    CountersKept kept;
    ScopedSaveData block;
    ASSERT_TRUE(block.allocated()); // cleared, as a new game's block
    gPickupGame.sharedStuds = 900;
    gGameRewards.goldBricks = 4;
    Progress_TakeCounters();
    EXPECT_EQ(Progress_StudTotal(), 0u);
    EXPECT_EQ(gGameRewards.goldBricks, 0);

    gSaveData.block.SetU8(SaveLayout::kGoldBricksCollected, 200);
    gGameRewards.goldBrickCap = 120;
    Progress_TakeCounters();
    EXPECT_EQ(gGameRewards.goldBricks, 120);
}

// What the shop's counters sell is kept in the block: a gold brick bought,
// a character bought (after its token unlocked it) and a spell bought go
// through a save slot's file and are owned again in the loaded block, whose
// known-spells mask the shop reads.
TEST(SaveCoreEndToEnd, ThePurchasesAndTheKnownSpellsSurviveASaveSlotRoundTrip)
{
    const SaveData saved = gSaveData;
    const ShopRules rules = gShopRules;
    CountersKept kept;
    std::vector<uint8_t> first(kSaveDataBytes + 32), second;
    uint8_t* cursor = first.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, first.data() + first.size()));
    gShopRules.boughtSpells = gSaveData.block.data + SaveLayout::kKnownSpells;
    gPickupGame.sharedStuds = 100000 + 30 + 40;
    constexpr int32_t kCharacter = 9, kSpell = 5;
    {
        ShopCategory_GoldBricks bricks;
        ASSERT_NE(bricks.items.First(), nullptr);
        EXPECT_EQ(bricks.Buy(CSListHeader<ShopItemBase>::Next(bricks.items.First())), 1);
        ShopCategory_Characters characters;
        auto* character = new ShopItemBase;
        character->index = kCharacter;
        character->price = 30;
        characters.AddItem(character);
        SaveData_UnlockCharacter(kCharacter);
        EXPECT_EQ(characters.Buy(character), 1);
        ShopCategory_Spells spells;
        auto* spell = new ShopItemBase;
        spell->index = kSpell;
        spell->price = 40;
        spells.AddItem(spell);
        EXPECT_EQ(spells.Buy(spell), 1);
    }
    EXPECT_EQ(Progress_StudTotal(), 0u) << "each paid its price";
    Progress_StoreCounters();

    SaveCore_RoundTrip(&second);
    CountersKept::Fresh();
    Progress_TakeCounters();
    gShopRules.boughtSpells = gSaveData.block.data + SaveLayout::kKnownSpells;
    ShopCategory_GoldBricks bricks;
    EXPECT_EQ(CSListHeader<ShopItemBase>::Next(bricks.items.First())->state, kShopItemOwned);
    EXPECT_EQ(bricks.items.First()->state, kShopItemForSale);
    ShopCategory_Characters characters;
    EXPECT_EQ(RefreshedItem(characters, kCharacter)->state, kShopItemOwned);
    EXPECT_TRUE(SaveData_CharacterUnlocked(kCharacter));
    EXPECT_EQ(BoughtSpells_Get(), uint64_t{1} << kSpell);
    // The spells counter shows the spell owned, and the completion's shop entries count it bought.
    ShopCategory_Spells spells;
    EXPECT_EQ(RefreshedItem(spells, kSpell)->state, kShopItemOwned);
    EXPECT_EQ(ShopCharacters_IsBought(kSpell), 1);
    EXPECT_EQ(ShopCharacters_IsBought(kSpell + 1), 0);

    gShopRules = rules;
    gSaveData = saved;
}

} // namespace
