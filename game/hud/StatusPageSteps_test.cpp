#include "game/hud/StatusPageSteps.h"
#include "game/hud/HintRecordsTestSupport_test.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/hud/Hints.h"
#include "game/hud/StatusRulesTestSupport_test.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/app/KuboGameFramework.h"
#include "game/controls/GamePads.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kOpenPage = 200; // a page of the test's own on the menu stack

std::vector<int32_t> gSounds;
std::vector<std::string> gNamed;
int32_t gAccept, gDown; // the first player's pad asks for accept or down while set

int32_t NoCondition(HintRecord*) { return 0; }
const HintPromptRow kUnlockPromptRows[] = {{kStatusPromptUnlock, "PROMPT_55", NoCondition, 1}};

// The game's hint system with the unlock prompt as its one hint.
class UnlockPrompts : public game::test::HintRecords {
public:
    UnlockPrompts() : HintRecords(2, kUnlockPromptRows, 2) {}
};

// The pages' game sounds and named sounds on the real sound thing, the players'
// own pad records, the real screen transitions and the game rules' begin.
class StatusPageStepsTest : public ::testing::Test {
protected:
    StatusRulesWorld rules_;
    game::test::GameSounds sounds_{{kStatusTick, kStatusCompletionSound, kStatusUnlockSound, kStatusStudsDone,
                                    kStatusNothingSound, kStatusMenuMove, kStatusMenuChoose, kStatusBarStep,
                                    kStatusBarMissed, kStatusBarReached, 64, kStatusKitSound, kStatusGoldSound,
                                    kStatusGoldAward, kStatusLessonSound},
                                   {"PickupCoin", "Status_GoldBarDec"}};

    void SetUp() override
    {
        ASSERT_TRUE(sounds_.ok());
        savedState_ = gStatusState;
        savedConfig_ = gStatusConfig;
        savedTable_ = gStatusPageTable;
        savedFrameTime_ = Game_FrameTime;
        // The stud total the pages bank into starts empty.
        savedStuds_ = gPickupGame.sharedStuds;
        gPickupGame.sharedStuds = 0;
        for (int32_t i = 0; i < 2; ++i) {
            savedSlots_[i] = PlayerSlots[i];
            characters_[i] = std::make_unique<CharacterInstance>();
            characters_[i]->stateFlags |= kCharPlayerControlled;
            characters_[i]->typeBlock.control = &pads_[i];
            PlayerSlots[i] = characters_[i].get();
        }
        for (StatusPage& p : gGameStatusPages)
            savedRows_.push_back(p);
        gSounds.clear();
        gNamed.clear();
        gAccept = gDown = 0;
        savedFadeCurrent_ = gScreenFadeCurrent;
        savedFadeDelay_ = gScreenFadeDelay;
        savedStill_ = gStillScreen;
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();

        StatusPages_InstallHandlers(gGameStatusPages);
        StatusScreen_Configure(gGameStatusPages, StatusPages_GameConfig());
        ASSERT_TRUE(rules_.allocated());
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        if (FadeBase* fade = ScreenFade_Kind(6)) {
            fade->level = fade->rate = 0.0f;
            fade->direction = fade->justCovered = 0;
        }
        ScreenFade_ClearCurrent();
        gScreenFadeCurrent = savedFadeCurrent_;
        gScreenFadeDelay = savedFadeDelay_;
        gStillScreen = savedStill_;
        gStatusState = savedState_;
        gStatusConfig = savedConfig_;
        gStatusPageTable = savedTable_;
        Game_FrameTime = savedFrameTime_;
        gPickupGame.sharedStuds = savedStuds_;
        for (int32_t i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots_[i];
        for (size_t i = 0; i < savedRows_.size(); ++i)
            gGameStatusPages[i] = savedRows_[i];
    }
    // One frame of the screen: the draw starts a new page, the update runs it.
    void Frame()
    {
        pads_[0].requested = (gAccept ? gPadMasks[19] : 0) | (gDown ? gPadMasks[9] : 0);
        StatusHud_Draw(nullptr);
        StatusHud_Update();
        pads_[0].requested = 0;
        Listen();
    }
    // What the frame played: game sound ids into gSounds, named sounds into gNamed.
    void Listen()
    {
        for (const std::string& name : sounds_.TakeStarted()) {
            if (name.size() > 3 && name.compare(0, 3, "sfx") == 0 && std::isdigit(static_cast<unsigned char>(name[3])))
                gSounds.push_back(std::stoi(name.substr(3)));
            else
                gNamed.push_back(name);
        }
    }
    // Frames until the current page changes (or the limit); the frames run.
    int32_t RunPage(int32_t limit = 2000)
    {
        const StatusPage* page = gStatusState.current;
        int32_t frames = 0;
        while (gStatusState.current == page && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // The level 0 is the story level, 1 a plain one, of the story area; the
    // first player's studs pending and the level's target of 1000.
    void Finish(int32_t level, uint64_t studs, bool areaCompleted, uint8_t argument = 255)
    {
        StatusScreen_Begin(rules_.Finishing(level, 0, studs, 1000, areaCompleted), argument);
    }
    int32_t CurrentId() const { return gStatusState.current ? gStatusState.current->id : -99; }

    StatusState savedState_;
    StatusConfig savedConfig_;
    FadeBase* savedFadeCurrent_ = nullptr;
    int32_t savedFadeDelay_ = 0;
    StillScreenState savedStill_;
    GamePadState pads_[2];
    StatusPage* savedTable_ = nullptr;
    float savedFrameTime_ = 0.0f;
    uint64_t savedStuds_ = 0;
    CharacterInstance* savedSlots_[2] = {};
    std::unique_ptr<CharacterInstance> characters_[2];
    std::vector<StatusPage> savedRows_;
};

TEST_F(StatusPageStepsTest, StepsPlayTheirSoundsPulseSpinAndEnd)
{
    const StatusStep steps[] = {{0.5f, 297, -1, 0, 1}, {0.5f, -1, 59, 1, 0}};
    StatusPage page;
    page.id = 50;
    EXPECT_EQ(StatusPage_RunSteps(&page, steps, 2, 0.25f), 0);
    Listen();
    EXPECT_TRUE(gSounds.empty()) << "a page not started waits";
    page.state = 0;
    page.time = 0.0f;
    gStatusState.active[0] = 1;
    gStatusPageData.iconSpin = 0;
    std::vector<int32_t> ends;
    ends.push_back(StatusPage_RunSteps(&page, steps, 2, 0.125f));
    EXPECT_EQ(gStatusPageData.iconSpin, 32768) << "four turns a second: half a turn in 0.125 s";
    for (int32_t f = 0; f < 3; ++f)
        ends.push_back(StatusPage_RunSteps(&page, steps, 2, 0.125f));
    EXPECT_EQ(page.state, 1);
    ends.clear();
    for (int32_t f = 0; f < 4; ++f)
        ends.push_back(StatusPage_RunSteps(&page, steps, 2, 0.125f));
    EXPECT_EQ(ends, (std::vector<int32_t>{0, 0, 0, 1}));
    Listen();
    EXPECT_EQ(gSounds, (std::vector<int32_t>{297, 59}));
    EXPECT_EQ(gStatusPageData.iconSpin, 0) << "held at 0 outside a spinning step";
    EXPECT_FLOAT_EQ(gStatusState.rumble[0].strength, 0.6f) << "the pulse step rumbled";
    EXPECT_EQ(StatusPage_RunSteps(&page, steps, 2, 0.125f), 1) << "stays ended";
    Listen();
    EXPECT_EQ(gSounds.size(), 2u);
}

TEST_F(StatusPageStepsTest, AStoryFinishRunsCompletionStudTotalAndLeavesThroughTheContinueMenu)
{
    Finish(0, 600, false); // 13, 2, 3, 9, 12, 11, 10
    gStatusState.studWords[0] = 1234;
    gStatusState.studWords[1] = 5;
    ASSERT_EQ(CurrentId(), 13);

    // Completion: 4.5 s, sound 300 at its start and its two pulses.
    const int32_t completion = RunPage();
    EXPECT_NEAR(completion, 270, 2);
    EXPECT_EQ(gSounds, (std::vector<int32_t>{300, 300, 300}));

    // The stud bar of a missed target fills to the percentage.
    gSounds.clear();
    ASSERT_EQ(CurrentId(), 2);
    RunPage();
    EXPECT_FLOAT_EQ(gStatusState.barValue, 60.0f);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusBarStep), 30) << "every 2 % up to 60";
    EXPECT_EQ(std::count(gNamed.begin(), gNamed.end(), std::string("Status_GoldBarDec")), 6) << "5, 15 .. 55 %";
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusBarMissed), 1);

    // The stud total banks every pending stud.
    gSounds.clear();
    gNamed.clear();
    ASSERT_EQ(CurrentId(), 3);
    RunPage();
    EXPECT_EQ(Progress_StudTotal(), 1239u);
    EXPECT_EQ(gStatusState.studWords[0], 0u);
    EXPECT_FALSE(gNamed.empty());
    EXPECT_EQ(gSounds.front(), kStatusTick);
    EXPECT_EQ(gSounds.back(), kStatusStudsDone);

    // Continue menu: down moves, accept chooses, half a second later it goes.
    ASSERT_EQ(CurrentId(), 9);
    gSounds.clear();
    for (int32_t f = 0; f < 40; ++f)
        Frame();
    gDown = 1;
    Frame();
    gDown = 0;
    EXPECT_EQ(gStatusState.option, 1);
    gAccept = 1;
    Frame();
    gAccept = 0;
    EXPECT_EQ(gStatusState.chosenOption, 1);
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusMenuMove, kStatusMenuChoose}));
    RunPage();

    // The closing fade: a covering black cross-fade, started once (a second
    // start would take its level back to 0) and left once it covers the screen.
    ASSERT_EQ(CurrentId(), 12);
    Frame();
    ASSERT_EQ(ScreenFade_GetState(&gScreenFadeTable), 6);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2);
    int32_t covering = 0;
    while (CurrentId() == 12 && covering < 600) {
        EXPECT_LT(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f) << "left only once covered";
        gScreenFadeCurrent->Update();
        Frame();
        ++covering;
    }
    EXPECT_NEAR(covering, 30, 1) << "half a second at the kind's covering rate";
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
    ASSERT_EQ(CurrentId(), 11);

    // Save and return, with the game's framework: the save is asked for once
    // through the framework's save object; the page waits while the system
    // menu flow is active, then its second, and marks the screen saved.
    GameFramework* const savedFramework = gGameFramework;
    FrameworkAPIMenu::APIMenuFlow& flow = gKuboGameFramework.apiMenuFlow;
    const int32_t savedPage = flow.currentPage, savedRequested = flow.requestedPage,
                  savedOperation = flow.saveOperation, savedPending = gKuboGameFramework.save.pendingRequest;
    GUIPageHandler* const savedPointer = flow.requestedPagePointer;
    gGameFramework = &gKuboGameFramework;
    flow.currentPage = 20; // a system menu page is up
    flow.requestedPage = -1;
    flow.saveOperation = 0;
    gKuboGameFramework.save.pendingRequest = -1;
    game::test::PageStack menus{kOpenPage};
    menus.Open({kOpenPage});
    for (int32_t f = 0; f < 120; ++f)
        Frame();
    EXPECT_EQ(flow.saveOperation, 3) << "a save of kind 3";
    EXPECT_EQ(gKuboGameFramework.save.pendingRequest, 0);
    EXPECT_NE(flow.requestedPage, -1) << "the save's page is asked for";
    EXPECT_TRUE(menus.Pages().empty()) << "the menus popped";
    EXPECT_EQ(StatusScreen_GetMode(), 0);
    EXPECT_EQ(CurrentId(), 11) << "held while the menus are busy";
    flow.saveOperation = 0;
    flow.currentPage = 0;
    EXPECT_NEAR(RunPage(), 61, 1) << "then its one-second duration";
    EXPECT_EQ(flow.saveOperation, 0) << "asked once";
    EXPECT_TRUE(gStatusState.flags & kStatusSaved);
    flow.currentPage = savedPage;
    flow.requestedPage = savedRequested;
    flow.requestedPagePointer = savedPointer;
    flow.saveOperation = savedOperation;
    gKuboGameFramework.save.pendingRequest = savedPending;
    gGameFramework = savedFramework;

    // The leave timer, last of the sequence, loads the state's next level, once.
    ASSERT_EQ(CurrentId(), 10);
    EXPECT_EQ(gStatusState.next, nullptr);
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount, savedIndex = gCurrentLevelIndex, savedChange = gLevelChangePending;
    const LevelSelectionState savedSelection = gLevelSelection;
    const uint8_t savedLoading = gGameLoading;
    LevelRecord levels[2];
    levels[0].index = 0;
    levels[1].index = 1;
    gLevels = levels;
    gLevelCount = 2;
    gStatusState.nextLevel = 1;
    gCurrentLevelIndex = -1;
    gLevelChangePending = 0;
    gStillScreen = StillScreenState{};
    int32_t changes = 0;
    for (int32_t f = 0; f < 30; ++f) {
        Frame();
        changes += gLevelChangePending;
        gLevelChangePending = 0;
    }
    EXPECT_EQ(changes, 1) << "once";
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_EQ(gStillScreen.requested, 1) << "under a still";
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gCurrentLevelIndex = savedIndex;
    gLevelChangePending = savedChange;
    gLevelSelection = savedSelection;
    gGameLoading = savedLoading;
}

TEST_F(StatusPageStepsTest, AcceptOnTheStudTotalBanksEverythingAtOnce)
{
    Finish(1, 10, true); // 3, 9, 12, 11, 10
    gStatusState.studWords[0] = 500;
    ASSERT_EQ(CurrentId(), 3);
    Frame();
    gAccept = 1;
    Frame();
    EXPECT_EQ(Progress_StudTotal(), 500u);
    EXPECT_EQ(CurrentId(), 9);
}

TEST_F(StatusPageStepsTest, AReachedTargetFillsToAHundredThenAwards)
{
    Finish(0, 1000, true); // the target rewarded now: 1, 3, 9, 12, 11, 10
    ASSERT_EQ(CurrentId(), 1);
    EXPECT_TRUE(gStatusState.flags & kStatusTargetReached);
    RunPage();
    EXPECT_FLOAT_EQ(gStatusState.barValue, 100.0f);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusBarReached), 1);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusUnlockSound), 1) << "the award step";
    EXPECT_EQ(CurrentId(), 3);

    // Just short of the target the bar stops at 99.
    gStatusState.barValue = 0.0f;
    gStatusState.flags &= ~kStatusTargetReached;
    gStatusState.percentage = 99.6f;
    StatusPage bar = gGameStatusPages[6];
    bar.state = 4;
    bar.enteredStep = 4;
    bar.duration = 3.0f;
    for (int32_t f = 0; f < 200; ++f)
        bar.update(&bar, &gStatusState, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(gStatusState.barValue, 99.0f);
}

TEST_F(StatusPageStepsTest, TheIconGridFadesWithTheScreenAndStartsTheCurrentPage)
{
    struct Case {
        float fade, opacity;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 0.25f}, {0.25f, 0.25f + 0.75f * 0.70710678f}, {-3.0f, 0.0f},
                 {-1.5f, 0.70710678f}, {-0.0001f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(StatusPages_IconOpacity(c.fade), c.opacity, 1e-4f) << c.fade;

    StatusScreen_Begin(nullptr, 255);
    gStatusState.previous = gStatusState.current;
    ASSERT_EQ(gStatusState.current->state, -1);
    StatusPages_DrawIconGrid();
    EXPECT_EQ(gStatusState.current->state, 0);
    EXPECT_EQ(gStatusState.previous, nullptr);
}

TEST_F(StatusPageStepsTest, SaveAndReturnWithoutAFrameworkAsksNothingAndWaitsOnlyItsDuration)
{
    GameFramework* const saved = gGameFramework;
    gGameFramework = nullptr;
    StatusPage* page = StatusScreen_FindPage(gGameStatusPages, 11);
    ASSERT_NE(page, nullptr);
    StatusScreen_ResetPage(page);
    page->state = 0;
    StatusState state;
    page->update(page, &state, 0.0f); // nothing to ask
    EXPECT_EQ(page->state, 1);
    page->update(page, &state, 0.0f);
    EXPECT_EQ(page->state, 2) << "no menu flow holds it";
    gGameFramework = saved;
}

TEST_F(StatusPageStepsTest, UnlockKitAndGoldBrickPagesTakeWhatTheyShow)
{
    // One character waits in the progress record's pending list.
    const GameRewards keptRewards = gGameRewards;
    gGameRewards.pendingUnlocks[0] = 12;
    gGameRewards.pendingUnlocks[1] = gGameRewards.pendingUnlocks[2] = -1;
    // The unlock goes into the save data, its prompt into the hints.
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    UnlockPrompts prompts;
    gGameRewards.goldBricks = 5;
    Finish(1, 0, true, 37); // 37, 11, 10
    gGameRewards.goldBricks = 6;

    ASSERT_EQ(CurrentId(), 37);
    RunPage();
    EXPECT_EQ(gGameRewards.pendingUnlocks[0], -1) << "the pending character taken off the list";
    EXPECT_TRUE(SaveData_CharacterUnlocked(12));
    EXPECT_EQ(gStatusState.unlockedCharacter, 12);
    ASSERT_NE(gHints.current, nullptr);
    EXPECT_EQ(gHints.current->id, kStatusPromptUnlock);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusUnlockSound), 1);

    EXPECT_EQ(CurrentId(), 11);

    // Levels and areas keep no kit bits: none counted, no award.
    Finish(1, 0, true, 38); // 38, 11, 10
    ASSERT_EQ(CurrentId(), 38);
    gSounds.clear();
    bool noted = false;
    int32_t kitFrames = 0;
    while (CurrentId() == 38 && kitFrames < 2000) {
        Frame();
        ++kitFrames;
        noted = noted || gStatusState.awardPage != nullptr;
    }
    EXPECT_FALSE(noted);
    EXPECT_NEAR(kitFrames, 211, 2) << "0.5, 0.5, 0.5, the sound step, 0.5, 1.0 and 0.5 s: no kit steps";
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusTick, kStatusKitSound, kStatusKitSound}));

    EXPECT_EQ(CurrentId(), 11);

    // Gold bricks: ticks, the award, a last sound, in that order; the count's
    // big pop text sounds its own two as it pops up.
    gGameRewards.goldBricks = 5;
    Finish(1, 0, true, 19); // 19, 11, 10
    gGameRewards.goldBricks = 6;
    ASSERT_EQ(CurrentId(), 19);
    gSounds.clear();
    RunPage();
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusTick, kStatusGoldSound, kStatusBarReached, kStatusUnlockSound,
                                             kStatusGoldAward, kStatusUnlockSound, kStatusKitSound}));
    EXPECT_EQ(CurrentId(), 11);

    // Accept leaves the kit and the gold-brick pages at once: no counter holds it.
    for (int32_t code : {38, 19}) {
        Finish(1, 0, true, static_cast<uint8_t>(code));
        ASSERT_EQ(CurrentId(), code);
        Frame();
        StatusPage* page = gStatusState.current;
        page->input(page, &gStatusState);
        EXPECT_EQ(CurrentId(), 11) << code;
    }
    gGameRewards = keptRewards;
}

TEST_F(StatusPageStepsTest, TheLessonPagePopsTheMenusAtItsEnd)
{
    // A page open on the real menu stack shows when the menus are popped.
    game::test::PageStack menus{kOpenPage};
    menus.Open({kOpenPage});
    StatusScreen_Begin(nullptr, 36); // 35, 19, 11, 10
    ASSERT_EQ(CurrentId(), 35);
    int32_t frames = 0;
    while (CurrentId() == 35 && frames < 2000) {
        EXPECT_FALSE(menus.Pages().empty()) << "the menus stay through the steps";
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 135, 2) << "2.25 s of steps";
    EXPECT_TRUE(menus.Pages().empty()) << "then the menus popped";
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusTick, kStatusBarReached, kStatusLessonSound, kStatusUnlockSound}));
    EXPECT_EQ(CurrentId(), 19);
}

struct Boxed {
    std::string text;
    float x, y, size;
    uint8_t r, g, b, a;
};
// What the status screen printed, read back from the real printer, each run where it was asked for as
// the screen's centred boxes two wide.
std::vector<Boxed> BoxedRuns(const hudtest::PanelPrints& prints)
{
    std::vector<Boxed> out;
    for (const hudtest::Printed& p : prints.All()) {
        const hudtest::PanelPrints::Given g = hudtest::PanelPrints::PlaceBox(p, GUITextAlign::kTop, 2.0f);
        out.push_back({p.text, g.x, g.y, g.scale, p.r, p.g, p.b, p.a});
    }
    return out;
}

TEST_F(StatusPageStepsTest, PagesShowTheirTitlesOnlyWhileCurrentAndTheClosingLinesStack)
{
    hudtest::PanelPrints prints;
    std::vector<Boxed> boxed;
    Finish(1, 0, false); // 13, 9, 12, 11, 10
    gStatusState.studWords[0] = 77;
    StatusHud_Draw(nullptr);
    boxed = BoxedRuns(prints);
    ASSERT_EQ(boxed.size(), 2u) << "the completion page: its title and the free-play line; no other page";
    EXPECT_EQ(boxed[0].text, GameText_Get(kTextLevelComplete));
    EXPECT_GT(boxed[0].y, boxed[1].y);

    // The stud total shows each active player's pending studs.
    prints.Clear();
    StatusPage* studs = StatusScreen_FindPage(gGameStatusPages, 3);
    studs->draw(studs, &gStatusState, 1);
    boxed = BoxedRuns(prints);
    ASSERT_EQ(boxed.size(), 3u);
    EXPECT_EQ(boxed[1].text, "77");
    EXPECT_EQ(boxed[2].text, "0");

    prints.Clear();
    StatusOptions options;
    options.ids[0] = kStatusOptionContinueStory;
    options.ids[1] = kStatusOptionFinalLocked;
    options.locked[1] = 1;
    options.count = 2;
    StatusScreen_DrawOptions(&options, 0, 1.0f);
    boxed = BoxedRuns(prints);
    ASSERT_EQ(boxed.size(), 2u);
    EXPECT_NEAR(boxed[0].y, 0.1f, 1e-4f);
    EXPECT_NEAR(boxed[1].y, -0.1f, 1e-4f);
    EXPECT_NEAR(boxed[0].size, 0.7f, 1e-4f);
    EXPECT_EQ(boxed[0].b, 0x00) << "the selected line in the highlight colour";
    EXPECT_EQ(boxed[1].r, 0xFF) << "a locked line in red";
    EXPECT_EQ(boxed[1].g, 0x20);
    EXPECT_EQ(boxed[0].a, 128);
    prints.Clear();
    options.lowered = 1;
    options.locked[1] = 0;
    StatusScreen_DrawOptions(&options, 1, 0.5f);
    boxed = BoxedRuns(prints);
    ASSERT_EQ(boxed.size(), 2u);
    EXPECT_NEAR(boxed[0].y, 0.49f, 1e-4f);
    EXPECT_EQ(boxed[0].r, 0xA0) << "the line not selected is dimmer";
    EXPECT_EQ(boxed[1].b, 0x00);
    EXPECT_EQ(boxed[1].a, 64);

    // No closing lines are given per area kind: the continue menu prints none.
    prints.Clear();
    StatusPage* menu = StatusScreen_FindPage(gGameStatusPages, 9);
    gStatusState.option = 1;
    menu->draw(menu, &gStatusState, 1);
    EXPECT_TRUE(BoxedRuns(prints).empty());
    menu->draw(menu, &gStatusState, 0);
    EXPECT_TRUE(BoxedRuns(prints).empty());

    prints.Clear();
    StatusScreen_PrintCount(3, 7, 0.2f, 0.3f, 0, 0.5f, kStatusWhite);
    boxed = BoxedRuns(prints);
    ASSERT_EQ(boxed.size(), 1u);
    EXPECT_EQ(boxed[0].text, "3/7");
}

} // namespace

namespace {

// The unlock page on the game's own save data and hint system: the taken
// character is unlocked in the save and its prompt becomes the hint shown.
TEST_F(StatusPageStepsTest, TheUnlockPageUnlocksTheCharacterInTheSaveAndShowsTheUnlockPrompt)
{
    const GameRewards keptRewards = gGameRewards;
    gGameRewards.pendingUnlocks[0] = 12;
    gGameRewards.pendingUnlocks[1] = 13;
    gGameRewards.pendingUnlocks[2] = -1;
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    UnlockPrompts prompts;
    Finish(1, 0, true, 37); // 37, 11, 10
    ASSERT_EQ(CurrentId(), 37);
    EXPECT_FALSE(SaveData_CharacterUnlocked(12));
    RunPage();
    EXPECT_TRUE(SaveData_CharacterUnlocked(12));
    EXPECT_FALSE(SaveData_CharacterUnlocked(13)) << "one a page";
    EXPECT_EQ(gGameRewards.pendingUnlocks[0], 13) << "the next one waits first in the list";
    ASSERT_NE(gHints.current, nullptr);
    EXPECT_EQ(gHints.current->id, kStatusPromptUnlock);
    gGameRewards = keptRewards;
}

} // namespace
