/*
 * Drives the purchase screen through pad presses and checks what it leaves in the stud total, the
 * save entries, the menu stack, the hub trigger and the sounds. Most tests share a fixture that
 * points the game's globals at its own areas, hint and save, then puts them back. The last two run
 * without it: one buys with no save entry behind the area, the other keeps and restores the
 * globals by hand.
 */
#include "game/hub/AreaPurchaseMenu.h"

#include "game/app/EngineSteps.h"
#include "game/app/PlayFrameSteps.h"
#include "game/app/PlayModes.h"
#include "game/characters/PlayersLevel.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/MenuInputStep.h"
#include "game/hub/AreaPurchase.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/hud/Hints.h"
#include "game/hud/StatusDisplay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The screen on the game's real state: five areas (0, 2 and 4 for sale) with
// their save entries, the stud total, the menu stack with the game's menus,
// the players' pads, a hint up, the framework's save and the sounds the
// screen plays on the real sound thing.
class AreaPurchaseMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(save_.allocated());
        ASSERT_TRUE(sounds_.ok());
        // The ids AreaPurchase_Close and a completed purchase play, each pointed at a sound of its
        // own so that Voices can tell them apart.
        for (int32_t id : {70, 278}) {
            keep_(gGameSfx.samples[id], int16_t(sounds_.Index(("sfx" + std::to_string(id)).c_str())));
        }
        for (int32_t a = 0; a < 5; ++a)
            areas_[a].flags = a % 2 == 0 ? kAreaForSale : 0;
        // gAreas, gFrameworkSave and gHints.current are made to point into this fixture, so they
        // must be put back before its members go.
        keep_(gAreas, areas_);
        keep_(gAreaCount, 5);
        // Set ahead of the loop below, which writes through AreaSave_Entry without a null check.
        AreaSaves_SetSource(&kSaveDataAreaSaves);
        keep_.Later([] { AreaSaves_SetSource(nullptr); });
        for (int32_t a = 0; a < 5; ++a)
            AreaSave_Entry(a)[7] = 7; // seven of ten collected: 3000 studs
        keep_(gPickupGame.sharedStuds, uint64_t(0));
        keep_(gFrameworkSave, &frameworkSave_);
        players_.Join(0);
        // Differs from the 5 put in the snapshot below, so finding 9 there later proves that a
        // snapshot was taken.
        players_.Character(0).typeId = 9;
        keep_(gHub.triggers[kHubTriggerPurchase], HubTriggerLatch{});
        keep_(gStatusDisplay.counterFlash, 0.0f);
        keep_(gPlayerSnapshot);
        gPlayerSnapshot.types[0] = 5;
        keep_(gHints);
        hint_.duration = 5.0f;
        // Not zero, so that a dismissal, which brings it to 0, can be seen.
        hint_.cooldown = 3.0f;
        gHints.current = &hint_;
        gHints.timer = 0.0f;
        keep_(gMenuSystem);
        GameMenus_Register();
        StateRecordTable_Reset();
        keep_.Later([] { StateRecordTable_Reset(); });
        // Browsing is the only menu on the stack, so closing the screen should leave a depth of 0.
        ASSERT_EQ(Menu_Push(uint32_t(kMenuAreaPurchase), 0), 1);
        // Cleared after the push, so each test starts with no area, no offer and no slide running,
        // whatever the push did.
        gAreaPurchase = AreaPurchaseState{};
    }
    void TearDown() override
    {
        // Reset by hand because gAreaPurchase is not among the globals given to keep_.
        gAreaPurchase = AreaPurchaseState{};
        keep_.Restore();
    }
    // The pad's presses of this frame, for player 0 or 1.
    void Press(int32_t player, uint32_t buttons) { players_.Pad(player).pressed = buttons; }
    // Presses stay set from one update to the next until they are released or overwritten, which
    // lets a test repeat the same press.
    void Release()
    {
        for (int32_t p = 0; p < 2; ++p)
            players_.Pad(p).pressed = 0;
    }
    int32_t Voices(const char* name) const { return sounds_.Voices(name); }
    uint32_t TopMenu() const
    {
        // Translates the top entry's index into the registered menu id; an empty stack or an index
        // out of range gives 0xFFFFFFFF, which matches neither purchase menu.
        const MenuState* top = Menu_Top();
        return top && top->menuIndex < gMenuSystem.count ? uint32_t(gMenuSystem.registrations[top->menuIndex].id)
                                                         : 0xFFFFFFFFu;
    }
    // The snapshot was taken (the first player's character, the second slot empty) and the hint let go.
    void ExpectSnapshotAndHintDismissed()
    {
        EXPECT_EQ(gPlayerSnapshot.types[0], 9) << "the players' characters recorded";
        EXPECT_EQ(gPlayerSnapshot.active[0], 1);
        EXPECT_EQ(gPlayerSnapshot.types[1], 0xFFFF);
        EXPECT_FLOAT_EQ(hint_.cooldown, 0.0f) << "the hint dismissed";
    }
    // Puts the flag word together from bytes 8 to 11, low byte first, without going through the
    // code under test.
    uint32_t AreaFlagWord(int32_t area) const
    {
        const uint8_t* e = AreaSave_Entry(area);
        return uint32_t(e[8]) | uint32_t(e[9]) << 8 | uint32_t(e[10]) << 16 | uint32_t(e[11]) << 24;
    }

    ScopedSaveData save_;
    ry::test::SoundScope sounds_{{"sfxnone", "sfx70", "sfx278", "JMagicPush", "Shop_NotEnufMuny"}};
    // Declared before areas_, frameworkSave_ and hint_, so it is destroyed after them. TearDown
    // therefore calls Restore itself, while the objects the globals point at still exist.
    ry::test::KeptGlobals keep_;
    AreaRecord areas_[5];
    MenuPlayers players_; // the first player has a pad
    FrameworkSave frameworkSave_;
    HintRecord hint_{};
};

TEST_F(AreaPurchaseMenuTest, BrowsingSkipsAreasNotForSaleWrapsAndWaitsForTheSlide)
{
    // Areas 0, 2 and 4 are for sale, so a step from 0 passes over 1, and a step on from 4 comes
    // round to 0.
    EXPECT_EQ(AreaPurchase_NextForSale(0, 1), 2);
    EXPECT_EQ(AreaPurchase_NextForSale(4, 1), 0) << "wraps from the last";
    EXPECT_EQ(AreaPurchase_NextForSale(0, -1), 4) << "and from the first";

    Press(0, RY_PAD_RIGHT);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2);
    EXPECT_FLOAT_EQ(gAreaPurchase.slideTimer, 1.0f);
    EXPECT_FLOAT_EQ(gAreaPurchase.slideDirection, 1.0f);
    EXPECT_EQ(Voices("JMagicPush"), 1) << "the browse sound";
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2) << "input waits while the slide runs";
    // The first tick leaves 0.4 of the 1.0 second slide and the second stops at 0 instead of going
    // to -0.2. The pad still holds right, so the next update steps again.
    AreaPurchase_Tick(0.6f);
    AreaPurchase_Tick(0.6f);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 4) << "1.0 s later input resumes";
    EXPECT_GE(Voices("JMagicPush"), 1);
    EXPECT_EQ(TopMenu(), uint32_t(kMenuAreaPurchase)) << "browsing pushes nothing";
}

TEST_F(AreaPurchaseMenuTest, OppositeStepsOfTheTwoPlayersCancelAndBothDirectionsOfOneGiveNone)
{
    players_.Join(1);
    Press(0, RY_PAD_RIGHT);
    Press(1, RY_PAD_LEFT);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 0);
    Release();
    // Left and right together on one pad give no direction at all, unlike the case above, where
    // each player gives one and the two cancel.
    Press(0, RY_PAD_LEFT | RY_PAD_RIGHT);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 0);
    Release();
    players_.Leave(1); // an absent player's presses count for nothing
    Press(1, RY_PAD_LEFT);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 0);
    // Player 1's pad still holds left here. If an absent player counted, the steps would cancel
    // and the index would stay at 0.
    Press(0, RY_PAD_RIGHT);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 2);
    // One voice for the whole test: the updates that made no step played nothing.
    EXPECT_EQ(Voices("JMagicPush"), 1);
}

TEST_F(AreaPurchaseMenuTest, AcceptOpensTheConfirmationAndYesBuysOnceThenBackClosesWithOneSave)
{
    // The offered area is set apart from browseIndex, which stays at 0 here. With 7 collected and
    // no purchases made, area 2 costs 3000.
    AreaPurchase_SetOffer(2, 1);
    gPickupGame.sharedStuds = 5000;
    Press(0, kMenuAcceptMask);
    AreaPurchase_UpdateBrowse();
    ExpectSnapshotAndHintDismissed();
    ASSERT_EQ(TopMenu(), uint32_t(kMenuAreaPurchaseConfirm));
    ASSERT_EQ(gAreaPurchase.confirmOpen, 1);
    // Taken with the question on the stack, so one less means that only the question was popped.
    const int32_t depth = Menu_Depth();

    // Item 0 is the row that buys. It has to be chosen here because the menu does not open on it.
    Menu_Top()->items[1] = 0; // the player moves to yes
    AreaPurchase_UpdateConfirm();
    // confirmOpen is already 0, so this call returns before it reads the pads and no second menu
    // is popped.
    AreaPurchase_UpdateConfirm(); // the same accept again: the question is gone
    EXPECT_EQ(gPickupGame.sharedStuds, 2000u);
    EXPECT_EQ(gAreaPurchase.purchasesMade, 1);
    EXPECT_NE(AreaFlagWord(2) & kAreaBought, 0u) << "the area's save entry marked bought";
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f) << "the stud counter pulses";
    EXPECT_EQ(Voices("sfx278"), 1);
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
    EXPECT_EQ(Menu_Depth(), depth - 1) << "the question popped";
    // The purchase only counts in boughtHere; the request is made when the screen closes.
    EXPECT_EQ(frameworkSave_.pendingRequest, -1) << "no save before the screen closes";

    Release();
    Press(0, kMenuBackMask);
    // Area 2 is bought and boughtHere is 1, so closing makes the request before it sets the area
    // back to -1.
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(frameworkSave_.pendingRequest, 0) << "one save for the purchase";
    EXPECT_EQ(Voices("sfx70"), 1);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gHub.triggers[kHubTriggerPurchase].latched, 1);
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerPurchase].delay, kPurchaseTriggerDelay);
    EXPECT_EQ(gAreaPurchase.area, -1);
}

// Each purchase made raises the next price fivefold, up to 625 times.
TEST_F(AreaPurchaseMenuTest, ThePurchasesMadeRaiseTheNextPrice)
{
    gPickupGame.sharedStuds = 100000000;
    struct Case {
        int32_t area;
        uint32_t price;
    };
    // Three areas with 3 left to collect: 3000 times 1, 5 and 25, as each purchase raises the
    // count for the next.
    const Case cases[] = {{0, 3000}, {2, 15000}, {4, 75000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        AreaPurchase_SetOffer(c.area, 1);
        ASSERT_EQ(AreaPurchase_CanBuy(), 1);
        EXPECT_EQ(AreaPurchase_GetPrice(), c.price);
        // Opens the question directly, without Accept, as this test is about the price and not the
        // menus.
        gAreaPurchase.confirmOpen = 1;
        AreaPurchase_Confirm(0);
        EXPECT_TRUE(AreaPurchase_IsBought(c.area));
    }
    EXPECT_EQ(gAreaPurchase.purchasesMade, 3);
    // 3000 + 15000 + 75000 = 93000.
    EXPECT_EQ(gPickupGame.sharedStuds, 100000000u - 93000u);
    // Past the fourth purchase the factor stays at 5 x 5 x 5 x 5 = 625, so 9 purchases cost the
    // same as 4.
    gAreaPurchase.purchasesMade = 9;
    EXPECT_EQ(AreaPurchase_Price(7, gAreaPurchase.purchasesMade), 3000u * 625u);
}

TEST_F(AreaPurchaseMenuTest, TooFewStudsPulseTheCounterWithTheRefusal)
{
    AreaPurchase_SetOffer(2, 1);
    // Exactly the price of area 2, so the strict comparison refuses it; 3001 would be enough.
    gPickupGame.sharedStuds = 3000; // the price must be exceeded
    Press(0, kMenuAcceptMask);
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
    EXPECT_EQ(TopMenu(), uint32_t(kMenuAreaPurchase));
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f);
    EXPECT_EQ(Voices("Shop_NotEnufMuny"), 1);
}

TEST_F(AreaPurchaseMenuTest, BackInTheConfirmationPopsWithoutBuying)
{
    AreaPurchase_SetOffer(2, 1);
    gPickupGame.sharedStuds = 5000;
    Press(0, kMenuAcceptMask);
    AreaPurchase_UpdateBrowse();
    ASSERT_EQ(TopMenu(), uint32_t(kMenuAreaPurchaseConfirm));
    // Opening the question has already taken a snapshot and dismissed the hint. Both are spoiled
    // again so that the check below can only pass through the back press.
    gPlayerSnapshot.types[0] = 5;
    hint_.cooldown = 3.0f;
    Release();
    Press(0, kMenuBackMask);
    AreaPurchase_UpdateConfirm();
    ExpectSnapshotAndHintDismissed();
    EXPECT_EQ(TopMenu(), uint32_t(kMenuAreaPurchase)) << "the question popped";
    EXPECT_EQ(gPickupGame.sharedStuds, 5000u);
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
}

// The screen browses the real area table and buys with the game's stud
// total; a purchase with no progress flag word to mark still takes the studs
// and does not crash.
TEST(AreaPurchaseMenuAreas, TheScreenBrowsesTheAreaTableAndBuysWithTheStudTotal)
{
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
    // The starting index need not be for sale itself: from 0 a step back wraps to 3.
    EXPECT_EQ(AreaPurchase_NextForSale(0, -1), 3);

    AreaPurchase_SetOffer(3, 1);
    // No save record is set up for the area, so the collected count reads as 0 and the price is 10
    // x 1000.
    ASSERT_EQ(AreaPurchase_CanBuy(), 1); // ten left to collect: 10000
    EXPECT_EQ(AreaPurchase_GetPrice(), 10000u);
    gAreaPurchase.confirmOpen = 1;
    gAreaPurchase.slideTimer = 0.0f;
    AreaPurchase_Confirm(0);
    EXPECT_EQ(gPickupGame.sharedStuds, 10000u);

    // There is no fixture to undo the changes here, so the test puts the shared state back itself.
    gPickupGame.sharedStuds = savedStuds;
    gAreaPurchase = AreaPurchaseState{};
    LevelsTest_ClearCatalogues();
}

// The players' pads browse, both ways at once cancel, accept answers the
// confirmation row the menu stack holds, and back closes the screen and
// latches its trigger.
TEST(AreaPurchaseMenuPads, ThePlayersPadsBrowseAnswerAndCloseTheScreen)
{
    const HubTriggerLatch savedLatch = gHub.triggers[kHubTriggerPurchase];
    const uint64_t savedStuds = gPickupGame.sharedStuds;
    // The menus registered and pushed here would otherwise stay for whatever runs next.
    const auto savedMenus = std::make_unique<MenuSystem>(gMenuSystem);
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    MenuPlayers players;
    RyPadRecord& pad = players.Join(0);
    AreaRecord areas[4];
    for (AreaRecord& a : areas)
        a.flags = 0;
    areas[1].flags = areas[3].flags = kAreaForSale;
    gAreas = areas;
    gAreaCount = 4;

    gAreaPurchase.browseIndex = 1;
    // Join returned the player's own pad record, so presses are written straight into it.
    pad.pressed = RY_PAD_RIGHT;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 3);
    // Ends the slide the step has just started; otherwise the index would stay put because of the
    // wait and not because the directions cancel.
    gAreaPurchase.slideTimer = 0.0f;
    pad.pressed = RY_PAD_LEFT | RY_PAD_RIGHT;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gAreaPurchase.browseIndex, 3) << "both ways at once: no step";

    GameMenus_Register();
    StateRecordTable_Reset();
    ASSERT_EQ(Menu_Push(uint32_t(kMenuAreaPurchaseConfirm), 1), 1);
    const int32_t depth = Menu_Depth();
    // A first purchase costs at most 10000, so too few studs cannot be the reason the total stays
    // the same.
    gPickupGame.sharedStuds = 20000;
    AreaPurchase_SetOffer(3, 1);
    gAreaPurchase.confirmOpen = 1;
    // The row is left as the menu opened it. Accepting any row but 0 closes the question without
    // buying.
    pad.pressed = kMenuAcceptMask;
    AreaPurchase_UpdateConfirm();
    EXPECT_EQ(gPickupGame.sharedStuds, 20000u) << "the row preselected is no";
    EXPECT_EQ(gAreaPurchase.confirmOpen, 0);
    EXPECT_EQ(Menu_Depth(), depth - 1);

    // Cleared first, so that a set latch can only come from the back press below.
    gHub.triggers[kHubTriggerPurchase] = HubTriggerLatch{};
    pad.pressed = kMenuBackMask;
    AreaPurchase_UpdateBrowse();
    EXPECT_EQ(gHub.triggers[kHubTriggerPurchase].latched, 1);
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerPurchase].delay, kPurchaseTriggerDelay);
    EXPECT_EQ(gAreaPurchase.area, -1);

    StateRecordTable_Reset();
    gHub.triggers[kHubTriggerPurchase] = savedLatch;
    gPickupGame.sharedStuds = savedStuds;
    gAreaPurchase = AreaPurchaseState{};
    gAreas = savedAreas;
    gAreaCount = savedAreaCount;
    gMenuSystem = *savedMenus;
}

} // namespace
