#include "game/front-end/FrontEndEvents.h"
#include "game/hud/HudSteps.h"

#include "game/front-end/FrontEndView.h"
#include "game/levels/GameWorld.h"
#include "game/controls/ControlsOverlay.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "gameapi/framework/FrameworkAPIMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Record {
    std::vector<int32_t> restricted;
    std::vector<uint8_t> displayFlags;
    int returns = 0, closes = 0, rules = 0, tables = 0;
    bool special = false;
    bool restrictedMenu = false;
    int32_t level = 0;
    int32_t display = 0;
    int32_t mode = 12;
};
Record* gRec = nullptr;
FrameworkAPIMenu::APIMenuFlow* gFlow = nullptr;

class FrontEndEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gFrontEndEventServices;
        savedNewGame_ = gNewGameLevel;
        gRec = &rec_;
        flow_ = std::make_unique<FrameworkAPIMenu::APIMenuFlow>();
        for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i)
            flow_->pages[i] = flow_->Page(i);
        gFlow = flow_.get();
        FrontEndEventServices s{};
        s.menuFlow = [] { return gFlow; };
        s.setRestrictedEntry = [](int32_t on) { gRec->restricted.push_back(on); };
        s.menuRestricted = [] { return gRec->restrictedMenu; };
        s.currentLevelIndex = [] { return gRec->level; };
        s.restoreSavedTables = [] { ++gRec->tables; };
        s.displaySetting = [] { return gRec->display; };
        s.setDisplayFlag = [](uint8_t on) { gRec->displayFlags.push_back(on); };
        s.applyGameRules = [] { ++gRec->rules; };
        s.inSpecialLevel = [] { return gRec->special; };
        s.returnToSpecialLevel = [] { ++gRec->returns; };
        s.closeMenuFlow = [] { ++gRec->closes; };
        s.gameMode = [] { return gRec->mode; };
        gFrontEndEventServices = s;
        gFrontEndMenuWords = FrontEndMenuWords{};
        newGame_.index = 5;
    }
    void TearDown() override
    {
        gFrontEndEventServices = saved_;
        gNewGameLevel = savedNewGame_;
        gFrontEndMenuWords = FrontEndMenuWords{};
        gFlow = nullptr;
        gRec = nullptr;
    }
    FrontEndEventServices saved_;
    LevelRecord* savedNewGame_ = nullptr;
    LevelRecord newGame_;
    Record rec_;
    std::unique_ptr<FrameworkAPIMenu::APIMenuFlow> flow_;
};

TEST_F(FrontEndEventsTest, TheRestrictedEntryIsOffOnlyOutsideTheNewGameLevelWhileRestricted)
{
    struct Case {
        bool restricted;
        bool newGame;
        int32_t level;
        int32_t expected;
    } cases[] = {{false, true, 1, 1}, {true, false, 1, 1}, {true, true, 5, 1}, {true, true, 1, 0}};
    for (const Case& c : cases) {
        rec_.restricted.clear();
        rec_.restrictedMenu = c.restricted;
        gNewGameLevel = c.newGame ? &newGame_ : nullptr;
        rec_.level = c.level;
        GameFrontend_Update(nullptr);
        EXPECT_EQ(rec_.restricted, (std::vector<int32_t>{c.expected})) << c.restricted << c.newGame << c.level;
    }
    gFlow = nullptr; // no flow: nothing to switch
    rec_.restricted.clear();
    GameFrontend_Update(nullptr);
    EXPECT_TRUE(rec_.restricted.empty());
}

// While the framework's controls menu is open the front end's step runs the
// controller prompt overlay; once the overlay has closed the step closes the
// controls menu, and the flow moves on from its current page.
TEST_F(FrontEndEventsTest, TheControlsMenuClosesOnceTheControllerPromptOverlayIsDone)
{
    int32_t page = -1;
    for (int32_t i = 0; i < FrameworkAPIMenu::kPageCount && page < 0; ++i)
        if (flow_->pages[i] && flow_->pages[i]->NextPage() >= 0)
            page = i;
    ASSERT_GE(page, 0);
    flow_->currentPage = page;
    flow_->requestedPage = -1;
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
    EXPECT_EQ(flow_->requestedPage, -1) << "still needed: the menu stays";
    ControlsOverlay_ForceClose();
    GameFrontend_Update(&frontEnd);
    EXPECT_EQ(flow_->requestedPage, flow_->pages[page]->NextPage());

    ControlsOverlay_Clear();
    Game_FrameTime = savedFrame;
    gGameFrontend = savedFrontEnd;
}

TEST_F(FrontEndEventsTest, TheDisplayFlagIsOnForEveryDisplaySettingButZeroAndThree)
{
    for (int32_t display : {0, 1, 2, 3, 4}) {
        rec_.display = display;
        GameFrontend_OnSaveLoaded();
    }
    EXPECT_EQ(rec_.displayFlags, (std::vector<uint8_t>{0, 1, 1, 0, 1}));
    EXPECT_EQ(rec_.tables, 5);
    EXPECT_EQ(rec_.rules, 5);
}

// The load-finished step of the game's pads tells the front end through
// its own name for the same handler.
TEST_F(FrontEndEventsTest, TheStatusLoadedStepIsTheFrontEndsLoadHandler)
{
    rec_.display = 2;
    FrontEnd_StatusLoaded();
    EXPECT_EQ(rec_.tables, 1);
    EXPECT_EQ(rec_.displayFlags, (std::vector<uint8_t>{1}));
    EXPECT_EQ(rec_.rules, 1);
}

TEST_F(FrontEndEventsTest, ClosingTheMenuReturnsToTheSpecialLevelOrSelectsTheFourthChoiceThere)
{
    GameFrontend frontEnd;
    frontEnd.menuFlag = 1;
    gFrontEndMenuWords.menuReturn = 7;
    GameFrontend_OnMenuClosed(&frontEnd); // elsewhere: go back
    EXPECT_EQ(rec_.returns, 1);
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_EQ(frontEnd.menuFlag, 0);
    EXPECT_EQ(gFrontEndMenuWords.menuReturn, 0);
    EXPECT_EQ(flow_->requestedPage, -1);

    rec_.special = true;
    rec_.mode = 2; // loading: no choice yet
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(rec_.returns, 1);
    EXPECT_EQ(flow_->requestedPage, -1);
    rec_.mode = 12;
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(flow_->requestedPage, kSystemMenuChoice4);
    EXPECT_EQ(gFrontEndMenuWords.menuRequest, 2);
}

// The game's own answers: the titles level is the special level, leaving the
// menu elsewhere asks the game thing for the titles, and the mode is the thing's.
TEST_F(FrontEndEventsTest, TheGameReturnsToTheTitlesWhenTheMenuClosesElsewhere)
{
    const bool built = KuboGameThing_Instance() == nullptr;
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t savedMode = thing->mode;
    const uint8_t savedGoTo = thing->goToTitles;
    WorldInfo* savedWorld = gCurrentWorld;
    LevelRecord* savedTitles = gTitlesLevel;
    FrontEndEventServices s = gFrontEndEventServices;
    s.inSpecialLevel = saved_.inSpecialLevel;
    s.returnToSpecialLevel = saved_.returnToSpecialLevel;
    s.gameMode = saved_.gameMode;
    gFrontEndEventServices = s;

    LevelRecord titles, other;
    WorldInfo world;
    gTitlesLevel = &titles;
    gCurrentWorld = &world;
    GameFrontend frontEnd;

    world.level = &other;
    thing->goToTitles = 0;
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(thing->goToTitles, 1);
    EXPECT_EQ(flow_->requestedPage, -1);

    world.level = &titles;
    thing->goToTitles = 0;
    thing->mode = 2;
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(thing->goToTitles, 0);
    EXPECT_EQ(flow_->requestedPage, -1) << "mode 2 selects nothing";
    thing->mode = 12;
    GameFrontend_OnMenuClosed(&frontEnd);
    EXPECT_EQ(flow_->requestedPage, kSystemMenuChoice4);

    thing->mode = savedMode;
    thing->goToTitles = savedGoTo;
    gCurrentWorld = savedWorld;
    gTitlesLevel = savedTitles;
    if (built)
        GameThingGlobals_Destroy();
}

// After a load the engine's display setting decides the progress record's display flag.
TEST_F(FrontEndEventsTest, TheLoadedSaveTakesTheEnginesDisplaySetting)
{
    FrontEndEventServices s = gFrontEndEventServices;
    s.displaySetting = saved_.displaySetting;
    s.setDisplayFlag = saved_.setDisplayFlag;
    gFrontEndEventServices = s;
    uint8_t* savedOptions = gSaveData.options;
    const uint32_t savedSetting = SaveDisplaySetting;
    uint8_t options[32] = {};
    gSaveData.options = options;
    struct Case {
        uint32_t setting;
        uint8_t flag;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    for (const Case& c : cases) {
        options[kOptionsDisplayByte] = static_cast<uint8_t>(1 - c.flag);
        SaveDisplaySetting = c.setting;
        GameFrontend_OnSaveLoaded();
        EXPECT_EQ(options[kOptionsDisplayByte], c.flag) << c.setting;
    }
    gSaveData.options = nullptr;
    GameFrontend_OnSaveLoaded(); // without a save record nothing is written
    SaveDisplaySetting = savedSetting;
    gSaveData.options = savedOptions;
}

} // namespace
