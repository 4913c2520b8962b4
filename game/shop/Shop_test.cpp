/*
 * Exercises the shop through its public calls: which counters get made, heap use, moving over the
 * item grid, item states, buying, the HUD and camera, and opening and closing. The ShopTest
 * fixture puts known values into the game's globals before a test and restores them afterwards, so
 * one test's settings do not reach the next. Some tests drive a TestCategory directly; others
 * place one in a shop slot and then select it, so that the shop forwards its calls there. Results
 * are read back from gLog, the recorded sounds, the printed text, the test camera and the pad's
 * motor.
 */
#include "game/shop/Shop.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePadsTestSupport_test.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectBoardTestSupport_test.h"
#include "game/displays/LevelSelectMap.h"
#include "game/camera/GameCamera.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/hub/HubLevels.h"
#include "game/levels/GameWorld.h"
#include "game/shop/ShopCodes.h"
#include "game/shop/ShopLevelSelect.h"
#include "game/shop/ShopSales.h"
#include "game/shop/ShopSoundsTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

struct ShopLog {
    std::vector<std::string> texts;
    std::vector<uint32_t> colours;
    std::vector<uint32_t> prices;
};
// Shared by all TestCategory objects and emptied in SetUp, so an expected list covers the whole of
// one test.
ShopLog gLog;

// A counter that records what the shop asks of it.
class TestCategory : public ShopCategoryBase {
public:
    explicit TestCategory(const char* label) : ShopCategoryBase(label) {}
    void PrintPrice(uint32_t price) override { gLog.prices.push_back(price); }
    void PrintLocked() override {}
    // 7 is an arbitrary marker: Shop_Update returning it proves the call reached this counter,
    // since a shop with no current counter answers 1.
    uint8_t Update(const MenuPadRecord*) override { return 7; }
    void Draw() override { ++draws; }
    // Writes the first coordinate alone. An eye that still reads 0 therefore means the shop did
    // not forward the call.
    void GetCamera(float* position, float*) override { position[0] = 42.0f; }
    // The two rules overlap on purpose: index 0 is unlocked and not owned, 1 is locked, and 11 is
    // locked yet owned, which lets a test see which answer wins.
    uint8_t IsUnlocked(ShopItemBase* item) override { return item->index % 2 == 0; }
    uint8_t IsOwned(ShopItemBase* item) override { return item->index >= 10; }
    // Adds n items with indices 0 to n - 1. The items are heap-allocated and pass to the category,
    // which frees them.
    void Fill(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            auto* item = new ShopItemBase;
            item->index = i;
            // Prices differ per item: item 0 costs 100, item 1 costs 200, item 4 costs 500.
            item->price = 100 * (i + 1);
            std::snprintf(item->name, sizeof item->name, "item %d", i);
            AddItem(item);
        }
    }
    // Gives the position in the list, which is not the item's own index field once a test has
    // changed that. Returns -1 when selected is null or points to an item outside the list.
    int32_t IndexOfSelected() const
    {
        int32_t i = 0;
        for (ShopItemBase* it = items.First(); it; it = CSListHeader<ShopItemBase>::Next(it), ++i)
            if (it == selected)
                return i;
        return -1;
    }
    int32_t draws = 0;
};

class ShopTest : public ::testing::Test {
protected:
    // A player with a pad: the shop's taps reach its motor, two frames at rest.
    PadPlayerInSlot player_;
    PadRumbleRecorder rumble_;
    int32_t PadTaps() const { return rumble_.RestsFor(&player_.pad.record, 2); }

    game::test::ShopSounds shopSounds_;
    // The shop forwards to its current counter: a recording one takes the slot of the built one.
    static TestCategory* Place(Shop* shop, int32_t slot)
    {
        // The slot owns its counter, so the built one is freed before the pointer is overwritten,
        // and Shop_Destroy later frees the replacement. Place a counter before selecting its slot:
        // current is a plain pointer and would still refer to the deleted one.
        delete shop->slots[slot];
        auto* c = new TestCategory("Counter");
        shop->slots[slot] = c;
        return c;
    }
    // Counts the filled slots; an empty slot holds null.
    static int32_t Made(const Shop* shop)
    {
        int32_t n = 0;
        for (const ShopCategoryBase* c : shop->slots)
            n += c != nullptr;
        return n;
    }
    void SetUp() override
    {
        keptPlay_ = gPlayState;
        gPlayState.freePlay = gPlayState.challengeMode = 0;
        gLog = ShopLog{};
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &camera_; // the game camera the shop glides and jolts
        camera_.mode = kCamModePlain;
        theInteractiveDisplayManager.Reset(); // no level-select board unless a test places one
        // The studs are the game's shared total; the counter's flash the status display's.
        keptStuds_ = gPickupGame.sharedStuds;
        keptDisplay_ = gStatusDisplay;
        gPickupGame.sharedStuds = 0;
        gStatusDisplay.counterFlash = 0.0f;
        ASSERT_TRUE(shopSounds_.ok()); // the shop plays the game's real sounds
        pages_.Open({int32_t(kShopMenuId)}); // the shop menu on top of the game's menu stack
        // The game text table: its locked word, placeholders elsewhere.
        keptTable_ = gKuboapiText.table;
        keptTextCount_ = gKuboapiText.count;
        // Every entry gets a valid string, so a lookup of some other text prints "?" instead of
        // reading a null pointer.
        for (const char*& t : texts_)
            t = "?";
        texts_[kShopTextLocked] = "LOCKED";
        // The table now points into this fixture, so TearDown has to put the old pointer back
        // before the fixture goes away.
        gKuboapiText.table = texts_;
        gKuboapiText.count = int32_t(std::size(texts_));
        // This flag is what makes Shop_CreateForLevel build a shop; a level record without it gets
        // none.
        level.flags = kLevelShopFlag;
        world.level = &level;
    }
    void TearDown() override
    {
        // Runs first, while the test's globals are still in place. Tests that destroyed the shop
        // themselves reach this call with world.shop already null.
        Shop_Destroy(&world);
        gPlayState = keptPlay_;
        gGameCamDefault = savedCamera_;
        gPickupGame.sharedStuds = keptStuds_;
        gStatusDisplay = keptDisplay_;
        gKuboapiText.table = keptTable_;
        gKuboapiText.count = keptTextCount_;
        // Tests write the pulse, clip and level-map fields of this shared state, so it goes back
        // to its defaults here.
        gShopShared = ShopShared{};
    }
    LevelRecord level;
    WorldInfo world;
    GameCamera camera_{};
    GameCamera* savedCamera_ = nullptr;
    game::test::PageStack pages_{0, 16, int32_t(kShopMenuId)}; // the game's menu stack

private:
    PlayState keptPlay_;
    uint64_t keptStuds_ = 0;
    StatusDisplay keptDisplay_;
    // Sized so that kShopTextLocked is the last valid index.
    const char* texts_[kShopTextLocked + 1] = {};
    const char** keptTable_ = nullptr;
    int32_t keptTextCount_ = 0;
};

TEST_F(ShopTest, WithoutALevelSelectDisplaySlotSevenIsEmptyAsAreZeroAndSix)
{
    Shop_CreateForLevel(&world, nullptr, 0);
    ASSERT_NE(world.shop, nullptr);
    Shop* first = world.shop;
    Shop_CreateForLevel(&world, nullptr, 0); // a second call keeps the shop
    EXPECT_EQ(world.shop, first);
    EXPECT_EQ(Made(world.shop), 6);
    // Each slot holds the game's own counter of its kind.
    EXPECT_NE(dynamic_cast<ShopCategory_Extras*>(world.shop->slots[kShopSlotExtras]), nullptr);
    EXPECT_NE(dynamic_cast<ShopCategory_CutScenesSelect*>(world.shop->slots[kShopSlotClips]), nullptr);
    EXPECT_NE(dynamic_cast<ShopCategory_Characters*>(world.shop->slots[kShopSlotCharacters]), nullptr);
    EXPECT_NE(dynamic_cast<ShopCategory_Spells*>(world.shop->slots[kShopSlotSpells]), nullptr);
    EXPECT_NE(dynamic_cast<ShopCategory_Codes*>(world.shop->slots[kShopSlotCodes]), nullptr);
    EXPECT_NE(dynamic_cast<ShopCategory_GoldBricks*>(world.shop->slots[kShopSlotGoldBricks]), nullptr);
    EXPECT_EQ(world.shop->slotCount, kShopSlots);
    // 0, 6 and 7 are empty slots, 9 and -1 lie outside the table. No slot has been selected yet,
    // so the null current shows only that a refused call selects nothing, not what it does to an
    // earlier selection.
    for (int32_t n : {0, 6, 7, 9, -1}) {
        EXPECT_EQ(Shop_SelectCategory(world.shop, n), 0) << n;
        EXPECT_EQ(world.shop->current, nullptr) << n;
    }
    for (int32_t n : {1, 2, 3, 4, 5, 8})
        EXPECT_EQ(Shop_SelectCategory(world.shop, n), 1) << n;
    // Needed before the board part: a create call on a world that has a shop keeps the old one,
    // and slot seven would stay empty.
    Shop_Destroy(&world);
    EXPECT_EQ(world.shop, nullptr);

    // The level's displays hold the level-select board: slot seven is made too.
    const LevelSelectBoard board;
    ASSERT_TRUE(board.ok());
    Shop_CreateForLevel(&world, nullptr, 0);
    EXPECT_EQ(Made(world.shop), 7);
    EXPECT_NE(dynamic_cast<ShopCategory_LevelSelectMap*>(world.shop->slots[kShopSlotLevelSelect]), nullptr);
    EXPECT_EQ(Shop_SelectCategory(world.shop, 7), 1);
    EXPECT_EQ(Shop_IsLevelSelect(world.shop), 1);
    EXPECT_EQ(Shop_IsBrowsing(world.shop), 0) << "the level select sells nothing: no stud counter";
    ASSERT_EQ(Shop_SelectCategory(world.shop, kShopSlotGoldBricks), 1);
    EXPECT_EQ(Shop_IsBrowsing(world.shop), 1) << "the gold bricks are for sale";

    // Neither a level without the shop flag nor a null world may produce a shop, and the null call
    // must simply return.
    WorldInfo noShop;
    LevelRecord plain;
    noShop.level = &plain;
    Shop_CreateForLevel(&noShop, nullptr, 0);
    Shop_CreateForLevel(nullptr, nullptr, 0);
    EXPECT_EQ(noShop.shop, nullptr);
}

TEST_F(ShopTest, TheShopItsCategoriesAndItemsLiveOnEngineHeapZero)
{
    RyMemInit(); // the engine's heaps, whichever test runs first
    RyMemHeap* heap = RyMemHeapForNumber(0);
    ASSERT_NE(heap, nullptr);
    auto used = [heap] { return heap->stats.totalBytes - heap->stats.freeBytes; };
    // Both baselines are taken before the shop exists, so the later differences cover the shop and
    // all it owns.
    const uint32_t before = used();
    const uint32_t allocations = heap->stats.allocationCount;
    Shop_CreateForLevel(&world, nullptr, 0);
    ASSERT_NE(world.shop, nullptr);
    Place(world.shop, kShopSlotGoldBricks)->Fill(3);
    // At least 1 + 6 + 3 = 10 allocations. The check is a lower bound because the shop may
    // allocate more than these.
    EXPECT_GE(heap->stats.allocationCount - allocations, 1u + 6u + 3u) << "the shop, six counters, three items";
    EXPECT_GT(used(), before + uint32_t(sizeof(Shop)));
    Shop_Destroy(&world);
    // Exact equality: a single counter or item left behind would keep the used bytes above the
    // baseline.
    EXPECT_EQ(used(), before) << "each freed by its owner";
}

TEST_F(ShopTest, TheGridStopsAtItsEdgesWithoutWrapAndWrapsWithIt)
{
    TestCategory c("Counter");
    c.Fill(5);
    c.selected = c.items.Last();
    // A marker value: a refused move must leave 0.7 alone, while a successful one restarts the
    // fade at 0.
    c.fade = 0.7f;
    EXPECT_EQ(c.MoveSelection(kShopRight, 1), 0);
    c.selected = c.items.First();
    EXPECT_EQ(c.MoveSelection(kShopLeft, 1), 0);
    EXPECT_EQ(c.MoveSelection(kShopUp, 1), 0);
    EXPECT_EQ(c.MoveSelection(kShopDown, 1), 0);
    EXPECT_TRUE(shopSounds_.Heard().empty());
    EXPECT_FLOAT_EQ(c.fade, 0.7f);
    EXPECT_EQ(camera_.blendStarted, 0);
    EXPECT_EQ(c.MoveSelection(kShopRight, 1), 1);
    EXPECT_EQ(c.IndexOfSelected(), 1);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundMove});
    EXPECT_EQ(camera_.blendStarted, 1) << "the camera glides to the new item";
    EXPECT_FLOAT_EQ(camera_.blendDuration, 0.5f);
    EXPECT_EQ(camera_.blendMode, 2) << "angles too";
    EXPECT_FLOAT_EQ(c.fade, 0.0f);

    // Five items in three columns make the rows 0 1 2 and 3 4. Left from 0 wraps to the end of its
    // row, 2. Down from 2 would need item 5, which does not exist, so it is refused, while Down
    // from 0 lands on 3.
    c.columns = 3;
    c.wrap = 1;
    c.selected = c.items.First();
    EXPECT_EQ(c.MoveSelection(kShopLeft, 0), 1);
    EXPECT_EQ(c.IndexOfSelected(), 2);
    EXPECT_EQ(c.MoveSelection(kShopDown, 0), 0); // index 5 is past the items
    EXPECT_EQ(c.MoveSelection(kShopUp, 0), 0);
    c.selected = c.items.First();
    EXPECT_EQ(c.MoveSelection(kShopDown, 0), 1);
    EXPECT_EQ(c.IndexOfSelected(), 3);

    // A selection the list does not contain, or none at all, gives no position to move from, so
    // the move is refused.
    ShopItemBase stranger; // not in the list
    c.selected = &stranger;
    EXPECT_EQ(c.MoveSelection(kShopRight, 0), 0);
    c.selected = nullptr;
    EXPECT_EQ(c.MoveSelection(kShopRight, 0), 0);
}

TEST_F(ShopTest, ItemStatesPutOwnedFirstAndKeepItemsWithoutAnId)
{
    TestCategory c("Counter");
    c.Fill(3);
    ShopItemBase* item = c.items.First();
    ShopItemBase* second = CSListHeader<ShopItemBase>::Next(item);
    ShopItemBase* third = CSListHeader<ShopItemBase>::Next(second);
    // By the counter's rules -1 is neither unlocked nor owned, so a refresh that did not skip this
    // item would turn its state to locked.
    third->index = -1;
    third->state = kShopItemOwned;
    second->index = 11; // odd (locked) but owned
    c.RefreshItemStates();
    // Index 0 is even and below 10, so it is for sale. Changed to index 1 further down, the same
    // item becomes locked.
    EXPECT_EQ(item->state, kShopItemForSale);
    EXPECT_EQ(second->state, kShopItemOwned);
    EXPECT_EQ(third->state, kShopItemOwned);
    item->index = 1;
    c.RefreshItemStates();
    EXPECT_EQ(item->state, kShopItemLocked);
}

TEST_F(ShopTest, APurchaseWithExactlyEnoughStudsLeavesZeroAndARefusalChangesNothing)
{
    TestCategory c("Counter");
    c.Fill(1);
    ShopItemBase* item = c.items.First();
    item->state = kShopItemForSale;
    // One stud short: the price is 100 and the total 99. The refusal still gives feedback, a sound
    // and a flash of the stud counter, but takes nothing.
    gPickupGame.sharedStuds = item->price - 1;
    EXPECT_EQ(c.Purchase(item, 1), 0);
    EXPECT_EQ(gPickupGame.sharedStuds, item->price - 1);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, kShopStudFlashSeconds);
    EXPECT_EQ(item->state, kShopItemForSale);

    // Heard keeps adding to its list, so without this the next check would see the refusal sound
    // ahead of the purchase sound.
    shopSounds_.Clear();
    gPickupGame.sharedStuds = item->price;
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.0f) << "a refused purchase does not jolt";
    EXPECT_EQ(c.Purchase(item, 1), 1);
    EXPECT_EQ(gPickupGame.sharedStuds, 0u);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundBought});
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.2f) << "a small jolt";
    EXPECT_EQ(PadTaps(), 1);
    EXPECT_EQ(item->state, kShopItemOwned);

    gPickupGame.sharedStuds = 1000;
    EXPECT_EQ(c.Purchase(item, 1), 0); // owned
    EXPECT_EQ(gPickupGame.sharedStuds, 1000u);
}

TEST_F(ShopTest, TheHudAndCameraActOnlyWhileTheShopMenuIsOnTop)
{
    game::test::PrintedText printed; // the stud total the HUD prints through the panel
    gPickupGame.sharedStuds = 12345;
    Shop_CreateForLevel(&world, nullptr, 0);
    Shop* shop = world.shop;
    TestCategory* c = Place(shop, kShopSlotGoldBricks);
    ASSERT_EQ(Shop_SelectCategory(shop, kShopSlotGoldBricks), 1);
    c->Fill(2);
    // Set by hand, although the counter's rule calls index 0 unlocked: the HUD goes by the stored
    // state.
    c->selected->state = kShopItemLocked;
    gShopShared.lockedPulse = 1.5f;
    float eye[3] = {};
    // Two other menu ids, each opened on a freshly reset stack, so the shop menu is not on top.
    for (int32_t top : {0, 16}) {
        Menu_ResetStack();
        pages_.Open({top}); // another menu on top
        EXPECT_EQ(Shop_UsesShopCamera(shop), 0);
        Shop_DrawHud(shop);
        Shop_GetCamera(shop, eye, eye);
        EXPECT_EQ(Shop_IsBrowsing(shop), 0);
    }
    Menu_ResetStack();
    pages_.Open({int32_t(kShopMenuId)});
    // Free play and a challenge are the game's two play modes: either keeps the shop out.
    for (int32_t PlayState::*mode : {&PlayState::freePlay, &PlayState::challengeMode}) {
        gPlayState.*mode = 1;
        EXPECT_EQ(Shop_UsesShopCamera(shop), 0);
        Shop_DrawHud(shop);
        Shop_GetCamera(shop, eye, eye);
        EXPECT_EQ(Shop_IsBrowsing(shop), 0);
        gPlayState.*mode = 0;
    }
    // Covers all four HUD draws above, since the printed texts pile up until they are cleared.
    EXPECT_TRUE(printed.Texts().empty()) << "no caption and no stud total";
    EXPECT_FLOAT_EQ(eye[0], 0.0f);

    EXPECT_EQ(Shop_UsesShopCamera(shop), 1);
    Shop_GetCamera(shop, eye, eye);
    EXPECT_FLOAT_EQ(eye[0], 42.0f);
    Shop_DrawHud(shop); // locked: the red "LOCKED" line
    EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"LOCKED", "12,345"})) << "the caption, then the stud total";
    ASSERT_FALSE(printed.runs().empty());
    EXPECT_GT(printed.runs()[0].Red(), 0) << "red";
    EXPECT_EQ(printed.runs()[0].Green(), 0);
    EXPECT_EQ(printed.runs()[0].Blue(), 0);
    EXPECT_FLOAT_EQ(c->captionPulse, 1.5f);

    c->selected->state = kShopItemForSale;
    // Drops the locked caption, so that front() belongs to the next draw.
    printed.runs().clear();
    Shop_DrawHud(shop);
    EXPECT_EQ(printed.Texts().front(), "item 0");
    // One price in the whole test: the earlier draw of the locked item printed none.
    EXPECT_EQ(gLog.prices, std::vector<uint32_t>{100});

    EXPECT_EQ(Shop_Update(shop, nullptr), 7);
    Shop_Close(shop);
    EXPECT_EQ(shop->current, nullptr);
    // With no current counter there is nothing to forward to, and the shop answers 1 itself.
    EXPECT_EQ(Shop_Update(shop, nullptr), 1);
    EXPECT_EQ(Shop_UsesShopCamera(shop), 0);
    Hub_OnPreUpdate(&world); // the hub's early update draws every counter
    Shop_TickAll(shop);
    // Exactly one draw from the two calls together, and it reaches this counter although the shop
    // was closed and nothing is current. The HUD draws before it did not count as counter draws.
    EXPECT_EQ(c->draws, 1);
}

TEST_F(ShopTest, OpeningRefreshesTheCurrentCounterAndTheClipViewerMessageFollowsIt)
{
    Shop_CreateForLevel(&world, nullptr, 0);
    Shop* shop = world.shop;
    float message = 0.0f;
    // The shop writes to the float through this pointer: 1 when it opens on the clip counter, 0
    // when it closes.
    shop->clipViewerMessage = &message;
    shop->bought = 1;
    gShopShared.levelMapSelection[0] = 5;
    Place(shop, kShopSlotClips)->Fill(2);
    Shop_SelectCategory(shop, kShopSlotClips);
    // Stale values from an earlier visit, which opening and closing have to clear between them.
    gShopShared.returningFromClip = 1;
    gShopShared.chosenClip = 1;
    Shop_Open(shop);
    EXPECT_EQ(shop->bought, 0u);
    EXPECT_EQ(gShopShared.levelMapSelection[0], 0);
    EXPECT_FLOAT_EQ(message, 1.0f);
    EXPECT_EQ(gShopShared.chosenClip, 0);
    // Opening recomputed the states: item 0 has an even index below 10, so it is for sale.
    EXPECT_EQ(shop->current->items.First()->state, kShopItemForSale);
    EXPECT_EQ(Shop_IsClipViewer(shop), 1);
    Shop_Close(shop);
    EXPECT_FLOAT_EQ(message, 0.0f);
    EXPECT_EQ(gShopShared.returningFromClip, 0);
}

} // namespace
