#include "game/hub/HubMenus.h"
#include "game/levels/Terrain.h"

#include "game/hub/HubState.h"

#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayModes.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hub/CharSelect.h"
#include "game/hub/CollectionGrid.h"
#include "game/hud/GameTimers.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "tools/testmain/TestSupport.h"
#include "game/app/EngineSteps.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectBoardTestSupport_test.h"
#include "game/displays/LevelSelectMap.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/WorldLoad.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/progress/StoryYears.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The hub menus on the game's real state: the game's menus on the real menu
// stack, four levels (0 and 1 story levels of areas 0 and 1, 2 the
// introduction of area 2, 3 "TutorialBuilder3"), level 0 selected, the area
// saves and the level progress in save data of the test's own, the screen
// transition, and the menus' sounds on the real sound thing.
class HubMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(save_.allocated());
        ASSERT_TRUE(sounds_.ok());
        saved_ = gHubMenuServices;
        gHubMenuServices = HubMenuServices{};
        gHubMenuOptions = HubMenuOptions{};
        const char* const names[4] = {"Story1", "Story2", "Intro", "TutorialBuilder3"};
        for (int32_t i = 0; i < 4; ++i) {
            std::snprintf(levels_[i].name, sizeof levels_[i].name, "%s", names[i]);
            levels_[i].index = int16_t(i);
            levels_[i].areaIndex = uint8_t(i < 3 ? i : 255);
        }
        areas_[2].levels[0] = 2;
        keep_(gLevels, levels_);
        keep_(gLevelCount, 4);
        keep_(gAreas, areas_);
        keep_(gAreaCount, 3);
        keep_(gEpisodes, static_cast<EpisodeRecord*>(nullptr));
        keep_(gEpisodeCount, 0);
        keep_(gHub);
        gHub.selectedLevel = 0;
        AreaSaves_SetSource(&kSaves);
        keep_.Later([] { AreaSaves_SetSource(nullptr); });
        sStoryDone = false;
        keep_(gLevelChangePending, uint8_t(0));
        keep_(gCurrentLevelIndex, -1);
        keep_.Later([] { Game_SetLoading(0); });
        keep_(gPlayState, PlayState{});
        keep_(gCharSelect);
        keep_.Later([] { ScreenFade_ClearCurrent(); });
        keep_(gScreenFadeTable, ScreenFadeTable{});
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
        keep_(gMenuSystem);
        GameMenus_Register();
        StateRecordTable_Reset();
        keep_.Later([] { StateRecordTable_Reset(); });
    }
    void TearDown() override
    {
        keep_.Restore();
        gHubMenuServices = saved_;
        gHubMenuOptions = HubMenuOptions{};
    }
    // The menus' sounds so far, in order.
    std::vector<int32_t> Sounds() const { return sounds_.Playing(); }
    // The selected level's area story done in the save, and the level itself marked done.
    static void StoryDone(bool on) { sStoryDone = on; }
    static void LevelDone(int32_t level = 0) { gSaveData.levels[level * 12 + 3] = kLevelProgressCompleted; }
    // The page on top over another (or alone), as the stack holds them; the
    // menu options as the test leaves them.
    static void Open(int32_t page, int32_t below = -1)
    {
        const HubMenuOptions options = gHubMenuOptions;
        Menu_ResetStack();
        if (below >= 0) {
            ASSERT_EQ(Menu_Push(uint32_t(below), -1), 1);
        }
        ASSERT_EQ(Menu_Push(uint32_t(page), -1), 1);
        gHubMenuOptions = options;
    }
    // The level a level change asks for, -1 none; the change is then let go.
    static int32_t TakeLevelChange()
    {
        const int32_t level = gLevelChangePending ? gCurrentLevelIndex : -1;
        gLevelChangePending = 0;
        gCurrentLevelIndex = -1;
        return level;
    }

    static inline bool sStoryDone = false;
    static inline uint8_t sEntry[20];
    static constexpr AreaSaveSource kSaves = {[](int32_t area) -> const uint8_t* {
                                                  sEntry[10] = sStoryDone ? 0x20 : 0; // bit 21 of the third word
                                                  return area == 0 ? sEntry : nullptr;
                                              },
                                              nullptr};
    HubMenuServices saved_;
    ScopedSaveData save_;
    game::test::GameSounds sounds_{kSoundMove, kSoundAccept, kSoundBack, kSoundRefused};
    ry::test::KeptGlobals keep_;
    LevelRecord levels_[4];
    AreaRecord areas_[3];
};

TEST_F(HubMenusTest, WithTwoPlayersUpFromOneAndDownFromTheOtherMovesUp)
{
    HubMenuPad pads[2];
    pads[0].present = pads[1].present = true;
    pads[0].down = true;
    pads[1].up = true;
    EXPECT_EQ(HubMenus_Direction(pads), -1);
    pads[1].present = false; // an absent player's buttons do not count
    EXPECT_EQ(HubMenus_Direction(pads), 1);

    StoryDone(true);
    LevelOptions_Enter();
    EXPECT_EQ(gHubMenuOptions.option, 1);
    pads[1].present = true;
    LevelOptions_Update(pads, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundMove}));
}

TEST_F(HubMenusTest, BackingOutReturnsAtOnceToTheEpisodeMenuAndElsewhereClosesLaterWithASecondBackSound)
{
    HubMenuPad back[2];
    back[0].present = true;
    back[0].back = true;
    const HubMenuPad none[2] = {{true}, {}};
    Open(kMenuLevelOptions, kMenuEpisodeList);
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundBack}));
    EXPECT_EQ(GameMenus_CurrentPage(), kMenuEpisodeList) << "popped back to the episode menu";

    Open(kMenuLevelOptions); // opened from elsewhere
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(Sounds().size(), 2u);
    for (int i = 0; i < 5; ++i)
        LevelOptions_Update(none, 0.1f, false); // 0.5 s
    EXPECT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(Menu_Depth(), 1);
    LevelOptions_Update(none, 0.1f, false); // 0.6 s
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundBack, kSoundBack, kSoundBack}));
    EXPECT_EQ(Menu_Depth(), 0);
}

TEST_F(HubMenusTest, StoryOnlyAreasShowOneOptionAndFreePlayIsDimmedUntilTheStoryIsDone)
{
    const char* lines[3];
    int32_t alpha[3];
    areas_[0].flags = kAreaStoryOnly;
    EXPECT_EQ(LevelOptions_Lines(lines, alpha, false, false), 1);
    HubMenuPad down[2];
    down[0].present = down[0].down = true;
    LevelOptions_Enter();
    LevelOptions_Update(down, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);

    areas_[0].flags = 0;
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, false), 2);
    EXPECT_STREQ(lines[0], "STORY");
    EXPECT_EQ(alpha[1], 0x20);
    LevelOptions_Update(down, 0.1f, false); // refused while dimmed
    EXPECT_EQ(gHubMenuOptions.option, 0);
    LevelDone(); // the door variant goes by the level's own mark
    LevelOptions_Update(down, 0.1f, true);
    EXPECT_EQ(gHubMenuOptions.option, 1);
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, true), 2);
    EXPECT_EQ(alpha[1], 0x80);
    StoryDone(true);
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, false), 2);
    EXPECT_STREQ(lines[0], "REPLAY_STORY");
    EXPECT_EQ(alpha[1], 0x80) << "a finished story offers free play";
}

TEST_F(HubMenusTest, ABuilderDoorWithNoProgressShowsOnlyPlayBonus)
{
    const char* lines[3];
    ASSERT_EQ(BuilderDoor_Lines(lines), 1);
    EXPECT_STREQ(lines[0], "PLAY_BONUS");
    LevelDone();
    gHubMenuServices.firstTutorialStepSet = [] { return true; };
    gHubMenuServices.tutorialOffered = [] { return true; };
    ASSERT_EQ(BuilderDoor_Lines(lines), 3);
    EXPECT_STREQ(lines[0], "REPLAY_BONUS");
    EXPECT_STREQ(lines[1], "BUILDLEVEL");
    EXPECT_STREQ(lines[2], "BUILDTUTORIAL");
}

TEST_F(HubMenusTest, TheBuilderDoorPlaysBuildsOrStartsTheFirstUnfinishedTutorial)
{
    static std::vector<std::string> calls;
    calls.clear();
    gHubMenuServices.firstClearTutorialStep = [] { return 2; };
    gHubMenuServices.leaveBuilderDoor = [] { calls.push_back("leave"); };
    keep_(gBuilderPlayMode, -1); // the game's builder play-mode word, unset
    HubMenuPad pads[2];
    pads[0].present = true;
    auto frame = [&](bool accept, bool back, bool down) {
        pads[0].accept = accept, pads[0].back = back, pads[0].down = down;
        BuilderDoor_Update(pads, 1.0f / 60.0f);
    };

    // No progress: one option, down does nothing, accept plays the selected level.
    BuilderDoor_Enter();
    frame(false, false, true);
    EXPECT_EQ(gHubMenuOptions.option, 0);
    frame(true, false, false);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundAccept}));
    EXPECT_EQ(TakeLevelChange(), 0);
    EXPECT_EQ(gBuilderPlayMode, 1) << "the bonus level played";
    EXPECT_TRUE(calls.empty());

    // Done, building allowed and the tutorial offered: build is option 1, the tutorial 2.
    LevelDone();
    gHubMenuServices.firstTutorialStepSet = [] { return true; };
    gHubMenuServices.tutorialOffered = [] { return true; };
    for (int32_t option : {1, 2}) {
        gHub.selectedLevel = 0;
        BuilderDoor_Enter();
        for (int32_t i = 0; i < option; ++i)
            frame(false, false, true);
        ASSERT_EQ(gHubMenuOptions.option, option);
        calls.clear();
        gBuilderPlayMode = -1;
        frame(true, false, false);
        EXPECT_EQ(gBuilderPlayMode, 0) << "built on";
        EXPECT_TRUE(calls.empty());
        if (option == 1) {
            EXPECT_EQ(TakeLevelChange(), 0) << "build on the selected level";
        } else {
            EXPECT_EQ(gHub.selectedLevel, 3) << "the second step's tutorial level selected";
            EXPECT_EQ(TakeLevelChange(), 3);
        }
    }

    // Back from elsewhere: the key items go at once, the menu closes 0.6 s later with a second back sound.
    Open(kMenuBuilderDoor);
    BuilderDoor_Enter();
    calls.clear();
    const size_t sounds = Sounds().size();
    frame(false, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave"}));
    EXPECT_EQ(Sounds().size(), sounds + 1);
    for (int i = 0; i < 40 && gHubMenuOptions.state == kHubMenuClosing; ++i)
        frame(false, false, false);
    EXPECT_EQ(Sounds().size(), sounds + 2);
    EXPECT_EQ(Sounds().back(), kSoundBack);
    EXPECT_EQ(Menu_Depth(), 0);
}

// Backing out of the builder door tells the vault's scripts through the
// world's "PickedUp" message, with or without a service that takes key items.
TEST_F(HubMenusTest, BackingOutOfTheBuilderDoorSetsThePickedUpMessage)
{
    WorldInfo world;
    keep_(gCurrentWorld, &world);
    KUBOMessageSys* ms = KUBOMessageSys::Get();
    KUBOMessage* picked = KUBOMessageSys::SetMessageValue(ms, &world, "PickedUp", 0, 0.0f, nullptr);
    ASSERT_NE(picked, nullptr);
    keep_.Later([picked] { picked->value = 0.0f; });
    static int leaves = 0;
    leaves = 0;
    for (const bool service : {false, true}) {
        gHubMenuServices.leaveBuilderDoor = service ? +[] { ++leaves; } : nullptr;
        picked->value = 0.0f;
        Open(kMenuBuilderDoor);
        BuilderDoor_Enter();
        HubMenuPad pads[2];
        pads[0].present = true;
        pads[0].back = true;
        BuilderDoor_Update(pads, 1.0f / 60.0f);
        EXPECT_EQ(picked->value, 1.0f) << (service ? "with" : "without") << " the key-item service";
        EXPECT_EQ(gHubMenuOptions.state, kHubMenuClosing);
    }
    EXPECT_EQ(leaves, 1);
}

TEST_F(HubMenusTest, AStoryLevelOfAnEpisodeWithAnIntroductionStartsTheIntroductionFirst)
{
    EpisodeRecord episodes[1];
    episodes[0].areas[0] = 0;
    episodes[0].areas[1] = 1;
    episodes[0].areaCount = 2;
    episodes[0].introArea = &areas_[2];
    gEpisodes = episodes;
    gEpisodeCount = 1;
    gHub.continueLevel = -1;
    HubMenus_StartStoryLevel(&levels_[0]);
    EXPECT_EQ(TakeLevelChange(), 2) << "the introduction";
    EXPECT_EQ(gHub.continueLevel, 0) << "the level to continue with";
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2) << "the screen is being covered";
    gHub.continueLevel = -1;
    gPlayState.freePlay = 1;
    HubMenus_StartStoryLevel(&levels_[0]);
    EXPECT_EQ(TakeLevelChange(), 0) << "free play starts the level itself";
    EXPECT_EQ(gHub.continueLevel, -1);
}

TEST_F(HubMenusTest, ChoosingTheStoryStartsTheMapsStoryLevelOnceTheDelayHasRunAndNoLevelChangeWaits)
{
    HubMenuPad accept[2];
    accept[0].present = accept[0].accept = true;
    const HubMenuPad idle[2];
    // The level-select board is up.
    const LevelSelectBoard board;
    ASSERT_TRUE(board.ok());
    board.map()->SetActive(true);

    // No story level at the map location: the menu comes back.
    gHub.selectedLevel = -1;
    LevelOptions_Enter();
    LevelOptions_Update(accept, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.state, kHubMenuStoryPending);
    LevelOptions_Update(idle, 0.7f, false);
    EXPECT_EQ(gHubMenuOptions.state, kHubMenuChoosing);

    gHub.selectedLevel = 1;
    gPlayState.freePlay = gPlayState.freePlay2 = 1;
    LevelOptions_Update(accept, 0.1f, false);
    LevelOptions_Update(idle, 0.3f, false);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundAccept, kSoundAccept}));
    EXPECT_EQ(gPlayState.levelLaunch, 0) << "before the delay";
    gLevelChangePending = 1;
    LevelOptions_Update(idle, 0.4f, false);
    EXPECT_EQ(gPlayState.levelLaunch, 0) << "a level change still waits";
    gLevelChangePending = 0;
    LevelOptions_Update(idle, 0.0f, false);
    EXPECT_EQ(gHub.selectedLevel, 1);
    EXPECT_EQ(gPlayState.levelLaunch, 1);
    EXPECT_EQ(gPlayState.freePlay, 0) << "a story start leaves free play";
    EXPECT_EQ(gPlayState.freePlay2, 0);
    EXPECT_EQ(TakeLevelChange(), 1) << "the map location's story level";
    EXPECT_FALSE(board.map()->IsEngaged()) << "the board goes off";
}

} // namespace

namespace {

struct SpecialRecord {
    std::vector<std::string> calls;
    int32_t selectedLevel = -1;
    size_t sounds = 0;
    int32_t page = -1;
};

// The menu on the game's real state: level 3 of area 4 selected, episode 2
// listing areas 4 (its first level 5), 0 (the character bonus, level 30)
// and 1 (the vehicle bonus, level 31), one vehicle character (77) the
// players can use, the game's menus on the real menu stack. What the menu
// did goes into the calls as it shows in the state: the sounds played, the
// selected level, the character selection opened for a bonus, the page
// pushed, the vehicle bonus started, the return to the hub.
class EpisodeSpecialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sounds_.ok());
        keep_(gMenuSystem);
        GameMenus_Register();
        StateRecordTable_Reset();
        keep_.Later([] { StateRecordTable_Reset(); });

        for (int32_t i = 0; i < kLevels; ++i)
            levels_[i].index = decltype(levels_[i].index)(i);
        levels_[3].areaIndex = 4;
        areas_[0].flags = kAreaBonus;
        areas_[0].levels[0] = 30;
        areas_[1].flags = kAreaBonus | kAreaVehicle;
        areas_[1].levels[0] = 31;
        areas_[4].levels[0] = 5;
        episodes_[2].areas[0] = 4;
        episodes_[2].areas[1] = 0;
        episodes_[2].areas[2] = 1;
        episodes_[2].areaCount = 3;
        keep_(gLevels, levels_);
        keep_(gLevelCount, kLevels);
        keep_(gAreas, areas_);
        keep_(gAreaCount, 6);
        keep_(gEpisodes, episodes_);
        keep_(gEpisodeCount, 3);
        keep_(gHub);
        gHub.selectedLevel = 3;
        rec_.selectedLevel = 3;
        vehicleGrid_[0].type = 77;
        keep_(gCharGrids);
        gCharGrids.vehicle.records = vehicleGrid_;
        gCharGrids.vehicle.count = 1;
        keep_(gCharSelect);
        gCharSelect.bonus = 0;
        keep_(gPlayState, PlayState{});
        keep_(gScreenFadeTable);
        keep_(gGameTimers);
        // Starting a level asks for a level change and tells a running load to stop.
        keep_(gLevelSelection);
        keep_(gCurrentLevelIndex);
        keep_(gLevelChangePending);
        keep_.Later([] { Game_SetLoading(0); });
    }
    void TearDown() override
    {
        keep_.Restore();
        gEpisodeSpecial = EpisodeSpecialMenu{};
    }
    // The menu's effects on the state since the last look, as calls.
    void Observe()
    {
        SpecialRecord& r = rec_;
        const std::vector<int32_t> playing = sounds_.Playing();
        for (size_t i = r.sounds; i < playing.size(); ++i)
            r.calls.push_back("sound " + std::to_string(playing[i]));
        r.sounds = playing.size();
        if (gHub.selectedLevel != r.selectedLevel) {
            r.selectedLevel = gHub.selectedLevel;
            r.calls.push_back("level " + std::to_string(gHub.selectedLevel));
        }
        if (gCharSelect.bonus) {
            gCharSelect.bonus = 0;
            r.calls.push_back("selection");
        }
        if (GameMenus_CurrentPage() != r.page) {
            r.page = GameMenus_CurrentPage();
            if (r.page >= 0)
                r.calls.push_back("push " + std::to_string(r.page));
        }
        if (gPlayState.startMode == 2) {
            gPlayState.startMode = 0;
            r.calls.push_back("vehicle " + std::to_string(gEpisodeSpecial.characters[0]) + " " +
                              std::to_string(gEpisodeSpecial.characters[1]));
        }
        if (gPlayState.returnToHub) {
            gPlayState.returnToHub = 0;
            r.calls.push_back("hub");
        }
    }
    void Press(bool accept, bool back, bool down)
    {
        HubMenuPad pads[2];
        pads[0].present = true;
        pads[0].accept = accept;
        pads[0].back = back;
        pads[0].down = down;
        EpisodeSpecial_Update(pads, 0.1f);
        Observe();
    }
    void NoEpisode() { episodes_[2].areaCount = 0; }
    void NoVehicleCharacters() { gCharGrids.vehicle.count = 0; }

    static constexpr int32_t kLevels = 32;
    SpecialRecord rec_;
    game::test::GameSounds sounds_{kSoundMove, kSoundAccept, kSoundBack, kSoundRefused};
    chartypes::test::CollectedTypes collected_{77};
    ry::test::KeptGlobals keep_;
    LevelRecord levels_[kLevels];
    AreaRecord areas_[6];
    EpisodeRecord episodes_[3];
    CollectionRecord vehicleGrid_[1];
};

TEST_F(EpisodeSpecialTest, WithOneVehicleCharacterTheVehicleBonusStartsAfterPointSixSeconds)
{
    EpisodeSpecial_Enter();
    Press(false, false, true);
    Press(false, false, true);
    EXPECT_EQ(gEpisodeSpecial.option, 2);
    Press(true, false, false);
    EXPECT_EQ(gEpisodeSpecial.state, kSpecialVehicle);
    for (int i = 0; i < 5; ++i)
        Press(false, false, false);
    EXPECT_EQ(std::count(rec_.calls.begin(), rec_.calls.end(), "vehicle 77 77"), 0);
    Press(false, false, false); // 0.6 s
    EXPECT_EQ(rec_.calls.back(), "vehicle 77 77");
    EXPECT_EQ(std::count(rec_.calls.begin(), rec_.calls.end(), "selection"), 0);
}

TEST_F(EpisodeSpecialTest, WithoutVehicleCharactersTheThirdOptionIsOutOfReachAndRefused)
{
    NoVehicleCharacters();
    EpisodeSpecial_Enter();
    Press(false, false, true);
    Press(false, false, true);
    EXPECT_EQ(gEpisodeSpecial.option, 1);
    gEpisodeSpecial.option = 2;
    Press(true, false, false);
    EXPECT_EQ(rec_.calls.back(), "sound 71");
}

TEST_F(EpisodeSpecialTest, WithoutAnEpisodeOneLineOpensTheSelectionAndBackLeavesToTheHubLater)
{
    NoEpisode();
    EpisodeSpecial_Enter();
    Press(false, false, true);
    EXPECT_EQ(gEpisodeSpecial.option, 0);
    Press(true, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "selection", "push 25"}));
    rec_.calls.clear();
    Press(false, true, false);
    for (int i = 0; i < 6; ++i)
        Press(false, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70", "hub"}));
}

// The levels the options start come from the episode's own areas: the first
// listed one for the superstory, the bonus areas by their flags.
TEST_F(EpisodeSpecialTest, TheOptionsStartTheLevelsOfTheEpisodesAreas)
{
    AreaRecord areas[3];
    areas[0].flags = kAreaBonus;         // the character bonus
    areas[1].flags = kAreaBonus | kAreaVehicle; // the vehicle bonus
    areas[2].flags = 0;
    areas[0].levels[0] = 6;
    areas[1].levels[0] = 7;
    areas[2].levels[0] = 5;
    EpisodeRecord episodes[3];
    episodes[2].areas[0] = 2;
    episodes[2].areas[1] = 0;
    episodes[2].areas[2] = 1;
    episodes[2].areaCount = 3;
    episodes[1].areas[0] = 2;
    episodes[1].areaCount = 1;
    LevelRecord levels[8];
    for (int32_t i = 0; i < 8; ++i)
        levels[i].index = decltype(levels[i].index)(i);
    levels[3].areaIndex = 0; // the selected level is in the character bonus area, listed by episode 2 only
    gAreas = areas;
    gAreaCount = 3;
    gEpisodes = episodes;
    gEpisodeCount = 3;
    gLevels = levels;
    gLevelCount = 8;
    EXPECT_EQ(EpisodeSpecial_FirstAreaLevel(2), 5);
    EXPECT_EQ(EpisodeSpecial_BonusLevel(2, false), 6);
    EXPECT_EQ(EpisodeSpecial_BonusLevel(2, true), 7);
    EXPECT_EQ(EpisodeSpecial_BonusLevel(1, false), -1) << "an episode without bonus areas";
    EXPECT_EQ(EpisodeSpecial_FirstAreaLevel(3), -1);

    EpisodeSpecial_Enter();
    EXPECT_EQ(gEpisodeSpecial.episode, 2);
    Press(true, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "level 5"}));
    gEpisodeSpecial = EpisodeSpecialMenu{};
    rec_.calls.clear();
    gHub.selectedLevel = rec_.selectedLevel = 3;
    EpisodeSpecial_Enter();
    Press(false, false, true);
    Press(true, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 68", "sound 69", "level 6", "selection", "push 25"}));
}

} // namespace

namespace {

TEST(EpisodeMenuTest, BackLatchesTheEpisodeTriggerAndAcceptOpensTheLevelOptions)
{
    const HubState savedHub = gHub;
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    EpisodeRecord* const savedEpisodes = gEpisodes;
    const int32_t savedEpisodeCount = gEpisodeCount;
    const auto savedSystem = std::make_unique<MenuSystem>(gMenuSystem);
    game::test::GameSounds sounds{kSoundMove, kSoundAccept};
    ASSERT_TRUE(sounds.ok());
    GameMenus_Register();
    StateRecordTable_Reset();
    // The open episode lists two areas; the second's first level is not in the table.
    AreaRecord areas[3];
    EpisodeRecord episode;
    episode.areas[0] = 1;
    episode.areas[1] = 2;
    episode.areaCount = 2;
    gAreas = areas, gAreaCount = 3, gEpisodes = &episode, gEpisodeCount = 1;
    gHub = HubState{};
    gHub.openEpisode = 0;
    gHub.focus[kHubFocusEpisode].fade = 0.5f;

    HubMenuPad pads[2];
    pads[0].present = true;
    EpisodeMenu_Enter();
    pads[0].down = true;
    EpisodeMenu_Update(pads, 0.1f);
    EpisodeMenu_Update(pads, 0.1f); // no third entry
    EXPECT_EQ(gEpisodeMenuEntry, 1);
    pads[0].down = false;
    pads[0].accept = true;
    EpisodeMenu_Update(pads, 0.1f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kSoundMove, kSoundAccept}));
    EXPECT_EQ(GameMenus_CurrentPage(), kMenuLevelOptions);
    EXPECT_EQ(gHub.mapHubArea, 2) << "the second entry's area is chosen";
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusEpisode].fade, 0.0f);
    pads[0].accept = false;
    pads[0].back = true;
    EpisodeMenu_Update(pads, 0.1f);
    EXPECT_EQ(gHub.triggers[kHubTriggerEpisode].latched, 1);
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerEpisode].delay, 1.0f);

    StateRecordTable_Reset();
    gMenuSystem = *savedSystem;
    gHubMenuOptions = HubMenuOptions{};
    gHub = savedHub;
    gAreas = savedAreas, gAreaCount = savedAreaCount, gEpisodes = savedEpisodes, gEpisodeCount = savedEpisodeCount;
}

} // namespace

// On the game's level, area and episode tables: the first area of an episode
// with an introduction starts at the introduction area's first level and the
// hub keeps the chosen level to continue with; a later area starts itself.
// The builder's tutorial steps name their levels.
TEST_F(HubMenusTest, TheGamesTablesChooseTheIntroductionAndTheTutorialLevels)
{
    EpisodeRecord episodes[1];
    episodes[0].areas[0] = 0;
    episodes[0].areas[1] = 1;
    episodes[0].areaCount = 2;
    episodes[0].introArea = &areas_[2];
    gEpisodes = episodes;
    gEpisodeCount = 1;

    gHub.continueLevel = -1;
    HubMenus_StartStoryLevel(&levels_[0]);
    EXPECT_EQ(TakeLevelChange(), 2);
    EXPECT_EQ(gHub.continueLevel, 0);
    gHub.continueLevel = -1;
    HubMenus_StartStoryLevel(&levels_[1]);
    EXPECT_EQ(TakeLevelChange(), 1);
    EXPECT_EQ(gHub.continueLevel, -1);
    episodes[0].introArea = nullptr;
    HubMenus_StartStoryLevel(&levels_[0]);
    EXPECT_EQ(TakeLevelChange(), 0);

    // The builder door's tutorial of a step is the level named for the step after it.
    static int32_t step;
    gHubMenuServices.tutorialOffered = [] { return true; };
    gHubMenuServices.firstClearTutorialStep = [] { return step; };
    HubMenuPad pads[2];
    pads[0].present = true;
    struct Case {
        int32_t step, selected, next;
    };
    for (const Case& c : {Case{2, 3, 3}, Case{0, 0, 0}, Case{1, 0, 0}, Case{5, 0, 0}}) {
        step = c.step;
        gHub.selectedLevel = 0;
        BuilderDoor_Enter();
        gHubMenuOptions.option = 1; // the tutorial
        pads[0].accept = true;
        BuilderDoor_Update(pads, 0.0f);
        EXPECT_EQ(gHub.selectedLevel, c.selected) << c.step;
        EXPECT_EQ(TakeLevelChange(), c.next) << c.step << ": no such tutorial keeps the selected level";
    }
}

