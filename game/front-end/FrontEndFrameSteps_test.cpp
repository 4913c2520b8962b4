/*
 * Checks the steps that run around a level or area change by setting the game's globals, calling a
 * front-end step and reading the globals back. The fixture builds three levels, 0 and 1 in area 0
 * and 2 in area 1, with level 0 current, so a move to level 1 stays in the area and a move to
 * level 2 leaves it. A door destination of -1 and a null pending level mean that no move is asked
 * for. Since everything passes through globals, the cases rely on SetUp and TearDown to keep them
 * apart.
 */
#include "game/front-end/FrontEndSteps.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/progress/ProgressStore.h"

#include <gtest/gtest.h>

namespace {

// Written by the resetPlayState hook that SetUp installs. Its lambda captures nothing, so its
// results live at file scope and not in the fixture.
int gResets = 0;
// -2 is neither an area index used here nor the -1 for no area, so it can only mean that the hook
// has not run.
int32_t gResetArea = -2;

// The frame steps read and write the game's globals: each case gives them back.
class FrontEndFrameStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole service table is kept before one entry is replaced, so TearDown undoes the
        // change with one assignment.
        savedLoad_ = gAreaLoadServices;
        gAreaLoadServices.resetPlayState = [](int32_t area) {
            ++gResets;
            gResetArea = area;
        };
        gResets = 0;
        savedSceneSlot_ = gAreaLoadedData.areaSceneSlot;
        gResetArea = -2;
        // Filled by position, so the order must follow the members of Saved: five int32_t stand in
        // a row there, and a swap of two would still compile.
        saved_ = {gLevels, gLevelCount, gCurrentWorld, gPendingLevel, gDoorDestination, gNextArea, gLastArea,
                  gCurrentAreaIndex, gCurrentLevelIndex, gLevelFlow.demoFlag, gProgressStore};
        for (int i = 0; i < 3; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = i;
        }
        levels_[0].areaIndex = 0;
        levels_[1].areaIndex = 0;
        levels_[2].areaIndex = 1;
        gLevels = levels_;
        gLevelCount = 3;
        world_.level = &levels_[0];
        gCurrentWorld = &world_;
        gPendingLevel = nullptr;
        gDoorDestination = -1;
        gLevelFlow.demoFlag = 0;
    }
    void TearDown() override
    {
        gAreaLoadedData.areaSceneSlot = savedSceneSlot_;
        gAreaLoadServices = savedLoad_;
        gLevels = saved_.levels;
        gLevelCount = saved_.levelCount;
        gCurrentWorld = saved_.world;
        gPendingLevel = saved_.pending;
        gDoorDestination = saved_.door;
        gNextArea = saved_.nextArea;
        gLastArea = saved_.lastArea;
        gCurrentAreaIndex = saved_.area;
        gCurrentLevelIndex = saved_.level;
        gLevelFlow.demoFlag = saved_.demo;
        gProgressStore = saved_.store;
        // These fields are not part of saved_: they go to fixed values, whatever they held before
        // the case.
        gAreaLoad.areaLoaded.store(0);
        gAreaLoad.levelStartMark = 0;
        gAreaLoad.hubReturnSet = 0;
        gAreaLoad.hubReturnArea = gAreaLoad.hubReturnLevel = -1;
    }

    struct Saved {
        LevelRecord* levels;
        int32_t levelCount;
        WorldInfo* world;
        LevelRecord* pending;
        int32_t door, nextArea, lastArea, area, level;
        uint8_t demo;
        ProgressStore* store;
    } saved_{};
    int32_t savedSceneSlot_ = -1;
    AreaLoadServices savedLoad_{};
    LevelRecord levels_[3];
    WorldInfo world_{};
};

// Door 1 leads to area 0 and keeps the scenes; door 2 leads to area 1 and releases them. With door
// 1 and pending level 2 the door decides, so nothing is released although the pending level lies
// in area 1. The demo row names no destination and still releases.
TEST_F(FrontEndFrameStepsTest, TheLevelChangeReleasesTheAreaOnlyWhenLeavingItOrForTheDemo)
{
    struct Case {
        const char* what;
        int32_t door;
        int32_t pending;
        uint8_t demo;
        int releases;
    } cases[] = {
        {"a door into a level of the same area", 1, -1, 0, 0},
        {"a door into another area", 2, -1, 0, 1},
        {"a pending level of another area", -1, 2, 0, 1},
        {"the door wins over the pending level", 1, 2, 0, 0},
        {"nothing pending", -1, -1, 0, 0},
        {"the demo", -1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        // The area's scene table entry stands for the area's scenes: the release gives it up.
        gAreaLoadedData.areaSceneSlot = 7;
        gDoorDestination = c.door;
        gPendingLevel = c.pending >= 0 ? &levels_[c.pending] : nullptr;
        gLevelFlow.demoFlag = c.demo;
        FrontEnd_SetUpNextArea();
        EXPECT_EQ(gAreaLoadedData.areaSceneSlot == -1 ? 1 : 0, c.releases) << c.what;
    }
}

TEST_F(FrontEndFrameStepsTest, TheAreaLoaderHandOverMakesTheScreensWaitForTheNextLoad)
{
    // Both marks start at 1, so the zeros below can only come from the call.
    gAreaLoad.areaLoaded.store(1);
    gAreaLoad.levelStartMark = 1;
    FrontEnd_AreaLoader();
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 0u);
    EXPECT_EQ(gAreaLoad.levelStartMark, 0u);
}

TEST_F(FrontEndFrameStepsTest, AGameStartedInAHubReturnsToItsAreaAndLevel)
{
    // Area 1 and level 2 differ from each other, so a swap of the two would show.
    gCurrentAreaIndex = 1;
    gCurrentLevelIndex = 2;
    FrontEnd_HubAreaStart();
    EXPECT_EQ(gAreaLoad.hubReturnSet, 1);
    EXPECT_EQ(gAreaLoad.hubReturnArea, 1);
    EXPECT_EQ(gAreaLoad.hubReturnLevel, 2);
}

TEST_F(FrontEndFrameStepsTest, TheSequenceStartEmptiesOnlyTheSecondProgressRegion)
{
    uint8_t a[16], b[16];
    ProgressStore store;
    store.regions[0] = {a, a + 4, a + 16};
    store.regions[1] = {b, b + 8, b + 16};
    gProgressStore = &store;
    FrontEnd_SequenceStart();
    EXPECT_EQ(store.regions[0].cursor, a + 4);
    EXPECT_EQ(store.regions[1].start, nullptr);
    EXPECT_EQ(store.regions[1].cursor, nullptr);
    EXPECT_EQ(store.regions[1].end, nullptr);
    // store is local to this test; TearDown puts the saved pointer back afterwards.
    gProgressStore = nullptr;
    FrontEnd_SequenceStart(); // no store: nothing to do
}

TEST_F(FrontEndFrameStepsTest, TheAreaStartResetsRunOnlyWhenTheAreaChangesOrTheDemoRuns)
{
    gCurrentAreaIndex = 1;
    gNextArea = gLastArea = 1;
    FrontEnd_LoadAreaData();
    EXPECT_EQ(gResets, 0) << "another level of the same area";
    gLastArea = 0;
    FrontEnd_LoadAreaData();
    EXPECT_EQ(gResets, 1);
    EXPECT_EQ(gResetArea, 1);
    // Last and next area are equal again, which alone gave no reset above, so the second reset is
    // due to the demo flag.
    gLastArea = 1;
    gLevelFlow.demoFlag = 1;
    FrontEnd_LoadAreaData();
    EXPECT_EQ(gResets, 2);
}

} // namespace

TEST_F(FrontEndFrameStepsTest, LeavingAnAreaNotesItsHubAndResetsTheAreaCountersWord)
{
    // The fixture does not save these four globals, so this case keeps and restores them itself.
    AreaRecord* const keptAreas = gAreas;
    const int32_t keptAreaCount = gAreaCount;
    const LevelEndState keptEnd = gLevelEnd;
    const LevelCounters keptCounters = gLevelCounters;
    AreaRecord areas[2];
    areas[0].levels[0] = 0;
    areas[0].levels[1] = 1;
    areas[0].levelCount = 2;
    areas[1].levels[0] = 2;
    areas[1].levelCount = 1;
    gAreas = areas;
    gAreaCount = 2;
    levels_[1].flags2 = 1u << 6; // the hub of area 0
    gCurrentLevelIndex = 0;

    struct Case {
        const char* what;
        int32_t door;
        const LevelRecord* hub;
        int32_t paired;
    } cases[] = {
        {"a door into a level of the same area", 1, nullptr, 9},
        {"a door into another area", 2, &levels_[1], 0},
    };
    for (const Case& c : cases) {
        gLevelEnd.returnHub = nullptr;
        // Set again for each row because a row may clear them; the 9 shows which of the two words
        // was touched.
        gLevelCounters.paired[0] = gLevelCounters.paired[1] = 9;
        gDoorDestination = c.door;
        FrontEnd_SetUpNextArea();
        EXPECT_EQ(gLevelEnd.returnHub, c.hub) << c.what;
        EXPECT_EQ(gLevelCounters.paired[1], c.paired) << c.what;
        EXPECT_EQ(gLevelCounters.paired[0], 9) << c.what;
    }

    // areas is a local array, so gAreas must stop pointing at it before the test returns. A failed
    // EXPECT does not return early, so these lines still run.
    gAreas = keptAreas;
    gAreaCount = keptAreaCount;
    gLevelEnd = keptEnd;
    gLevelCounters = keptCounters;
}
