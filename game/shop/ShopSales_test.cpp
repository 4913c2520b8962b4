/*
 * Runs the gold-brick, spell, character and extras counters against the game's own globals and
 * checks studs, save data, sounds and item states. The fixture points those globals at its own
 * text table and spell mask, sets the frame time to 0 and puts the globals back afterwards. Tests
 * either send a pad record through Update or call Buy directly, which skips selection and
 * scrolling. Item states are cached in the items, so a test that changes the mask by hand calls
 * RefreshItemStates before reading them.
 */
#include "game/shop/ShopSales.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/ShopSpellPlayerTestSupport_test.h"
#include "game/front-end/SpellWheel.h"

#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/shop/ShopCodes.h"
#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/shop/ShopRules.h"

#include "game/progress/GameData.h"
#include "game/shop/ShopSoundsTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct SalesLog {
};
SalesLog gSales;

// googletest builds a new fixture for each test, so mask_ starts at zero each time; the globals
// outlive the fixture, which is why SetUp copies them and TearDown restores them.
class ShopSalesTest : public ::testing::Test {
protected:
    game::test::ShopSounds shopSounds_;
    void SetUp() override
    {
        // Copied before boughtSpells is pointed at mask_, so that restoring the copy also takes
        // the pointer away from a member that is about to be destroyed.
        savedRules_ = gShopRules;
        gSales = SalesLog{};
        // The studs are the game's shared total; the counter's flash the status display's.
        keptStuds_ = gPickupGame.sharedStuds;
        keptDisplay_ = gStatusDisplay;
        gPickupGame.sharedStuds = 0;
        gStatusDisplay.counterFlash = 0.0f;
        // The game text table: its gold-brick and locked words, placeholders elsewhere.
        keptTable_ = gKuboapiText.table;
        keptTextCount_ = gKuboapiText.count;
        for (const char*& t : texts_)
            t = "?";
        texts_[kShopTextGoldBrick] = "GOLDBRICK";
        texts_[kShopTextLocked] = "LOCKED";
        gKuboapiText.table = texts_;
        gKuboapiText.count = int32_t(std::size(texts_));
        ASSERT_TRUE(shopSounds_.ok()); // the shop plays the game's real sounds
        savedTimes_ = gGameDataTimes;
        gGameDataTimes.frameTime = 0.0f; // the counters hold still
        gShopRules.boughtSpells = mask_;
        // Prices set by a test go into the shared gSpells table, so it is reset here and again in
        // TearDown.
        Spells_ResetTable();
        Spells_BuildOrderIndex();
    }
    void TearDown() override
    {
        gPickupGame.sharedStuds = keptStuds_;
        gStatusDisplay = keptDisplay_;
        gKuboapiText.table = keptTable_;
        gKuboapiText.count = keptTextCount_;
        gGameDataTimes = savedTimes_;
        gShopRules = savedRules_;
        // A gold-brick counter leaves its own address in goldBrickCarouselOff; clearing the record
        // keeps a pointer to a destroyed counter from reaching the next test.
        gShopShared = ShopShared{};
        Spells_ResetTable();
        Spells_BuildOrderIndex();
    }
    uint8_t mask_[8] = {};
    // The gold-brick set the save block keeps.
    static uint32_t Bricks() { return gSaveData.block.U32(SaveLayout::kShopBlock); }
    ScopedSaveData save_;

private:
    GameDataTimes savedTimes_;
    ShopRules savedRules_;
    uint64_t keptStuds_ = 0;
    StatusDisplay keptDisplay_;
    const char* texts_[kShopTextGoldBrick + 1] = {};
    const char** keptTable_ = nullptr;
    int32_t keptTextCount_ = 0;
};

// Prices run from 100,000 * 0 to 100,000 * 11, so the first accept succeeds with no studs and sets
// bit 0, making the set 1, while the last brick is refused and leaves it at 1.
TEST_F(ShopSalesTest, TheFirstGoldBrickIsFreeAndTheEndsOfTheRowDoNothing)
{
    ShopCategory_GoldBricks bricks;
    ASSERT_EQ(bricks.items.count, 12u);
    EXPECT_EQ(bricks.items.First()->price, 0u);
    EXPECT_EQ(bricks.items.Last()->price, 1100000u);
    EXPECT_STREQ(bricks.items.Last()->name, "GOLDBRICK 12");
    MenuPadRecord left;
    left.left = 1;
    bricks.Update(&left);
    EXPECT_EQ(bricks.selected, bricks.items.First());
    EXPECT_TRUE(shopSounds_.Heard().empty());

    MenuPadRecord accept;
    accept.accept = 1;
    bricks.Update(&accept); // with no studs at all
    EXPECT_EQ(Bricks(), 1u);
    EXPECT_EQ(bricks.items.First()->state, kShopItemOwned);
    EXPECT_EQ(bricks.items.First()->spin, kGoldBrickSpin);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundBought});

    // Set directly to get past the first brick's spin, which would block a right press; the last
    // brick isn't turning, so only the end-of-row test can stop the move below.
    bricks.selected = bricks.items.Last();
    shopSounds_.Clear();
    MenuPadRecord right;
    right.right = 1;
    bricks.Update(&right);
    EXPECT_EQ(bricks.selected, bricks.items.Last());
    EXPECT_TRUE(shopSounds_.Heard().empty());
    bricks.Update(&accept); // 1,100,000 studs wanted
    EXPECT_EQ(Bricks(), 1u);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
}

TEST_F(ShopSalesTest, SpellsOpenWithBit23AndABoughtSpellIsKnownAndTaught)
{
    // Must come before the counter is built, because the constructor hands each price to its item
    // then.
    gSpells[1].price = 500;
    ShopCategory_Spells spells;
    ASSERT_EQ(spells.items.count, 18u);
    ShopItemBase* first = spells.items.First();
    EXPECT_EQ(first->index, 1);
    EXPECT_EQ(first->price, 500u);
    EXPECT_EQ(first->state, kShopItemLocked);
    // Byte and bit follow the little-endian order BoughtSpells_Get reads: bit 10, for example, is
    // bit 2 of byte 1.
    mask_[kSpellRevealBit / 8] |= 1 << (kSpellRevealBit % 8);
    spells.RefreshItemStates();
    EXPECT_EQ(first->state, kShopItemForSale);

    gPickupGame.sharedStuds = 499;
    EXPECT_EQ(spells.Buy(first), 0);
    EXPECT_TRUE(shopSounds_.Heard().empty()); // no refused sound at this counter
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, kShopStudFlashSeconds);
    gPickupGame.sharedStuds = 500;
    EXPECT_EQ(spells.Buy(first), 1);
    EXPECT_EQ(gPickupGame.sharedStuds, 0u);
    EXPECT_EQ(Spell_IsKnown(1, 1), 1);
    EXPECT_EQ(gPendingLessonSpell, 1);
    EXPECT_EQ(spells.spellsBought, 1u);
    EXPECT_EQ(spells.Buy(first), 0); // owned

    MenuPadRecord right;
    right.right = 1;
    spells.Update(&right);
    EXPECT_EQ(spells.window[1], 1);
    EXPECT_FLOAT_EQ(spells.scrollProgress, 0.0f);
    // With a frame time of 0 scrollProgress stays at 0, so this press finds the scroll unfinished
    // and the window stays at {0, 1, 2}.
    spells.Update(&right); // mid-scroll: ignored
    EXPECT_EQ(spells.window[1], 1);

    MenuPadRecord back;
    back.back = 1;
    EXPECT_EQ(spells.Update(&back), 1);
    EXPECT_EQ(spells.spellsBought, 0u);
}

// Leaving the spells counter after a purchase gives the shop's spell users the
// spell and puts it on the player's wheel.
TEST_F(ShopSalesTest, LeavingTheSpellsAfterAPurchasePutsTheSpellOnThePlayersWheel)
{
    game::test::ShopSpellPlayer one;
    CharacterInstance& player = one.player;
    player.spellMode = kNoWheelSlot;
    // As a level start leaves them.
    Spells_RefreshAllowed();
    SpellWheel_Rebuild(nullptr);

    ShopCategory_Spells spells;
    mask_[kSpellRevealBit / 8] |= 1 << (kSpellRevealBit % 8);
    spells.RefreshItemStates();
    ShopItemBase* first = spells.items.First();
    ASSERT_EQ(first->index, 1);
    gPickupGame.sharedStuds = first->price;
    ASSERT_EQ(spells.Buy(first), 1);
    EXPECT_EQ(gSpellSelector->wheels[0][0].state, kWheelEmpty) << "not before the counter is left";
    MenuPadRecord back;
    back.back = 1;
    // Back is what runs Spells_RefreshAllowed and SpellWheel_Rebuild; Buy alone has not touched
    // the wheel.
    EXPECT_EQ(spells.Update(&back), 1);
    // Spell id 1 is bit 1 of the first ability word.
    EXPECT_EQ(one.params.abilities[0] >> 1 & 1, 1u);
    EXPECT_EQ(gSpellSelector->wheels[0][0].icon, 1);
    EXPECT_EQ(gSpellSelector->wheels[0][0].state, kWheelNormal);
    EXPECT_EQ(Character_SelectedSlot(&player), 0);
}

TEST_F(ShopSalesTest, ALockedCharacterRefusesWithASoundAndNoExtrasLeaveAtOnce)
{
    // Only 7 is unlocked, so the item with id 3, first in the row, is the locked one.
    SaveData_UnlockCharacter(7);
    ShopCategory_Characters characters;
    for (int32_t id : {3, 7}) {
        auto* item = new ShopItemBase;
        item->index = id;
        item->price = 50;
        characters.AddItem(item);
    }
    characters.RefreshItemStates();
    // 80 studs cover the price of 50, so the first refusal can only come from the lock; the sale
    // of the second item then leaves 80 - 50 = 30.
    gPickupGame.sharedStuds = 80;
    MenuPadRecord accept;
    accept.accept = 1;
    characters.Update(&accept);
    EXPECT_EQ(gPickupGame.sharedStuds, 80u);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(gShopShared.lockedPulse, 1.5f);
    EXPECT_EQ(gSaveData.characterBytes[3], 0);
    shopSounds_.Clear();
    characters.selected = characters.items.Last();
    characters.Update(&accept);
    EXPECT_EQ(gPickupGame.sharedStuds, 30u);
    EXPECT_EQ(gSaveData.characterBytes[7], 1) << "bought in the save block";
    // Update counts the timer down before it handles accept, so the full 0.35 is still there.
    EXPECT_FLOAT_EQ(characters.boughtTimer, 0.35f);

    ShopCategory_Extras extras;
    // Even a null pad gets 1, because the empty list is tested first.
    EXPECT_EQ(extras.Update(nullptr), 1);
}

ShopItemBase* Next(ShopItemBase* item) { return CSListHeader<ShopItemBase>::Next(item); }

// The shop's own services on the real stud total, status display and save block.
TEST_F(ShopSalesTest, PurchasesPayFromTheStudTotalAndAreKeptInTheSaveBlock)
{
    // SaveData_Allocate repoints gSaveData at the local region, so the whole record is copied here
    // and put back before the region is freed.
    const SaveData savedSave = gSaveData;
    const PickupGameState savedPickups = gPickupGame;
    const StatusDisplay savedStatus = gStatusDisplay;
    std::vector<uint8_t> region(kSaveDataBytes + 32, 0);
    uint8_t* cursor = region.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, region.data() + region.size()));
    gPickupGame.sharedStuds = 150000;
    gStatusDisplay.counterFlash = 0.0f;

    {
        // Destroyed at the end of this block, so the counter built after it can only learn of the
        // purchase from the save.
        ShopCategory_GoldBricks bricks;
        // The second brick: 150,000 - 100,000 leaves 50,000 studs, and index 1 makes the set 1 <<
        // 1 = 2.
        bricks.selected = Next(bricks.items.First());
        EXPECT_EQ(bricks.Buy(bricks.selected), 1);
        EXPECT_EQ(gPickupGame.sharedStuds, 50000u);
        EXPECT_EQ(gSaveData.block.U32(SaveLayout::kShopBlock), 1u << 1);
        EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, kShopStudFlashSeconds);
        // 200,000 studs for the third: refused, the counter flashes again.
        gStatusDisplay.counterFlash = 0.0f;
        EXPECT_EQ(bricks.Buy(Next(bricks.selected)), 0);
        EXPECT_EQ(gPickupGame.sharedStuds, 50000u);
        EXPECT_EQ(gSaveData.block.U32(SaveLayout::kShopBlock), 1u << 1);
        EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, kShopStudFlashSeconds);
    }
    ShopCategory_GoldBricks again;
    EXPECT_EQ(again.items.First()->state, kShopItemForSale);
    EXPECT_EQ(Next(again.items.First())->state, kShopItemOwned) << "read back from the save";

    SaveData_UnlockCharacter(7);
    ShopCategory_Characters characters;
    for (int32_t id : {3, 7}) {
        auto* item = new ShopItemBase;
        item->index = id;
        item->price = 20000;
        characters.AddItem(item);
    }
    characters.RefreshItemStates();
    EXPECT_EQ(characters.items.First()->state, kShopItemLocked);
    EXPECT_EQ(characters.items.Last()->state, kShopItemForSale);
    // The locked one takes nothing; only the sale of 7 lowers the total, from 50,000 to 30,000.
    EXPECT_EQ(characters.Buy(characters.items.First()), 0);
    EXPECT_EQ(characters.Buy(characters.items.Last()), 1);
    EXPECT_EQ(gPickupGame.sharedStuds, 30000u);
    EXPECT_EQ(gSaveData.characterBytes[7], 1);
    EXPECT_EQ(gSaveData.characterBytes[3], 0);
    characters.RefreshItemStates();
    EXPECT_EQ(characters.items.Last()->state, kShopItemOwned);
    EXPECT_EQ(characters.Buy(characters.items.Last()), 0) << "bought once";

    gStatusDisplay = savedStatus;
    gPickupGame = savedPickups;
    gSaveData = savedSave;
}

} // namespace

namespace {

// The characters counter over the real collection reader: the characters it
// sells are the collection's "buy_in_shop" lines, in its order, each at its
// price, one row; a character whose token unlocked it is for sale, one that
// is not stays locked, and a free character is not sold.
TEST_F(ShopSalesTest, TheCharactersCounterSellsTheCollectionsShopCharactersAtTheirPrices)
{
    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    CharListEntry list[3];
    std::snprintf(list[0].name, sizeof list[0].name, "hero");
    std::snprintf(list[1].name, sizeof list[1].name, "helper");
    std::snprintf(list[2].name, sizeof list[2].name, "spare");
    // Only this row is given a displayName, so both ways of naming an item are covered: helper
    // falls back to name.
    list[2].displayName = "Spare Hand";
    gCharList = list;
    gCharListCount = 3;
    Collection_Clear();
    // hero has no buy_in_shop and so never becomes an item; the other two keep the order of these
    // lines.
    std::string text = "collect hero\ncollect helper buy_in_shop 25\ncollect spare buy_in_shop 5\n";
    std::vector<uint8_t> arena(8 * sizeof(CollectionRecord) + 8);
    uint8_t* cursor = arena.data();
    RyParser* p = RyParOpenMem("collection.txt", text.data(), uint32_t(text.size()));
    Collection_Read(p, &cursor, arena.data() + arena.size());
    RyParCloseFile(p);
    ASSERT_TRUE(Collection_IsLoaded());
    // 1 is helper's place in gCharList, so helper comes out for sale and spare stays locked.
    SaveData_UnlockCharacter(1);

    {
        ShopCategory_Characters characters;
        ASSERT_EQ(characters.items.count, 2u);
        EXPECT_EQ(characters.columns, 2);
        const ShopItemBase* helper = characters.items.First();
        const ShopItemBase* spare = characters.items.Last();
        EXPECT_STREQ(helper->name, "helper");
        EXPECT_EQ(helper->index, 1);
        EXPECT_EQ(helper->price, 25u);
        EXPECT_EQ(helper->state, kShopItemForSale);
        EXPECT_STREQ(spare->name, "Spare Hand");
        EXPECT_EQ(spare->price, 5u);
        EXPECT_EQ(spare->state, kShopItemLocked);
        EXPECT_EQ(characters.selected, helper);
    }

    // The collection was read into the local arena and gCharList points at a local array, so both
    // are put right while those still exist.
    Collection_Clear();
    gCharList = keptList;
    gCharListCount = keptCount;
}

} // namespace
