// The game's menu table on the real menu stack, registered as start-up does.

#include "game/front-end/GameMenus.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/basics/GameMaths.h"

#include "game/front-end/HubMenuPages.h"
#include "game/front-end/LevelDestinationTestSupport_test.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/MenuPages.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hub/HubMenus.h"
#include "game/front-end/PausePage.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/app/EngineSteps.h"
#include "game/app/GameIdTables.h"
#include "game/app/PlayFrameSteps.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/gui/MenuText.h"

#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "game/levels/LevelSelection.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rysettings.h"
#include "tools/testmain/TestSupport.h"

#include "game/controls/GamePadsTestSupport_test.h"
#include "gameapi/framework/FrameworkScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAccept = 64;
constexpr uint32_t kBack = 32;

class GameMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSystem_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedInput_ = gMenuInput;
        savedPages_ = gMenuPages;
        savedFrameTime_ = Game_FrameTime;
        gMenuInput = MenuInputState{};
        gMenuPages = MenuPagesState{};
        // The start-up step, then the step after it.
        GameMenus_Register();
        StateRecordTable_Reset();
    }
    void TearDown() override
    {
        gMenuSystem = *savedSystem_;
        gMenuInput = savedInput_;
        gMenuPages = savedPages_;
        Game_FrameTime = savedFrameTime_;
        gHubMenuOptions = HubMenuOptions{};
    }
    // One frame of the stack's input; the menu draw switches input on first.
    static void Frame(uint32_t pressed)
    {
        gMenuInput.active = 1;
        MenuStack_UpdateInput(pressed, pressed, 0, 0, 1.0f / 60.0f, kAccept, kBack, 2048, 256);
    }
    std::unique_ptr<MenuSystem> savedSystem_;
    MenuInputState savedInput_;
    MenuPagesState savedPages_;
    float savedFrameTime_ = 0.0f;
};

TEST_F(GameMenusTest, EveryGamePageIsRegisteredOnceAfterTheBuiltInMenus)
{
    int32_t count = 0;
    const MenuRegistration* rows = GameMenus_Rows(&count);
    ASSERT_GT(count, 0);
    EXPECT_EQ(gMenuSystem.count, kMenuBuiltIn + count);
    EXPECT_EQ(gMenuSystem.argA, kGameMenusArgA);
    EXPECT_EQ(gMenuSystem.argC, kGameMenusArgC);
    for (int32_t i = 0; i < count; ++i) {
        int32_t found = 0;
        for (int32_t r = 0; r < gMenuSystem.count; ++r)
            found += gMenuSystem.registrations[r].id == rows[i].id ? 1 : 0;
        EXPECT_EQ(found, 1) << "menu " << rows[i].id;
    }
    // The in-play pages and the builder's five screens are all there.
    for (uint32_t id : {2u, 3u, 4u, 7u, 9u, 10u, 12u, 16u, 17u, 18u, 19u, 34u, 35u, 37u, 38u, 39u, 27u, 31u, 20u, 21u,
                        22u, 23u, 24u, 25u})
        EXPECT_NE(std::find_if(rows, rows + count, [id](const MenuRegistration& r) { return r.id == id; }),
                  rows + count)
            << "menu " << id;
    EXPECT_EQ(Menu_Depth(), 0);
}

// The pause pushes the pause page by the menu table's id for it, over
// whatever the table's first entries name.
TEST_F(GameMenusTest, ThePausePushesThePausePage)
{
    int32_t saved[kMenuIdTableSize];
    std::copy(std::begin(MenuIdTable), std::end(MenuIdTable), saved);
    std::copy(std::begin(kMenuIdTableValues), std::end(kMenuIdTableValues), MenuIdTable);
    Menu_PushPause();
    EXPECT_EQ(GameMenus_CurrentPage(), kPagePause);
    EXPECT_EQ(Menu_Depth(), 1);
    std::copy(std::begin(saved), std::end(saved), MenuIdTable);
}

TEST_F(GameMenusTest, APageOpensTakesTheStacksInputAndCloses)
{
    ASSERT_EQ(Menu_Push(kPagePause, 0), 1);
    ASSERT_EQ(Menu_Push(kPageOptions, -1), 1);
    EXPECT_EQ(GameMenus_CurrentPage(), kPageOptions);
    EXPECT_EQ(GameMenus_PageBelow(), kPagePause);

    Frame(0); // a fresh page takes no button on its first frame
    EXPECT_EQ(gMenuPages.menuSound, -1);
    Frame(kBack);
    EXPECT_EQ(gMenuPages.menuSound, kSoundBack);
    EXPECT_EQ(GameMenus_CurrentPage(), kPagePause);
    EXPECT_EQ(GameMenus_PageBelow(), -1);

    // The question page closes on back the same way, to an empty stack.
    gMenuPages.menuSound = -1;
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    EXPECT_EQ(GameMenus_PageBelow(), kPagePause);
    Frame(0);
    Frame(kBack);
    EXPECT_EQ(gMenuPages.menuSound, kSoundBack);
    EXPECT_EQ(GameMenus_CurrentPage(), kPagePause);
}

TEST_F(GameMenusTest, TheLanguagePageClosesItselfAfterTenSecondsOnTheStack)
{
    ASSERT_EQ(Menu_Push(kPageLanguage, -1), 1);
    for (int frame = 0; frame < 9 * 60; ++frame)
        Frame(0);
    EXPECT_EQ(GameMenus_CurrentPage(), kPageLanguage);
    const int32_t savedLanguage = RyLangGetCurrent();
    RyLangSetCurrent(RyLanguageTable[0].id);
    Menu_Top()->items[1] = 2; // the third language highlighted
    for (int frame = 0; frame < 2 * 60 && Menu_Depth() > 0; ++frame)
        Frame(0);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(RyLangGetCurrent(), RyLanguageTable[2].id) << "the highlighted language is the game's now";
    RyLangSetCurrent(savedLanguage);
}

// From 5 s on the level-completion page marks the level finished in story
// play, every frame, in the level's best-time entry.
// The options page in the running game edits the save data's options
// record: the level item is its master volume, the switch its level music;
// leaving with a change stores the copy in the record and the volumes and
// the switch in the engine's settings.
TEST_F(GameMenusTest, TheOptionsPageEditsTheSaveDatasVolumesAndKeepsThemInTheEngineSettings)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    const RySettings savedSettings = RyEngineSettings;
    RyEngineSettings.noFile = 1;
    uint8_t* options = gSaveData.options;
    options[4] = 7; // effects
    options[5] = 3; // music
    options[6] = 9; // master
    options[7] = 1; // level music
    OptionsSettings* stored = GameMenus_StoredSettings();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->bytes, options);
    gMenuPages.copy = *stored;
    MenuPageInput in;
    in.item = 0;
    in.right = true;
    FrontEnd_OptionsPageActions(in);
    FrontEnd_OptionsPageActions(in);
    EXPECT_EQ(gMenuPages.copy.bytes[6], 10) << "the master volume stops at 10";
    EXPECT_EQ(options[6], 9) << "the record keeps its value while the copy is edited";
    in = MenuPageInput{};
    in.item = 1;
    in.accept = true;
    FrontEnd_OptionsPageActions(in);
    EXPECT_EQ(gMenuPages.copy.bytes[7], 0);
    in.item = 5; // leave
    FrontEnd_OptionsPageActions(in);
    EXPECT_EQ(options[6], 10);
    EXPECT_EQ(options[7], 0);
    EXPECT_EQ(RyEngineSettings.sfxVolume, 7);
    EXPECT_EQ(RyEngineSettings.musicVolume, 3);
    EXPECT_EQ(RyEngineSettings.masterVolume, 10);
    EXPECT_EQ(RyEngineSettings.musicEnabled, 0);
    EXPECT_EQ(gMenuPages.menuSound, 69) << "left with changes";
    RyEngineSettings = savedSettings;
}

TEST_F(GameMenusTest, TheCompletionPageMarksTheLevelFinished)
{
    LevelRecord level;
    level.index = 1;
    WorldInfo world;
    world.level = &level;
    LevelBestTime entries[2];
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelBestTime* const savedTimes = gLevelBestTimes;
    const int32_t savedCount = gLevelBestTimeCount;
    const uint8_t savedCompleted = gLevelSelection.levelCompleted;
    ry::test::KeptGlobals kept;
    kept(gPlayState, PlayState{}); // plain play
    kept(gSpecialRun, SpecialRunState{});
    gCurrentWorld = &world;
    gLevelBestTimes = entries;
    gLevelBestTimeCount = 2;
    gLevelSelection.levelCompleted = 0;
    ASSERT_EQ(Menu_Push(kPageLevelCompletion, -1), 1);
    for (int frame = 0; frame < int(4.9f * 60); ++frame)
        Frame(0);
    EXPECT_EQ(entries[1].flags, 0u);
    for (int frame = 0; frame < 12; ++frame)
        Frame(0);
    EXPECT_EQ(entries[1].flags, 1u << 24);
    EXPECT_EQ(gLevelSelection.levelCompleted, 1);
    EXPECT_EQ(entries[0].flags, 0u);
    gCurrentWorld = savedWorld;
    gLevelBestTimes = savedTimes;
    gLevelBestTimeCount = savedCount;
    gLevelSelection.levelCompleted = savedCompleted;
}

TEST_F(GameMenusTest, TheHubMenusReadThePlayersPadsOnTheStack)
{
    MenuPlayers players; // player 2 alone has a pad
    RyPadRecord& pad = players.Join(1);
    Game_FrameTime = 1.0f / 60.0f;
    GameMenus_Register();
    StateRecordTable_Reset();

    // The level options opened from the episode menu: player 2's back returns at once.
    {
        game::test::GameSounds sounds{kSoundBack};
        ASSERT_TRUE(sounds.ok());
        ASSERT_EQ(Menu_Push(kMenuEpisodeList, -1), 1);
        ASSERT_EQ(Menu_Push(kMenuLevelOptions, -1), 1);
        EXPECT_EQ(HubMenus_MenuBelow(), kMenuEpisodeList);
        Frame(0);
        EXPECT_EQ(Menu_Depth(), 2);
        pad.pressed = kBack;
        Frame(0);
        EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kSoundBack}));
        EXPECT_EQ(Menu_Depth(), 1);
        EXPECT_EQ(GameMenus_CurrentPage(), kMenuEpisodeList);
    }

    // Opened alone it closes 0.6 s later with a second back sound.
    pad.pressed = 0;
    Menu_ResetStack();
    game::test::GameSounds sounds{kSoundBack};
    ASSERT_TRUE(sounds.ok());
    ASSERT_EQ(Menu_Push(kMenuLevelOptions, -1), 1);
    EXPECT_EQ(HubMenus_MenuBelow(), -1);
    Frame(0);
    pad.pressed = kBack;
    Frame(0);
    pad.pressed = 0;
    EXPECT_EQ(Menu_Depth(), 1);
    for (int frame = 0; frame < 60 && Menu_Depth() > 0; ++frame)
        Frame(0);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{kSoundBack, kSoundBack}));
    EXPECT_EQ(Menu_Depth(), 0);
}

TEST_F(GameMenusTest, TheEpisodeMenusChoiceSelectsItsAreasFirstLevelForTheLevelOptions)
{
    const HubState savedHub = gHub;
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    EpisodeRecord* const savedEpisodes = gEpisodes;
    const int32_t savedEpisodeCount = gEpisodeCount;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount;
    AreaRecord areas[3];
    areas[2].levels[0] = 4;
    EpisodeRecord episode;
    episode.areas[0] = 1;
    episode.areas[1] = 2;
    episode.areaCount = 2;
    LevelRecord levels[5];
    gAreas = areas;
    gAreaCount = 3;
    gEpisodes = &episode;
    gEpisodeCount = 1;
    gLevels = levels;
    gLevelCount = 5;
    gHub.openEpisode = 0;
    GameMenus_Register();
    StateRecordTable_Reset();

    EpisodeMenu_ChooseEntry(1);
    EXPECT_EQ(gHub.mapHubArea, 2);
    EXPECT_EQ(gHub.selectedLevel, 4);
    EXPECT_EQ(Hub_SelectedLevel(), &levels[4]);
    EpisodeMenu_ChooseEntry(0); // an area whose first level is not in the table
    EXPECT_EQ(gHub.mapHubArea, 1);
    EXPECT_EQ(gHub.selectedLevel, -1);
    EpisodeMenu_ChooseEntry(2); // past the episode's areas: nothing changes
    EXPECT_EQ(gHub.mapHubArea, 1);

    gHub = savedHub;
    gAreas = savedAreas;
    gAreaCount = savedAreaCount;
    gEpisodes = savedEpisodes;
    gEpisodeCount = savedEpisodeCount;
    gLevels = savedLevels;
    gLevelCount = savedLevelCount;
}

TEST_F(GameMenusTest, TheStoryFromTheLevelOptionsAsksForTheSelectedLevelOnceNoChangeIsPending)
{
    const HubState savedHub = gHub;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount, savedLevelIndex = gCurrentLevelIndex;
    const uint8_t savedPending = gLevelChangePending;
    MenuPlayers players;
    RyPadRecord& pad = players.Join(0);
    Game_FrameTime = 0.1f;
    LevelRecord levels[4];
    for (int32_t i = 0; i < 4; ++i)
        levels[i].index = decltype(levels[i].index)(i);
    gLevels = levels;
    gLevelCount = 4;
    gCurrentLevelIndex = 0;
    gHub.selectedLevel = 3;
    gLevelChangePending = 1; // an earlier change is still running
    const PlayState savedPlay = gPlayState;
    const int32_t savedLock = gAIGameTakeOverReleaseLock;
    gPlayState.freePlay2 = 1;
    gAIGameTakeOverReleaseLock = 1;
    GameMenus_Register();
    StateRecordTable_Reset();

    ASSERT_EQ(Menu_Push(kMenuLevelOptions, -1), 1);
    EXPECT_EQ(gHubMenuOptions.option, 0) << "an unfinished story starts on the story";
    pad.pressed = kAccept;
    Frame(0);
    pad.pressed = 0;
    for (int i = 0; i < 10; ++i)
        Frame(0);
    EXPECT_EQ(gCurrentLevelIndex, 0) << "the pending change is waited for";
    gLevelChangePending = 0;
    Frame(0);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, 3);
    // The launch leaves free play, marks the level launch and lifts the flow box's take-over lock.
    EXPECT_EQ(gPlayState.freePlay2, 0);
    EXPECT_EQ(gPlayState.levelLaunch, 1);
    EXPECT_EQ(gAIGameTakeOverReleaseLock, 0);
    gPlayState = savedPlay;
    gAIGameTakeOverReleaseLock = savedLock;

    // The door options offer free play once the selected level's save entry marks it done.
    {
        ScopedSaveData save;
        ASSERT_TRUE(save.allocated());
        EXPECT_FALSE(HubMenus_LevelDone());
        gSaveData.levels[3 * 12 + 3] = 0x01;
        EXPECT_TRUE(HubMenus_LevelDone());
        gHub.selectedLevel = -1;
        EXPECT_FALSE(HubMenus_LevelDone());
    }

    gHub = savedHub;
    gLevels = savedLevels;
    gLevelCount = savedLevelCount;
    gCurrentLevelIndex = savedLevelIndex;
    gLevelChangePending = savedPending;
    // The change asked any running load to stop; the level flow lifts that once the change runs.
    Game_SetLoading(0);
}

// A transition the test steers by hand.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 6; }
};

// The saving page on the running game's connections: no save core, no save
// and no wait; a transition that is still covering holds the page until it
// has covered, and then the page goes on to the going-on page.
TEST_F(GameMenusTest, TheSavingPageWaitsForAMovingTransitionAndSavesOnlyWithASaveCore)
{
    ASSERT_EQ(RySave.core, nullptr);
    FadeBase* const savedCurrent = gScreenFadeCurrent;
    HeldFade fade;
    fade.direction = 2; // covering
    fade.level = 0.5f;
    gScreenFadeCurrent = &fade;
    EXPECT_FALSE(GameMenus_SaveDeviceReady()); // no save core: the page saves nothing
    EXPECT_TRUE(GameMenus_SaveAllowed());
    EXPECT_FALSE(GameMenus_SaveBusy());
    ASSERT_EQ(Menu_Push(kPageSaving, -1), 1);
    for (int i = 0; i < 3; ++i)
        Frame(0);
    EXPECT_EQ(GameMenus_CurrentPage(), kPageSaving) << "the transition is still covering";
    const struct {
        int32_t direction;
        float level;
        bool busy;
    } cases[] = {{2, 0.99f, true}, {2, 1.0f, false}, {1, 0.01f, true}, {1, 0.0f, false}, {0, 0.5f, false}};
    for (const auto& c : cases) {
        fade.direction = c.direction;
        fade.level = c.level;
        EXPECT_EQ(ScreenFade_IsMoving(&gScreenFadeTable), c.busy) << c.direction << " " << c.level;
    }
    fade.direction = 2;
    fade.level = 1.0f; // covered: the page goes on
    Frame(0);
    EXPECT_NE(GameMenus_CurrentPage(), kPageSaving);
    gScreenFadeCurrent = nullptr;
    EXPECT_FALSE(ScreenFade_IsMoving(&gScreenFadeTable)); // none current
    gScreenFadeCurrent = savedCurrent;
}

TEST_F(GameMenusTest, ThePagesDestinationIsTheWorldsOwn)
{
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = nullptr;
    EXPECT_EQ(GameMenus_DestinationLevel(), -1) << "no world, no destination";
    WorldInfo world;
    gCurrentWorld = &world;
    {
        game::test::LevelDestination destination(&world);
        ASSERT_TRUE(destination.Set(7));
        EXPECT_EQ(GameMenus_DestinationLevel(), 7) << "the finished level's next in its area";
        destination.Set(-1);
        EXPECT_EQ(GameMenus_DestinationLevel(), -1) << "an unfinished level goes on nowhere";
    }
    gCurrentWorld = savedWorld;
}

TEST_F(GameMenusTest, TheStacksDrawRunsTheHubMenusAndCountsTheLeaveQuestionsItems)
{
    static std::vector<std::string> printed;
    printed.clear();
    hudtest::PanelPrints hubPrints; // the hub menus' lines, read back from the real printer
    const auto shown = [&hubPrints](const char* text) {
        const std::vector<std::string> lines = hubPrints.Texts();
        return std::find(printed.begin(), printed.end(), text) != printed.end() ||
               std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    const MenuTextPrinter savedPrinter = gMenuText.printer;
    const HubState savedHub = gHub;
    gMenuText.printer.print = [](const char* t, float, float, float, float, float, float, uint32_t, uint8_t, uint8_t,
                                 uint8_t, uint8_t, int32_t, char) { printed.push_back(t); };
    gMenuText.printer.printBox = [](const char* t, float, float, float, float, float, float, uint32_t, uint8_t,
                                    uint8_t, uint8_t, float, int32_t, GUITextBoxMetrics*, bool, uint8_t, int32_t, char,
                                    bool) { printed.push_back(t); };
    AreaRecord areas[2];
    areas[0].nameText = "First Area";
    areas[1].nameText = "Second Area";
    EpisodeRecord episode;
    episode.areas[0] = 0, episode.areas[1] = 1;
    episode.areaCount = 2;
    gAreas = areas, gAreaCount = 2, gEpisodes = &episode, gEpisodeCount = 1;
    gHub.openEpisode = 0;

    // Pushing counts no entries of the menu's own lines, and prints nothing.
    ASSERT_EQ(Menu_Push(kMenuEpisodeList, -1), 1);
    EXPECT_FALSE(shown("First Area"));
    EXPECT_EQ(EpisodeMenu_EntryCount(), 2);
    Menu_Draw(0);
    EXPECT_TRUE(shown("First Area"));
    EXPECT_TRUE(shown("Second Area"));

    // The leave question's draw gives the stack its items: three with a destination, two without.
    Menu_ResetStack();
    WorldInfo* const savedWorld = gCurrentWorld;
    WorldInfo world;
    gCurrentWorld = &world;
    {
        game::test::LevelDestination destination(&world);
        ASSERT_TRUE(destination.Set(4));
        ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 2), 1);
        EXPECT_EQ(Menu_Top()->limits[3], 2);
        EXPECT_EQ(Menu_Top()->items[1], 2) << "the item the pause page asks for is there";
        Menu_ResetStack();
        destination.Set(-1);
        ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 1), 1);
        EXPECT_EQ(Menu_Top()->limits[3], 1);
        EXPECT_EQ(Menu_Top()->items[1], 1);
    }
    gCurrentWorld = savedWorld;

    gAreas = nullptr, gAreaCount = 0, gEpisodes = nullptr, gEpisodeCount = 0;
    gHub = savedHub;
    gMenuText.printer = savedPrinter;
}

} // namespace
