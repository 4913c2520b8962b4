/*
 * Runs the level set-up on a table of six levels and checks which callbacks and flags each one
 * ends with. The fixture gives one level to each kind: status, credits, title, hub, a level with
 * the status bit, and a plain played level. The first two cases work from those names and flags;
 * the last renames the rows to test how the hub levels are found through the game object. The
 * set-up writes to global pointers into the fixture's own array, so these must be restored before
 * the fixture goes.
 */
#include "game/front-end/FrontEndLevels.h"

#include "game/front-end/FrontEndSteps.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"

#include "game/hub/HubLevels.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/app/KuboGame.h"
#include "game/pickups/CrestIcons.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/hud/HudSteps.h"
#include "game/hud/StatusPages.h"
#include "game/hud/StatusScreenRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class FrontEndLevelsTest : public ::testing::Test {
protected:
    // The member initialisers run when the fixture is constructed, before SetUp, so they catch the
    // globals as they were before the test table replaces them.
    LevelRecord* savedLevels_ = gLevels;
    int32_t savedCount_ = gLevelCount;
    LevelRecord* savedTitles_ = gTitlesLevel;
    LevelRecord* savedCredits_ = gCreditsLevel;
    LevelRecord* savedStatus_ = gStatusLevel;
    LevelRecord levels_[6];

    void SetUp() override
    {
        const char* names[6] = {"status", "credits", "front", "hub", "demo", "play"};
        // The shift binds tighter than the or, so the third value is bit 30 plus bit 1. The 0xA of
        // the first is bits 1 and 3, the two that the status level must lose.
        const uint32_t flags[6] = {0xA, 0, 1u << 30 | 0x2, 1u << 24, 1u << 10, 0x2};
        for (int32_t i = 0; i < 6; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].flags = flags[i];
        }
        gLevels = levels_;
        gLevelCount = 6;
        // Set by hand because installing the hooks reads gTitlesLevel but does not look it up.
        gTitlesLevel = &levels_[2];
    }
    void TearDown() override
    {
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gTitlesLevel = savedTitles_;
        gCreditsLevel = savedCredits_;
        gStatusLevel = savedStatus_;
    }
    // True when no slot of the level holds a callback, which is how an untouched level is told
    // apart.
    bool Empty(const LevelRecord& l)
    {
        for (LevelCallback c : l.callbacks)
            if (c)
                return false;
        return true;
    }
};

TEST_F(FrontEndLevelsTest, TheShownLevelsGetTheirHooks)
{
    // A null table selects the built-in descriptors; the hooks are installed after these are
    // bound.
    FrontEnd_SetUpLevels(nullptr);
    const LevelRecord& status = levels_[0];
    EXPECT_EQ(gStatusLevel, &levels_[0]);
    EXPECT_EQ(status.flags, 1u << 10); // bit 10 set, bits 1 and 3 gone
    ASSERT_NE(status.callbacks[kSlotPlayUpdate], nullptr);
    ASSERT_NE(status.callbacks[kSlotDrawHud], nullptr);
    // Starting the status level opens the status screen on the pending page.
    {
        // Opening the screen changes state shared with other tests, so the four globals are copied
        // here and put back at the end of the block.
        const CrestServices savedCrests = gCrests;
        const StatusState savedState = gStatusState;
        const StatusConfig savedConfig = gStatusConfig;
        StatusPage* const savedTable = gStatusPageTable;
        StatusScreen_Register();
        gStatusState = StatusState{};
        // 37 is carried from the pending page to the screen's argument when the start slot runs,
        // which proves that the slot leads to the status screen and not just that it is filled.
        gCrests.pendingStatusPage = 37;
        WorldInfo world;
        world.level = &levels_[0];
        Level_CallSlot(&world, kSlotStart);
        EXPECT_EQ(gStatusState.argument, 37);
        gCrests = savedCrests;
        gStatusState = savedState;
        gStatusConfig = savedConfig;
        gStatusPageTable = savedTable;
    }

    const LevelRecord& credits = levels_[1];
    EXPECT_EQ(gCreditsLevel, &levels_[1]);
    EXPECT_NE(credits.callbacks[kSlotInit], nullptr);
    EXPECT_NE(credits.callbacks[kSlotStart], nullptr);
    EXPECT_NE(credits.callbacks[kSlotDrawHud], nullptr);

    // The title level draws the logo and loses bit 1; the demo level shows
    // the status screen like the status level.
    const LevelRecord& front = levels_[2];
    EXPECT_NE(front.callbacks[kSlotDrawHud], nullptr);
    // The title and status levels use the same slot, so comparing the two pointers shows that each
    // has its own drawing function.
    EXPECT_NE(front.callbacks[kSlotDrawHud], status.callbacks[kSlotDrawHud]);
    EXPECT_EQ(front.flags, 1u << 30);
    EXPECT_EQ(levels_[4].callbacks[kSlotDrawHud], status.callbacks[kSlotDrawHud]);
    EXPECT_EQ(levels_[4].callbacks[kSlotPlayUpdate], status.callbacks[kSlotPlayUpdate]);
    // The hub level gets the hub hooks only; played levels are left alone.
    EXPECT_EQ(levels_[3].callbacks[kSlotInit], Hub_OnLevelLoad);
    EXPECT_EQ(levels_[3].callbacks[kSlotPlayUpdate], Hub_Update);
    EXPECT_EQ(levels_[3].callbacks[kSlotDrawHud], Hub_DrawHud);
    EXPECT_EQ(levels_[3].callbacks[kSlotLateUpdate], nullptr);
    EXPECT_TRUE(Empty(levels_[5]));
    EXPECT_EQ(levels_[5].flags, 0x2u);
}

TEST_F(FrontEndLevelsTest, MissingStatusAndCreditsLevelsLeaveTheRestToProceed)
{
    // The new names still contain "status" and "credits", so the lookup must match the whole name
    // and not a part of it.
    std::strcpy(levels_[0].name, "nostatus");
    std::strcpy(levels_[1].name, "nocredits");
    FrontEnd_InstallLevelHooks();
    EXPECT_EQ(gStatusLevel, nullptr);
    EXPECT_EQ(gCreditsLevel, nullptr);
    // With no status level found, the flags stay as SetUp made them: bit 10 is not added and bits
    // 1 and 3 are not cleared.
    EXPECT_EQ(levels_[0].flags, 0xAu);
    EXPECT_NE(levels_[2].callbacks[kSlotDrawHud], nullptr);
    gLevels = nullptr;
    gLevelCount = 0;
    FrontEnd_InstallLevelHooks(); // no table: nothing
}

// The start-up's level set-up on the game's own level rows: the four street
// hubs become the hub levels, the first of them the start hub; without a game
// object none is resolved.
TEST_F(FrontEndLevelsTest, TheGamesLevelRowsResolveTheHubLevelsAndTheStartHub)
{
    LevelRecord* const keptHubs[kHubLevels] = {gHubLevels[0], gHubLevels[1], gHubLevels[2], gHubLevels[3]};
    LevelRecord* const keptStart = gStartHubLevel;
    IKuboGame* const keptGame = gKuboGame;
    void* keptWords[kHubLevels];
    for (int32_t i = 0; i < kHubLevels; ++i) {
        // The words are cleared after being kept, so nothing left in them by an earlier run can
        // affect the result.
        keptWords[i] = gDovanLevelWords[kDovanStreetHubLevel + i];
        gDovanLevelWords[kDovanStreetHubLevel + i] = nullptr;
    }
    // The level table: the street hubs in another order, the second one missing.
    const char* names[6] = {"status", "StreetHub3", "front", "StreetHub1", "demo", "streethub4"};
    for (int32_t i = 0; i < 6; ++i)
        std::strcpy(levels_[i].name, names[i]);
    {
        DovanGame dovan;
        gKuboGame = &dovan;
        FrontEnd_SetUpLevels(dovan.GetLevelHandlers());
        // The hub's place follows the number in its name and not its row: StreetHub1 sits in row 3
        // and becomes hub 0. StreetHub2 is missing and leaves a null, without moving the later
        // hubs up. The lower-case "streethub4" is found as well, so case does not matter.
        EXPECT_EQ(gHubLevels[0], &levels_[3]);
        EXPECT_EQ(gHubLevels[1], nullptr);
        EXPECT_EQ(gHubLevels[2], &levels_[1]);
        EXPECT_EQ(gHubLevels[3], &levels_[5]);
        EXPECT_EQ(gStartHubLevel, &levels_[3]);
        // Level numbers count from 1, so hub index 3 gives 4, and 0 is left to mean a level that
        // is no hub.
        EXPECT_EQ(Hub_LevelNumber(&levels_[5]), 4);
        EXPECT_EQ(Hub_LevelNumber(&levels_[2]), 0);
    }
    // dovan has just gone out of scope, so the pointer to it must not stay. The rows still carry
    // the hub names, yet the second run must clear the pointers that the first one set.
    gKuboGame = nullptr;
    FrontEnd_InstallLevelHooks();
    for (LevelRecord* hub : gHubLevels)
        EXPECT_EQ(hub, nullptr);
    EXPECT_EQ(gStartHubLevel, nullptr);

    gKuboGame = keptGame;
    for (int32_t i = 0; i < kHubLevels; ++i) {
        gHubLevels[i] = keptHubs[i];
        gDovanLevelWords[kDovanStreetHubLevel + i] = keptWords[i];
    }
    gStartHubLevel = keptStart;
}

} // namespace
