#include "game/front-end/FrontEndEvents.h"
#include "game/hud/HudSteps.h"
#include "game/hud/Hints.h"

#include "game/front-end/FrontEndView.h"
#include "game/levels/GameWorld.h"
#include "game/controls/ControlsOverlay.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounter.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/GameModes.h"
#include "game/levels/SuperCountersKeptTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The front end on the framework's own menu flow, the world, the game thing
// and the save record.
class FrontEndEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFramework_ = gGameFramework;
        gGameFramework = &gKuboGameFramework;
        FrameworkAPIMenu::APIMenuFlow& flow = Flow();
        savedCurrent_ = flow.currentPage;
        savedRequested_ = flow.requestedPage;
        for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i) {
            savedPages_[i] = flow.pages[i];
            flow.pages[i] = flow.Page(i);
        }
        flow.requestedPage = -1;
        gFrontEndMenuWords = FrontEndMenuWords{};
        builtThing_ = KuboGameThing_Instance() == nullptr;
        if (builtThing_)
            GameThingGlobals_Initialise(1, 0xFFFF);
        thing_ = KuboGameThing_Instance();
        savedMode_ = thing_->mode;
        savedGoTo_ = thing_->goToTitles;
        savedWorld_ = gCurrentWorld;
        savedTitles_ = gTitlesLevel;
        gTitlesLevel = &titles_;
        gCurrentWorld = &world_;
        world_.level = &other_;
    }
    void TearDown() override
    {
        thing_->mode = savedMode_;
        thing_->goToTitles = savedGoTo_;
        gCurrentWorld = savedWorld_;
        gTitlesLevel = savedTitles_;
        if (builtThing_)
            GameThingGlobals_Destroy();
        FrameworkAPIMenu::APIMenuFlow& flow = Flow();
        for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i)
            flow.pages[i] = savedPages_[i];
        flow.currentPage = savedCurrent_;
        flow.requestedPage = savedRequested_;
        gGameFramework = savedFramework_;
        gFrontEndMenuWords = FrontEndMenuWords{};
    }
    static FrameworkAPIMenu::APIMenuFlow& Flow() { return gKuboGameFramework.apiMenuFlow; }

    KuboGameThing* thing_ = nullptr;
    LevelRecord titles_, other_;
    WorldInfo world_;

private:
    GameFramework* savedFramework_ = nullptr;
    GUIPageHandler* savedPages_[FrameworkAPIMenu::kPageCount] = {};
    int32_t savedCurrent_ = 0, savedRequested_ = -1;
    bool builtThing_ = false;
    int32_t savedMode_ = 0;
    uint8_t savedGoTo_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    LevelRecord* savedTitles_ = nullptr;
};

// While the framework's controls menu is open the front end's step runs the
// controller prompt overlay; once the overlay has closed the step closes the
// controls menu, and the flow moves on from its current page.
TEST_F(FrontEndEventsTest, TheControlsMenuClosesOnceTheControllerPromptOverlayIsDone)
{
    FrameworkAPIMenu::APIMenuFlow& flow = Flow();
    int32_t page = -1;
    for (int32_t i = 0; i < FrameworkAPIMenu::kPageCount && page < 0; ++i)
        if (flow.pages[i] && flow.pages[i]->NextPage() >= 0)
            page = i;
    ASSERT_GE(page, 0);
    flow.currentPage = page;
    flow.requestedPage = -1;
    GameFrontend* const savedFrontEnd = gGameFrontend;
    GameFrontend frontEnd;
    frontEnd.controlsMenuOpen = 1;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.25f;

    ControlsOverlayDefinition definition;
    ControlsOverlay_Init(&definition, nullptr, nullptr);
    ControlsOverlay_Open(1, 0, -1, 0);
    GameFrontend_Update(&frontEnd);
    EXPECT_FLOAT_EQ(gControlsOverlay.fade, 0.25f) << "the step runs the open overlay";
    EXPECT_EQ(flow.requestedPage, -1) << "still needed: the menu stays";
    ControlsOverlay_ForceClose();
    GameFrontend_Update(&frontEnd);
    EXPECT_EQ(flow.requestedPage, flow.pages[page]->NextPage());

    ControlsOverlay_Clear();
    Game_FrameTime = savedFrame;
    gGameFrontend = savedFrontEnd;
}

// Closing the menu away from the titles asks the game thing for the titles;
// at the titles it selects the fourth choice unless the game is loading.
TEST_F(FrontEndEventsTest, ClosingTheMenuReturnsToTheSpecialLevelOrSelectsTheFourthChoiceThere)
{
    GameFrontend frontEnd;
    frontEnd.menuFlag = 1;
    gFrontEndMenuWords.menuReturn = 7;
    thing_->goToTitles = 0;
    GameFrontend_OnMenuClosed(&frontEnd); // elsewhere: go back
    EXPECT_EQ(thing_->goToTitles, 1);
    EXPECT_EQ(frontEnd.menuFlag, 0);
    EXPECT_EQ(gFrontEndMenuWords.menuReturn, 0);
    EXPECT_EQ(Flow().requestedPage, -1);

    world_.level = &titles_;
    thing_->goToTitles = 0;
    thing_->mode = 2; // loading: no choice yet
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(thing_->goToTitles, 0);
    EXPECT_EQ(Flow().requestedPage, -1);
    thing_->mode = 12;
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(Flow().requestedPage, kSystemMenuChoice4);
    EXPECT_EQ(gFrontEndMenuWords.menuRequest, 2);
}

// After a load the engine's display setting decides the progress record's
// display flag: on for every setting but 0 and 3. The pads' load-finished
// step is the same handler under its own name.
TEST_F(FrontEndEventsTest, TheLoadedSaveTakesTheEnginesDisplaySetting)
{
    uint8_t* savedOptions = gSaveData.options;
    const uint32_t savedSetting = SaveDisplaySetting;
    uint8_t options[32] = {};
    gSaveData.options = options;
    struct Case {
        uint32_t setting;
        uint8_t flag;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}};
    for (const Case& c : cases) {
        options[kOptionsDisplayByte] = static_cast<uint8_t>(1 - c.flag);
        SaveDisplaySetting = c.setting;
        GameFrontend_OnSaveLoaded();
        EXPECT_EQ(options[kOptionsDisplayByte], c.flag) << c.setting;
    }
    options[kOptionsDisplayByte] = 0;
    SaveDisplaySetting = 2;
    FrontEnd_StatusLoaded();
    EXPECT_EQ(options[kOptionsDisplayByte], 1);
    gSaveData.options = nullptr;
    GameFrontend_OnSaveLoaded(); // without a save record nothing is written
    SaveDisplaySetting = savedSetting;
    gSaveData.options = savedOptions;
}

// A loaded slot's super-counter records become the game's saved counts, and
// the global counters count on from them.
TEST_F(FrontEndEventsTest, TheLoadedSaveGivesTheSuperCountersTheirCounts)
{
    const SuperCountersKept kept;

    SuperCounterRecord counters[2];
    counters[0].collected = 9; // from the slot played before the load
    gSuperCounters = counters;
    gSuperCounterCount = 2;
    SuperCounterSaved slot[kGlobalSuperCounters] = {};
    slot[0] = {{0x3, 0, 0, 2}};
    slot[1] = {{0x1F, 0, 1, 5}};
    gSaveData.superCounters = reinterpret_cast<uint8_t*>(slot);
    GameFrontend_OnSaveLoaded();
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_EQ(counters[1].collected, 5);
    EXPECT_EQ(gSuperCounterSaved[1].words[0], 0x1F) << "the collected entries come along";
    EXPECT_EQ(gSuperCounterSaved[1].words[2], 1);

}

// A loaded slot's done bits give the hints their states: a hint seen there
// is done, one not seen is pending again, one switched off stays off.
TEST_F(FrontEndEventsTest, TheLoadedSaveGivesTheHintsTheirSeenStates)
{
    const HintSystem savedHints = gHints;
    HintRecord records[4];
    for (int16_t i = 0; i < 4; ++i)
        records[i] = HintRecord{"H", nullptr, nullptr, int16_t(i + 1), 0, -1, 6.0f, 3.0f, 0, kHintPending, 0.0f, nullptr};
    records[1].state = kHintDone;
    records[3].state = kHintOff;
    uint32_t done[1] = {(1u << 2) | (1u << 3)};
    gHints.records = records;
    gHints.count = 4;
    gHints.doneBits = done;
    gHints.doneWords = 1;
    GameFrontend_OnSaveLoaded();
    EXPECT_EQ(records[0].state, kHintPending);
    EXPECT_EQ(records[1].state, kHintPending) << "not seen in the loaded slot";
    EXPECT_EQ(records[2].state, kHintDone);
    EXPECT_EQ(records[3].state, kHintOff);
    gHints = savedHints;
}

} // namespace
