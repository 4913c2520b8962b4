// The leave-level question's actions: the destination case's two items and
// the rules that choose where leaving a level goes, on the game's own level
// table, world, play state and door travel record.

#include "game/app/GameCoreTestSupport_test.h"
#include "game/front-end/LevelDestinationTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/LeavePage.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/MenuInputStep.h"
#include "game/levels/BoardHubLevel.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/PausePage.h"
#include "game/characters/CharacterPool.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hub/HubState.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/levels/LevelExit.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/ScreenFade.h"
#include "game/app/KuboGame.h"
#include "game/progress/LevelProgress.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Level 5, named L5, is the level being left throughout. Slot 15 is the last of the 16, so a
// change to 15 means that the exit hook made the choice.
constexpr int32_t kLevels = 16, kCurrent = 5, kHookLevel = 15;

// What a case sets up; Apply() puts it into the game's own state.
struct World {
    // The level numbers in this struct are indexes into the fixture's table, and -1 means that the
    // case has none.
    int32_t destination = -1;
    int32_t builderMode = 0;
    bool freePlay = false;
    bool attract = false;
    // Both flag arrays are indexed by level. Apply copies all 16 entries of each, so a flag set
    // for one case is gone in the next.
    uint32_t flags[kLevels] = {};
    uint32_t flags2[kLevels] = {};
    int32_t statusMode = 0;
    bool completed = false;
    int32_t special = -1;
    bool preset = false;
    int32_t presetLevel = -1;
    int32_t lastPlayed = -1;
    // Apply has no separate global for this one: it adds kLevelHub to the flags of the level named
    // here.
    int32_t defaultHub = -1;
    int32_t hubReturn = -1;
    // False puts back the save core found at construction, which need not be null. A case that
    // must have no core clears RySave.core itself after Reset.
    bool saveDevice = false;
    bool hubArea = false;   // the world's area is a hub area
    bool bonusArea = false; // the game names an area-type text for it
};

// The exit hook is a plain function pointer and cannot carry the fixture, so it reaches the table
// through this global, which is set in SetUp and nulled in TearDown.
LevelRecord* gTestLevels = nullptr;
// The exit hook's level is always the last of the table.
LevelRecord* HookLevel(const LevelRecord*) { return &gTestLevels[kHookLevel]; }

// A case usually calls Reset, which starts w_ from its defaults, lets the case change it and has
// Apply write it into the game's globals. The case then feeds LeavePage_Actions one input and
// reads the outcome through Changed, Moves, Covering, Stack, ReturnName and NextName.
class LeavePageTest : public game_test::GameCoreTest {
protected:
    // Each global is saved before the first write to it. Apply runs last because it builds on the
    // named level table and the cleared page state.
    void SetUp() override
    {
        game_test::GameCoreTest::SetUp();
        savedState_ = gMenuPages;
        savedHook_ = gLevelExitHook;
        savedBuilder_ = gBuilderMode;
        savedEnd_ = gLevelEnd;
        savedNames_ = *StatusScreen_GetNameSlot();
        savedVault_ = gHub.pendingVault;
        savedDoorName_ = theDoorSystem.levelName;
        savedArrival_ = theDoorSystem.arrivalDoorName;
        savedSelectionArrival_ = gLevelSelection.arrivalDoor;
        // The order is set flag, area, level, and TearDown reads the three back by index in that
        // order.
        savedReturn_ = {gAreaLoad.hubReturnSet, gAreaLoad.hubReturnArea, gAreaLoad.hubReturnLevel};
        gMenuPages = MenuPagesState{};
        // The game's transitions, none current: going on covers with the level change's.
        savedFades_ = gScreenFadeTable;
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();
        savedBonusArea_ = gDovanAreaWords[kDovanBonusArea];

        for (int32_t i = 0; i < kLevels; ++i) {
            // The name carries the table index, so an expectation of "L5" can only mean the level
            // in slot 5.
            std::snprintf(levels_[i].name, sizeof levels_[i].name, "L%d", int(i));
            levels_[i].index = int16_t(i);
        }
        gTestLevels = levels_;
        gLevelExitHook = HookLevel;
        // A marker text: where "arrival" turns up later as a return name or a door name, it was
        // taken from this field.
        std::snprintf(theDoorSystem.arrivalDoorName, sizeof theDoorSystem.arrivalDoorName, "%s", "arrival");
        Apply();
    }
    void TearDown() override
    {
        // Apply may have pointed the global at saveCore_, a member that dies with the fixture, so
        // the core found at construction goes back here.
        RySave.core = keptSaveCore_;
        // The current transition is dropped before the table is overwritten, so none is left
        // current across the swap.
        ScreenFade_ClearCurrent();
        gScreenFadeTable = savedFades_;
        gMenuPages = savedState_;
        gLevelExitHook = savedHook_;
        gBuilderMode = savedBuilder_;
        gLevelEnd = savedEnd_;
        *StatusScreen_GetNameSlot() = savedNames_;
        // The mode is not saved in SetUp; it simply goes back to 0, the same value a default World
        // applies.
        StatusScreen_SetMode(0);
        gHub.pendingVault = savedVault_;
        std::snprintf(theDoorSystem.levelName, sizeof theDoorSystem.levelName, "%s", savedDoorName_.c_str());
        std::snprintf(theDoorSystem.arrivalDoorName, sizeof theDoorSystem.arrivalDoorName, "%s", savedArrival_.c_str());
        std::snprintf(gLevelSelection.arrivalDoor, sizeof gLevelSelection.arrivalDoor, "%s",
                      savedSelectionArrival_.c_str());
        gAreaLoad.hubReturnSet = uint8_t(savedReturn_[0]);
        gAreaLoad.hubReturnArea = savedReturn_[1];
        gAreaLoad.hubReturnLevel = savedReturn_[2];
        gDovanAreaWords[kDovanBonusArea] = savedBonusArea_;
        gTestLevels = nullptr;
        game_test::GameCoreTest::TearDown();
    }
    // The case's world as the game keeps it, with no level change under way.
    void Apply()
    {
        // The flags are assigned, not merged, and the hub bit is added only after this loop. Done
        // earlier, it would be overwritten by the copy.
        for (int32_t i = 0; i < kLevels; ++i) {
            levels_[i].flags = w_.flags[i];
            levels_[i].flags2 = w_.flags2[i];
        }
        if (w_.defaultHub >= 0)
            levels_[w_.defaultHub].flags |= kLevelHub;
        gLevels = levels_;
        gLevelCount = kLevels;
        RySave.core = w_.saveDevice ? &saveCore_ : keptSaveCore_; // the save device answers while its core is up
        world_.level = &levels_[kCurrent];
        area_.flags = w_.hubArea ? kAreaHub : 0u;
        // The world gets an area only when the case asks for one. With bonusArea alone the area
        // exists but has no hub flag; with both set, one record is the hub area and the named one.
        world_.area = w_.hubArea || w_.bonusArea ? &area_ : nullptr;
        gDovanAreaWords[kDovanBonusArea] = w_.bonusArea ? &area_ : nullptr;
        gCurrentWorld = &world_;
        gTitlesLevel = w_.special >= 0 ? &levels_[w_.special] : nullptr;
        gBuilderMode = w_.builderMode;
        // The play state and the level flow start from empty values, so only the fields set below
        // differ between cases.
        gPlayState = PlayState{};
        gPlayState.freePlay = w_.freePlay ? 1 : 0;
        gPlayState.presetCharacter = w_.preset ? 1 : 0;
        gPlayState.presetLevel = w_.presetLevel;
        gLevelFlow = LevelFlowState{};
        gLevelFlow.demoFlag = w_.attract ? 1 : 0;
        gLevelFlow.lastLevel = w_.lastPlayed;
        gAreaLoad.hubReturnSet = w_.hubReturn >= 0 ? 1 : 0;
        gAreaLoad.hubReturnArea = -1;
        gAreaLoad.hubReturnLevel = w_.hubReturn;
        StatusScreen_SetMode(w_.statusMode);
        // With nothing pending and index -1, whatever Changed reports afterwards was requested by
        // the case itself.
        gLevelChangePending = 0;
        gCurrentLevelIndex = -1;
        gLevelEnd.returnName = nullptr;
        // The door's level name, the return name and the next name start out blank, so a later
        // match shows that leaving wrote them.
        theDoorSystem.levelName[0] = '\0';
        StatusScreen_SetNextName("");
        destination_.Set(w_.destination);
        Reopen();
    }
    // Only the leave question open, no transition under way.
    void Reopen()
    {
        // This leaves w_ and the game state as they are, so a test can send a second input to the
        // same world. The stack is emptied first; otherwise the question would land on top of
        // pages left by the input before.
        ScreenFade_ClearCurrent();
        Menu_ResetStack();
        pages_.Open({kPageLeaveQuestion});
    }
    std::vector<int32_t> Stack() const { return pages_.Pages(); }
    // Starting from a fresh World lets a case state only what differs from the defaults. An empty
    // function is allowed and means the plain world.
    void Reset(const std::function<void(World&)>& set = {})
    {
        w_ = World{};
        if (set)
            set(w_);
        Apply();
    }
    // Item 0 leaves the level. Item 1 is going on, which acts only when there is a destination.
    static MenuPageInput Accept(int32_t item)
    {
        MenuPageInput in;
        in.accept = true;
        in.item = item;
        return in;
    }
    // The level the leave asked for (-1 none).
    static int32_t Changed() { return gLevelChangePending ? gCurrentLevelIndex : -1; }
    // A list lets one comparison cover both outcomes: an empty list for no change, or for example
    // {"change 15"} for level 15.
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> out;
        if (Changed() >= 0)
            out.push_back("change " + std::to_string(Changed()));
        return out;
    }
    // Whether the level change's transition (kind 6) is covering the screen at rate 1.
    static bool Covering()
    {
        // The state is tested first, so gScreenFadeCurrent is followed only when a transition of
        // kind 6 is reported.
        return ScreenFade_GetState(&gScreenFadeTable) == 6 && gScreenFadeCurrent->direction == 2 &&
               gScreenFadeCurrent->rate == 1.0f;
    }
    // The dash stands for a null pointer, which keeps "no return recorded" apart from an empty
    // name.
    static std::string ReturnName() { return gLevelEnd.returnName ? gLevelEnd.returnName : "-"; }
    static std::string NextName() { return StatusScreen_GetNameSlot()->next; }

    World w_;
    game::test::PageStack pages_{kPageLeaveQuestion, kPageBuilderSavePrompt, kPageSaving};
    ScreenFadeTable savedFades_;
    LevelRecord levels_[kLevels];
    AreaRecord area_;
    WorldInfo world_;
    // This member takes the address of world_, so it is declared after it.
    game::test::LevelDestination destination_{&world_};
    void* savedBonusArea_ = nullptr;
    RySaveCore_pc saveCore_; // the engine's save core, idle
    // Read when the fixture is constructed, before SetUp can let Apply replace the core.
    RySaveCore* const keptSaveCore_ = RySave.core;
    MenuPagesState savedState_;
    LevelRecord* (*savedHook_)(const LevelRecord*) = nullptr;
    int32_t savedBuilder_ = 0;
    LevelEndState savedEnd_;
    StatusNames savedNames_;
    int32_t savedVault_ = -1;
    std::string savedDoorName_, savedArrival_, savedSelectionArrival_;
    std::vector<int32_t> savedReturn_;
};

TEST_F(LeavePageTest, WithADestinationGoingOnSavesFirstUnlessFreePlayGoesStraightThere)
{
    Reset([](World& w) { w.destination = 9; });
    // Going on only opens the saving page here; the change to level 9 is not requested by this
    // step, so Changed stays -1.
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(Changed(), -1);
    EXPECT_FALSE(Covering());
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kPageLeaveQuestion, kPageSaving})) << "saving first";
    EXPECT_EQ(NextName(), "L5") << "the return point names the level left";
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);

    Reset([](World& w) { w.destination = 9, w.builderMode = 1; });
    LeavePage_Actions(Accept(1));
    // In builder mode 1 the same item opens the builder's save prompt on top instead of the saving
    // page.
    EXPECT_EQ(Stack().back(), kPageBuilderSavePrompt);

    // Free play: no return point, and a direct destination is gone to at once.
    Reset([](World& w) { w.destination = 9, w.freePlay = true, w.flags[9] = kLeaveLevelDirect; });
    // The direct flag is on level 9, the destination, and not on level 5, the level being left.
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(Changed(), 9) << "the destination is gone to";
    EXPECT_TRUE(Covering());
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kPageLeaveQuestion})) << "no page opened";
    EXPECT_EQ(NextName(), "");
    EXPECT_EQ(gMenuPages.leaveRequested, 1);
    // Free play alone is not enough: without the direct flag on level 9 the saving page opens
    // again and no change is requested.
    Reset([](World& w) { w.destination = 9, w.freePlay = true; });
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(Changed(), -1);
    EXPECT_FALSE(Covering());
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kPageLeaveQuestion, kPageSaving}));
}

TEST_F(LeavePageTest, WithADestinationLeavingGoesToTheExitsLevelOrInTheBuilderToTheDestination)
{
    Reset([](World& w) { w.destination = 9; });
    LeavePage_Actions(Accept(0));
    // Item 0 ignores destination 9. No other rule applies in this world, so the hook's level 15 is
    // chosen.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"change 15"}));
    EXPECT_EQ(NextName(), "L5");
    // In builder mode 2 the destination does count for item 0, and 9 replaces 15.
    Reset([](World& w) { w.destination = 9, w.builderMode = 2; });
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(Moves(), (std::vector<std::string>{"change 9"}));
}

TEST_F(LeavePageTest, BackOrAnUnhandledItemClosesAndNothingIsReadWhileALevelChangeIsPending)
{
    MenuPageInput back;
    back.back = true;
    LeavePage_Actions(back);
    EXPECT_EQ(Changed(), -1);
    EXPECT_FALSE(Covering());
    EXPECT_TRUE(Stack().empty()) << "closed";
    EXPECT_EQ(gMenuPages.menuSound, kSoundBack);
    Reopen();
    LeavePage_Actions(Accept(1)); // without a destination only "yes" acts
    EXPECT_EQ(Changed(), -1);
    EXPECT_FALSE(Covering());
    EXPECT_TRUE(Stack().empty());
    Reopen();
    // With a change to level 3 pending, neither input may act. Had the accept been read, this
    // plain world would have gone to the hook's level 15, and the back would have closed the page.
    Level_RequestChange(&levels_[3], -1, -1);
    LeavePage_Actions(Accept(0));
    LeavePage_Actions(back);
    EXPECT_FALSE(Covering());
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kPageLeaveQuestion})) << "still open";
    EXPECT_EQ(Changed(), 3);
}

TEST_F(LeavePageTest, LeavingAnUnfinishedLevelRecordsTheReturnAndTheArrivalName)
{
    // The save data exists only for the scope of this object, so it is set up before the leave
    // that may write to it.
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    Reset([](World& w) { w.defaultHub = 2; });
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(Moves(), (std::vector<std::string>{"change 2"}));
    EXPECT_EQ(NextName(), "L5");
    // The return name comes from the door system's arrival name, which SetUp filled with the
    // marker.
    EXPECT_EQ(ReturnName(), "arrival");
}

// On the hub level with the level-select board up, leaving records no return
// point: it asks for a save instead, when the save core answers and the
// status screen has a mode.
TEST_F(LeavePageTest, FromTheBoardsHubLevelLeavingSavesInsteadOfRecordingTheReturn)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    // The global points at this local for the length of the test, and the old pointer is put back
    // by hand at the end.
    FrameworkSave frameworkSave;
    FrameworkSave* const keptFrameworkSave = gFrameworkSave;
    gFrameworkSave = &frameworkSave;
    LevelProgress progress;
    // The display is built inside these 16384 bytes, so the buffer has to outlive the board.
    std::vector<uint8_t> boardArena(1 << 14);
    uint8_t* cursor = boardArena.data();
    uint8_t* const end = boardArena.data() + boardArena.size();
    InteractiveDisplay* board = LevelSelectMap_CreateDisplay(&cursor, &end);
    ASSERT_NE(board, nullptr);
    InteractiveDisplay* displays[1] = {board};
    theInteractiveDisplayManager.Reset();
    theInteractiveDisplayManager.displays = displays;
    // The count and the capacity both match the one-element array above, so the manager finds just
    // the board.
    theInteractiveDisplayManager.count = theInteractiveDisplayManager.capacity = 1;

    struct Case {
        const char* name;
        bool saveDevice;
        int32_t statusMode;
        bool saves;
    };
    const Case cases[] = {
        {"the save core answers and the status screen has a mode", true, 1, true},
        {"no status mode", true, 0, false},
        {"no save core", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Making level 5 the hub and giving a special level 11 sets the scene for the board; only
        // the save core and the status mode vary between the cases.
        Reset([&](World& w) {
            w.defaultHub = kCurrent;
            w.special = 11;
            w.saveDevice = c.saveDevice;
            w.statusMode = c.statusMode;
        });
        // Reset has put back the core found at construction, which may be a real one, so this case
        // takes it away explicitly.
        if (!c.saveDevice)
            RySave.core = nullptr;
        // The progress is attached after Reset, and its flag is lowered for each case, so a raised
        // flag afterwards comes from this leave.
        world_.levelProgress[0] = &progress;
        progress.holdsState = false;
        // A save request shows up as 0, so -1 is used as the value for "nothing asked". For the
        // two cases that do not save, the check below is that the value is not 0.
        frameworkSave.pendingRequest = -1;
        // Without the board and the hub flag on level 5 the rule under test would not apply, so
        // the setup is confirmed before the input is sent.
        ASSERT_TRUE(World_InBoardHubLevel());
        LeavePage_Actions(Accept(0));
        EXPECT_EQ(frameworkSave.pendingRequest == 0, c.saves);
        EXPECT_TRUE(progress.holdsState) << "the level's progress is kept in every case";
        EXPECT_EQ(NextName(), "") << "no return point is recorded on the board";
        // The change to level 11 is requested in all three cases: here a save request does not
        // hold up leaving.
        EXPECT_EQ(Moves(), (std::vector<std::string>{"change 11"}));
    }
    // The progress, the board and the save object are locals, so the pointers to them are taken
    // out of the longer-lived state before they go out of scope.
    world_.levelProgress[0] = nullptr;
    // The board lives in boardArena, so only its destructor is run; deleting it would free memory
    // the vector owns.
    board->~InteractiveDisplay();
    theInteractiveDisplayManager.Reset();
    gFrameworkSave = keptFrameworkSave;
}

// Rows that set two sources show which one wins. With hub return 6 and default hub 2, leaving goes
// to 6; in free play the stored return is passed over and the same world goes to 2.
TEST_F(LeavePageTest, TheFirstRuleThatAppliesChoosesWhereLeavingGoes)
{
    struct Case {
        const char* name;
        std::function<void(World&)> set;
        std::vector<std::string> moves;
    };
    const std::vector<Case> cases = {
        {"attract: the special level", [](World& w) { w.attract = true; w.special = 11; }, {"change 11"}},
        {"preset level", [](World& w) { w.preset = true; w.presetLevel = 12; }, {"change 12"}},
        {"hub level: the special level", [](World& w) { w.flags[5] = kLevelHub; w.special = 11; },
         {"change 11"}},
        {"builder level without a special: the hook",
         [](World& w) { w.flags2[5] = kLeaveLevelAttractWord2; }, {"change 15"}},
        {"vault: the last level played", [](World& w) { w.flags2[5] = kLeaveLevelVaultWord2; w.lastPlayed = 4; },
         {"change 4"}},
        {"the default hub: the special level", [](World& w) { w.defaultHub = 5; w.special = 11; }, {"change 11"}},
        {"a hub-word level: no level names its hub, so the hook",
         [](World& w) { w.flags2[5] = kLeaveLevelHubWord2; w.defaultHub = 2; }, {"change 15"}},
        {"the stored hub return", [](World& w) { w.hubReturn = 6; w.defaultHub = 2; }, {"change 6"}},
        {"the hub return is not used in free play",
         [](World& w) { w.hubReturn = 6; w.defaultHub = 2; w.freePlay = true; }, {"change 2"}},
        {"otherwise the default hub", [](World& w) { w.defaultHub = 2; }, {"change 2"}},
        {"otherwise the special level", [](World& w) { w.special = 11; }, {"change 11"}},
        {"otherwise the hook", [](World&) {}, {"change 15"}},
    };
    // Each row is sent the same accept of item 0, so the world that Reset applied is the only
    // thing that differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.set);
        LeavePage_Actions(Accept(0));
        EXPECT_EQ(Moves(), c.moves);
        EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    }
}

TEST_F(LeavePageTest, TheRulesSideWordsNameTheDoorAndTheReturn)
{
    // A vault level records no return point; its name becomes the door's level name.
    Reset([](World& w) { w.flags2[5] = kLeaveLevelVaultWord2, w.lastPlayed = 4; });
    // Last level 4 is both the vault's target and the only level number set, so the change to 4
    // comes from the vault rule.
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(NextName(), "");
    EXPECT_EQ(ReturnName(), "arrival");
    EXPECT_STREQ(theDoorSystem.levelName, "L5");
    EXPECT_EQ(Changed(), 4);

    // A hub-word level returns by its own name.
    Reset([](World& w) { w.flags2[5] = kLeaveLevelHubWord2; });
    // Here the return name is "L5", the level's own name, where an ordinary leave would record
    // "arrival".
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(NextName(), "L5");
    EXPECT_EQ(ReturnName(), "L5");
    EXPECT_STREQ(theDoorSystem.levelName, "L5");
    Reset([](World& w) { w.flags2[5] = kLeaveLevelHubWord2, w.freePlay = true; });
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(ReturnName(), "-") << "free play keeps no return";

    // A preset character leaves for the preset level, arriving at the pending vault.
    Reset([](World& w) { w.preset = true, w.presetLevel = 12, w.flags2[5] = kLeaveLevelVaultWord2; });
    // Apply does not touch the pending vault, so it is set by hand after Reset; TearDown puts the
    // old value back.
    gHub.pendingVault = 3;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(gPlayState.presetLeave, 1);
    // The door name is built from the vault number, so 3 gives "VAULT3".
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "VAULT3");
    // The vault number is used up by the leave, so a later leave does not find it still pending.
    EXPECT_EQ(gHub.pendingVault, -1);
    // Level 5 has the vault word as well, yet the preset level 12 is chosen, so the preset rule
    // comes first.
    EXPECT_EQ(Changed(), 12);

    // The stored hub return takes the status screen's current name as the door's.
    // The stored hub return names the door by the status screen's current
    // name: the arrival name the return point has just pushed.
    Reset([](World& w) { w.hubReturn = 6; });
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(Changed(), 6);
    EXPECT_STREQ(theDoorSystem.levelName, "arrival");
    EXPECT_STREQ(StatusScreen_GetNameSlot()->current, "arrival");
}

// The page's texts by id: "t<id>".
class LeavePageDrawTest : public LeavePageTest {
protected:
    // One recorded print call, cut down to the values the tests compare: the text, its height and
    // its colour.
    struct Line {
        std::string text;
        float y;
        uint8_t r, g, b, alpha;
    };
    void SetUp() override
    {
        LeavePageTest::SetUp();
        savedTable_ = gKuboapiText.table;
        savedCount_ = gKuboapiText.count;
        // The strings stay in names_ and the game's table gets only pointers into them, so names_
        // must not change while the table is in use.
        for (int i = 0; i < kTexts; ++i)
            names_[i] = "t" + std::to_string(i), texts_[i] = names_[i].c_str();
        gKuboapiText.table = texts_;
        // The 90 texts cover the ids these tests look for, the highest being 80.
        gKuboapiText.count = kTexts;
        savedGame_ = gKuboGame;
        gKuboGame = &game_;
        savedFramework_ = gGameFramework;
        savedTime_ = gKuboGameFramework.frame.totalTime;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.totalTime = 0.375f; // the pulse at its first colour
        savedPrinter_ = gMenuText.printer;
        savedInput_ = gMenuInput;
        // The recorder below becomes a plain function pointer and cannot capture the fixture, so
        // it finds the list through this static.
        gLines = &lines_;
        gMenuText.printer.printBox = [](const char* t, float, float y, float, float, float, float, uint32_t,
                                        uint8_t r, uint8_t g, uint8_t b, float, int32_t, GUITextBoxMetrics*, bool,
                                        uint8_t a, int32_t, char, bool) { gLines->push_back({t, y, r, g, b, a}); };
        gMenuInput.brightness = 128;
    }
    // The printer goes back before gLines is cleared, so the recorder is no longer installed when
    // its list is gone.
    void TearDown() override
    {
        gKuboapiText.table = savedTable_;
        gKuboapiText.count = savedCount_;
        gMenuText.printer = savedPrinter_;
        // The two flags that a test may raise are not saved; they are simply set back to 0.
        gMenuText.hideText = 0;
        gMenuText.counting = 0;
        gMenuInput = savedInput_;
        gLines = nullptr;
        gKuboGame = savedGame_;
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.totalTime = savedTime_;
        LeavePageTest::TearDown();
    }
    // A dash in an expected title or subtitle therefore means that the page gave a null pointer.
    static std::string Str(const char* t) { return t ? t : "-"; }
    // Builds the menu state for one draw with the given item as the current one. The value in
    // pen[2] is the base height, and the expected title positions are measured from 0.1.
    static MenuState Page(int32_t item)
    {
        MenuState state{};
        state.items[1] = uint16_t(item);
        state.limits[3] = 2;
        state.pen[2] = 0.1f;
        return state;
    }
    static inline std::vector<Line>* gLines = nullptr;
    std::vector<Line> lines_;
    static constexpr int kTexts = 90;
    std::string names_[kTexts];
    const char* texts_[kTexts] = {};
    DovanGame game_;
    IKuboGame* savedGame_ = nullptr;
    GameFramework* savedFramework_ = nullptr;
    float savedTime_ = 0.0f;
    const char** savedTable_ = nullptr;
    int32_t savedCount_ = 0;
    MenuTextPrinter savedPrinter_;
    MenuInputState savedInput_;
};

TEST_F(LeavePageDrawTest, TheTitleFollowsTheDestinationTheBuilderTheLevelAndTheArea)
{
    // This text is looked up by key and not by id, so the expected value is fetched the same way
    // and does not depend on the "t" names.
    const std::string exit = Str(GameText_GetByKey("EXIT_TO_HUB"));
    struct Case {
        const char* what;
        std::function<void(World&)> set;
        std::string title, subtitle;
    };
    // The three kind 7 rows keep title 80 and show what decides the subtitle: text 53 appears for
    // a hub area and is dropped again in free play.
    const Case cases[] = {
        {"destination", [](World& w) { w.destination = 3; }, exit, "t53"},
        {"destination in the builder: no quit texts", [](World& w) { w.destination = 3, w.builderMode = 2; }, "-", "-"},
        {"destination from a builder level", [](World& w) { w.destination = 3, w.flags[5] = 0x4000000; }, "t42", "-"},
        {"attract", [](World& w) { w.attract = true; }, "t45", "t53"},
        {"hub level", [](World& w) { w.flags[5] = kLevelHub; }, "t42", "-"},
        {"kind 7 area", [](World& w) { w.bonusArea = true; }, "t80", "-"},
        {"kind 7 hub area", [](World& w) { w.bonusArea = w.hubArea = true; }, "t80", "t53"},
        {"kind 7 hub area in free play", [](World& w) { w.bonusArea = w.hubArea = w.freePlay = true; }, "t80", "-"},
        {"a hub area without a text", [](World& w) { w.hubArea = true; }, exit, "t53"},
        {"otherwise", [](World&) {}, exit, "t53"},
    };
    for (const Case& c : cases) {
        Reset(c.set);
        const LeavePageTitle t = LeavePage_Title();
        EXPECT_EQ(Str(t.title), c.title) << c.what;
        EXPECT_EQ(Str(t.subtitle), c.subtitle) << c.what;
        // The title stands two lines above the items with a destination and one and a half
        // without.
        EXPECT_FLOAT_EQ(t.linesAbove, LeavePage_HasDestination() ? 2.0f : 1.5f) << c.what;
    }
}

TEST_F(LeavePageDrawTest, TheItemsAreCountedByTheDrawAndTheTitleStandsAboveThem)
{
    Reset([](World& w) { w.destination = 3, w.saveDevice = true; });
    MenuState page = Page(1);
    // In a counting pass the draw goes through its items and adds them up in the page's entry, but
    // prints none of them.
    gMenuText.counting = 1;
    LeavePage_Draw(&page);
    gMenuText.counting = 0;
    EXPECT_TRUE(lines_.empty()) << "the counting pass prints nothing";
    EXPECT_EQ(page.entry, 3) << "go on, save and go on, stay";

    // The state is built anew, so the count from the first pass does not carry over into the
    // printing one.
    page = Page(1);
    LeavePage_Draw(&page);
    // Five lines are the title, the subtitle and the three items, in that order, which fixes the
    // indexes used below.
    ASSERT_EQ(lines_.size(), 5u);
    const float line = gMenuText.lineSpacing;
    EXPECT_FLOAT_EQ(lines_[0].y, 0.1f - 2.0f * line) << "the title two lines above";
    EXPECT_FLOAT_EQ(lines_[1].y, 0.1f - line) << "the subtitle under it";
    EXPECT_EQ(lines_[1].r, gMenuText.normal[0]) << "no pulse away from the first item";
    EXPECT_EQ(lines_[2].text, "t50");
    EXPECT_EQ(lines_[3].text, "t48") << "the save device answers";
    EXPECT_EQ(lines_[4].text, "t9");
    EXPECT_EQ(lines_[3].b, gMenuText.highlightB[2]) << "the current item";

    // Without a destination: yes and no, the title one and a half lines up;
    // on the first item the subtitle pulses; hidden text leaves only the items.
    lines_.clear();
    Reset();
    page = Page(0);
    LeavePage_Draw(&page);
    // There is one item fewer than with a destination, so the total falls to two heading lines and
    // two items.
    ASSERT_EQ(lines_.size(), 4u);
    EXPECT_FLOAT_EQ(lines_[0].y, 0.1f - 1.5f * line);
    EXPECT_EQ(lines_[1].g, gMenuText.highlightA[1]) << "the pulse at its first colour";
    EXPECT_EQ(lines_[2].text, "t10");
    EXPECT_EQ(lines_[3].text, "t11");
    lines_.clear();
    // The recorder only appends, so the list was emptied first; a size of 2 then shows that both
    // heading lines were left out.
    gMenuText.hideText = 1;
    page = Page(0);
    LeavePage_Draw(&page);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].text, "t10");
}

} // namespace
