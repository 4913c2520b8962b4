#include "game/hub/HubMenus.h"

#include "game/hub/HubState.h"

#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayModes.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/hub/CharSelect.h"
#include "game/hub/CollectionGrid.h"
#include "game/hud/GameTimers.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Record {
    std::vector<std::string> calls;
    int32_t below = -1;
    bool story = false;
    bool done = false;
};
Record* gRec = nullptr;

class HubMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gHubMenuServices;
        gRec = &rec_;
        gHubMenuOptions = HubMenuOptions{};
        HubMenuServices s{};
        s.playSound = [](int32_t id) { gRec->calls.push_back("sound " + std::to_string(id)); };
        s.menuBelow = [] { return gRec->below; };
        s.pop = [] { gRec->calls.push_back("pop"); };
        s.push = [](int32_t id) { gRec->calls.push_back("push " + std::to_string(id)); };
        s.storyCompleted = [] { return gRec->story; };
        s.levelDone = [] { return gRec->done; };
        gHubMenuServices = s;
    }
    void TearDown() override
    {
        gHubMenuServices = saved_;
        gHubMenuOptions = HubMenuOptions{};
        gRec = nullptr;
    }
    HubMenuServices saved_;
    Record rec_;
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

    rec_.story = true;
    LevelOptions_Enter();
    EXPECT_EQ(gHubMenuOptions.option, 1);
    pads[1].present = true;
    LevelOptions_Update(pads, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 68"}));
}

TEST_F(HubMenusTest, BackingOutReturnsAtOnceToTheEpisodeMenuAndElsewhereClosesLaterWithASecondBackSound)
{
    HubMenuPad back[2];
    back[0].present = true;
    back[0].back = true;
    const HubMenuPad none[2] = {{true}, {}};
    rec_.below = kMenuEpisodeList;
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70", "pop"}));

    rec_.calls.clear();
    rec_.below = 17; // opened from the shop
    LevelOptions_Enter();
    LevelOptions_Update(back, 0.1f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70"}));
    for (int i = 0; i < 5; ++i)
        LevelOptions_Update(none, 0.1f, false); // 0.5 s
    EXPECT_EQ(rec_.calls.size(), 1u);
    LevelOptions_Update(none, 0.1f, false); // 0.6 s
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 70", "sound 70", "pop"}));
}

TEST_F(HubMenusTest, StoryOnlyAreasShowOneOptionAndFreePlayIsDimmedUntilTheStoryIsDone)
{
    const char* lines[3];
    int32_t alpha[3];
    gHubMenuServices.areaFlags = [] { return kAreaStoryOnly; };
    EXPECT_EQ(LevelOptions_Lines(lines, alpha, false, false), 1);
    HubMenuPad down[2];
    down[0].present = down[0].down = true;
    LevelOptions_Enter();
    LevelOptions_Update(down, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.option, 0);

    gHubMenuServices.areaFlags = [] { return 0u; };
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, false), 2);
    EXPECT_STREQ(lines[0], "STORY");
    EXPECT_EQ(alpha[1], 0x20);
    LevelOptions_Update(down, 0.1f, false); // refused while dimmed
    EXPECT_EQ(gHubMenuOptions.option, 0);
    rec_.done = true; // the door variant goes by the level's own mark
    LevelOptions_Update(down, 0.1f, true);
    EXPECT_EQ(gHubMenuOptions.option, 1);
    ASSERT_EQ(LevelOptions_Lines(lines, alpha, false, true), 2);
    EXPECT_EQ(alpha[1], 0x80);
}

TEST_F(HubMenusTest, ABuilderDoorWithNoProgressShowsOnlyPlayBonus)
{
    const char* lines[3];
    ASSERT_EQ(BuilderDoor_Lines(lines), 1);
    EXPECT_STREQ(lines[0], "PLAY_BONUS");
    rec_.done = true;
    gHubMenuServices.firstTutorialStepSet = [] { return true; };
    gHubMenuServices.tutorialOffered = [] { return true; };
    ASSERT_EQ(BuilderDoor_Lines(lines), 3);
    EXPECT_STREQ(lines[0], "REPLAY_BONUS");
    EXPECT_STREQ(lines[1], "BUILDLEVEL");
    EXPECT_STREQ(lines[2], "BUILDTUTORIAL");
}

TEST_F(HubMenusTest, TheBuilderDoorPlaysBuildsOrStartsTheFirstUnfinishedTutorial)
{
    static LevelRecord selected, tutorials[4];
    gHubMenuServices.selectedLevel = []() -> const LevelRecord* { return &selected; };
    gHubMenuServices.setSelectedLevel = [](const LevelRecord* l) {
        gRec->calls.push_back("select " + std::to_string(l == &tutorials[1] ? 3 : -1));
    };
    gHubMenuServices.tutorialLevel = [](int32_t step) -> const LevelRecord* { return &tutorials[step - 1]; };
    gHubMenuServices.firstClearTutorialStep = [] { return 2; };
    gHubMenuServices.setNextLevel = [](const LevelRecord* l) {
        gRec->calls.push_back(l == &selected ? "next selected" : l == &tutorials[1] ? "next tutorial 2" : "next ?");
    };
    gHubMenuServices.setBuilderPlayMode = [](int32_t m) { gRec->calls.push_back("mode " + std::to_string(m)); };
    gHubMenuServices.leaveBuilderDoor = [] { gRec->calls.push_back("leave"); };
    HubMenuPad pads[2];
    pads[0].present = true;
    auto frame = [&](bool accept, bool back, bool down) {
        pads[0].accept = accept, pads[0].back = back, pads[0].down = down;
        BuilderDoor_Update(pads, 1.0f / 60.0f);
    };

    // No progress: one option, down does nothing, accept plays.
    BuilderDoor_Enter();
    frame(false, false, true);
    EXPECT_EQ(gHubMenuOptions.option, 0);
    frame(true, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "next selected", "mode 1"}));

    // Done, building allowed and the tutorial offered: build is option 1, the tutorial 2.
    rec_.done = true;
    gHubMenuServices.firstTutorialStepSet = [] { return true; };
    gHubMenuServices.tutorialOffered = [] { return true; };
    for (int32_t option : {1, 2}) {
        BuilderDoor_Enter();
        for (int32_t i = 0; i < option; ++i)
            frame(false, false, true);
        ASSERT_EQ(gHubMenuOptions.option, option);
        rec_.calls.clear();
        frame(true, false, false);
        if (option == 1)
            EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "next selected", "mode 0"}));
        else
            EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "select 3", "next tutorial 2", "mode 0"}));
    }

    // Back from elsewhere: the key items go at once, the menu closes 0.6 s later with a second back sound.
    BuilderDoor_Enter();
    rec_.calls.clear();
    frame(false, true, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"leave", "sound 70"}));
    for (int i = 0; i < 40 && gHubMenuOptions.state == kHubMenuClosing; ++i)
        frame(false, false, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"leave", "sound 70", "sound 70", "pop"}));
}

TEST_F(HubMenusTest, AStoryLevelOfAnEpisodeWithAnIntroductionStartsTheIntroductionFirst)
{
    static LevelRecord level, intro;
    static const LevelRecord* next = nullptr;
    static const LevelRecord* continued = nullptr;
    next = continued = nullptr;
    gHubMenuServices.introductionLevel = [](const LevelRecord*) -> const LevelRecord* { return &intro; };
    gHubMenuServices.setNextLevel = [](const LevelRecord* l) { next = l; };
    gHubMenuServices.setContinueLevel = [](const LevelRecord* l) { continued = l; };
    HubMenus_StartStoryLevel(&level);
    EXPECT_EQ(next, &intro);
    EXPECT_EQ(continued, &level);
    gHubMenuServices.freePlay = [] { return true; };
    HubMenus_StartStoryLevel(&level);
    EXPECT_EQ(next, &level);
}

TEST_F(HubMenusTest, ChoosingTheStoryStartsTheMapsStoryLevelOnceTheDelayHasRunAndNoLevelChangeWaits)
{
    static LevelRecord story;
    static bool pending = false;
    static const LevelRecord* mapLevel = nullptr;
    pending = false, mapLevel = nullptr;
    gHubMenuServices.levelChangePending = [] { return pending; };
    gHubMenuServices.mapStoryLevel = [] { return mapLevel; };
    gHubMenuServices.setNextLevel = [](const LevelRecord* l) {
        gRec->calls.push_back(l == &story ? "next story" : "next other");
    };
    gHubMenuServices.setSelectedLevel = [](const LevelRecord*) { gRec->calls.push_back("select"); };
    gHubMenuServices.launchStory = [] { gRec->calls.push_back("launch"); };
    gHubMenuServices.startCoverTransition = [] { gRec->calls.push_back("cover"); };
    gHubMenuServices.switchMapOff = [] { gRec->calls.push_back("map off"); };
    HubMenuPad accept[2];
    accept[0].present = accept[0].accept = true;
    const HubMenuPad idle[2];

    // No story level at the map location: the menu comes back.
    LevelOptions_Enter();
    LevelOptions_Update(accept, 0.1f, false);
    EXPECT_EQ(gHubMenuOptions.state, kHubMenuStoryPending);
    LevelOptions_Update(idle, 0.7f, false);
    EXPECT_EQ(gHubMenuOptions.state, kHubMenuChoosing);

    mapLevel = &story;
    rec_.calls.clear();
    LevelOptions_Update(accept, 0.1f, false);
    LevelOptions_Update(idle, 0.3f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69"})) << "before the delay";
    pending = true;
    LevelOptions_Update(idle, 0.4f, false);
    EXPECT_EQ(rec_.calls.size(), 1u) << "a level change still waits";
    pending = false;
    LevelOptions_Update(idle, 0.0f, false);
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"sound 69", "select", "launch", "next story", "cover", "map off"}));
}

} // namespace

namespace {

struct SpecialRecord {
    std::vector<std::string> calls;
    int32_t selectedLevel = -1;
};
SpecialRecord* gSpecial = nullptr;

// The menu on the game's real state: level 3 of area 4 selected, episode 2
// listing areas 4 (its first level 5), 0 (the character bonus, level 30)
// and 1 (the vehicle bonus, level 31), one vehicle character (77) the
// players can use. What the menu did goes into the calls as it shows in the
// state: the selected level, the character selection opened for a bonus,
// the vehicle bonus started, the return to the hub.
class EpisodeSpecialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMenus_ = gHubMenuServices;
        gSpecial = &rec_;
        HubMenuServices h{};
        h.playSound = [](int32_t id) {
            Observe();
            gSpecial->calls.push_back("sound " + std::to_string(id));
        };
        h.push = [](int32_t id) {
            Observe();
            gSpecial->calls.push_back("push " + std::to_string(id));
        };
        gHubMenuServices = h;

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
        keep_(gPlayState);
        keep_(gScreenFadeTable);
        keep_(gGameTimers);
        keep_(gMenuSystem);
    }
    void TearDown() override
    {
        keep_.Restore();
        gHubMenuServices = savedMenus_;
        gEpisodeSpecial = EpisodeSpecialMenu{};
        gSpecial = nullptr;
    }
    // The menu's effects on the state since the last look, as calls.
    static void Observe()
    {
        SpecialRecord& r = *gSpecial;
        if (gHub.selectedLevel != r.selectedLevel) {
            r.selectedLevel = gHub.selectedLevel;
            r.calls.push_back("level " + std::to_string(gHub.selectedLevel));
        }
        if (gCharSelect.bonus) {
            gCharSelect.bonus = 0;
            r.calls.push_back("selection");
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
    static void Press(bool accept, bool back, bool down)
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
    HubMenuServices savedMenus_;
    SpecialRecord rec_;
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
    const HubMenuServices savedMenus = gHubMenuServices;
    const HubState savedHub = gHub;
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    EpisodeRecord* const savedEpisodes = gEpisodes;
    const int32_t savedEpisodeCount = gEpisodeCount;
    static std::vector<std::string> calls;
    calls.clear();
    gHubMenuServices = HubMenuServices{};
    gHubMenuServices.playSound = [](int32_t id) { calls.push_back("sound " + std::to_string(id)); };
    gHubMenuServices.push = [](int32_t id) { calls.push_back("push " + std::to_string(id)); };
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
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 68", "sound 69", "push 21"}));
    EXPECT_EQ(gHub.mapHubArea, 2) << "the second entry's area is chosen";
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusEpisode].fade, 0.0f);
    pads[0].accept = false;
    pads[0].back = true;
    EpisodeMenu_Update(pads, 0.1f);
    EXPECT_EQ(gHub.triggers[kHubTriggerEpisode].latched, 1);
    EXPECT_FLOAT_EQ(gHub.triggers[kHubTriggerEpisode].delay, 1.0f);

    gHubMenuServices = savedMenus;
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
    LevelRecord* const keptLevels = gLevels;
    const int32_t keptLevelCount = gLevelCount;
    AreaRecord* const keptAreas = gAreas;
    const int32_t keptAreaCount = gAreaCount;
    EpisodeRecord* const keptEpisodes = gEpisodes;
    const int32_t keptEpisodeCount = gEpisodeCount;
    const int32_t keptContinue = gHub.continueLevel;
    static LevelRecord levels[4];
    static AreaRecord areas[3];
    static EpisodeRecord episodes[1];
    static const LevelRecord* next = nullptr;
    const char* const names[4] = {"Story1", "Story2", "Intro", "TutorialBuilder3"};
    for (int32_t i = 0; i < 4; ++i) {
        levels[i] = LevelRecord{};
        snprintf(levels[i].name, sizeof levels[i].name, "%s", names[i]);
        levels[i].index = int16_t(i);
        levels[i].areaIndex = uint8_t(i < 3 ? i : 255);
    }
    for (AreaRecord& a : areas)
        a = AreaRecord{};
    areas[2].levels[0] = 2;
    episodes[0] = EpisodeRecord{};
    episodes[0].areas[0] = 0;
    episodes[0].areas[1] = 1;
    episodes[0].areaCount = 2;
    episodes[0].introArea = &areas[2];
    gLevels = levels;
    gLevelCount = 4;
    gAreas = areas;
    gAreaCount = 3;
    gEpisodes = episodes;
    gEpisodeCount = 1;
    gHubMenuServices.introductionLevel = saved_.introductionLevel;
    gHubMenuServices.setContinueLevel = saved_.setContinueLevel;
    gHubMenuServices.setNextLevel = [](const LevelRecord* l) { next = l; };

    gHub.continueLevel = -1;
    HubMenus_StartStoryLevel(&levels[0]);
    EXPECT_EQ(next, &levels[2]);
    EXPECT_EQ(gHub.continueLevel, 0);
    gHub.continueLevel = -1;
    HubMenus_StartStoryLevel(&levels[1]);
    EXPECT_EQ(next, &levels[1]);
    EXPECT_EQ(gHub.continueLevel, -1);
    episodes[0].introArea = nullptr;
    HubMenus_StartStoryLevel(&levels[0]);
    EXPECT_EQ(next, &levels[0]);

    ASSERT_NE(saved_.tutorialLevel, nullptr);
    EXPECT_EQ(saved_.tutorialLevel(2), &levels[3]);
    for (int32_t step : {0, 1, 5})
        EXPECT_EQ(saved_.tutorialLevel(step), nullptr) << step;

    gLevels = keptLevels;
    gLevelCount = keptLevelCount;
    gAreas = keptAreas;
    gAreaCount = keptAreaCount;
    gEpisodes = keptEpisodes;
    gEpisodeCount = keptEpisodeCount;
    gHub.continueLevel = keptContinue;
}
