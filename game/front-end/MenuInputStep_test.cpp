// The game's menu input step on the real menu stack, with the game's menu
// table registered and two rows of its own (a page with three lines, and
// the character selection) beside it.

#include "game/front-end/MenuInputStep.h"

#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameThingHooks.h"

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

struct World {
    bool loaded = true;
    bool paused = false;
    uint32_t firstPressed = 0;
    bool hold = false;
    bool levelSelect = false;
    float cover = 0.0f;
    int32_t nextLevel = -1;
    bool pending = false;
    int32_t builderPause = 0;
    bool boardHub = false;
    float areaTimer = 10.0f;
    std::vector<std::string> calls;
};
World* gW = nullptr;

void ThreeLines(MenuState* s) { s->entry += 3; }

class MenuInputStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSystem_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedInput_ = gMenuInput;
        savedSources_ = gMenuInputSources;
        savedStep_ = gMenuInputStep;
        savedServices_ = gMenuPageServices;
        savedPages_ = gMenuPages;
        gW = &w_;
        gMenuInput = MenuInputState{};
        gMenuInputStep = MenuInputStepState{};
        gMenuPageServices = MenuPageServices{};
        gMenuPages = MenuPagesState{};

        int32_t count = 0;
        const MenuRegistration* rows = GameMenus_Rows(&count);
        std::vector<MenuRegistration> table(rows, rows + count);
        table.push_back({kListPage, nullptr, ThreeLines, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0});
        table.push_back({kMenuPageCharacterSelection, nullptr, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0});
        GameMenus_Register(); // the pages' connections to the stack
        Menu_RegisterGameMenus(table.data(), int32_t(table.size()), kGameMenusArgA, 0, kGameMenusArgC);
        Menu_ResetStack();

        MenuInputSources s{};
        s.worldLoaded = [] { return gW->loaded; };
        s.paused = [] { return gW->paused; };
        s.firstPadPressed = [] { return gW->firstPressed; };
        s.menuHold = [] { return gW->hold; };
        s.shopLevelSelect = [] { return gW->levelSelect; };
        s.setMenuInputMode = [](bool on) { gW->calls.push_back(on ? "mode on" : "mode off"); };
        s.transitionLevel = [] { return gW->cover; };
        s.nextLevel = [] { return gW->nextLevel; };
        s.pendingFlag = [] { return gW->pending; };
        s.builderPause = [] { return gW->builderPause; };
        s.inBoardHubLevel = [] { return gW->boardHub; };
        s.areaTimer = [] { return gW->areaTimer; };
        s.frameTime = [] { return 1.0f / 60.0f; };
        s.playSound = [](int32_t id) { gW->calls.push_back("sound " + std::to_string(id)); };
        s.resume = [] { gW->calls.push_back("resume"); };
        gMenuInputSources = s;
    }
    void TearDown() override
    {
        gMenuSystem = *savedSystem_;
        gMenuInput = savedInput_;
        gMenuInputSources = savedSources_;
        gMenuInputStep = savedStep_;
        gMenuPageServices = savedServices_;
        gMenuPages = savedPages_;
        gW = nullptr;
    }
    // One step with a pad pressing these buttons; the menu draw has switched input on.
    void Step(uint32_t pressed, bool clockRuns = true)
    {
        RyPadRecord pad{};
        pad.buttons = pad.pressed = pressed;
        gMenuInput.active = 1;
        MenuInput_Update(&pad, 1, clockRuns);
    }
    World w_;
    std::unique_ptr<MenuSystem> savedSystem_;
    MenuInputState savedInput_;
    MenuInputSources savedSources_;
    MenuInputStepState savedStep_;
    MenuPageServices savedServices_;
    MenuPagesState savedPages_;
};

TEST_F(MenuInputStepTest, PlayKeepsTheNewestFifteenPressesAndAMenuOrPauseClearsThem)
{
    for (uint32_t i = 1; i <= 17; ++i) {
        w_.firstPressed = i;
        Step(0);
    }
    w_.firstPressed = 0;
    Step(0); // nothing pressed: nothing recorded
    EXPECT_EQ(gMenuInputStep.historyCount, kMenuHistoryLength);
    EXPECT_EQ(gMenuInputStep.history[0], 17u);
    EXPECT_EQ(gMenuInputStep.history[kMenuHistoryLength - 1], 3u);

    w_.paused = true;
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);
    w_.paused = false;
    w_.firstPressed = 5;
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 1);
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);

    // Without a world nothing is kept or cleared.
    Menu_ResetStack();
    w_.loaded = false;
    Step(0);
    EXPECT_EQ(gMenuInputStep.historyCount, 0);
}

TEST_F(MenuInputStepTest, TheMenuModeFollowsTheOpenMenus)
{
    Step(0);
    EXPECT_EQ(gMenuInputStep.active, 0);
    EXPECT_TRUE(w_.calls.empty()); // already off
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    Step(0);
    EXPECT_EQ(gMenuInputStep.active, 1);
    w_.levelSelect = true; // the shop's level-select category takes the pads
    Step(0);
    EXPECT_EQ(gMenuInputStep.active, 0);
    w_.levelSelect = false;
    Step(0);
    ASSERT_EQ(Menu_Push(kMenuPageCharacterSelection, -1), 1);
    Step(0);
    EXPECT_EQ(gMenuInputStep.active, 0);
    Menu_ResetStack();
    w_.hold = true; // the engine's hold keeps the mode with no menu
    Step(0);
    EXPECT_EQ(gMenuInputStep.active, 1);
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"mode on", "mode off", "mode on", "mode off", "mode on"}));
}

TEST_F(MenuInputStepTest, APageTakesThePadThroughTheStackAndClosingWhilePausedResumesPlay)
{
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    w_.paused = true;
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 0);
    // The page's back sound plays once, after its callbacks.
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"mode on", "sound 70", "resume"}));
    EXPECT_EQ(gMenuPages.menuSound, -1);
    Step(0);
    EXPECT_EQ(w_.calls.size(), 4u); // only the mode going off

    // Not paused: the page closes and play is not asked to resume.
    w_.calls.clear();
    w_.paused = false;
    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 0);
    for (const std::string& call : w_.calls)
        EXPECT_NE(call, "resume");
}

TEST_F(MenuInputStepTest, ACoveredScreenOrAComingLevelChangeHoldsTheInputBackExceptOnTheBoard)
{
    struct Case {
        const char* name;
        void (*set)(World&);
    };
    const Case cases[] = {
        {"covered", [](World& w) { w.cover = 0.01f; }},
        {"next level", [](World& w) { w.nextLevel = 0; }},
        {"pending", [](World& w) { w.pending = true; }},
        {"builder", [](World& w) { w.builderPause = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_ = World{};
        Menu_ResetStack();
        ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
        c.set(w_);
        Step(0);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 1);
        w_.boardHub = true; // the board's hub level reads the menus regardless
        Step(0);
        Step(kMenuBackMask);
        EXPECT_EQ(Menu_Depth(), 0);
    }
}

TEST_F(MenuInputStepTest, AMoveOnThePagePlaysTheMoveSoundAndTheFirstPageWaitsForTheArea)
{
    ASSERT_EQ(Menu_Push(kListPage, 0), 1);
    w_.areaTimer = 3.9f; // the first page takes nothing in the area's first 4 s
    Step(0);
    Step(kPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 0);
    EXPECT_TRUE(w_.calls.empty() || w_.calls.back() != "sound 68");
    w_.areaTimer = 4.0f;
    Step(0);
    Step(kPadDown);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1);
    EXPECT_EQ(w_.calls.back(), "sound " + std::to_string(kSoundMove));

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
    // The builder's pause word, as the game installs it.
    gMenuInputSources.builderPause = savedSources_.builderPause;
    const int32_t keptPause = gBuilderPaused;

    ASSERT_EQ(Menu_Push(kPageQuestion, -1), 1);
    gBuilderPaused = 1;
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 1) << "the builder holds the game";
    gBuilderPaused = 0;
    Step(0);
    Step(kMenuBackMask);
    EXPECT_EQ(Menu_Depth(), 0);

    gBuilderPaused = keptPause;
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
    gMenuInputSources.setMenuInputMode = savedSources_.setMenuInputMode;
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
