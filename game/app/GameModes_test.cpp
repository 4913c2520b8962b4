#include "game/app/GameCoreTestSupport_test.h"

#include "game/camera/GameCamera.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/levels/LevelMemory.h"
#include "game/app/Pause.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rystring.h"

#include <vector>

namespace {

// A shaken default camera on a sock: entering play resets it.
struct ShakenCamera {
    ShakenCamera()
    {
        camera.shakeAmplitude = 2.0f;
        camera.sock.sock = 4;
        gGameCamDefault = &camera;
    }
    ~ShakenCamera() { gGameCamDefault = kept; }
    bool Reset() const { return camera.shakeAmplitude == 0.0f && camera.sock.sock == -1; }
    GameCamera camera;
    GameCamera* kept = gGameCamDefault;
};

using game_test::GameCoreTest;

// The game's own framework and its menu flow, current for a test; the page
// requests are cleared and the previous ones are back after it.
struct OwnFramework {
    GameFramework* savedFramework = gGameFramework;
    FrameworkAPIMenu::APIMenuFlow* savedFlow = gAPIMenuFlow;
    FrameworkAPIMenu::APIMenuFlow& flow = gKuboGameFramework.apiMenuFlow;
    OwnFramework()
    {
        gGameFramework = &gKuboGameFramework;
        gAPIMenuFlow = &flow;
    }
    ~OwnFramework()
    {
        flow.pressStartScreen.page = nullptr;
        flow.requestedPage = flow.currentPage = -1;
        flow.saveOperation = 0;
        gAPIMenuFlow = savedFlow;
        gGameFramework = savedFramework;
    }
};

// Without a titles level the framework's own front end stands in for it:
// the game waits in mode 5 behind the press-start page, with no area
// current, until the front end's start item starts the game; then the level
// it chose begins in its first area. A GUI without the page goes straight on.
TEST_F(GameCoreTest, WithoutATitlesLevelThePressStartPageStandsInUntilTheFrontEndStartsTheGame)
{
    OwnFramework own;
    FrameworkAPIMenu::APIMenuFlow& flow = own.flow;
    LevelRecord levels[2] = {};
    levels[1].firstArea = 3;
    gLevels = levels;
    gLevelCount = 2;
    GUIPage page;

    for (const bool withPage : {false, true}) {
        SCOPED_TRACE(withPage ? "press-start page" : "no page");
        ResetGlobals();
        gLevels = levels;
        gLevelCount = 2;
        gCurrentLevelIndex = 1;
        gCurrentAreaIndex = 3;
        flow.requestedPage = -1;
        flow.currentPage = -1;
        gKuboGameFramework.movieEnded = 0;
        flow.pressStartScreen.page = withPage ? &page : nullptr;
        const int starts = rec_.Count("Area_StartLoad");
        Game_SetMode(&thing_, kModeGoToTitles);
        Update(&thing_);
        if (!withPage) {
            EXPECT_EQ(thing_.mode, kModePrepareArea);
            EXPECT_EQ(rec_.Count("Area_StartLoad"), starts + 1);
            EXPECT_EQ(flow.requestedPage, -1);
            continue;
        }
        EXPECT_EQ(thing_.mode, kModeGoToTitles);
        EXPECT_EQ(flow.requestedPage, 4) << "the press-start page is asked for";
        EXPECT_EQ(gCurrentAreaIndex, -1) << "no area while the front end shows";
        flow.requestedPage = -1;
        flow.currentPage = 4;
        Update(&thing_);
        // The page played: the start-screen movie ended and raised the front-end flag.
        gKuboGameFramework.movieEnded = 1;
        Update(&thing_);
        flow.currentPage = 5;
        Update(&thing_);
        EXPECT_EQ(thing_.mode, kModeGoToTitles) << "waiting on the main menu";
        EXPECT_EQ(flow.requestedPage, -1) << "the page is asked for once";
        EXPECT_EQ(rec_.Count("Area_StartLoad"), starts);
        // Its start item: the flow starts the game and leaves the system menu.
        flow.saveOperation = 7;
        flow.StartGame();
        EXPECT_EQ(gKuboGameFramework.movieEnded, 0);
        Update(&thing_);
        EXPECT_EQ(thing_.mode, kModePrepareArea);
        EXPECT_EQ(rec_.Count("Area_StartLoad"), starts + 1);
        EXPECT_EQ(gCurrentAreaIndex, 3) << "the chosen level's first area";
        // Back at mode 5 in the same game, the front end does not stand in again.
        flow.requestedPage = -1;
        Game_SetMode(&thing_, kModeGoToTitles);
        Update(&thing_);
        EXPECT_EQ(thing_.mode, kModePrepareArea);
        EXPECT_EQ(flow.requestedPage, -1);
    }
}

// The press-start page uncovers the screen as a titles level's start does.
// When the page comes up while the start-up cutscene still plays, that
// cutscene's end covers the screen again: the uncover waits for it to go,
// or the front end stays black until a level starts.
TEST_F(GameCoreTest, ThePressStartPageUncoversTheScreenOnceTheStartUpCutsceneIsGone)
{
    OwnFramework own;
    FrameworkAPIMenu::APIMenuFlow& flow = own.flow;
    GUIPage page;
    StartupCutscene playing;

    for (const bool cutscene : {false, true}) {
        SCOPED_TRACE(cutscene ? "the cutscene plays on" : "no cutscene");
        ResetGlobals();
        flow.requestedPage = flow.currentPage = -1;
        gKuboGameFramework.movieEnded = 0;
        flow.pressStartScreen.page = &page;
        gStartupCutscene.store(cutscene ? &playing : nullptr);
        Transition_Start(6, 2, 1.0f); // the start-up's closing fade
        Game_SetMode(&thing_, kModeGoToTitles);
        Update(&thing_);
        EXPECT_EQ(flow.requestedPage, 4);
        if (cutscene) {
            EXPECT_EQ(Transition_Direction(), 2) << "no uncover while the cutscene may cover again";
            Update(&thing_);
            EXPECT_EQ(Transition_Direction(), 2);
            // Its end keeps the screen covered, then it goes.
            Transition_Start(6, 2, 1.0f);
            gStartupCutscene.store(nullptr);
            Update(&thing_);
        }
        EXPECT_EQ(Transition_Direction(), 1) << "the page's screen uncovers";
        EXPECT_EQ(Transition_Level(), 1.0f);
        // Once: a later cover (a level change from the menus) is not undone by the page.
        Transition_Start(6, 2, 0.5f);
        Update(&thing_);
        EXPECT_EQ(Transition_Direction(), 2);
    }
    gStartupCutscene.store(nullptr);
}

TEST_F(GameCoreTest, SetModeStampsTheFrameAndKeepsTenPrevious)
{
    for (int i = 0; i < 12; ++i) {
        gKuboGameFramework.frame.frameCount = 100 + i;
        Game_SetMode(&thing_, i);
    }
    EXPECT_EQ(thing_.mode, 11);
    EXPECT_EQ(thing_.modeFrame, 111u);
    EXPECT_EQ(thing_.history[0].mode, 10);
    EXPECT_EQ(thing_.history[0].frame, 110u);
    EXPECT_EQ(thing_.history[9].mode, 1);
}

TEST_F(GameCoreTest, AStepThatSetsItsOwnModeAgainEndsTheLoop)
{
    rec_.onStep = [this](const std::string& name) {
        if (name == "Area_StartLoad")
            Game_SetMode(&thing_, kModePrepareArea);
    };
    Game_SetMode(&thing_, kModePrepareArea);
    Update(&thing_);
    EXPECT_EQ(rec_.Count("Area_StartLoad"), 1);
    Update(&thing_);
    EXPECT_EQ(rec_.Count("Area_StartLoad"), 2);
}

TEST_F(GameCoreTest, EnteringPlayDoesNotRunPlayInTheSameFrame)
{
    const ShakenCamera shaken;
    Game_SetMode(&thing_, kModePlayEntering);
    Update(&thing_);
    EXPECT_EQ(thing_.mode, kModePlay);
    EXPECT_EQ(rec_.Count("Cutscene_FrameStart"), 1);
    EXPECT_TRUE(shaken.Reset());
    Update(&thing_);
    EXPECT_EQ(rec_.Count("Cutscene_FrameStart"), 2);
    EXPECT_EQ(thing_.mode, kModePlay);
}

TEST_F(GameCoreTest, EnteringPlayWaitsUntilTheLevelStartsTransitionHasUncovered)
{
    const ShakenCamera shaken;
    Transition_LevelStart();
    Game_SetMode(&thing_, kModeLevelIntro);
    Transition_SetLevel(1.0f); // the intro holds the screen covered
    Game_SetMode(&thing_, kModePlayEntering);
    Update(&thing_);
    EXPECT_EQ(thing_.mode, kModePlayEntering) << "still covered";
    // The transition's own update (the overlay system's, once a frame)
    // uncovers it in 0.75 s.
    FadeBase* fade = ScreenFade_Kind(kStandardTransition);
    int frames = 0;
    while (Transition_Type() >= 0 && frames < 100) {
        Game_FrameTime = 1.0f / 30.0f; // the thing's update takes the framework's
        fade->Update();
        ++frames;
        if (Transition_Type() >= 0) {
            Update(&thing_);
            EXPECT_EQ(thing_.mode, kModePlayEntering);
            EXPECT_FALSE(shaken.Reset()) << "the cameras are reset as play begins";
        }
    }
    EXPECT_EQ(frames, 23);
    Update(&thing_);
    EXPECT_EQ(thing_.mode, kModePlay);
    EXPECT_TRUE(shaken.Reset());
}

TEST_F(GameCoreTest, TheLevelsTimedEffectsHoldWhilePlayIsPausedOrLeft)
{
    TimedFx_Reset();
    timedFx.slotWords[3] = 1; // the level's effect file is in slot 3
    WorldInfo world;
    world.effectGroup = 3;
    gCurrentWorld = &world;
    Game_SetMode(&thing_, kModePlay);
    EXPECT_FALSE(TimedFx_GroupPaused(3));

    Pause_Begin(0, 0, 0);
    EXPECT_TRUE(TimedFx_GroupPaused(3)) << "the pause holds them";
    Pause_End(0, 0, 0);
    EXPECT_FALSE(TimedFx_GroupPaused(3));

    // Out of play and back; the move between the two play modes is no change.
    Game_SetMode(&thing_, kModeShopFadeOut);
    EXPECT_TRUE(TimedFx_GroupPaused(3));
    Game_SetMode(&thing_, kModePlayEntering);
    EXPECT_FALSE(TimedFx_GroupPaused(3));
    Game_SetMode(&thing_, kModePlay);
    EXPECT_FALSE(TimedFx_GroupPaused(3));

    // Coming back under the framework's pause leaves them to the resume.
    Game_SetMode(&thing_, kModeLevelChange);
    gKuboGameFramework.frame.paused = 1;
    Game_SetMode(&thing_, kModePlay);
    EXPECT_TRUE(TimedFx_GroupPaused(3));
    Pause_End(0, 0, 0);
    EXPECT_FALSE(TimedFx_GroupPaused(3));

    gCurrentWorld = nullptr;
    TimedFx_Reset();
}

TEST_F(GameCoreTest, ARequestBesideADirectSwitchIsAppliedAfterTheLoopAndWins)
{
    // During the level change a neighbour requests a mode; the change itself
    // switches to 7 directly, which runs in the same frame.
    rec_.onStep = [this](const std::string& name) {
        if (name == "Level_RequestLoad")
            Game_RequestMode(&thing_, kModeLoadingLevel);
    };
    gLevelChangePending = 1;
    Game_SetMode(&thing_, kModeLevelChange);
    Update(&thing_);
    EXPECT_EQ(rec_.Count("Area_StartLoad"), 1) << "the area load starts once";
    EXPECT_EQ(thing_.mode, kModeLoadingLevel);
    EXPECT_EQ(thing_.history[0].mode, kModePrepareArea);
    EXPECT_EQ(thing_.history[1].mode, kModeLevelChange);
    EXPECT_EQ(thing_.requestedMode, -1);
}

TEST_F(GameCoreTest, FadeInHoldsFullyFadedForTenUpdates)
{
    Game_SetMode(&thing_, kModeFadeIn);
    Update(&thing_); // starts the fade-out
    ASSERT_TRUE(Transition_IsFadingOut());
    EXPECT_EQ(thing_.fadeCountdown, 10);
    Transition_SetLevel(1.0f); // the transitions code covered the screen
    int held = 0;
    while (thing_.mode == kModeFadeIn && held < 50) {
        Update(&thing_);
        if (thing_.mode == kModeFadeIn)
            ++held;
    }
    EXPECT_EQ(held, 10);
    EXPECT_EQ(thing_.mode, kModePlay);
    EXPECT_EQ(Transition_Direction(), 1);
    EXPECT_EQ(gGameFading, 0);
}

TEST_F(GameCoreTest, FadeInWithoutTransitionsGoesStraightToPlay)
{
    gScreenFadeTable = ScreenFadeTable{};
    Game_SetMode(&thing_, kModeFadeIn);
    Update(&thing_);
    EXPECT_EQ(thing_.mode, kModePlay);
}

TEST_F(GameCoreTest, ModesWithoutAnEntryWait)
{
    for (int32_t m : {15, 16, 19, -1}) {
        Game_SetMode(&thing_, m);
        Update(&thing_);
        EXPECT_EQ(thing_.mode, m);
    }
}

TEST_F(GameCoreTest, NewGameEventChoosesTheFirstLevelByTheStoredChoice)
{
    LevelRecord levels[3];
    RyStrNCpy(levels[0].name, "Titles", sizeof levels[0].name);
    RyStrNCpy(levels[1].name, "Y1Charms", sizeof levels[1].name);
    RyStrNCpy(levels[2].name, "Y1Forest_A", sizeof levels[2].name);
    gLevels = levels;
    gLevelCount = 3;
    struct Case {
        int32_t choice;
        LevelRecord* expected;
    };
    const Case cases[] = {{0, &levels[1]}, {1, &levels[2]}, {5, &levels[2]}};
    for (const Case& c : cases) {
        gNewGame.engineNewGame = 1;
        gNewGame.latch = 1;
        gPendingLevel = nullptr;
        FrameworkEventGUIData choice;
        choice.value = c.choice;
        KuboGameThing_HandleGameEvent(&thing_, 0x40007, &choice);
        EXPECT_EQ(KuboGameThing_HandleGameEvent(&thing_, 0x40005, nullptr), 1);
        EXPECT_EQ(gPendingLevel, c.expected) << c.choice;
        EXPECT_EQ(gNewGame.startChoice, -1);
        EXPECT_EQ(gNewGame.newGameFlag, 1);
        EXPECT_EQ(gNewGame.exitState, 2);
    }
    // Without a stored choice the flag is cleared and nothing becomes pending.
    gPendingLevel = nullptr;
    KuboGameThing_HandleGameEvent(&thing_, 0x40005, nullptr);
    EXPECT_EQ(gPendingLevel, nullptr);
    EXPECT_EQ(gNewGame.newGameFlag, 0);
}

// The main menu's new game (no slot current) clears the save data's progress;
// a load game with a slot current keeps it for the load. Both leave the level.
TEST_F(GameCoreTest, ChoosingNewGameInTheMainMenuClearsTheSaveData)
{
    std::vector<uint8_t> region(kSaveDataBytes + 64, 0);
    const SaveData keptSave = gSaveData;
    RySaveCore* const keptCore = RySave.core;
    RySaveCore_pc core;
    const RySaveFileSet kinds[2] = {{0, 1, "Progress", 0, 16, 16, 1}, {1, 4, "Extra", 0, 16, 16, 1}};
    RySaveCoreSetKinds(&core, &kinds[0], &kinds[1]);
    RySave.core = &core;
    uint8_t* cursor = region.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, region.data() + region.size()));
    uint8_t* base = gSaveData.block.data;
    for (int32_t slot : {1, -1}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        base[0x0001] = 2;
        base[0x1C + 1] = 1; // the first level's story done
        gNewGame.exitState = 0;
        FrameworkSaveCore_SetCurrentSlot(slot);
        EXPECT_EQ(KuboGameThing_HandleGameEvent(&thing_, 0x40003, nullptr), 1);
        EXPECT_EQ(gNewGame.exitState, 2);
        EXPECT_EQ(base[0x0001], slot == -1 ? 5 : 2);
        EXPECT_EQ(base[0x1C + 1], slot == -1 ? 0 : 1);
    }
    RySave.core = keptCore;
    gSaveData = keptSave;
}

TEST_F(GameCoreTest, ResumeRequestsNeedAPauseAndAreConsumedByTheNextUpdate)
{
    GameThing_RequestResume(&thing_, 1, 0);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    gKuboGameFramework.frame.paused = 1;
    GameThing_RequestResume(&thing_, 3, 1);
    ASSERT_NE(thing_.pauseRequest, nullptr);
    EXPECT_EQ(thing_.pauseRequest->flags, 3);
    Game_SetMode(&thing_, 15);
    Update(&thing_);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0) << "the game resumed";
    EXPECT_EQ(gGameSpeed, 1.0f) << "the same update runs at full speed";
}

TEST_F(GameCoreTest, TheCharactersPassRunsOnlyTheCharacterSteps)
{
    Game_SetMode(&thing_, kModePlay);
    ThingProcessData data;
    const int32_t registration = kGameThingCharacterPass;
    KuboGameThing_UpdateGame(&thing_, &data, &registration);
    EXPECT_EQ(rec_.steps, (std::vector<std::string>{"Characters_ClearPerFrameBytes", "Characters_PassStep"}));
}

} // namespace

namespace {

using game_test::GameCoreTest;

TEST_F(GameCoreTest, TrailerRequestsOnlyInPlayOnTheTitlesLevel)
{
    LevelRecord titles;
    titles.titlesLevel = 1;
    WorldInfo world;
    world.level = &titles;
    gCurrentWorld = &world;
    FrameworkEventGUIData event;
    event.value = 1;
    Game_SetMode(&thing_, kModePrepareArea);
    KuboGameThing_HandleGameEvent(&thing_, 0x40006, &event);
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
    Game_SetMode(&thing_, kModePlay);
    KuboGameThing_HandleGameEvent(&thing_, 0x40006, &event);
    EXPECT_EQ(gLevelFlow.pendingMovie, 2);
    EXPECT_TRUE(Transition_IsFadingOut());
    EXPECT_EQ(gTrailer.movieLatch, 1);
    // A selected level other than the pending one refuses the trailer.
    LevelRecord other;
    gTrailer.selectedLevel = &other;
    gLevelFlow.pendingMovie = -1;
    KuboGameThing_HandleGameEvent(&thing_, 0x40006, &event);
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
}

TEST_F(GameCoreTest, ResumeEventsAndMenuResultsAndReturnsToTheTitles)
{
    KuboGameThing_HandleGameEvent(&thing_, 0x4000E, nullptr);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    gTrailer.pauseLatch = 1;
    KuboGameThing_HandleGameEvent(&thing_, 0x4000E, nullptr);
    ASSERT_NE(thing_.pauseRequest, nullptr);
    EXPECT_EQ(thing_.pauseRequest->kind, 0);
    EXPECT_EQ(thing_.pauseRequest->flags, 1);

    Transition_Start(kStandardTransition, 1, -1.0f);
    Transition_SetLevel(0.5f);
    KuboGameThing_HandleGameEvent(&thing_, 0x40010, nullptr);
    EXPECT_EQ(thing_.requestedMode, kModeLevelStart);
    EXPECT_EQ(Transition_Level(), 1.0f);

    KuboGameThing_HandleGameEvent(&thing_, 0x40002, nullptr);
    EXPECT_EQ(thing_.goToTitles, 1);
    thing_.goToTitles = 0;
    LevelRecord titles;
    titles.titlesLevel = 1;
    WorldInfo world;
    world.level = &titles;
    gCurrentWorld = &world;
    KuboGameThing_HandleGameEvent(&thing_, 0x100002, nullptr);
    EXPECT_EQ(thing_.goToTitles, 0);
    EXPECT_EQ(KuboGameThing_HandleGameEvent(&thing_, 0x12345, nullptr), 1);
}

// The level memory is split once the game starts (the permanent data is in),
// and a size asked for meanwhile takes effect at the next change of mode.
TEST_F(GameCoreTest, TheGameStartSplitsTheLevelMemoryAndModeChangesResplitIt)
{
    static std::vector<uint8_t> memory;
    memory.assign(8u << 20, 0);
    const LevelMemoryState savedMemory = gLevelMemory;
    bool (*const savedFigures)(LevelMemoryFigures*) = gLevelMemoryFigures;
    gLevelMemory = LevelMemoryState{};
    gLevelMemoryFigures = [](LevelMemoryFigures* out) {
        *out = LevelMemoryFigures{};
        out->cursor = memory.data() + 64;
        out->end = memory.data() + memory.size();
        return true;
    };

    Game_SetMode(&thing_, kModeStartGame);
    EXPECT_EQ(gLevelMemory.permanentEnd, nullptr) << "not before the start runs";
    Update(&thing_);
    ASSERT_EQ(gLevelMemory.permanentEnd, memory.data() + 64);
    EXPECT_EQ(gLevelMemory.regions[1].end, memory.data() + memory.size());
    const LevelMemoryState started = gLevelMemory;

    // No request: the changes keep the split.
    Game_SetMode(&thing_, kModeLevelStart);
    Game_SetMode(&thing_, kModeLevelIntro);
    EXPECT_EQ(gLevelMemory.regions[0].start, started.regions[0].start);
    EXPECT_EQ(gLevelMemory.regions[0].end, started.regions[0].end);

    LevelMemory_Request(3u << 20);
    Game_SetMode(&thing_, kModeLevelIntro); // the same mode is no change
    EXPECT_EQ(gLevelMemory.requestedSize, 3u << 20);
    Game_SetMode(&thing_, kModePlayEntering);
    EXPECT_EQ(gLevelMemory.requestedSize, 0u);
    EXPECT_EQ(gLevelMemory.regions[0].start, memory.data() + 64 + (3u << 20));

    gLevelMemory = savedMemory;
    gLevelMemoryFigures = savedFigures;
}

// Every in-game frame ends with the buy markers of the level's characters.
TEST_F(GameCoreTest, APlayFrameUpdatesTheBuyMarkers)
{
    Game_SetMode(&thing_, kModePlay);
    Update(&thing_);
    EXPECT_EQ(rec_.Count("Characters_UpdateBuyMarkers"), 1);
}

} // namespace
