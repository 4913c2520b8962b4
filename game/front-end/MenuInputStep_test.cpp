// The game's menu input step on the real menu stack, with the game's menu
// table registered and two rows of its own (a page with three lines, and
// the character selection) beside it.

#include "game/front-end/MenuInputStep.h"
#include "game/levels/BoardHubLevel.h"

#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/shop/ShopLevelSelect.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/transitions/ScreenFade.h"
#include "tools/testmain/TestSupport.h"

#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kListPage = 1; // the first page: held for 4 s of area time
constexpr uint32_t kPadDown = 0x4000;

void ThreeLines(MenuState* s) { s->entry += 3; }

// The step on the game's real state: a loaded world with its shop, the first
// game pad, the framework's pause, the screen transition, the level change
// and exit request, the builder's pause, the area timer, the engine's pad
// context (its menu mode), the board's display manager and the game's sounds.
class MenuInputStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSystem_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedInput_ = gMenuInput;
        savedStep_ = gMenuInputStep;
        savedPages_ = gMenuPages;
        gMenuInput = MenuInputState{};
        gMenuInputStep = MenuInputStepState{};
        gMenuPages = MenuPagesState{};

        int32_t count = 0;
        const MenuRegistration* rows = GameMenus_Rows(&count);
        std::vector<MenuRegistration> table(rows, rows + count);
        table.push_back({kListPage, nullptr, ThreeLines, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0});
        table.push_back({kMenuPageCharacterSelection, nullptr, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0});
        GameMenus_Register(); // the pages' connections to the stack
        Menu_RegisterGameMenus(table.data(), int32_t(table.size()), kGameMenusArgA, 0, kGameMenusArgC);
        Menu_ResetStack();

        keep_(gCurrentWorld, &world_);
        keep_(gTitlesLevel, static_cast<LevelRecord*>(nullptr));
        world_.level = &level_;
        world_.shop = &shop_;
        shop_.slots[kShopSlotLevelSelect] = &levelSelect_;
        keep_(gGamePads, pads_);
        keep_(gGameFramework, static_cast<GameFramework*>(&gKuboGameFramework));
        keep_(gKuboGameFramework.frame.paused, 0);
        keep_(gScreenFadeTable, ScreenFadeTable{});
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
        keep_(gLevelChangePending, 0);
        keep_(gCurrentLevelIndex, -1);
        keep_(gPlayState.exitRequest, 0);
        keep_(gBuilderPaused, 0);
        keep_(gGameTimers.areaChallenge.time, 10.0f);
        keep_(Game_FrameTime, 1.0f / 60.0f);
        ry::test::UsePadContext(&context_);
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        theInteractiveDisplayManager.Reset();
    }
    void TearDown() override
    {
        if (board_)
            board_->~InteractiveDisplay();
        theInteractiveDisplayManager.Reset();
        if (KuboGameThing* thing = KuboGameThing_Instance()) {
            delete thing->pauseRequest;
            thing->pauseRequest = nullptr;
        }
        if (builtThing_)
            GameThingGlobals_Destroy();
        RyPadContext = nullptr;
        RyPadRecordsReset();
        keep_.Restore();
        gMenuSystem = *savedSystem_;
        gMenuInput = savedInput_;
        gMenuInputStep = savedStep_;
        gMenuPages = savedPages_;
    }
    // One step with a pad pressing these buttons; the menu draw has switched input on.
    void Step(uint32_t pressed, bool clockRuns = true)
    {
        RyPadRecord pad{};
        pad.buttons = pad.pressed = pressed;
        gMenuInput.active = 1;
        MenuInput_Update(&pad, 1, clockRuns);
    }
    // The shop's current category: its level-select one, or none.
    void ShopLevelSelect(bool on) { shop_.current = on ? &levelSelect_ : nullptr; }
    // The world's level is a hub level with the level-select board up.
    void OnTheBoard()
    {
        level_.flags |= kLevelHub;
        uint8_t* cursor = boardArena_.data();
        uint8_t* const end = boardArena_.data() + boardArena_.size();
        board_ = LevelSelectMap_CreateDisplay(&cursor, &end);
        ASSERT_NE(board_, nullptr);
        displays_[0] = board_;
        theInteractiveDisplayManager.displays = displays_;
        theInteractiveDisplayManager.count = theInteractiveDisplayManager.capacity = 1;
        ASSERT_TRUE(World_InBoardHubLevel());
    }
    void Paused(bool on) { gKuboGameFramework.frame.paused = on ? 1 : 0; }
    bool ResumeAsked() const
    {
        const KuboGameThing* thing = KuboGameThing_Instance();
        return thing && thing->pauseRequest != nullptr;
    }

    WorldInfo world_;
    LevelRecord level_;
    Shop shop_;
    ShopCategory_LevelSelectMap levelSelect_;
    GamePadState pads_[kGamePadSlots];
    RyPadInputContext context_{};
    InteractiveDisplay* board_ = nullptr;
    InteractiveDisplay* displays_[1] = {};
    std::vector<uint8_t> boardArena_ = std::vector<uint8_t>(1 << 14);
    bool builtThing_ = false;
    ry::test::KeptGlobals keep_;
    std::unique_ptr<MenuSystem> savedSystem_;
    MenuInputState savedInput_;
    MenuInputStepState savedStep_;
    MenuPagesState savedPages_;
};

TEST_F(MenuInputStepTest, PlayKeepsTheNewestFifteenPressesAndAMenuOrPauseClearsThem)
{
    for (uint32_t i = 1; i <= 17; ++i) {
        pads_[0].requested = i;
        Step(0);
    }
    pads_[0].requested = 0;
    Step(0); // nothing pressed: nothing recorded
    EXPECT_EQ(gMenuInputStep.historyCount, kMenuHistoryLength);
    EXPECT_EQ(gMenuInputStep.history[0], 17u);
    EXPECT_EQ(gMenuInputStep.history[kMenuHistoryLength - 1], 3u);

    Paused(true);
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);
    Paused(false);
    pads_[0].requested = 5;
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 1);
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);

    // Without a world nothing is kept or cleared.
    Menu_ResetStack();
    gCurrentWorld = nullptr;
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);
}

TEST_F(MenuInputStepTest, TheMenuModeFollowsTheOpenMenus)
{
    // The engine's menu mode after each step, and how often it was switched.
    std::vector<int> modes;
    int32_t switches = 0;
    auto step = [&] {
        context_.settleCounter = 0;
        Step(0);
        switches += context_.settleCounter == 6;
        modes.push_back(context_.menuMode);
    };
    step();
    EXPECT_EQ(gMenuInputStep.active, 0);
    EXPECT_EQ(switches, 0); // already off
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    step();
    EXPECT_EQ(gMenuInputStep.active, 1);
    ShopLevelSelect(true); // the shop's level-select category takes the pads
    step();
    EXPECT_EQ(gMenuInputStep.active, 0);
    ShopLevelSelect(false);
    step();
    ASSERT_EQ(Menu_Push(kMenuPageCharacterSelection, -1), 1);
    step();
    EXPECT_EQ(gMenuInputStep.active, 0);
    Menu_ResetStack();
    gTitlesLevel = &level_; // the titles keep the mode with no menu
    step();
    EXPECT_EQ(gMenuInputStep.active, 1);
    gTitlesLevel = nullptr;
    step();
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(switches, 6);
}

TEST_F(MenuInputStepTest, APageTakesThePadThroughTheStackAndClosingWhilePausedResumesPlay)
{
    {
        game::test::GameSounds sounds{kSoundBack};
        ASSERT_TRUE(sounds.ok());
        ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
        Paused(true);
        Step(0);
        EXPECT_EQ(context_.menuMode, 1);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 0);
        // The page's back sound plays once, after its callbacks.
        EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kSoundBack});
        EXPECT_TRUE(ResumeAsked());
        EXPECT_EQ(gMenuPages.menuSound, -1);
        Step(0);
        EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kSoundBack}) << "only the mode going off";
        EXPECT_EQ(context_.menuMode, 0);
    }

    // Not paused: the page closes and play is not asked to resume.
    KuboGameThing* thing = KuboGameThing_Instance();
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    Paused(false);
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_FALSE(ResumeAsked());
}

TEST_F(MenuInputStepTest, ACoveredScreenOrAComingLevelChangeHoldsTheInputBackExceptOnTheBoard)
{
    struct Case {
        const char* name;
        void (*set)();
        void (*clear)();
    };
    const Case cases[] = {
        {"covered", [] { ScreenFade_SetLevel(&gScreenFadeTable, 0.01f); },
         [] { ScreenFade_SetLevel(&gScreenFadeTable, 0.0f); }},
        {"next level",
         [] {
             gLevelChangePending = 1;
             gCurrentLevelIndex = 0;
         },
         [] {
             gLevelChangePending = 0;
             gCurrentLevelIndex = -1;
         }},
        {"pending", [] { gPlayState.exitRequest = 1; }, [] { gPlayState.exitRequest = 0; }},
        {"builder", [] { gBuilderPaused = 1; }, [] { gBuilderPaused = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu_ResetStack();
        ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
        c.set();
        Step(0);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 1);
        c.clear();
        Step(0);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 0) << "nothing holding it back";
    }
    // The board's hub level reads the menus regardless.
    OnTheBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu_ResetStack();
        ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
        c.set();
        Step(0);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 0);
        c.clear();
    }
}

TEST_F(MenuInputStepTest, AMoveOnThePagePlaysTheMoveSoundAndTheFirstPageWaitsForTheArea)
{
    game::test::GameSounds sounds{kSoundMove};
    ASSERT_TRUE(sounds.ok());
    ASSERT_EQ(Menu_Push(kListPage, 0), 1);
    gGameTimers.areaChallenge.time = 3.9f; // the first page takes nothing in the area's first 4 s
    Step(0);
    Step(kPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0);
    EXPECT_TRUE(sounds.Playing().empty());
    gGameTimers.areaChallenge.time = 4.0f;
    Step(0);
    Step(kPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kSoundMove});

    // A second step in the same frame takes the buttons without running the clock.
    const float time = Menu_Top()->menuTime;
    Step(0, false);
    Step(kPadDown, false);
    EXPECT_EQ(Menu_Top()->menuTime, time);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 2);
}

// In the running game nothing but the game's screen-stage draw turns a
// pushed menu's input on: before it the page takes no input, after it does.
TEST_F(MenuInputStepTest, APushedPageTakesInputOnceTheGameHasDrawnTheMenus)
{
    struct KeepPrinter {
        MenuTextPrinter printer = gMenuText.printer;
        ~KeepPrinter() { gMenuText.printer = printer; }
    } keep;
    gMenuText.printer.print = [](const char*, float, float, float, float, float, float, uint32_t, uint8_t, uint8_t,
                                 uint8_t, uint8_t, int32_t, char) {};
    gMenuText.printer.printBox = [](const char*, float, float, float, float, float, float, uint32_t, uint8_t, uint8_t,
                                    uint8_t, float, int32_t, GUITextBoxMetrics*, bool, uint8_t, int32_t, char, bool) {};
    ASSERT_EQ(Menu_Push(kListPage, 0), 1);
    RyPadRecord pad{};
    pad.buttons = pad.pressed = kPadDown;
    MenuInput_Update(&pad, 1, true);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0);
    KuboGameThing thing;
    thing.mode = kModePadCheck;
    KuboGameThing_Render(&thing, 800, 0.0f);
    MenuInput_Update(&pad, 1, true);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0) << "only the screen stage draws the menus";
    KuboGameThing_Render(&thing, 4100, 0.0f);
    MenuInput_Update(&pad, 1, true);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
}

TEST_F(MenuInputStepTest, TheBuilderPauseHoldsTheInput)
{
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    gBuilderPaused = 1;
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 1) << "the builder holds the game";
    gBuilderPaused = 0;
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 0);
}

} // namespace

// In menu mode the engine gives the menu keys to its menu device alone (here
// the keyboard that stands for port 0), and the first game pad's own record
// carries nothing: the world step reads the menu device, and the step itself
// switches the engine's menu mode with the open menus.
TEST_F(MenuInputStepTest, TheWorldStepReadsTheDeviceTheEngineGivesTheMenuKeys)
{
    auto context = std::make_unique<RyPadInputContext>();
    ry::test::UsePadContext(context.get());
    std::vector<uint8_t> slots(sizeof(GamePadState) * kGamePadSlots + 64);
    uint8_t* cursor = slots.data();
    ASSERT_TRUE(GamePads_InitFrom(&cursor, slots.data() + slots.size()));
    GamePads_Reset();
    struct Restore {
        ~Restore()
        {
            RyPadAssign(0, -1);
            GamePads_Clear();
            RyPadContext = nullptr;
            RyPadRecordsReset();
            RyPadMultiPort = 0;
        }
    } restore;
    RyPadAssign(0, 10);
    const int32_t keyboard = RyPadGetSlot(0, 1);
    ASSERT_TRUE(RyPadIsKeyboard(keyboard));
    RyPadRecords[keyboard].connected = 1;

    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    gMenuInput.active = 1;
    MenuInput_WorldStep();
    EXPECT_EQ(context->menuMode, 1);
    EXPECT_EQ(RyPadMenuDevice(), keyboard);
    EXPECT_EQ(MenuInput_FirstRecord(), &RyPadRecords[keyboard]);

    RyPadRecords[keyboard].buttons = RyPadRecords[keyboard].pressed = kMenuBackMask;
    EXPECT_EQ(RyPadRecords[0].pressed, 0u);
    MenuInput_WorldStep();
    EXPECT_EQ(Menu_Depth(), 0);
    RyPadRecords[keyboard].buttons = RyPadRecords[keyboard].pressed = 0;
    MenuInput_WorldStep();
    EXPECT_EQ(context->menuMode, 0);
    // Out of menu mode the step reads the device that feeds port 0.
    EXPECT_EQ(MenuInput_FirstRecord(), &RyPadRecords[keyboard]);
}
