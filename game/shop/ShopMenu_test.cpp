// The shop run as the menu stack runs it: a shop page (id 17) on the real
// stack whose frame hands the input step's pad record to the shop, the real
// gold-brick counter, and a recording record for the studs; the bricks bought go to the save block.
#include "game/shop/Shop.h"

#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/levels/GameWorld.h"
#include "game/shop/ShopCodes.h"
#include "game/shop/ShopSales.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"

#include "game/progress/GameData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/shop/ShopSoundsTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kAccept = 0x40, kBack = 0x20;

struct SaveRecord {
};
SaveRecord gSave;
Shop gShop;
int32_t gLeaves = 0;

void PageEnter(MenuState*) { Shop_Open(&gShop); }
void PageDraw(MenuState*) {}
void PageFrame(MenuState* state)
{
    const MenuPadRecord pad = MenuPadRecord_FromMenu(state);
    if (Shop_Update(&gShop, &pad)) {
        ++gLeaves;
        Menu_Pop();
    }
}
void PageLeave(MenuState*) { Shop_Close(&gShop); }

class ShopMenuTest : public ::testing::Test {
protected:
    game::test::ShopSounds shopSounds_;
    void SetUp() override
    {
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        gSave = SaveRecord{};
        // The studs are the game's shared total; the counter's flash the status display's.
        keptStuds_ = gPickupGame.sharedStuds;
        keptDisplay_ = gStatusDisplay;
        gPickupGame.sharedStuds = 0;
        gStatusDisplay.counterFlash = 0.0f;
        gLeaves = 0;
        ASSERT_TRUE(shopSounds_.ok()); // the shop plays the game's real sounds
        savedTimes_ = gGameDataTimes;
        gGameDataTimes.frameTime = 0.0f; // the counters hold still

        gMenuSystem = MenuSystem{};
        static const MenuRegistration kPages[] = {
            {kShopMenuId, PageEnter, PageDraw, PageFrame, PageLeave, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(kPages, 1, 0, 0, 0);
        Menu_ResetStack();
        gMenuInput = MenuInputState{};
        gMenuInput.active = 1;
        Shop_Create(&gShop, nullptr, 0, &world_);
        ASSERT_EQ(Shop_SelectCategory(&gShop, kShopSlotGoldBricks), 1);
        ASSERT_EQ(Menu_Push(kShopMenuId, -1), 1);
        Frame(0); // the push holds input back for a frame
    }
    void TearDown() override
    {
        gPickupGame.sharedStuds = keptStuds_;
        gStatusDisplay = keptDisplay_;
        for (ShopCategoryBase*& c : gShop.slots) {
            delete c;
            c = nullptr;
        }
        gShop = Shop{};
        gGameDataTimes = savedTimes_;
        gShopShared = ShopShared{};
        gMenuSystem = *savedMenus_;
        gMenuInput = MenuInputState{};
    }
    static void Frame(uint32_t pressed)
    {
        gMenuInput.active = 1;
        MenuStack_UpdateInput(pressed, pressed, 0, 0, 1.0f / 30.0f, kAccept, kBack, 0, 0);
    }
    static ShopItemBase* Selected() { return gShop.current ? gShop.current->selected : nullptr; }

    WorldInfo world_;
    ScopedSaveData save_; // the gold bricks bought are kept in the save block

private:
    std::unique_ptr<MenuSystem> savedMenus_;
    GameDataTimes savedTimes_;
    uint64_t keptStuds_ = 0;
    StatusDisplay keptDisplay_;
};

TEST_F(ShopMenuTest, APurchaseThroughTheMenuChargesTheSaveAndARefusalOnlyGivesFeedback)
{
    ASSERT_EQ(Menu_GetCurrentWord(), kShopMenuId);
    ASSERT_EQ(Shop_UsesShopCamera(&gShop), 1) << "the shop page is on top";
    ASSERT_NE(Selected(), nullptr);
    Frame(kMenuPadRight);
    ShopItemBase* second = Selected();
    ASSERT_NE(second, gShop.current->items.First()) << "right moved to the second brick";
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundMove});
    shopSounds_.Clear();
    const uint32_t price = second->price;
    ASSERT_GT(price, 0u);

    gPickupGame.sharedStuds = price - 1;
    Frame(0);
    Frame(kAccept);
    EXPECT_EQ(gPickupGame.sharedStuds, price - 1) << "refused: the studs stay";
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kShopBlock), 0u);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, kShopStudFlashSeconds) << "the counter flashes";
    EXPECT_EQ(second->state, kShopItemForSale);

    shopSounds_.Clear();
    gPickupGame.sharedStuds = price + 5;
    Frame(0);
    Frame(kAccept);
    EXPECT_EQ(gPickupGame.sharedStuds, 5u) << "charged exactly the price";
    EXPECT_EQ(gSaveData.block.U32(SaveLayout::kShopBlock), 1u << second->index) << "kept in the save block";
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundBought});
    EXPECT_EQ(second->state, kShopItemOwned);

    Frame(0);
    Frame(kBack);
    EXPECT_EQ(gLeaves, 1) << "back leaves the shop";
    EXPECT_EQ(Menu_GetCurrentWord(), 0u);
    EXPECT_EQ(Shop_UsesShopCamera(&gShop), 0);
}

} // namespace
