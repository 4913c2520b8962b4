// The shop counters of the year hubs and the owl tower: players standing on
// the counter's terrain open the shop menu on the real menu stack, over a
// shop with categories of its own; the descriptor rows carry the scripts.

#include "game/hub/HubScripts.h"

#include "game/hub/ShownCountersTestSupport_test.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPoints.h"
#include "game/hub/HubState.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/Terrain.h"
#include "game/shop/Shop.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/app/KuboGame.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Shared by all the stub categories, so it gives the total number of ticks for the whole shop;
// SetUp zeroes it.
int32_t gTicks = 0;

// A category with empty drawing and input. Only two parts matter to the tests: IsSales, which
// decides whether the panel lights up, and Tick, which is counted.
class CounterCategory : public ShopCategoryBase {
public:
    explicit CounterCategory(bool sales) : ShopCategoryBase("counter"), sales_(sales) {}
    void PrintPrice(uint32_t) override {}
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord*) override { return 0; }
    void Draw() override {}
    void Tick() override { ++gTicks; }
    void GetCamera(float*, float*) override {}
    int32_t IsSales() const override { return sales_ ? 1 : 0; }

private:
    bool sales_;
};

// Rows of gTerrain that SetUp marks with the two counter masks. Terrain 0 serves as the place away
// from both counters.
constexpr int32_t kTerrainCounter = 5, kTerrainTower = 6;

// Builds a shop with two sales categories and one other, plus a single player, on top of the
// game's real globals. The globals it changes are saved first and put back afterwards, since other
// tests share them.
class HubShopCounter : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedHub_ = gHub;
        savedPlayerCount_ = gPlayerCount;
        savedFrame_ = Game_FrameTime;
        savedFreePlay_ = gPlayState.freePlay;
        savedTerrain_[0] = gTerrain[kTerrainCounter];
        savedTerrain_[1] = gTerrain[kTerrainTower];
        // The built-in action table, whose rows allow use, whatever table another test loaded.
        savedTypes_ = gActionTypes;
        savedTypeCount_ = gActionTypeCount;
        gActionTypes = nullptr;
        gActionTypeCount = 0;
        // Saves and empties each slot in one statement, so that no player left by another test can
        // stand at a counter.
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        // The shop menu is registered with no handlers: the tests need only its id on the stack,
        // not its behaviour.
        const MenuRegistration menus[] = {{kMenuShop, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(menus, 1, 0, 0, 0);
        Menu_ResetStack();
        gHub = HubState{};
        gHubTravel = HubTravel{};
        // Two players are counted although only slot 0 is filled, so the code under test also
        // meets an empty slot.
        gPlayerCount = 2;
        gPlayState.freePlay = 0;
        // A quarter-second frame is the step by which the re-arm delay falls in the tests.
        Game_FrameTime = 0.25f;
        gTicks = 0;
        gTerrain[kTerrainCounter].flags = kHubShopPointMask;
        gTerrain[kTerrainTower].flags = kOwlTowerPointMask;
        shop_.slots[kHubShopCategory] = &sales_;
        shop_.slots[kOwlTowerCategory] = &tower_;
        shop_.slots[0] = &special_;
        world_.shop = &shop_;
        // The flags, the ground contact and the terrain together make this a player the counter
        // can notice; the tests then vary the last two.
        player_.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        player_.onGround = 1;
        player_.terrain = 0;
        PlayerSlots[0] = &player_;
    }
    void TearDown() override
    {
        // The categories belong to the fixture, not to the shop, so the slots are emptied before
        // shop_ is destroyed and its destructor meets none of them.
        for (ShopCategoryBase*& c : shop_.slots)
            c = nullptr;
        shop_.current = nullptr;
        gMenuSystem = *savedMenus_;
        gHub = savedHub_;
        gHubTravel = HubTravel{};
        gPlayerCount = savedPlayerCount_;
        Game_FrameTime = savedFrame_;
        gPlayState.freePlay = savedFreePlay_;
        gTerrain[kTerrainCounter] = savedTerrain_[0];
        gTerrain[kTerrainTower] = savedTerrain_[1];
        gActionTypes = savedTypes_;
        gActionTypeCount = savedTypeCount_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    // The stud counter's show timer on the game's panel (0: not shown).
    float Indicator() const
    {
        // Reads only the first counter shown; an empty list becomes 0, so a test can compare one
        // number in either case.
        const auto shown = counters_.Shown();
        return shown.empty() ? 0.0f : shown[0].first;
    }
    hubtest::ShownCounters counters_;
    std::unique_ptr<MenuSystem> savedMenus_;
    HubState savedHub_;
    int32_t savedPlayerCount_ = 0, savedFreePlay_ = 0;
    float savedFrame_ = 0.0f;
    TerrainEntry savedTerrain_[2];
    ActionType* savedTypes_ = nullptr;
    int32_t savedTypeCount_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    // Declared before shop_ and so destroyed after it; the shop never outlives the categories it
    // points to.
    CounterCategory sales_{true}, tower_{true}, special_{false};
    Shop shop_;
    WorldInfo world_;
    CharacterInstance player_;
};

TEST_F(HubShopCounter, APlayerAtTheCounterOpensTheShopOnItsCategoryOncePerVisit)
{
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "nobody at the counter";

    // This terrain carries only the tower's flag, so the year hub's mask does not match it.
    player_.terrain = kTerrainTower; // the owl tower's counter is not the hub's
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1);

    player_.terrain = kTerrainCounter;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), kMenuShop);
    EXPECT_EQ(shop_.current, &sales_);

    // Browsing the sales counter lights the panel's shop indicator.
    YearHub_PlayUpdate(&world_);
    // The shop menu is now on top, so this second update takes the browsing branch and does not
    // look at the terrain.
    EXPECT_EQ(Indicator(), 1.0f);
    EXPECT_EQ(Menu_Depth(), 1) << "not pushed again while open";

    // The menu closes and latches the counter: no reopening until the player steps off.
    Menu_ResetStack();
    // Set by hand, because resetting the stack only empties it. The player has not moved, so the
    // latch alone keeps the shop shut.
    gHub.triggers[kHubTriggerShop].latched = 1;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1);
    EXPECT_EQ(gHub.triggers[kHubTriggerShop].latched, 1);
    player_.terrain = 0;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(gHub.triggers[kHubTriggerShop].latched, 0) << "cleared once off the counter";

    // Back on it, the re-arm time runs out first.
    gHub.triggers[kHubTriggerShop].delay = 0.4f;
    player_.terrain = kTerrainCounter;
    YearHub_PlayUpdate(&world_);
    // 0.4 less one frame of 0.25 leaves 0.15. That is shorter than the next frame, so the delay is
    // then set to exactly 0, and only the third update opens the menu.
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerShop].delay, 0.15f);
    EXPECT_EQ(Menu_GetCurrentId(), -1);
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(gHub.triggers[kHubTriggerShop].delay, 0.0f);
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), kMenuShop);
}

TEST_F(HubShopCounter, TheCounterNeedsALivePlayerOnTheGroundAndTheCategory)
{
    // The player is on the right terrain throughout, and each step below removes one other
    // condition.
    player_.terrain = kTerrainCounter;
    player_.onGround = 0;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "in the air";
    player_.onGround = 1;
    shop_.slots[kHubShopCategory] = nullptr;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "the shop lacks the category";
    world_.shop = nullptr;
    // The category is put back, so the missing shop is the only thing left that can stop the menu.
    shop_.slots[kHubShopCategory] = &sales_;
    YearHub_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "no shop";
}

TEST_F(HubShopCounter, TheOwlTowerOpensItsOwnCategory)
{
    player_.terrain = kTerrainTower;
    // The menu opened here stays on top for the rest of the test, so the later updates exercise
    // only the browsing branch.
    OwlTower_PlayUpdate(&world_);
    EXPECT_EQ(Menu_GetCurrentId(), kMenuShop);
    EXPECT_EQ(shop_.current, &tower_);
    // A special category showing, or free play, leaves the indicator alone.
    shop_.current = &special_;
    // The menu is open but the category is not a sales one, so the indicator stays at 0.
    OwlTower_PlayUpdate(&world_);
    EXPECT_EQ(Indicator(), 0.0f);
    shop_.current = &tower_;
    // Back on a sales category, free play alone now keeps the indicator off; clearing it below
    // lights the panel.
    gPlayState.freePlay = 1;
    OwlTower_PlayUpdate(&world_);
    EXPECT_EQ(Indicator(), 0.0f);
    gPlayState.freePlay = 0;
    OwlTower_PlayUpdate(&world_);
    EXPECT_EQ(Indicator(), 1.0f);
    HubShop_EarlyUpdate(&world_);
    // Three slots are filled and each category ticks once; the empty slots are passed over.
    EXPECT_EQ(gTicks, 3) << "every category's update";
}

TEST(HubShopRows, TheYearHubsAndTheOwlTowerCarryTheShopCounter)
{
    // Four consecutive area rows must share the same handlers, one for each year hub; the row's
    // name in the message tells which one differs.
    for (int32_t i = 4; i < 8; ++i) {
        const GameHandlerEntry& row = kDovanAreaHandlers[i];
        EXPECT_EQ(row.handlers[kSlotStart], HubYear_Start) << row.name;
        EXPECT_EQ(row.handlers[kSlotPlayUpdate], YearHub_PlayUpdate) << row.name;
        EXPECT_EQ(row.handlers[kSlotEarlyUpdate], HubShop_EarlyUpdate) << row.name;
        EXPECT_EQ(row.handlers[kSlotDrawHud], HubShop_DrawHud) << row.name;
    }
    const GameHandlerEntry& tower = kDovanLevelHandlers[kDovanOwlTowerLevel];
    EXPECT_STREQ(tower.name, "Y1OwlTower");
    EXPECT_EQ(tower.handlers[kSlotPlayUpdate], OwlTower_PlayUpdate);
    EXPECT_EQ(tower.handlers[kSlotEarlyUpdate], HubShop_EarlyUpdate);
    EXPECT_EQ(tower.handlers[kSlotDrawHud], HubShop_DrawHud);
    EXPECT_NE(tower.handlers[kSlotStart], nullptr) << "an empty start";
    EXPECT_NE(tower.handlers[kSlotUnload], nullptr) << "an empty unload";
    // The tower takes the shop handlers but not the year script, so no ghosts are placed from this
    // row.
    EXPECT_EQ(tower.handlers[kSlotBeginPlay], nullptr);
}

} // namespace
