// The shop page as the game registers it: the page row of the game's menu pages on the real menu
// stack, the real shop with its gold-brick category, and the real completion count, level
// progress record and framework save that leaving the shop reaches.
#include "game/front-end/ShopPage.h"

#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/front-end/MenuPages.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hud/GamePanel.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/levels/GameWorld.h"
#include "game/shop/Shop.h"
#include "game/shop/ShopCodes.h"
#include "game/shop/ShopSales.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"

#include "game/progress/Completion.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelProgress.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "gameapi/gui/MenuText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAccept = 0x40, kBack = 0x20;

struct Record {
    std::vector<std::string> calls;
};
Record* gRec = nullptr;
Shop gShop;

class ShopPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRec = &rec_;
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        keptStuds_ = gPickupGame.sharedStuds; // the studs a purchase spends are the game's shared total
        keptDisplay_ = gStatusDisplay;        // whose counter a purchase flashes
        savedTimes_ = gGameDataTimes;
        gGameDataTimes.frameTime = 0.0f; // the counters hold still

        // What leaving reaches: the completion count, the level's progress record and the save.
        savedCompletion_ = gCompletion;
        savedSums_ = gCompletionSums;
        savedFrameworkSave_ = gFrameworkSave;
        gFrameworkSave = &frameworkSave_;
        world_.levelProgress[0] = &progress_;
        MarkLeft();
        gShopPage = ShopPageState{};
        // The HUD's one panel, whose elements' show timers leaving the shop sets.
        std::copy(gGamePanels, gGamePanels + 2, savedPanels_);
        gGamePanels[0] = gGamePanels[1] = nullptr;
        panel_ = std::make_unique<GamePanel>();
        // Two players, the first one's character player controlled; the menu shows its text.
        std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, savedSlots_);
        savedPlayerCount_ = gPlayerCount;
        savedMenuText_ = gMenuText;
        players_[0].stateFlags |= kCharacterPlayerControlled;
        PlayerSlots[0] = &players_[0];
        PlayerSlots[1] = &players_[1];
        gPlayerCount = 2;
        gMenuText.hideText = 0;

        gMenuSystem = MenuSystem{};
        int32_t count = 0;
        const MenuRegistration* rows = MenuPages_Rows(&count);
        Menu_RegisterGameMenus(rows, count, 0, 0, 0);
        Menu_ResetStack();
        gMenuInput = MenuInputState{};
        Shop_Create(&gShop, nullptr, 0, &world_);
        savedWorld_ = gCurrentWorld;
        world_.shop = &gShop;
        gCurrentWorld = &world_; // the purchase marks the current world's shop
        ASSERT_EQ(Shop_SelectCategory(&gShop, kShopSlotGoldBricks), 1);
        ASSERT_EQ(Menu_Push(kShopMenuId, -1), 1);
        Frame(0); // the push holds input back for a frame
        rec_.calls.clear();
    }
    void TearDown() override
    {
        for (ShopCategoryBase*& c : gShop.slots) {
            delete c;
            c = nullptr;
        }
        gShop = Shop{};
        gCurrentWorld = savedWorld_;
        world_.levelProgress[0] = nullptr;
        gFrameworkSave = savedFrameworkSave_;
        gCompletion = savedCompletion_;
        gCompletionSums = savedSums_;
        gPickupGame.sharedStuds = keptStuds_;
        gStatusDisplay = keptDisplay_;
        gGameDataTimes = savedTimes_;
        std::copy(savedSlots_, savedSlots_ + kMaxPlayers, PlayerSlots);
        gPlayerCount = savedPlayerCount_;
        gMenuText = savedMenuText_;
        gShopPage = ShopPageState{};
        gShopShared = ShopShared{};
        panel_.reset();
        std::copy(savedPanels_, savedPanels_ + 2, gGamePanels);
        gMenuSystem = *savedMenus_;
        gMenuInput = MenuInputState{};
        gRec = nullptr;
    }
    static void Frame(uint32_t pressed)
    {
        gMenuInput.active = 1;
        MenuStack_UpdateInput(pressed, pressed, 0, 0, 1.0f / 30.0f, kAccept, kBack, 0, 0);
    }
    void Press(uint32_t button)
    {
        Frame(0);
        Frame(button);
    }
    // The panel's four counters (the stud counter first) shown, and how many are.
    void ShowCounters()
    {
        for (int32_t i = 1; i <= 4; ++i)
            panel_->elements[i].showTimer = 1.0f;
    }
    int32_t CountersShown() const
    {
        int32_t n = 0;
        for (int32_t i = 1; i <= 4; ++i)
            n += panel_->elements[i].showTimer > 0.0f;
        return n;
    }
    // Marks the completion count, the progress record and the save as untouched.
    void MarkLeft()
    {
        gCompletionSums.possible[0] = kUncounted;
        progress_.holdsState = false;
        frameworkSave_.pendingRequest = -1;
    }
    bool Recounted() const { return gCompletionSums.possible[0] != kUncounted; }
    bool ProgressKept() const { return progress_.holdsState; }
    bool SaveAsked() const { return frameworkSave_.pendingRequest == 0; }
    // How long the panel's HUD stays up.
    float HudHold() const { return panel_->elements[kHudElementAll].showTimer; }

    Record rec_;
    CharacterInstance players_[2];
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedPlayerCount_ = 0;
    MenuTextSettings savedMenuText_;
    WorldInfo world_;
    ScopedSaveData save_; // the gold bricks bought are kept in the save block
    WorldInfo* savedWorld_ = nullptr;
    std::unique_ptr<GamePanel> panel_;
    GamePanel* savedPanels_[2] = {};
    static constexpr uint32_t kUncounted = 0xDEADu;
    LevelProgress progress_;
    FrameworkSave frameworkSave_;
    FrameworkSave* savedFrameworkSave_ = nullptr;
    CompletionTotals savedCompletion_;
    CompletionSums savedSums_;

private:
    std::unique_ptr<MenuSystem> savedMenus_;
    uint64_t keptStuds_ = 0;
    StatusDisplay keptDisplay_;
    GameDataTimes savedTimes_;
};

TEST_F(ShopPageTest, LeavingAfterAPurchaseSavesOnceAndClosesTheShopAndEveryMenu)
{
    ASSERT_EQ(Menu_GetCurrentWord(), kShopMenuId);
    ASSERT_NE(gShop.current, nullptr);
    ShopItemBase* first = gShop.current->selected;
    ASSERT_NE(first, nullptr);
    gPickupGame.sharedStuds = first->price;
    Press(kAccept);
    ASSERT_EQ(first->state, kShopItemOwned);
    ASSERT_NE(gShop.bought, 0u);
    rec_.calls.clear();
    MarkLeft();
    ShowCounters();
    game::test::GameSounds sounds{kShopPageSoundLeave};
    ASSERT_TRUE(sounds.ok());

    Press(kBack);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kShopPageSoundLeave}));
    EXPECT_TRUE(Recounted());
    EXPECT_TRUE(ProgressKept()) << "the level's progress is taken into the save";
    EXPECT_TRUE(SaveAsked());
    EXPECT_EQ(CountersShown(), 0) << "the purchase hides the panel's counters";
    // The gold bricks are a sales category: the HUD stays up 2 s rather than 0.6 s.
    EXPECT_FLOAT_EQ(HudHold(), kShopPageHudBrowsed);
    EXPECT_FLOAT_EQ(kShopPageHudBrowsed, 2.0f);
    EXPECT_EQ(Menu_GetCurrentWord(), 0u);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gShop.current, nullptr) << "the category is closed";
}

TEST_F(ShopPageTest, LeavingWithoutAPurchaseSavesOnlyWhenASaveWasAskedFor)
{
    ShowCounters();
    {
        game::test::GameSounds sounds{kShopPageSoundLeave};
        ASSERT_TRUE(sounds.ok());
        Press(kBack);
        EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kShopPageSoundLeave}));
    }
    EXPECT_TRUE(Recounted()) << "closing recounts the completion";
    EXPECT_FALSE(ProgressKept());
    EXPECT_FALSE(SaveAsked());
    EXPECT_EQ(CountersShown(), 4) << "nothing bought: the counters stay";
    EXPECT_FLOAT_EQ(HudHold(), 2.0f);
    EXPECT_EQ(Menu_Depth(), 0);

    ASSERT_EQ(Shop_SelectCategory(&gShop, kShopSlotGoldBricks), 1);
    ASSERT_EQ(Menu_Push(kShopMenuId, -1), 1);
    Frame(0);
    EXPECT_EQ(gShop.bought, 0u) << "entering opened the shop afresh";
    gShopPage.saveRequest = 1;
    MarkLeft();
    Press(kBack);
    EXPECT_TRUE(ProgressKept());
    EXPECT_TRUE(SaveAsked());
    EXPECT_EQ(CountersShown(), 0);
    EXPECT_EQ(gShopPage.saveRequest, 0);
}

TEST_F(ShopPageTest, ACloseRequestClosesWithoutSoundOrSave)
{
    game::test::GameSounds sounds{kShopPageSoundLeave};
    ASSERT_TRUE(sounds.ok());
    gShopPage.closeRequest = 1;
    Frame(0);
    EXPECT_TRUE(sounds.Playing().empty());
    EXPECT_TRUE(Recounted());
    EXPECT_FALSE(ProgressKept());
    EXPECT_FALSE(SaveAsked());
    EXPECT_FLOAT_EQ(HudHold(), 2.0f);
    EXPECT_EQ(gShopPage.closeRequest, 0);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gShop.current, nullptr);
}

// Each player's character's icon, the one the player does not control at half alpha.
TEST_F(ShopPageTest, ThePlayersIconsShowUnlessTheTextIsHiddenOrTheLevelSelectIsOpen)
{
    hubtest::DrawnIcons drawn;
    players_[0].typeId = 3;
    players_[1].typeId = 5;
    ShopPage_Draw(Menu_Top());
    ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"icon3", "icon5"}));
    const float alphas[2] = {1.0f, 0.5f};
    for (size_t p = 0; p < 2; ++p) {
        const hubtest::DrawnIcons::Icon& icon = drawn.icons()[p];
        EXPECT_FLOAT_EQ(icon.x, p == 0 ? -0.775f : 0.775f);
        EXPECT_FLOAT_EQ(icon.y, 0.745f);
        EXPECT_FLOAT_EQ(icon.scale, 0.16f);
        EXPECT_FLOAT_EQ(icon.alpha, alphas[p]);
    }
    drawn.icons().clear();
    gMenuText.hideText = 1;
    ShopPage_Draw(Menu_Top());
    EXPECT_TRUE(drawn.icons().empty());
    gMenuText.hideText = 0;
    gShop.slots[kShopSlotLevelSelect] = gShop.current; // the current category counts as the level select
    ShopPage_Draw(Menu_Top());
    gShop.slots[kShopSlotLevelSelect] = nullptr;
    EXPECT_TRUE(drawn.icons().empty());
}

} // namespace
