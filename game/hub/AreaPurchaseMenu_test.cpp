#include "game/hub/AreaPurchaseMenu.h"

#include "game/front-end/GameMenus.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/MenuInputStep.h"
#include "game/hub/AreaPurchase.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/app/EngineSteps.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rypad.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/pickups/PickupHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Screen {
    AreaPurchasePlayerInput players[2];
    bool accept = false;
    int32_t item = 0;
    uint32_t areaFlags[5] = {kAreaForSale, 0, kAreaForSale, 0, kAreaForSale};
    uint64_t studs = 0;
    uint8_t purchases = 0;
    uint32_t progress[5] = {};
    std::vector<std::string> calls;
};
Screen* gS = nullptr;

class AreaPurchaseMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gS = &s_;
        AreaPurchaseMenuServices m{};
        m.readPlayers = [](AreaPurchasePlayerInput out[2]) {
            out[0] = gS->players[0];
            out[1] = gS->players[1];
        };
        m.menuAccept = [](int32_t* item) {
            *item = gS->item;
            return gS->accept;
        };
        m.areaCount = [] { return 5; };
        m.areaFlags = [](int32_t a) { return gS->areaFlags[a]; };
        m.snapshotPlayers = [] { gS->calls.push_back("snapshot"); };
        m.dismissHint = [] { gS->calls.push_back("hint"); };
        m.push = [](int32_t menu, int32_t item) {
            gS->calls.push_back("push " + std::to_string(menu) + " " + std::to_string(item));
        };
        m.pop = [] { gS->calls.push_back("pop"); };
        m.resetMenus = [] { gS->calls.push_back("reset menus"); };
        m.browseSound = [] { gS->calls.push_back("browse"); };
        m.armTrigger = [](float d) { gS->calls.push_back("arm " + std::to_string(int(d * 10))); };
        gAreaPurchaseMenuServices = m;
        auto& p = gAreaPurchaseServices;
        p.studs = &s_.studs;
        p.purchasesMade = &s_.purchases;
        p.collectables = [](int32_t) { return uint8_t(7); };
        p.areaFlags = [](int32_t a) { return a >= 0 && a < 5 ? &gS->progress[a] : nullptr; };
        p.requestSave = [] { gS->calls.push_back("save"); };
        p.playSound = [](int32_t id) { gS->calls.push_back("sound " + std::to_string(id)); };
        s_.players[0].present = true;
    }
    void TearDown() override
    {
        gAreaPurchaseMenuServices = AreaPurchaseMenuServices{};
        gAreaPurchaseServices = AreaPurchaseServices{};
        gAreaPurchase = AreaPurchaseState{};
    }
    Screen s_;
};

TEST_F(AreaPurchaseMenuTest, BrowsingSkipsAreasNotForSaleWrapsAndWaitsForTheSlide)
{
    EXPECT_EQ(AreaPurchase_NextForSale(0, 1), 2);
    EXPECT_EQ(AreaPurchase_NextForSale(4, 1), 0) << "wraps from the last";
    EXPECT_EQ(AreaPurchase_NextForSale(0, -1), 4) << "and from the first";

    s_.players[0].right = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2);
    EXPECT_FLOAT_EQ(gAreaPurchase.slideTimer, 1.0f);
    EXPECT_FLOAT_EQ(gAreaPurchase.slideDirection, 1.0f);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2) << "input waits while the slide runs";
    AreaPurchase_Tick(0.6f);
    AreaPurchase_Tick(0.6f);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 4) << "1.0 s later input resumes";
    EXPECT_EQ(s_.calls, (std::vector<std::string>{"browse", "browse"}));
}

TEST_F(AreaPurchaseMenuTest, OppositeStepsOfTheTwoPlayersCancelAndBothDirectionsOfOneGiveNone)
{
    s_.players[1].present = true;
    s_.players[0].right = true;
    s_.players[1].left = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 0);
    s_.players[1] = AreaPurchasePlayerInput{};
    s_.players[0].left = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 0);
    s_.players[0].left = false;
    s_.players[1].present = false; // an absent player's presses count for nothing
    s_.players[1].left = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2);
}

TEST_F(AreaPurchaseMenuTest, AcceptOpensTheConfirmationAndYesBuysOnceThenBackClosesWithOneSave)
{
    AreaPurchase_SetOffer(2, 1);
    s_.studs = 5000;
    s_.players[0].accept = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(s_.calls, (std::vector<std::string>{"snapshot", "hint", "push 19 1"}));
    ASSERT_EQ(gAreaPurchase.confirmOpen, 1);

    s_.calls.clear();
    s_.players[0] = AreaPurchasePlayerInput{true};
    s_.accept = true;
    s_.item = 0;
    AreaPurchase_UpdateConfirm();
    AreaPurchase_UpdateConfirm(); // the same accept again: the question is gone
    EXPECT_EQ(s_.studs, 2000u);
    EXPECT_EQ(s_.purchases, 1);
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
    EXPECT_EQ(s_.calls.back(), "pop");

    s_.calls.clear();
    s_.players[0].back = true;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(s_.calls, (std::vector<std::string>{"save", "sound 70", "reset menus", "arm 6"}));
    EXPECT_EQ(gAreaPurchase.area, -1);
}

TEST_F(AreaPurchaseMenuTest, BackInTheConfirmationPopsWithoutBuying)
{
    AreaPurchase_SetOffer(2, 1);
    s_.studs = 5000;
    s_.players[0].accept = true;
    AreaPurchase_UpdateBrowse();
    s_.calls.clear();
    s_.players[0] = AreaPurchasePlayerInput{true};
    s_.players[0].back = true;
    AreaPurchase_UpdateConfirm();
    EXPECT_EQ(s_.calls, (std::vector<std::string>{"snapshot", "hint", "pop"}));
    EXPECT_EQ(s_.studs, 5000u);
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
}



// After the start-up install the screen browses the real area table and buys
// with the game's stud total; a purchase with no progress flag word to mark
// still takes the studs and does not crash.
TEST_F(AreaPurchaseMenuTest, InstallBrowsesTheAreaTableAndBuysWithTheStudTotal)
{
    gAreaPurchaseMenuServices = AreaPurchaseMenuServices{};
    gAreaPurchaseServices = AreaPurchaseServices{};
    AreaPurchaseMenuServices_Install();
    AreaPurchaseServices_Install();
    AreaRecord areas[4];
    for (AreaRecord& a : areas)
        a.flags = 0;
    areas[1].flags = kAreaForSale;
    areas[3].flags = kAreaForSale;
    gAreas = areas;
    gAreaCount = 4;
    const uint64_t savedStuds = gPickupGame.sharedStuds;
    gPickupGame.sharedStuds = 20000;

    EXPECT_EQ(AreaPurchase_NextForSale(1, 1), 3);
    EXPECT_EQ(AreaPurchase_NextForSale(3, 1), 1) << "wraps";
    EXPECT_EQ(AreaPurchase_NextForSale(0, -1), 3);

    AreaPurchase_SetOffer(3, 1);
    ASSERT_EQ(AreaPurchase_CanBuy(), 1); // ten left to collect: 10000
    EXPECT_EQ(AreaPurchase_GetPrice(), 10000u);
    gAreaPurchase.confirmOpen = 1;
    gAreaPurchase.slideTimer = 0.0f;
    AreaPurchase_Confirm(0);
    EXPECT_EQ(gPickupGame.sharedStuds, 10000u);

    gPickupGame.sharedStuds = savedStuds;
    LevelsTest_ClearCatalogues();
}

// The installed screen reads the players' pads: a step browses, both ways at
// once cancel, accept answers the confirmation row the menu stack holds, and
// back closes the screen and latches its trigger.
TEST(AreaPurchaseMenuPads, ThePlayersPadsBrowseAnswerAndCloseTheScreen)
{
    const HubMenuPageSources savedSources = gHubMenuPageSources;
    const HubTriggerLatch savedLatch = gHub.triggers[kHubTriggerPurchase];
    const uint64_t savedStuds = gPickupGame.sharedStuds;
    static RyPadRecord pad;
    pad = RyPadRecord{};
    gHubMenuPageSources.playerPad = [](int32_t player) -> const RyPadRecord* { return player == 0 ? &pad : nullptr; };
    gAreaPurchaseMenuServices = AreaPurchaseMenuServices{};
    gAreaPurchaseServices = AreaPurchaseServices{};
    AreaPurchaseMenuServices_Install();
    AreaPurchaseServices_Install();
    AreaRecord areas[4];
    for (AreaRecord& a : areas)
        a.flags = 0;
    areas[1].flags = areas[3].flags = kAreaForSale;
    gAreas = areas;
    gAreaCount = 4;

    gAreaPurchase.browseIndex = 1;
    pad.pressed = RY_PAD_RIGHT;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 3);
    gAreaPurchase.slideTimer = 0.0f;
    pad.pressed = RY_PAD_LEFT | RY_PAD_RIGHT;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 3) << "both ways at once: no step";

    GameMenus_Register();
    StateRecordTable_Reset();
    ASSERT_EQ(Menu_Push(uint32_t(kMenuAreaPurchaseConfirm), 1), 1);
    const int32_t depth = Menu_Depth();
    gPickupGame.sharedStuds = 20000;
    AreaPurchase_SetOffer(3, 1);
    gAreaPurchase.confirmOpen = 1;
    pad.pressed = kMenuAcceptMask;
    AreaPurchase_UpdateConfirm();
    EXPECT_EQ(gPickupGame.sharedStuds, 20000u) << "the row preselected is no";
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
    EXPECT_EQ(Menu_Depth(), depth - 1);

    gHub.triggers[kHubTriggerPurchase] = HubTriggerLatch{};
    pad.pressed = kMenuBackMask;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gHub.triggers[kHubTriggerPurchase].latched, 1);
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerPurchase].delay, kPurchaseTriggerDelay);
    EXPECT_EQ(gAreaPurchase.area, -1);

    StateRecordTable_Reset();
    gHub.triggers[kHubTriggerPurchase] = savedLatch;
    gHubMenuPageSources = savedSources;
    gPickupGame.sharedStuds = savedStuds;
    gAreaPurchaseMenuServices = AreaPurchaseMenuServices{};
    gAreaPurchaseServices = AreaPurchaseServices{};
    gAreaPurchase = AreaPurchaseState{};
    gAreas = nullptr;
    gAreaCount = 0;
}

} // namespace
