#include "game/hud/StatusPageSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/hud/Hints.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "gameapi/framework/GameFramework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kOpenPage = 200; // a page of the test's own on the menu stack

std::vector<int32_t> gSounds;
std::vector<std::string> gNamed;
int32_t gAccept, gDown;
int32_t gFadeStarts;
float gFade;
std::vector<int32_t> gChosen;
StatusResults gResults;

// The game's hint system with the unlock prompt as its one hint; the hints
// come back when it goes.
class UnlockPrompts {
public:
    UnlockPrompts() : kept_(gHints)
    {
        gHints = HintSystem{};
        static const HintPromptRow kRows[] = {{kStatusPromptUnlock, "PROMPT_55", NoCondition, 1}};
        uint8_t* cursor = arena_.data();
        Hint_BuildRecords(&cursor, 2, kRows);
        Hint_Setup(nullptr, doneBits_, 2);
    }
    ~UnlockPrompts() { gHints = kept_; }
    UnlockPrompts(const UnlockPrompts&) = delete;
    UnlockPrompts& operator=(const UnlockPrompts&) = delete;

private:
    static int32_t NoCondition(HintRecord*) { return 0; }
    const HintSystem kept_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(4096, 0);
    uint32_t doneBits_[2] = {};
};

class StatusPageStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedState_ = gStatusState;
        savedGame_ = gStatusGame;
        savedPages_ = gStatusPageServices;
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
            PlayerSlots[i] = characters_[i].get();
        }
        for (StatusPage& p : gGameStatusPages)
            savedRows_.push_back(p);
        gSounds.clear();
        gNamed.clear();
        gAccept = gDown = 0;
        gFadeStarts = 0;
        gFade = 0.0f;
        gChosen.clear();
        gResults = StatusResults{};

        StatusPages_InstallHandlers(gGameStatusPages);
        StatusScreen_Configure(gGameStatusPages, StatusPages_GameConfig());
        gStatusGame = StatusGameServices{};
        gStatusGame.results = [](const void*, StatusState* state, StatusResults* out) {
            const uint8_t argument = out->argument;
            *out = gResults;
            out->argument = argument;
            state->studTarget = 1000.0f;
            state->studCount = gResults.studCount;
        };
        gStatusGame.pressed = [](int32_t player, int32_t button) { return player == 0 && button == 0 ? gAccept : 0; };
        gStatusPageServices = StatusPageServices{};
        gStatusPageServices.playSound = [](int32_t id) { gSounds.push_back(id); };
        gStatusPageServices.playNamed = [](const char* name) { gNamed.push_back(name); };
        gStatusPageServices.pressed = [](int32_t player, int32_t button) {
            return player == 0 && button == 1 ? gDown : 0;
        };
        gStatusPageServices.startFade = [] { ++gFadeStarts; };
        gStatusPageServices.fadeLevel = [] { return gFade; };
        gStatusPageServices.chooseNextLevel = [](int32_t option) { gChosen.push_back(option); };
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        gStatusState = savedState_;
        gStatusGame = savedGame_;
        gStatusPageServices = savedPages_;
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
        StatusHud_Draw(nullptr);
        StatusHud_Update();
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
    int32_t CurrentId() const { return gStatusState.current ? gStatusState.current->id : -99; }

    StatusState savedState_;
    StatusGameServices savedGame_;
    StatusPageServices savedPages_;
    StatusConfig savedConfig_;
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
    EXPECT_EQ(gSounds, (std::vector<int32_t>{297, 59}));
    EXPECT_EQ(gStatusPageData.iconSpin, 0) << "held at 0 outside a spinning step";
    EXPECT_FLOAT_EQ(gStatusState.rumble[0].strength, 0.6f) << "the pulse step rumbled";
    EXPECT_EQ(StatusPage_RunSteps(&page, steps, 2, 0.125f), 1) << "stays ended";
    EXPECT_EQ(gSounds.size(), 2u);
}

TEST_F(StatusPageStepsTest, AStoryFinishRunsCompletionStudTotalAndLeavesThroughTheContinueMenu)
{
    gResults.firstCompletion = true;
    gResults.storyLevel = true;
    gResults.studCount = 600.0f;
    StatusScreen_Begin(nullptr, 255);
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

    // The closing fade is started once and left once the screen is covered.
    ASSERT_EQ(CurrentId(), 12);
    for (int32_t f = 0; f < 10; ++f)
        Frame();
    EXPECT_EQ(gFadeStarts, 1);
    EXPECT_EQ(CurrentId(), 12);
    gFade = 1.0f;
    Frame();
    EXPECT_EQ(CurrentId(), 11);

    // Save and return: the save is asked for once; the page waits for the
    // menus, then its second, and marks the screen saved.
    static int32_t saves, requests, busy;
    saves = requests = 0;
    busy = 1;
    gStatusPageServices.saveGame = [] { ++saves; };
    gStatusPageServices.requestSave = [] { ++requests; };
    gStatusPageServices.menuBusy = [] { return busy; };
    game::test::PageStack menus{kOpenPage};
    menus.Open({kOpenPage});
    for (int32_t f = 0; f < 120; ++f)
        Frame();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(menus.Pages().empty()) << "the menus popped";
    EXPECT_EQ(StatusScreen_GetMode(), 0);
    EXPECT_EQ(CurrentId(), 11) << "held while the menus are busy";
    busy = 0;
    EXPECT_NEAR(RunPage(), 61, 1) << "then its one-second duration";
    EXPECT_TRUE(gStatusState.flags & kStatusSaved);
    ASSERT_EQ(CurrentId(), 10);
    EXPECT_EQ(gStatusState.next, nullptr);
    for (int32_t f = 0; f < 30; ++f)
        Frame();
    EXPECT_EQ(gChosen, (std::vector<int32_t>{1})) << "once, with the continue menu's choice";
}

TEST_F(StatusPageStepsTest, AcceptOnTheStudTotalBanksEverythingAtOnce)
{
    gResults.studCount = 10.0f; // 3, 9, 12, 11, 10
    StatusScreen_Begin(nullptr, 255);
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
    gResults.storyLevel = true;
    gResults.targetRewarded = true;
    gResults.studCount = 1000.0f; // 1, 3, 9, 12, 11, 10
    StatusScreen_Begin(nullptr, 255);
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

    static std::vector<std::vector<float>> drawn;
    drawn.clear();
    gStatusPageServices.drawIcon = [](int32_t icon, const float* at, uint16_t yaw, float) {
        drawn.push_back({float(icon), at[0], at[1], at[2], float(yaw)});
        return 1;
    };
    StatusScreen_Begin(nullptr, 255);
    gStatusState.previous = gStatusState.current;
    StatusPages_DrawIconGrid();
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[4], (std::vector<float>{4.0f, 2.3f, -2.3f, 0.88f, 49152.0f}));
    EXPECT_EQ(drawn[8][1], 4.6f);
    EXPECT_EQ(gStatusState.current->state, 0);
    EXPECT_EQ(gStatusState.previous, nullptr);
}

TEST_F(StatusPageStepsTest, TheDefaultSaveServicesReachTheFrameworkOnlyWhenThereIsOne)
{
    GameFramework* const saved = gGameFramework;
    gGameFramework = nullptr;
    const StatusPageServices defaults = StatusPageServices_Defaults();
    ASSERT_NE(defaults.requestSave, nullptr);
    defaults.requestSave(); // nothing to ask
    EXPECT_EQ(defaults.menuBusy(), 0);
    gGameFramework = saved;
}

TEST_F(StatusPageStepsTest, UnlockKitAndGoldBrickPagesTakeWhatTheyShow)
{
    static int32_t unlocks, counter;
    static uint32_t stored;
    unlocks = 0;
    stored = 0;
    counter = 70;
    gStatusPageServices.takeUnlock = [] { return unlocks++ == 0 ? 12 : -1; };
    // The unlock goes into the save data, its prompt into the hints.
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    UnlockPrompts prompts;
    const GameRewards keptRewards = gGameRewards;
    gGameRewards.goldBricks = 5;
    gStatusPageServices.levelKits = [] { return 0x13u; }; // only the low four bits count
    gStatusPageServices.areaKits = [] { return 0x4u; };
    gStatusPageServices.storeKits = [](uint32_t kits) { stored = kits; };
    gStatusPageServices.goldBrickCounter = [] { return counter; };
    gResults.extrasCollected = 1;
    gResults.kitCollected = true;
    gResults.goldBrickGained = true; // 37, 38, 19, 9, 12, 11, 10
    StatusScreen_Begin(nullptr, 255);
    gGameRewards.goldBricks = 6;

    ASSERT_EQ(CurrentId(), 37);
    RunPage();
    EXPECT_EQ(unlocks, 1) << "one pending character taken";
    EXPECT_TRUE(SaveData_CharacterUnlocked(12));
    EXPECT_EQ(gStatusState.unlockedCharacter, 12);
    ASSERT_NE(gHints.current, nullptr);
    EXPECT_EQ(gHints.current->id, kStatusPromptUnlock);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusUnlockSound), 1);

    // Three kits counted (two of the level's, one the area held): no award.
    ASSERT_EQ(CurrentId(), 38);
    gSounds.clear();
    bool noted = false;
    while (CurrentId() == 38) {
        Frame();
        noted = noted || gStatusState.awardPage != nullptr;
    }
    EXPECT_FALSE(noted);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusTick), 4) << "the lead tick and one a kit";
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), kStatusKitSound), 2);
    EXPECT_EQ(stored, 0x7u);

    // Gold bricks: the accept waits while the save's counter is busy.
    ASSERT_EQ(CurrentId(), 19);
    gSounds.clear();
    gAccept = 1;
    for (int32_t f = 0; f < 10; ++f)
        Frame();
    EXPECT_EQ(CurrentId(), 19);
    gAccept = 0;
    RunPage();
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusTick, kStatusGoldSound, kStatusGoldAward, kStatusUnlockSound,
                                             kStatusKitSound}));
    EXPECT_EQ(CurrentId(), 9);

    // All four kits: the award icon is noted through its step.
    gStatusPageServices.areaKits = [] { return 0xCu; };
    gResults = StatusResults{};
    gResults.kitCollected = true;
    StatusScreen_Begin(nullptr, 255);
    ASSERT_EQ(CurrentId(), 38);
    int32_t notedFrames = 0;
    while (CurrentId() == 38) {
        Frame();
        notedFrames += gStatusState.awardPage != nullptr ? 1 : 0;
    }
    EXPECT_NEAR(notedFrames, 120, 2) << "two seconds of award";
    EXPECT_EQ(stored, 0xFu);
    gGameRewards = keptRewards;
}

TEST_F(StatusPageStepsTest, TheLessonPageRebuildsTheWheelsAndPopsTheMenusAtItsEnd)
{
    static std::vector<std::string> calls;
    calls.clear();
    // A page open on the real menu stack shows when the menus are popped.
    game::test::PageStack menus{kOpenPage};
    menus.Open({kOpenPage});
    static const game::test::PageStack* sMenus;
    sMenus = &menus;
    gStatusPageServices.rebuildWheels = [] { calls.push_back(sMenus->Pages().empty() ? "menus gone" : "wheels"); };
    gStatusPageServices.recomputeSpells = [] { calls.push_back(sMenus->Pages().empty() ? "menus gone" : "spells"); };
    StatusScreen_Begin(nullptr, 36); // 35, 19, 11, 10
    ASSERT_EQ(CurrentId(), 35);
    EXPECT_NEAR(RunPage(), 135, 2) << "2.25 s of steps";
    EXPECT_EQ(calls, (std::vector<std::string>{"wheels", "spells"}));
    EXPECT_TRUE(menus.Pages().empty()) << "then the menus popped";
    EXPECT_EQ(gSounds, (std::vector<int32_t>{kStatusTick, kStatusBarReached, kStatusLessonSound, kStatusUnlockSound}));
    EXPECT_EQ(CurrentId(), 19);
}

struct Boxed {
    std::string text;
    float x, y, size;
    uint8_t r, g, b, a;
};
std::vector<Boxed> gBoxed;

TEST_F(StatusPageStepsTest, PagesShowTheirTitlesOnlyWhileCurrentAndTheClosingLinesStack)
{
    const PanelServices savedPanel = gPanelServices;
    gBoxed.clear();
    gPanelServices.printBox = [](const char* text, float x, float y, float, float size, float, float, uint32_t,
                                 uint8_t r, uint8_t g, uint8_t b, float, int32_t, uint8_t a) {
        gBoxed.push_back({text, x, y, size, r, g, b, a});
    };
    gPanelServices.printAlpha = [](const char* text, float x, float y, float, float size, float, float, uint32_t,
                                   uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        gBoxed.push_back({text, x, y, size, r, g, b, a});
    };
    gResults.firstCompletion = true; // 13, 9, 12, 11, 10
    StatusScreen_Begin(nullptr, 255);
    gStatusState.studWords[0] = 77;
    StatusHud_Draw(nullptr);
    ASSERT_EQ(gBoxed.size(), 2u) << "the completion page: its title and the free-play line; no other page";
    EXPECT_EQ(gBoxed[0].text, GameText_Get(kTextLevelComplete));
    EXPECT_GT(gBoxed[0].y, gBoxed[1].y);

    // The stud total shows each active player's pending studs.
    gBoxed.clear();
    StatusPage* studs = StatusScreen_FindPage(gGameStatusPages, 3);
    studs->draw(studs, &gStatusState, 1);
    ASSERT_EQ(gBoxed.size(), 3u);
    EXPECT_EQ(gBoxed[1].text, "77");
    EXPECT_EQ(gBoxed[2].text, "0");

    gBoxed.clear();
    StatusOptions options;
    options.ids[0] = kStatusOptionContinueStory;
    options.ids[1] = kStatusOptionFinalLocked;
    options.locked[1] = 1;
    options.count = 2;
    StatusScreen_DrawOptions(&options, 0, 1.0f);
    ASSERT_EQ(gBoxed.size(), 2u);
    EXPECT_FLOAT_EQ(gBoxed[0].y, 0.1f);
    EXPECT_FLOAT_EQ(gBoxed[1].y, -0.1f);
    EXPECT_FLOAT_EQ(gBoxed[0].size, 0.7f);
    EXPECT_EQ(gBoxed[0].b, 0x00) << "the selected line in the highlight colour";
    EXPECT_EQ(gBoxed[1].r, 0xFF) << "a locked line in red";
    EXPECT_EQ(gBoxed[1].g, 0x20);
    EXPECT_EQ(gBoxed[0].a, 128);
    gBoxed.clear();
    options.lowered = 1;
    options.locked[1] = 0;
    StatusScreen_DrawOptions(&options, 1, 0.5f);
    EXPECT_FLOAT_EQ(gBoxed[0].y, 0.49f);
    EXPECT_EQ(gBoxed[0].r, 0xA0) << "the line not selected is dimmer";
    EXPECT_EQ(gBoxed[1].b, 0x00);
    EXPECT_EQ(gBoxed[1].a, 64);

    // The continue menu prints the lines the game gives for the finished area.
    gBoxed.clear();
    gStatusPageServices.closingOptions = [](const StatusState*, StatusOptions* out) {
        out->ids[0] = kStatusOptionContinueStory;
        out->ids[1] = kStatusOptionQuitToHub;
        out->count = 2;
    };
    StatusPage* menu = StatusScreen_FindPage(gGameStatusPages, 9);
    gStatusState.option = 1;
    menu->draw(menu, &gStatusState, 1);
    ASSERT_EQ(gBoxed.size(), 2u);
    EXPECT_EQ(gBoxed[1].b, 0x00) << "the second line selected";
    gBoxed.clear();
    menu->draw(menu, &gStatusState, 0);
    EXPECT_TRUE(gBoxed.empty());

    gBoxed.clear();
    StatusScreen_PrintCount(3, 7, 0.2f, 0.3f, 0, 0.5f, kStatusWhite);
    ASSERT_EQ(gBoxed.size(), 1u);
    EXPECT_EQ(gBoxed[0].text, "3/7");
    gPanelServices = savedPanel;
}

} // namespace

namespace {

// The unlock page on the game's own save data and hint system: the taken
// character is unlocked in the save and its prompt becomes the hint shown.
TEST_F(StatusPageStepsTest, TheUnlockPageUnlocksTheCharacterInTheSaveAndShowsTheUnlockPrompt)
{
    static int32_t unlocks;
    unlocks = 0;
    gStatusPageServices.takeUnlock = [] { return unlocks++ == 0 ? 12 : -1; };
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    UnlockPrompts prompts;
    gResults.extrasCollected = 1;
    StatusScreen_Begin(nullptr, 255);
    ASSERT_EQ(CurrentId(), 37);
    EXPECT_FALSE(SaveData_CharacterUnlocked(12));
    RunPage();
    EXPECT_TRUE(SaveData_CharacterUnlocked(12));
    EXPECT_FALSE(SaveData_CharacterUnlocked(13));
    ASSERT_NE(gHints.current, nullptr);
    EXPECT_EQ(gHints.current->id, kStatusPromptUnlock);
}

} // namespace
