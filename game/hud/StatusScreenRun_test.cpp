/*
 * Drives the running status screen from begin to closing with a table of recording pages, whose
 * handlers append to shared logs, so the tests compare strings such as "input 13" instead of
 * pixels. The base fixture saves the globals the screen works on, sets up two players with their
 * own pads, and puts the globals back afterwards. A test calls Begin to build the page sequence,
 * then steps it with the update, the draw and the advance, and reads the logs and gStatusState.
 * The derived fixture adds a world-text pool, so that bursting pieces can send real studs.
 */
#include "game/hud/StatusScreenRun.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hud/HudSteps.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/levels/LevelSelection.h"
#include "game/progress/Completion.h"
#include "game/progress/SaveData.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/pickups/CrestIcons.h"
#include "game/hud/StatusRules.h"
#include "game/hud/StatusRulesTestSupport_test.h"
#include "game/pickups/StudValues.h"
#include "gameapi/sound/SoundInterface.h"


#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three logs are globals because the page handlers and the rumble entry are plain functions
// with no fixture to reach. They outlive a test, so SetUp clears them, and a test clears them
// again before a step it wants to see alone.
std::vector<std::string> gCalls;
std::vector<float> gUpdateDts;
// What the players' pads are told, through the engine's rumble entry (no pad motor here).
struct Vibration {
    const RyPadRecord* pad;
    int32_t level;
    float strength;
};
std::vector<Vibration> gVibrations;
// Keeps the pad pointer itself, so a test can tell by address which player's pad was addressed.
// The level is the 0..255 value of the envelope and the strength is the one the envelope was
// started with.
void RecordRumble(RyPadRecord* pad, float, int32_t level, int32_t, float strength)
{
    gVibrations.push_back({pad, level, strength});
}

// Marks the entry with " current" when the screen passes a nonzero flag, which lets one log show
// both which pages were drawn and which of them was the current one.
void PageDraw(StatusPage* page, StatusState*, int32_t current)
{
    gCalls.push_back("draw " + std::to_string(page->id) + (current ? " current" : ""));
}
// The frame time goes to a list of its own, so the call order can be compared as text while the
// time handed to the page is checked separately.
void PageUpdate(StatusPage* page, StatusState*, float dt)
{
    gCalls.push_back("update " + std::to_string(page->id));
    gUpdateDts.push_back(dt);
}
void PageInput(StatusPage* page, StatusState*) { gCalls.push_back("input " + std::to_string(page->id)); }

StatusPage Row(int32_t id)
{
    StatusPage p;
    p.id = id;
    p.draw = PageDraw;
    p.update = PageUpdate;
    p.input = PageInput;
    return p;
}

class StatusScreenRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved whole by value, before anything below writes to them. TearDown copies them back,
        // so a test may change any field of these globals without restoring it itself.
        savedState_ = gStatusState;
        savedConfig_ = gStatusConfig;
        savedTable_ = gStatusPageTable;
        savedFrameTime_ = Game_FrameTime;
        savedSums_ = gCompletionSums;
        savedTotals_ = gCompletion;
        savedLevelIndex_ = gCurrentLevelIndex;
        savedPending_ = gLevelChangePending;
        savedSelection_ = gLevelSelection;
        for (int32_t i = 0; i < 2; ++i) {
            savedSlots_[i] = PlayerSlots[i];
            characters_[i] = std::make_unique<CharacterInstance>();
            characters_[i]->typeId = static_cast<int16_t>(40 + i);
            // Links each player to a pad of the fixture: the character leads to the GamePadState
            // whose requested bits a test sets, and that leads to the engine record RecordRumble
            // gets. The ids 40 and 41 are what the character and icon checks expect.
            characters_[i]->typeBlock.control = &pads_[i];
            pads_[i].engineRecord = &padRecords_[i];
            PlayerSlots[i] = characters_[i].get();
        }
        characters_[0]->stateFlags |= kCharPlayerControlled; // the second is a companion
        gCalls.clear();
        gUpdateDts.clear();
        gVibrations.clear();

        // The pages the sequence of a story level's first finish asks for
        // (13, 2, 3, 9, 12, 11, 10), less 2 and 12, which no record carries here.
        for (int32_t id : {13, 3, 9, 11, 10})
            table_.push_back(Row(id));
        // The row with id -1 ends the table, as the page lookup has no count to go by. The rows
        // must all be in place before the table is configured: the screen keeps pointers into the
        // vector, and a later push_back could move its storage.
        table_.push_back(Row(-1));
        StatusConfig config;
        config.pageData = &pageData_;
        StatusScreen_Configure(table_.data(), config);
        ASSERT_TRUE(rules_.allocated());

        savedRumble_ = gPadRumble;
        gPadRumble = RecordRumble;
        Game_FrameTime = 0.25f;
    }
    void TearDown() override
    {
        Game_SetLoading(0); // a level change asked the running load to stop
        gStatusState = savedState_;
        gPadRumble = savedRumble_;
        gStatusConfig = savedConfig_;
        gStatusPageTable = savedTable_;
        Game_FrameTime = savedFrameTime_;
        gCompletionSums = savedSums_;
        gCompletion = savedTotals_;
        gCurrentLevelIndex = savedLevelIndex_;
        gLevelChangePending = savedPending_;
        gLevelSelection = savedSelection_;
        for (int32_t i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    // The game rules' begin for the first finish of the story level in the
    // story area, 120 studs of a 200 target pending: 13, 2, 3, 9, 12, 11, 10.
    void Begin(uint8_t argument = 255)
    {
        StatusScreen_Begin(rules_.Finishing(0, 0, 120, 200, false), argument);
    }
    // Draw starts the current page, after which it may be left.
    void StartAndAdvance()
    {
        // The draw is what starts a page, taking its state from -1 to 0. Without it the advance
        // would refuse to leave the page and would raise the continue flag instead.
        StatusHud_Draw(nullptr);
        StatusScreen_Advance(&gStatusState);
    }
    int32_t CurrentId() const { return gStatusState.current ? gStatusState.current->id : -99; }

    StatusState savedState_;
    StatusConfig savedConfig_;
    StatusPage* savedTable_ = nullptr;
    float savedFrameTime_ = 0.0f;
    hubtest::DrawnIcons icons_{64}; // the players' icons, read back as the real icon draw gives them
    // A marker written into the collection's sums before a step. If it is still there afterwards,
    // the step did not recount them.
    static constexpr uint32_t kUncounted = 0xDEADu;
    CompletionSums savedSums_;
    CompletionTotals savedTotals_;
    int32_t savedLevelIndex_ = -1;
    uint8_t savedPending_ = 0;
    LevelSelectionState savedSelection_;
    CharacterInstance* savedSlots_[2] = {};
    std::unique_ptr<CharacterInstance> characters_[2];
    GamePadState pads_[2];
    RyPadRecord padRecords_[2];
    PadRumbleEntry savedRumble_ = nullptr;
    std::vector<StatusPage> table_;
    StatusPageData pageData_;
    StatusRulesWorld rules_;
};

TEST_F(StatusScreenRunTest, TheBeginFillsThePlayersAndWalksTheSequenceSkippingCodesNoPageCarries)
{
    Begin();
    const StatusState& s = gStatusState;
    EXPECT_EQ(s.playerCount, 2);
    EXPECT_EQ(s.character[0], 40);
    EXPECT_EQ(s.character[1], 41);
    EXPECT_EQ(s.active[0], 1);
    EXPECT_EQ(s.active[1], 0) << "a companion";
    EXPECT_EQ(s.flags & (kStatusNormalEnd | kStatusBeginning), kStatusNormalEnd);
    // 120 studs of a target of 200 give 120 / 200 = 60 percent.
    EXPECT_FLOAT_EQ(s.percentage, 60.0f);
    EXPECT_FLOAT_EQ(s.iconHeight, 0.745f);

    std::vector<int32_t> walked = {CurrentId()};
    std::vector<int32_t> recounted; // the pages whose entry recounted the collection
    EXPECT_EQ(s.next, &table_[1]) << "the page after 13 that a record carries is 3";
    // Five steps for four changes of page: the sequence 13, 2, 3, 9, 12, 11, 10 loses 2 and 12,
    // which have no row, so the walk reaches 10 on the fourth step and the fifth stays there. That
    // last step also makes page 10 its own previous page, hence table_[4] below.
    for (int32_t i = 0; i < 5; ++i) {
        gCompletionSums.possible[0] = kUncounted;
        StartAndAdvance();
        walked.push_back(CurrentId());
        if (gCompletionSums.possible[0] != kUncounted)
            recounted.push_back(CurrentId());
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{13, 3, 9, 11, 10, 10})) << "an exhausted sequence stays on page 10";
    EXPECT_EQ(s.previous, &table_[4]);
    EXPECT_EQ(table_[0].done, 1);
    EXPECT_EQ(recounted, (std::vector<int32_t>{11})) << "entering page 11 recounts the collection";
}

TEST_F(StatusScreenRunTest, AnUnstartedPageIsNotLeftBeforeTheDelayButAsksToContinue)
{
    Begin();
    // No draw has run, so page 13 still has its unstarted state and a page time of 0. The advance
    // keeps it current and leaves only the request to continue.
    StatusScreen_Advance(&gStatusState);
    EXPECT_EQ(CurrentId(), 13);
    EXPECT_TRUE(gStatusState.flags & kStatusContinue);

    // The continue flag counts as an accept: the page's input handler runs.
    StatusHud_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"input 13", "update 13"}));
    // The page is still unstarted here, but a page time of 2 seconds is past the delay, so the
    // advance now leaves it. It goes to 3 because 2 has no row, and the continue flag is down
    // again afterwards.
    table_[0].time = 2.0f;
    StatusScreen_Advance(&gStatusState);
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_FALSE(gStatusState.flags & kStatusContinue);
}

TEST_F(StatusScreenRunTest, BeginStopsWithoutPageDataOrAMissingPlayerAndReadiesThePageData)
{
    struct Case {
        const char* what;
        bool pageData;
        bool secondPlayer;
        bool runs;
    } cases[] = {
        {"normal", true, true, true},
        {"no page data", false, true, false},
        {"second slot empty", true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so that a current page found afterwards comes from this
        // case's begin and not from the one before.
        gStatusState = StatusState{};
        gStatusConfig.pageData = c.pageData ? &pageData_ : nullptr;
        PlayerSlots[1] = c.secondPlayer ? characters_[1].get() : nullptr;
        pageData_ = StatusPageData{};
        // The 7 is a marker: a begin that runs clears it to 0, and one that stops early leaves it.
        // Together with the fades and the begin value it shows whether the page data was readied.
        pageData_.beginWords[1] = 7;
        Begin();
        EXPECT_EQ(gStatusState.current != nullptr, c.runs) << c.what;
        // The pages' own begin readies their data before the rules are asked.
        EXPECT_EQ(pageData_.fades[0] == 192 && pageData_.fades[1] == 192, c.runs) << c.what;
        EXPECT_EQ(pageData_.beginWords[1], c.runs ? 0 : 7) << c.what;
        EXPECT_FLOAT_EQ(pageData_.beginValue, c.runs ? -1.0f : 0.0f) << c.what;
        // A stopped begin grants nothing: the rules are not asked.
        EXPECT_EQ(gPlayerStudRecords[0].studs, c.runs ? 0u : 120u) << c.what;
        // The draw doubles as a check from outside: after a stopped begin there is no current
        // page, and none of the page draws may be called.
        gCalls.clear();
        StatusHud_Draw(nullptr);
        EXPECT_EQ(gCalls.empty(), !c.runs) << c.what;
    }
    // The first slot is still filled here, yet the player count stays 0: the begin needs both
    // slots and stops before it counts anyone.
    gStatusState = StatusState{};
    PlayerSlots[1] = nullptr;
    gStatusConfig.pageData = &pageData_;
    Begin();
    EXPECT_EQ(gStatusState.playerCount, 0);
}

TEST_F(StatusScreenRunTest, TheUpdateRunsInputAndPageHandlersAndLiftsTheIcons)
{
    Begin();
    // Mask 19 is the accept button. It is set on the second player's pad, whose character lacks
    // the player-controlled flag, so the page's input handler must stay silent while its update
    // still runs.
    pads_[1].requested = gPadMasks[19]; // the companion's accept does not count
    StatusHud_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update 13"}));
    EXPECT_FLOAT_EQ(gStatusState.iconHeight, 1.255f) << "no page done: the transition is 0";

    gCalls.clear();
    pads_[0].requested = gPadMasks[19];
    // With the page done, the transition grows by the frame time, 0 + 0.25 = 0.25. The height then
    // is 1.255 - 0.51 * sin(90° * 0.25), about 1.060. A full transition of 1 would end at 1.255 -
    // 0.51 = 0.745, the height the begin sets.
    gStatusState.pageDone = 1;
    StatusHud_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"input 13", "update 13"}));
    EXPECT_FLOAT_EQ(gStatusState.awardTransition, 0.25f);
    EXPECT_NEAR(gStatusState.iconHeight, 1.255f - 0.51f * std::sin(1.5707963f * 0.25f), 1e-6f);

    // Handlers without time: no input, a frame time of 0.
    gCalls.clear();
    gUpdateDts.clear();
    // The first player's accept is still requested from the step above, so the missing "input 13"
    // is the flag's doing. The page's update is still called, but with a time of 0 in place of the
    // frame's 0.25.
    gStatusState.flags |= kStatusNoTime;
    StatusHud_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update 13"}));
    EXPECT_EQ(gUpdateDts, (std::vector<float>{0.0f}));

    // Another begin argument: input handlers are not called.
    gCalls.clear();
    // The accept is still held here too. Input handlers run only after a normal end, argument 255,
    // so with 40 just the update is logged.
    Begin(40);
    StatusHud_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update 11"})) << "40 has no page: 40, 11, 10 starts on 11";
}

TEST_F(StatusScreenRunTest, RumbleEnvelopesDriveTheActivePlayersPads)
{
    struct Case {
        float strength, duration;
        int32_t count;
        std::vector<int32_t> levels; // at 0.25 s frames
    } cases[] = {
        {0.6f, 0.5f, 0, {153, 76, 0, 0}},
        {1.0f, 0.25f, 1, {255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        StatusRumble r;
        r.strength = c.strength;
        r.duration = c.duration;
        // The level follows the time left before the frame is taken off. With strength 0.6 over
        // 0.5 s that is 0.6 * 255 = 153, then half of it, 76.5 cut to 76, then 0. In the second
        // case the count of 1 restarts the envelope once, so 255 comes twice before it ends.
        r.time = c.duration;
        r.count = static_cast<uint8_t>(c.count);
        std::vector<int32_t> levels;
        for (int32_t f = 0; f < 4; ++f)
            levels.push_back(StatusScreen_UpdateRumble(&r, 0.25f, nullptr));
        EXPECT_EQ(levels, c.levels) << c.strength;
    }

    Begin();
    StatusScreen_AddRumble(-1, 0.6f, 0.5f, 0);
    EXPECT_FLOAT_EQ(gStatusState.rumble[0].time, 0.5f);
    EXPECT_FLOAT_EQ(gStatusState.rumble[1].time, 0.0f) << "-1 rumbles the active players only";
    StatusScreen_AddRumble(0, 0.6f, 0.5f, 1); // held on by its repeat
    // Naming a player directly fills the envelope even when that player is inactive. The update
    // must then send level 0 to that pad, which is what the second vibration checks.
    StatusScreen_AddRumble(1, 0.6f, 0.5f, 2);
    gVibrations.clear();
    StatusHud_Update();
    ASSERT_EQ(gVibrations.size(), 2u);
    EXPECT_EQ(gVibrations[0].pad, &padRecords_[0]) << "each player's own pad";
    EXPECT_EQ(gVibrations[0].level, 153);
    EXPECT_FLOAT_EQ(gVibrations[0].strength, 0.6f);
    EXPECT_EQ(gVibrations[1].pad, &padRecords_[1]);
    EXPECT_EQ(gVibrations[1].level, 0) << "an inactive player is switched off";
    EXPECT_EQ(gVibrations[1].strength, 0.0f);

    // A page's pulse is a single envelope, neither repeated nor extended: it
    // still shakes the pad at its strength until its time runs out.
    gStatusState.rumble[0] = StatusRumble{};
    StatusScreen_AddRumble(-1, 0.6f, 0.5f, 0);
    gVibrations.clear();
    StatusHud_Update();
    ASSERT_FALSE(gVibrations.empty());
    EXPECT_EQ(gVibrations[0].level, 153);
    EXPECT_FLOAT_EQ(gVibrations[0].strength, 0.6f);

    // Entering page 10 or 11 ends every rumble.
    table_[0].state = 0;
    gStatusState.index = 4; // on 12 of 13, 2, 3, 9, 12, 11, 10
    StatusScreen_Advance(&gStatusState);
    EXPECT_EQ(CurrentId(), 11);
    EXPECT_FLOAT_EQ(gStatusState.rumble[0].time, 0.0f);
}

TEST_F(StatusScreenRunTest, TheDrawStartsThePageRunsEveryDrawAndPlacesThePlayerIcons)
{
    Begin();
    StatusHud_Draw(nullptr);
    EXPECT_EQ(table_[0].state, 0);
    // Every row of the table is drawn in table order, not just the current one, so a page that is
    // not current has to use its flag to decide what it shows.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"draw 13 current", "draw 3", "draw 9", "draw 11", "draw 10"}));
    const std::vector<hubtest::DrawnIcons::Icon>& icons = icons_.icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_FLOAT_EQ(icons[0].x, -0.775f);
    EXPECT_FLOAT_EQ(icons[1].x, 0.775f);
    EXPECT_FLOAT_EQ(icons[0].y, 0.745f);
    EXPECT_FLOAT_EQ(icons[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(icons[1].scale, 0.25f) << "a companion's icon";
    EXPECT_EQ(icons[0].type, 40);
    EXPECT_EQ(icons[1].type, 41);

    // Codes 11 and 12 hide the icons. Code 10 fades them out over its first second, so 0.25 gives
    // 0.75 and 2.0 gives 0 whatever the duration. Code 19 fades in over the first second and out
    // over the last: at 3.75 of 4 there is 0.25 left. Code 3 stands for the other pages, which
    // keep the factor at 1 even past their duration.
    struct Factor {
        int32_t code;
        float time, duration, factor;
    } factors[] = {{12, 0.5f, 1.0f, 0.0f},  {11, 0.5f, 1.0f, 0.0f}, {10, 0.25f, 1.0f, 0.75f},
                   {10, 2.0f, 3.0f, 0.0f},  {19, 0.5f, 4.0f, 0.5f}, {19, 2.0f, 4.0f, 1.0f},
                   {19, 3.75f, 4.0f, 0.25f}, {3, 9.0f, 1.0f, 1.0f}};
    for (const Factor& f : factors)
        EXPECT_FLOAT_EQ(StatusScreen_IconFactor(f.code, f.time, f.duration), f.factor) << f.code << " " << f.time;
}

TEST_F(StatusScreenRunTest, TheAwardIconRisesHoldsAndFallsOverItsPage)
{
    // The page lasts 5.5 s. The scale climbs along a quarter sine to 0.6 at 1.375 s, so half way
    // up, at 0.6875, it is 0.6 * sin 45°, about 0.424. The fall mirrors the rise: 4.8125 is 0.6875
    // before the end and gives the same value. At the end and after it the scale is 0.
    struct Case {
        float time, scale;
    } cases[] = {{0.0f, 0.0f},     {0.6875f, 0.6f * 0.70710678f}, {1.375f, 0.6f}, {3.0f, 0.6f},
                 {4.8125f, 0.6f * 0.70710678f}, {5.5f, 0.0f}, {6.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(StatusScreen_AwardIconScale(c.time, 5.5f), c.scale, 1e-5f) << c.time;
}

TEST_F(StatusScreenRunTest, ClosingModesFadeTheMusicAndReturnToTheTitlesOnTheirTimers)
{
    // The game's sound thing, whose music the closing fades, with the quit
    // choice's move and accept sounds; and the titles level it returns to.
    game::test::GameSounds sounds{68, 69};
    ASSERT_TRUE(sounds.ok());
    SoundInterface* const sound = gSoundSystem;
    LevelRecord* const savedTitles = gTitlesLevel;
    LevelRecord titles;
    titles.index = 5;
    gTitlesLevel = &titles;
    // Half-second frames turn the frame counts below into times: 16 frames are 8 s, when the music
    // fade starts, and 30 frames are 15 s, by when the return to the titles has been asked for.
    Game_FrameTime = 0.5f;
    // The game offers no quit to the desktop: both closing modes take the same way
    // out, and the players' choices move nothing.
    for (int32_t mode : {1, 2}) {
        // No level is current and no change is pending at the start of each mode, so index 5 and
        // the pending flag can only come from this mode's closing. The music's target and fade
        // rate are reset for the same reason.
        gCurrentLevelIndex = -1;
        gLevelChangePending = 0;
        sound->music.targetVolume = 1.0f;
        sound->music.fadeRate = 0.0f;
        Begin();
        StatusScreen_SetMode(mode);
        pads_[0].requested = gPadMasks[11] | gPadMasks[19]; // right and accept
        for (int32_t f = 0; f < 16; ++f)
            StatusHud_Update();
        EXPECT_EQ(sound->music.targetVolume, 0.0f) << "the music fades at 8 s, mode " << mode;
        EXPECT_FLOAT_EQ(sound->music.fadeRate, 1.0f / 1.75f);
        EXPECT_EQ(gLevelChangePending, 0) << "not back yet, mode " << mode;
        EXPECT_TRUE(sounds.Playing().empty()) << "no quit choice to move, mode " << mode;
        EXPECT_EQ(gStatusState.option, 0);
        for (int32_t f = 16; f < 30; ++f)
            StatusHud_Update();
        EXPECT_EQ(gLevelChangePending, 1) << mode;
        EXPECT_EQ(gCurrentLevelIndex, 5) << "back to the titles, mode " << mode;
        pads_[0].requested = 0;
    }
    gTitlesLevel = savedTitles;
    EXPECT_TRUE(gCalls.empty()) << "no page runs in a closing mode";
}

TEST_F(StatusScreenRunTest, TheNextLevelIsLoadedUnderAStill)
{
    const StillScreenState savedStill = gStillScreen;
    LevelRecord* const savedTitles = gTitlesLevel;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    const uint8_t savedLoading = gGameLoading;
    LevelRecord titles;
    titles.index = 2;
    // The level table and the titles record live on this test's stack. The globals pointing at
    // them must be put back before the test returns, or they would dangle.
    LevelRecord levels[8];
    for (int16_t i = 0; i < 8; ++i)
        levels[i].index = i;
    gLevels = levels;
    gLevelCount = 8;
    gTitlesLevel = &titles;
    gCurrentLevelIndex = -1;
    gLevelChangePending = 0;
    gStillScreen = StillScreenState{};
    Begin();
    gStatusState.nextLevel = -1;
    StatusScreen_ChooseNextLevel(1);
    EXPECT_EQ(gLevelChangePending, 0) << "no level: nothing loads and no still is asked for";
    EXPECT_EQ(gStillScreen.requested, 0);

    // The state's next level, whichever option was chosen.
    for (int32_t replay : {0, 1}) {
        gLevelChangePending = 0;
        gCurrentLevelIndex = -1;
        gStillScreen = StillScreenState{};
        gStatusState.nextLevel = 7;
        StatusScreen_ChooseNextLevel(replay);
        EXPECT_EQ(gLevelChangePending, 1) << replay;
        EXPECT_EQ(gCurrentLevelIndex, 7) << "the next level is asked for";
        EXPECT_EQ(gStillScreen.requested, 1) << replay;
    }

    // The next level is still 7 from the loop above, so ending on 2, the index of the titles
    // record, shows that the engine's mode goes before the state's next level.
    gStatusState.engineMode = 1;
    StatusScreen_ChooseNextLevel(0);
    EXPECT_EQ(gCurrentLevelIndex, 2) << "the engine's mode goes back to the first special level";
    gStillScreen = savedStill;
    gTitlesLevel = savedTitles;
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gGameLoading = savedLoading;
}

TEST_F(StatusScreenRunTest, NameSlotsKeepTheLastTwoNamesCutTo31Characters)
{
    // The second push moves "Level One" to the previous slot. The long name is cut to "A level
    // name far longer than th", 31 characters plus the terminator in a slot of 32. A null next
    // name leaves an empty string.
    StatusScreen_PushName("Level One");
    StatusScreen_PushName("A level name far longer than thirty-one characters");
    StatusScreen_SetNextName(nullptr);
    const StatusNames* names = StatusScreen_GetNameSlot();
    EXPECT_STREQ(names->previous, "Level One");
    EXPECT_EQ(std::string(names->current), std::string("A level name far longer than thirty-one characters").substr(0, 31));
    EXPECT_STREQ(names->next, "");
    EXPECT_EQ(names->table, table_.data());
}

TEST_F(StatusScreenRunTest, ThePlayersOwnPadsAreReadAndTheGameCoreOpensTheScreen)
{
    const auto savedMasks = gPadMasks;
    gPadMasks[19] = 0x40;
    pads_[0].requested = 0x40;
    EXPECT_EQ(StatusScreen_Pressed(0, 0), 1);
    EXPECT_EQ(StatusScreen_Pressed(1, 0), 0);
    // Player 0 still holds accept here. A player number beyond the two slots and a button beyond
    // 0..2 both answer 0 rather than reading past the tables.
    EXPECT_EQ(StatusScreen_Pressed(5, 0), 0);
    EXPECT_EQ(StatusScreen_Pressed(0, 3), 0);
    gPadMasks = savedMasks;
    pads_[0].requested = 0;

    const CrestServices savedCrests = gCrests;
    StatusPage* table = gStatusPageTable;
    const StatusConfig config = gStatusConfig;
    // Registering sets up a page table and configuration of its own, so the recording ones are
    // kept beforehand and put back right after. Only the hooks it installs stay in use.
    StatusScreen_Register();
    gStatusPageTable = table; // the recording pages, with the registered hooks
    gStatusConfig = config;
    // The game rules answer the begin: with no world and no studs pending a normal end asks
    // 9, 12, 11, 10.
    const PlayerStudRecord records[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
    gPlayerStudRecords[0].studs = gPlayerStudRecords[1].studs = 0;
    WorldInfo* const world = gCurrentWorld;
    gCurrentWorld = nullptr;
    // 255 is the argument of a normal end. The enter takes its argument from this pending page, so
    // the sequence asked for is 9, 12, 11, 10 and the screen opens on 9.
    gCrests.pendingStatusPage = 255;
    StatusScreen_Enter(); // the status level's start
    gCurrentWorld = world;
    gPlayerStudRecords[0] = records[0];
    gPlayerStudRecords[1] = records[1];
    EXPECT_EQ(CurrentId(), 9);
    StatusScreen_Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update 9"}));
    gCrests = savedCrests;
}

} // namespace

#include "game/hud/WorldText.h"

namespace {

// The pieces burst into studs through the real world-text pool.
class StatusPiecesTest : public StatusScreenRunTest {
protected:
    void SetUp() override
    {
        // The base runs first here and last in TearDown, so the pieces and the text pool are set
        // up and taken down while the players, pads and page table are in place.
        StatusScreenRunTest::SetUp();
        savedPieces_ = gStatusPieces;
        savedPieceServices_ = gStatusPieceServices;
        savedPool_ = gWorldTextPool;
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        gStatusPieces = StatusPieces{};
        gStatusPieces.counter[0] = 0.8f;
        gStatusPieceServices = StatusPieceServices{};
        // The services are plain function pointers, so the lambdas can capture nothing and work
        // through statics. Kind 0 is the one with a stud object; any other answers null, which
        // must make a burst send nothing.
        gStatusPieceServices.studObject = [](int32_t kind) -> const WorldTextObject* {
            static int model;
            static const WorldTextObject stud{&model, &model};
            return kind == 0 ? &stud : nullptr;
        };
        gStatusPieceServices.startEffect = [](const float*) { ++effects_; };
        gStatusPieceServices.collectSound = [](const float* at) {
            ++collects_;
            EXPECT_FLOAT_EQ(at[0], 0.8f);
        };
        // The counters are static and would carry over from the test before.
        effects_ = collects_ = 0;
    }
    void TearDown() override
    {
        gStatusPieces = savedPieces_;
        gStatusPieceServices = savedPieceServices_;
        // The pool lies inside buffer_, which dies with the fixture, so the global must stop
        // pointing at it first.
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        StatusScreenRunTest::TearDown();
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    StatusPieces savedPieces_;
    StatusPieceServices savedPieceServices_;
    WorldTextEntry* savedPool_ = nullptr;
    static inline int32_t effects_ = 0, collects_ = 0;
};

TEST_F(StatusPiecesTest, EachActivePieceSendsFiveStudsThatBumpThePadsOnArrival)
{
    Begin();
    // Pieces 0, 2 and 4 are active, with gaps between them. A burst of two must skip the inactive
    // piece 1 and take 0 and 2, which makes 2 * 5 = 10 studs.
    for (int32_t i = 0; i < 3; ++i) {
        gStatusPieces.pieces[2 * i].active = 1;
        gStatusPieces.pieces[2 * i].position[1] = float(i);
    }
    EXPECT_EQ(StatusScreen_BurstPieces(2, 7), 0) << "a kind without a stud model sends nothing";
    EXPECT_EQ(StatusScreen_BurstPieces(2, 0), 10) << "five studs for each of the first two active pieces";
    EXPECT_EQ(effects_, 0) << "fewer than ten pieces start no effect";
    int32_t inUse = 0;
    float latest = 0.0f;
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse) {
            ++inUse;
            latest = std::max(latest, gWorldTextPool[i].delay);
            EXPECT_FLOAT_EQ(gWorldTextPool[i].end[0], 0.8f) << "they fly to the counter";
            EXPECT_FLOAT_EQ(gWorldTextPool[i].startSize, 0.75f);
        }
    EXPECT_EQ(inUse, 10);
    EXPECT_FLOAT_EQ(latest, 0.4f);

    // 30 frames of 0.1 s are 3 s, enough for the stud with the longest delay, 0.4 s, to set off
    // and land. Only the world text is updated, so nothing runs the rumble down before its time is
    // checked.
    Game_FrameTime = 0.1f;
    for (int32_t f = 0; f < 30; ++f)
        WorldText_Update();
    EXPECT_EQ(collects_, 10) << "every stud arrived";
    EXPECT_GT(gStatusState.rumble[0].time, 0.0f) << "the active player's pad bumped";

    // Twelve active pieces pass the threshold of ten, but the effects stop at ten. The bursts
    // above started none, so the count still begins at 0.
    for (int32_t i = 0; i < 12; ++i)
        gStatusPieces.pieces[i].active = 1;
    StatusScreen_BurstPieces(12, 0);
    EXPECT_EQ(effects_, 10) << "the first ten of ten or more start an effect";
}

TEST_F(StatusPiecesTest, PiecesBobAlongTheirAxis)
{
    // Static, so that the lambda without captures can reach it. It is cleared first because it
    // keeps its contents if the test is repeated in one run.
    static std::vector<std::vector<float>> drawn;
    drawn.clear();
    gStatusPieceServices.drawPiece = [](void*, const float* at) { drawn.push_back({at[0], at[1], at[2]}); };
    // The first piece is half way through its bob on axis 0, which lifts x by 0.035 and leaves y
    // alone. The second is at the start of its bob on axis 2, where the offset is 0. The third is
    // inactive and must not be drawn, so two positions are recorded.
    gStatusPieces.pieces[0] = StatusPiece{{1.0f, 2.0f, 3.0f}, 1, 0, 0.5f, nullptr};
    gStatusPieces.pieces[1] = StatusPiece{{1.0f, 2.0f, 3.0f}, 1, 2, 0.0f, nullptr};
    gStatusPieces.pieces[2] = StatusPiece{{1.0f, 2.0f, 3.0f}, 0, 1, 0.5f, nullptr};
    StatusScreen_DrawPieces();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0][0], 1.035f);
    EXPECT_FLOAT_EQ(drawn[0][1], 2.0f);
    EXPECT_FLOAT_EQ(drawn[1][2], 3.0f);
}

} // namespace
