#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderSoundsTestSupport_test.h"
#include "game/builder/BuilderTestPlayTestSupport_test.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/front-end/FrontEndSteps.h"

#include "game/basics/GameMaths.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderPrintsTestSupport_test.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rysavecore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The builder's screens in the real menu table over the game's own start points,
// save system and leaving word; the level's roster gives character 2. The banners'
// title lines are read back from the printer.
struct ScreensFixture : ::testing::Test {
    FrameworkSave* keptSave = gFrameworkSave;
    int32_t keptLeaving = gBuilderLeaving;
    BuilderPlayerServices keptPlayer = gBuilderPlayerServices;
    BuilderEditor* keptEditor = theBuilderEditor;
    WorldInfo* keptWorld = gCurrentWorld;
    int32_t keptMode = gBuilderMode, keptPending = gBuilderPendingMode;
    CharacterInstance* keptSlots[kMaxPlayers] = {};
    std::unique_ptr<MenuSystem> keptMenus = std::make_unique<MenuSystem>(gMenuSystem);
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    WorldInfo world;
    CharacterInstance players[2];
    std::optional<buildertest::BuilderPrints> prints;
    // The banner titles printed so far: boxes at the banner's title line above the screen's centre.
    std::vector<std::string> Banners() const
    {
        std::vector<std::string> out;
        for (const buildertest::Printed& p : prints->All())
            if (std::fabs(p.y - buildertest::BuilderPrints::Box(p.text.c_str(), 0.0f, 0.5f, 0.75f, 0, 1.7f).y) < 1e-4f)
                out.push_back(p.text);
        return out;
    }
    buildertest::LevelRestart restart;
    buildertest::LevelRoster roster{world, 2};
    FrameworkSave save;
    // The save core the progress save goes to, with a game slot chosen.
    RySaveSystem::RySaveCore* keptCore = RySave.core;
    std::unique_ptr<RySaveSystem::RySaveCore> core{RySaveCoreCreate()};
    static inline const float unset[3] = {};
    buildertest::BuilderSounds sounds;

    void SetUp() override
    {
        ASSERT_TRUE(sounds.ok());
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptSlots);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = &players[0];
        PlayerSlots[1] = &players[1];
        theBuilderEditor = builder.get();
        gCurrentWorld = &world;
        prints.emplace();
        gFrameworkSave = &save;
        RySave.core = core.get();
        core->selectedSlot = 0;
        gBuilderLeaving = 0;
        gPlayerStartPoints[0].position = unset;
        gBuilderPlayerServices = BuilderPlayerServices{};
        gMenuSystem = MenuSystem{};
        int32_t count = 0;
        const MenuRegistration* rows = BuilderScreens_Rows(&count);
        Menu_RegisterGameMenus(rows, count, 0, 0, 0);
        Menu_ResetStack();
        gMenuInput = MenuInputState{};
        gMenuInput.active = 1;
        gBuilderMode = 2;
        gBuilderFinishingCharacter = nullptr;
    }
    void TearDown() override
    {
        std::copy(std::begin(keptSlots), std::end(keptSlots), PlayerSlots);
        prints.reset();
        gFrameworkSave = keptSave;
        RySave.core = keptCore;
        gBuilderLeaving = keptLeaving;
        gBuilderPlayerServices = keptPlayer;
        theBuilderEditor = keptEditor;
        gCurrentWorld = keptWorld;
        gBuilderMode = keptMode;
        gBuilderPendingMode = keptPending;
        gMenuSystem = *keptMenus;
        gMenuInput = MenuInputState{};
        gBuilderFinishingCharacter = nullptr;
    }
    // One frame of the menu stack (a push holds input back until the next draw).
    void Frame(float dt)
    {
        gMenuInput.active = 1;
        MenuStack_UpdateInput(0, 0, 0, 0, dt, 0, 0, 0, 0);
    }
    MenuState* Top() { return Menu_Top(); }
    // Whether the players' start points were set since the last ask, and
    // whether to the builder's own.
    bool Respawned()
    {
        const bool set = gPlayerStartPoints[0].position != unset;
        gPlayerStartPoints[0].position = unset;
        return set;
    }
    static bool RespawnAtTheBuildersStart() { return gPlayerStartPoints[0].position == gBuilderStartPoints.position[0]; }
    // Whether the save system was asked for the progress save since the last ask.
    bool Saved()
    {
        const bool asked = save.pendingRequest != -1;
        save.pendingRequest = -1;
        return asked;
    }
    // Whether the builder left for the game since the last ask.
    static bool Left()
    {
        const bool left = gBuilderLeaving != 0;
        gBuilderLeaving = 0;
        return left;
    }
    // Draws the top screen as a frame of the HUD does.
    void Draw()
    {
        MenuState* top = Top();
        ASSERT_NE(top, nullptr);
        gMenuSystem.registrations[top->menuIndex].draw(top);
    }
};

TEST_F(ScreensFixture, EnterWithTheLevelStartAndNoTerrain)
{
    players[0].position[0] = 7.0f;
    players[0].yaw = 0x1234;
    Builder_Enter(builder.get(), &world, &players[0], 1);
    EXPECT_EQ(gBuilderCharacters[0], 2) << "no builder character in the list: the roster's";
    EXPECT_EQ(gBuilderCharacters[1], 2);
    EXPECT_EQ(gBuilderPendingMode, 1);
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(gBuilderStartPoints.position[p][0], 0.0f);
        EXPECT_FLOAT_EQ(gBuilderStartPoints.position[p][1], 5.0f);
        EXPECT_FLOAT_EQ(gBuilderStartPoints.position[p][2], 0.0f);
        EXPECT_EQ(gBuilderStartPoints.yaw[p], 0x8000);
    }
    EXPECT_EQ(sounds, std::vector<int32_t>{69});
    // At the character's own position, and without one the respawn points are cleared.
    Builder_Enter(builder.get(), &world, &players[0], 0);
    EXPECT_FLOAT_EQ(gBuilderStartPoints.position[1][0], 7.0f);
    EXPECT_EQ(gBuilderStartPoints.yaw[0], 0x1234);
    EXPECT_TRUE(RespawnAtTheBuildersStart());
    EXPECT_EQ(gPlayerStartPoints[0].yaw, 0x1234);
    EXPECT_TRUE(Respawned());
    Builder_Enter(builder.get(), &world, nullptr, 0);
    EXPECT_FALSE(RespawnAtTheBuildersStart());
    EXPECT_TRUE(Respawned());
    // No builder character at all (no level, no roster): refused, the mode stays.
    gBuilderPendingMode = 0;
    world.level = nullptr;
    sounds.clear();
    Builder_Enter(builder.get(), &world, &players[0], 1);
    EXPECT_EQ(gBuilderPendingMode, 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    EXPECT_EQ(gBuilderCharacters[0], -1);
}

// From a test play the level starts again on the start points, so that build
// mode takes effect; in build mode the points only wait for the next start.
TEST_F(ScreensFixture, EnterFromATestPlayRestartsTheLevel)
{
    const int32_t keptMode = gBuilderMode;
    const uint8_t keptRestart = gRestartPending, keptChange = gLevelChangePending;
    for (const int32_t mode : {1, 2, 3}) {
        gBuilderMode = mode;
        gRestartPending = gLevelChangePending = 0;
        players[0].position[0] = 3.0f;
        Builder_Enter(builder.get(), &world, &players[0], 0);
        EXPECT_EQ(gBuilderPendingMode, 1) << mode;
        EXPECT_EQ(gRestartPending, mode == 1 ? 0 : 1) << mode;
        EXPECT_EQ(Level_IsNoChangePending(), mode == 1 ? 1 : 0) << mode;
        EXPECT_TRUE(RespawnAtTheBuildersStart()) << mode;
    }
    gBuilderMode = keptMode;
    gRestartPending = keptRestart;
    gLevelChangePending = keptChange;
}

TEST_F(ScreensFixture, EnterMovesTheBasicTutorialOnFromStepThree)
{
    builder->tutorialActive = 1;
    builder->tutorialNumber = 7;
    builder->tutorialStep = 3;
    builder->tutorialStepTime = 2.0f;
    Builder_Enter(builder.get(), &world, &players[0], 1);
    EXPECT_EQ(builder->tutorialStep, 4);
    EXPECT_EQ(builder->tutorialStepTime, 0.0f);
}

TEST_F(ScreensFixture, EnterStopsThePlayersRumble)
{
    PlayerPadFor pad;
    pad.Give(&players[0]);
    PadRumbleRecorder rumble;
    Builder_Enter(builder.get(), &world, &players[0], 1);
    ASSERT_EQ(rumble.calls.size(), 1u) << "only the player with a pad";
    EXPECT_EQ(rumble.calls[0].pad, &pad.record);
    EXPECT_EQ(rumble.calls[0].level, 0);
    EXPECT_EQ(rumble.calls[0].strength, 0.0f);
    EXPECT_FLOAT_EQ(rumble.calls[0].seconds, 2.0f / Game_FrameRate) << "two frames at nothing";
}

TEST_F(ScreensFixture, LevelCompleteInTheBuilderReturnsEveryFrameWithoutSaving)
{
    ASSERT_EQ(Menu_Push(kBuilderScreenLevelComplete, -1), 1);
    EXPECT_TRUE(builder->milestones & (1u << 9));
    Frame(2.95f);
    EXPECT_FALSE(Respawned());
    for (int32_t i = 0; i < 3; ++i) {
        gBuilderPendingMode = 0;
        Frame(0.1f);
        EXPECT_EQ(gBuilderPendingMode, 1) << i;
        EXPECT_TRUE(Respawned()) << i;
    }
    EXPECT_FALSE(Saved());
    EXPECT_FALSE(Left());
    // Outside the builder: one save request, then the exit.
    gBuilderMode = 0;
    Frame(0.1f);
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(Left());
    Frame(0.1f);
    EXPECT_FALSE(Saved());
    EXPECT_TRUE(Left());
}

// The progress save is asked for only when the save system can take it: it is
// free, not blocked, and the save core has a game slot chosen (the framework's
// no-device flag answers the device pages, which every new game and load pass).
TEST_F(ScreensFixture, LevelCompleteAsksTheSaveSystemWhetherItCanSave)
{
    gBuilderMode = 0;
    struct Case {
        FrameworkSave* system;
        uint32_t flags;
        int32_t slot;
        int32_t saved;
    } cases[] = {{nullptr, 0, 0, 0},
                 {&save, FrameworkSave::kSavingOff, 0, 0},
                 {&save, FrameworkSave::kPlayWithoutSaving, 0, 0},
                 {&save, FrameworkSave::kBlocked, 0, 0},
                 {&save, 0, -1, 0},
                 {&save, FrameworkSave::kNoDevice, 0, 1},
                 {&save, 0, 0, 1}};
    for (const Case& k : cases) {
        gFrameworkSave = k.system;
        save.saveFlags = k.flags;
        core->selectedSlot = k.slot;
        Menu_ResetStack();
        ASSERT_EQ(Menu_Push(kBuilderScreenLevelComplete, -1), 1);
        Frame(2.95f);
        Frame(0.1f);
        EXPECT_EQ(Saved(), k.saved == 1) << k.flags;
    }
}

// Without a builder character in the list, the first character of the
// level's lists whose list entry carries flags builds for both players.
TEST_F(ScreensFixture, TheLevelsRosterGivesTheBuilderCharacter)
{
    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    CharListEntry list[4];
    for (int32_t i = 0; i < 4; ++i) {
        std::snprintf(list[i].name, sizeof list[i].name, "Char%d", i);
        list[i].id = static_cast<uint16_t>(i);
    }
    list[2].listFlags = kListFaceChar;
    list[3].listFlags = kListSuperChar;
    gCharList = list;
    gCharListCount = 4;
    CharIdEntry first[] = {{0, 1, 0}, {kCharIdEnd, 0, 0}};
    CharIdEntry second[] = {{1, 1, 0}, {9, 1, 0}, {2, 1, 0}, {3, 1, 0}, {kCharIdEnd, 0, 0}};
    LevelRecord level;
    level.charLists[0] = first;
    level.charLists[2] = second;
    world.level = &level;
    Builder_Enter(builder.get(), &world, &players[0], 0);
    EXPECT_EQ(gBuilderCharacters[0], 2) << "past the unflagged ones and an id beyond the list";
    EXPECT_EQ(gBuilderCharacters[1], 2);
    list[2].listFlags = list[3].listFlags = 0;
    sounds.clear();
    Builder_Enter(builder.get(), &world, &players[0], 0);
    EXPECT_EQ(gBuilderCharacters[0], -1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), 71);
    world.level = nullptr;
    EXPECT_EQ(World_FirstRosterCharacter(&world), -1);
    gCharList = keptList;
    gCharListCount = keptCount;
}

// The game's restart: its exit words, and the level change comes back as a level start.
TEST_F(ScreensFixture, FailedOutsideTheBuilderRestartsTheLevel)
{
    gBuilderMode = 0;
    ASSERT_EQ(Menu_Push(kBuilderScreenFailed, -1), 1);
    const uint8_t keptRestart = gRestartPending, keptChange = gLevelChangePending;
    const int32_t keptExit[2] = {gPlayState.exitRequest, gPlayState.exitCompanion};
    gRestartPending = gLevelChangePending = 0;
    gPlayState.exitRequest = gPlayState.exitCompanion = 0;
    Frame(3.9f);
    EXPECT_EQ(gRestartPending, 0);
    EXPECT_EQ(gPlayState.exitRequest, 0);
    Draw(); // the banner is fading out
    ASSERT_FALSE(Banners().empty());
    EXPECT_EQ(Banners().back(), "BUILDER_FAIL");
    Frame(0.2f);
    EXPECT_EQ(gRestartPending, 1);
    EXPECT_EQ(Level_IsNoChangePending(), 0);
    EXPECT_EQ(gPlayState.exitRequest, 1);
    EXPECT_EQ(gPlayState.exitCompanion, 1);
    gPlayState.exitRequest = keptExit[0];
    gPlayState.exitCompanion = keptExit[1];
    gRestartPending = keptRestart;
    gLevelChangePending = keptChange;
    EXPECT_EQ(gBuilderPendingMode, keptPending) << "no build mode outside the builder";
    prints->Clear();
    Draw();
    EXPECT_TRUE(Banners().empty()) << "faded out after four seconds";
}

TEST_F(ScreensFixture, WinnerBannerNamesTheFinishingPlayer)
{
    ASSERT_EQ(Menu_Push(kBuilderScreenWinner, -1), 1);
    Draw();
    EXPECT_TRUE(Banners().empty()) << "the banner fades in from nothing";
    Frame(0.5f);
    Draw();
    gBuilderFinishingCharacter = &players[1];
    Draw();
    gBuilderFinishingCharacter = &players[0];
    Draw();
    EXPECT_EQ(Banners(), (std::vector<std::string>{"BUILDER_PLAYER1WIN", "BUILDER_PLAYER2WIN", "BUILDER_PLAYER1WIN"}));
    // While the menu system initialises a menu, the draw routines print nothing.
    prints->Clear();
    ASSERT_EQ(Menu_Push(kBuilderScreenRunComplete, -1), 1);
    EXPECT_TRUE(Banners().empty());
    Frame(0.5f);
    Draw();
    EXPECT_EQ(Banners(), std::vector<std::string>{"BUILDER_COMPLETE"});
}

TEST_F(ScreensFixture, TutorialCompleteTitles)
{
    struct Case {
        uint32_t milestones;
        const char* title;
    } cases[] = {{1u << 10, "BUILDER_ALL_TUTORIALS_COMPLETE"}, {0, "BUILDER_TUTORIAL_COMPLETE"}};
    for (const Case& k : cases) {
        builder->milestones = k.milestones;
        prints->Clear();
        ASSERT_EQ(Menu_Push(kBuilderScreenTutorialComplete, -1), 1);
        Frame(0.5f);
        Draw();
        ASSERT_EQ(Banners().size(), 1u);
        EXPECT_EQ(Banners()[0], k.title);
    }
}

} // namespace

// The screens wait for the game's own system menu: a menu page or a blocking
// page keeps them; without a framework nothing does.
TEST(BuilderScreensSystemMenu, TheSystemMenuPagesKeepTheScreensWaiting)
{
    GameFramework* keptFramework = gGameFramework;
    const int32_t keptPage = gKuboGameFramework.apiMenuFlow.currentPage;
    const auto busy = BuilderScreens_SystemBusy;
    gGameFramework = &gKuboGameFramework;
    struct Case {
        int32_t page;
        int32_t busy;
    } cases[] = {{-1, 0}, {3, 0}, {14, 0}, {15, 1}, {20, 1}};
    for (const Case& c : cases) {
        gKuboGameFramework.apiMenuFlow.currentPage = c.page;
        EXPECT_EQ(busy(), c.busy) << c.page;
        EXPECT_EQ(SystemMenu_Active(), c.busy) << c.page;
    }
    gGameFramework = nullptr;
    EXPECT_EQ(busy(), 0);
    gGameFramework = keptFramework;
    gKuboGameFramework.apiMenuFlow.currentPage = keptPage;
}
