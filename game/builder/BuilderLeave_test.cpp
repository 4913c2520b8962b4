/*
 * Checks what leaving a builder level does to the level flow, the hub state and the progress
 * table, and how the builder level is asked for. The fixtures put a five-level table, an empty
 * progress table and fresh state into the globals, then restore the kept values afterwards.
 * Builder_LeaveCheck is tested for its marks on the level just played, Builder_ExitToGame for the
 * choice of the next level, and Builder_RequestBuilderLevel for opening the door menu or leaving a
 * pending request.
 */
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderScreens.h"

#include "game/front-end/AreaLoading.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/progress/SaveData.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// These values are both the positions in the level vector and the indices stored in the records,
// so they must follow the order of the names in SetUp.
enum : int16_t { kHub = 0, kHome = 1, kBuilt = 2, kUnlock = 3, kOther = 4 };
// The unlock is seen through a message that bears the unlocked level's name, so the same text
// serves for the record and the lookup.
constexpr const char* kUnlockName = "LeaveTestUnlock";

// A level table with the hub, the builder home level, the builder level the
// world plays, the level its first completion unlocks and another level, over
// a real progress table.
struct LeaveFixture : ::testing::Test {
    // The member initializers run before SetUp, so they catch the globals while they are still
    // untouched.
    LevelRecord* keptLevels = gLevels;
    int32_t keptCount = gLevelCount, keptCurrent = gCurrentLevelIndex, keptLeaving = gBuilderLeaving;
    void* keptHub = gDovanLevelWords[kDovanStreetHubLevel];
    LevelRecord* keptHome = gLevelplayLevel;
    uint8_t* keptProgress = gSaveData.levels;
    LevelFlowState keptFlow = gLevelFlow;
    HubState keptHubState = gHub;
    void (*keptPlayEnd)() = Builder_PlayEndHook;
    std::vector<LevelRecord> levels = std::vector<LevelRecord>(5);
    std::vector<uint8_t> progress = std::vector<uint8_t>(SaveLayout::kLevelCapacity * SaveLayout::kLevelEntryBytes);
    AreaRecord area;
    WorldInfo world;
    // Static because the hook is a plain function pointer: a lambda that captured the fixture
    // would not convert to it.
    static inline int32_t playEnds = 0;

    void SetUp() override
    {
        const char* names[] = {"Hub", "BuilderHome", "BuiltLevel", kUnlockName, "Other"};
        for (int16_t i = 0; i < 5; ++i) {
            levels[i].index = i;
            std::strcpy(levels[i].name, names[i]);
        }
        levels[kHome].flags2 = kLevel2Levelplay;
        gLevels = levels.data();
        gLevelCount = 5;
        gDovanLevelWords[kDovanStreetHubLevel] = &levels[kHub];
        gLevelplayLevel = &levels[kHome];
        gSaveData.levels = progress.data();
        gLevelFlow = LevelFlowState{};
        gHub = HubState{};
        gCurrentLevelIndex = kBuilt;
        gBuilderLeaving = 0;
        world.level = &levels[kBuilt];
        world.area = &area;
        playEnds = 0;
        Builder_PlayEndHook = [] { ++playEnds; };
        // The message is found by name in a shared system, so its value is cleared before and
        // after each test to keep one test's unlock out of the next.
        Unlocked()->value = 0.0f;
    }
    void TearDown() override
    {
        Unlocked()->value = 0.0f;
        gLevels = keptLevels;
        gLevelCount = keptCount;
        gCurrentLevelIndex = keptCurrent;
        gBuilderLeaving = keptLeaving;
        gDovanLevelWords[kDovanStreetHubLevel] = keptHub;
        gLevelplayLevel = keptHome;
        gSaveData.levels = keptProgress;
        gLevelFlow = keptFlow;
        gHub = keptHubState;
        Builder_PlayEndHook = keptPlayEnd;
    }
    static KUBOMessage* Unlocked()
    {
        return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, kUnlockName, 0, nullptr);
    }
    uint32_t Progress(int32_t level)
    {
        uint32_t word = 0;
        // The progress table is raw bytes, and the level's first word is copied out without
        // assuming any alignment.
        std::memcpy(&word, progress.data() + level * SaveLayout::kLevelEntryBytes, sizeof word);
        return word;
    }
    void SetProgress(int32_t level, uint32_t word)
    {
        std::memcpy(progress.data() + level * SaveLayout::kLevelEntryBytes, &word, sizeof word);
    }
};

TEST_F(LeaveFixture, ARecordedExitMarksTheLevelDoneOnceAndUnlocksItsLevel)
{
    levels[kBuilt].flags2 |= kLevel2ExitRecorded;
    levels[kBuilt].unlockLevel = kUnlock;
    gHub.builderFlag = 1;
    EXPECT_EQ(Builder_LeaveCheck(&world), 1);
    EXPECT_EQ(gBuilderLeaving, 1);
    EXPECT_EQ(gCurrentLevelIndex, kBuilt);
    EXPECT_STREQ(gLevelFlow.lastLevelName, "BuiltLevel");
    // An unrecorded exit with builderFlag set leaves only the second bit, as the next test shows.
    // The first bit therefore belongs to the recorded exit.
    EXPECT_EQ(Progress(kBuilt), 0x1000000u | 0x8000000u);
    EXPECT_FLOAT_EQ(Unlocked()->value, 1.0f);
    EXPECT_EQ(gLevelFlow.transition, 0);

    // A second exit of a level already done unlocks nothing again.
    Unlocked()->value = 0.0f;
    EXPECT_EQ(Builder_LeaveCheck(&world), 1);
    EXPECT_FLOAT_EQ(Unlocked()->value, 0.0f);
}

TEST_F(LeaveFixture, AnExitThatIsNotRecordedOnlyNotesTheHub)
{
    struct Case {
        uint8_t hubFlag;
        uint32_t expected;
    };
    for (const Case& c : {Case{0, 0u}, Case{1, 0x8000000u}}) {
        // The word is cleared for each case, so a bit from one cannot pass for the result of
        // another.
        SetProgress(kBuilt, 0);
        gHub.builderFlag = c.hubFlag;
        EXPECT_EQ(Builder_LeaveCheck(&world), 0);
        EXPECT_EQ(gBuilderLeaving, 1);
        EXPECT_EQ(Progress(kBuilt), c.expected);
        EXPECT_EQ(gCurrentLevelIndex, kBuilt);
        EXPECT_EQ(gLevelFlow.lastLevelName[0], 0);
    }
}

TEST_F(LeaveFixture, LevelsThatReturnToTheHubGoThereThroughTransitionSeven)
{
    // By the level's own flag or by its area's flag byte, from either exit path.
    for (int32_t byArea = 0; byArea < 2; ++byArea)
        for (int32_t recorded = 0; recorded < 2; ++recorded) {
            // The trace number tells the four rounds apart: 3 means by the area's flag and with a
            // recorded exit.
            SCOPED_TRACE(byArea * 2 + recorded);
            // Only one of the two hub flags is set in a round, so each has to be enough by itself.
            levels[kBuilt].flags2 = (recorded ? kLevel2ExitRecorded : 0) | (byArea ? 0 : kLevel2ReturnsToHub);
            area.areaBits = byArea ? 0x20 : 0;
            // The round before left the hub as the current level and 7 as the transition, which
            // would make the checks below pass without any work.
            gCurrentLevelIndex = kBuilt;
            gLevelFlow.transition = 0;
            playEnds = 0;
            EXPECT_EQ(Builder_ExitToGame(&world, 0), recorded);
            EXPECT_EQ(gCurrentLevelIndex, kHub);
            EXPECT_EQ(gLevelFlow.transition, 7);
            // The leaving mark is taken back on the way to the hub, whereas the exit to the home
            // level below keeps it at 1.
            EXPECT_EQ(gBuilderLeaving, 0);
            // The play-end hook runs for the unrecorded exit only.
            EXPECT_EQ(playEnds, recorded ? 0 : 1);
        }
}

TEST_F(LeaveFixture, AnUnrecordedExitGoesToTheBuilderHomeLevel)
{
    gHub.builderFlag = 1;
    // A value the call would not produce here, so that an unwanted write of the time shows up.
    gLevelFlow.lastTime = 42.0f;
    EXPECT_EQ(Builder_ExitToGame(&world, 0), 0);
    EXPECT_EQ(gCurrentLevelIndex, kHome);
    EXPECT_EQ(gHub.builderReturnRequest, 1);
    EXPECT_EQ(gBuilderLeaving, 1);
    EXPECT_EQ(gLevelFlow.transition, 0);
    EXPECT_EQ(playEnds, 1);
    EXPECT_FLOAT_EQ(gLevelFlow.lastTime, 42.0f); // no time asked for

    // The time is kept when asked for (no best-time table: 0).
    gCurrentLevelIndex = kBuilt;
    EXPECT_EQ(Builder_ExitToGame(&world, 1), 0);
    EXPECT_FLOAT_EQ(gLevelFlow.lastTime, 0.0f);
}

TEST_F(LeaveFixture, WithoutAHomeLevelTheExitIsLeftToTheCaller)
{
    gLevelplayLevel = nullptr;
    gHub.builderFlag = 1;
    // The result is 0 here as it is for an exit to the home level. What tells them apart is the
    // current level, which stays as it was.
    EXPECT_EQ(Builder_ExitToGame(&world, 1), 0);
    EXPECT_EQ(gCurrentLevelIndex, kBuilt);
    EXPECT_EQ(gHub.builderReturnRequest, 0);
    EXPECT_EQ(playEnds, 0);
}

TEST_F(LeaveFixture, ALongLevelNameIsCutToTheLastLevelName)
{
    levels[kBuilt].flags2 |= kLevel2ExitRecorded;
    std::memset(levels[kBuilt].name, 'x', sizeof levels[kBuilt].name - 1);
    // The target is filled without an end mark, so strlen below gives the right length only if the
    // copy writes its own.
    std::memset(gLevelFlow.lastLevelName, 'y', sizeof gLevelFlow.lastLevelName);
    EXPECT_EQ(Builder_LeaveCheck(&world), 1);
    EXPECT_EQ(std::strlen(gLevelFlow.lastLevelName), sizeof levels[kBuilt].name - 1);
}

// Asking for the builder level from a flow box.
struct RequestFixture : LeaveFixture {
    int32_t keptLoaded = gAreaLoad.loadedArea;
    uint8_t keptPending = gBuilderLevelPending;
    std::unique_ptr<MenuSystem> keptMenus = std::make_unique<MenuSystem>(gMenuSystem);
    void SetUp() override
    {
        LeaveFixture::SetUp();
        gBuilderLevelPending = 0;
        // -1 stands for no loaded area, the case in which the door menu may open at once.
        gAreaLoad.loadedArea = -1;
        gMenuSystem = MenuSystem{};
        // Only the door menu is registered, with no callbacks. The static row outlives SetUp.
        static const MenuRegistration row = {kMenuBuilderDoor, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0};
        Menu_RegisterGameMenus(&row, 1, 0, 0, 0);
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gAreaLoad.loadedArea = keptLoaded;
        gBuilderLevelPending = keptPending;
        gMenuSystem = *keptMenus;
        // The base comes last, the reverse of SetUp, where it went first.
        LeaveFixture::TearDown();
    }
};

TEST_F(RequestFixture, TheHomeLevelOpensTheBuilderDoorUnlessAnAreaIsLoaded)
{
    Builder_RequestBuilderLevel();
    EXPECT_EQ(Hub_SelectedLevel(), &levels[kHome]);
    ASSERT_NE(Menu_Top(), nullptr);
    // menuIndex is a position in the registrations and not the menu's id, so the id has to be
    // looked up through it.
    EXPECT_EQ(gMenuSystem.registrations[Menu_Top()->menuIndex].id, static_cast<uint32_t>(kMenuBuilderDoor));
    EXPECT_EQ(gBuilderLevelPending, 0);

    // The first request left a menu on the stack and a selected level. Both are cleared so that
    // the checks below see only what the second request does.
    Menu_ResetStack();
    gHub.selectedLevel = -1;
    gAreaLoad.loadedArea = 3;
    Builder_RequestBuilderLevel();
    // With an area loaded the request is only noted as pending: no level is selected and no menu
    // opens.
    EXPECT_EQ(gBuilderLevelPending, 1);
    EXPECT_EQ(Hub_SelectedLevel(), nullptr);
    EXPECT_EQ(Menu_Top(), nullptr);
}

TEST_F(RequestFixture, WithoutAHomeLevelNothingHappens)
{
    gLevelplayLevel = nullptr;
    Builder_RequestBuilderLevel();
    // No pending mark may stay behind either, since there is no home level for a later request to
    // open.
    EXPECT_EQ(gBuilderLevelPending, 0);
    EXPECT_EQ(Menu_Top(), nullptr);
}

} // namespace
