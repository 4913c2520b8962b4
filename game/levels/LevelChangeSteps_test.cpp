/*
 * Checks the steps of a level change against a small made-up level table: which level and area
 * come next, the exit state, the load request and counter text, and what is released or rewound on
 * leaving. The steps talk to each other through globals, so the fixture points those at its own
 * levels and world and puts the old values back afterwards. Globals that only one test touches are
 * saved and restored inside that test.
 */
#include "game/levels/LevelSteps.h"

#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/WorldLoad.h"
#include "game/app/KuboGameThingHooks.h"
#include "gameapi/framework/BaseThing.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Five levels: 0 plain in area 3, 1 plain in area 5, 2 the titles level
// (area 0), 3 a status level (area 5), 4 the credits (area 6).
class LevelChangeChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values are matched to the members of Saved by position, so the order here must
        // follow that struct's declaration.
        saved_ = {gLevels, gLevelCount, gTitlesLevel, gPendingLevel, gCurrentWorld, gCreditsLevel,
                  gCurrentLevelIndex, gCurrentAreaIndex, gNextArea, gLastArea, gDoorDestination};
        savedFlow_ = gLevelFlow;
        savedExit_ = gNewGame.exitState;
        const int32_t areas[5] = {3, 5, 0, 5, 6};
        for (int32_t i = 0; i < 5; ++i) {
            levels_[i].index = i;
            levels_[i].areaIndex = uint8_t(areas[i]);
        }
        levels_[3].flags |= kLevelStatus;
        gLevels = levels_;
        gLevelCount = 5;
        gTitlesLevel = &levels_[2];
        // The credits are recognised by comparing pointers, so this must point into the same array
        // as gLevels.
        gCreditsLevel = &levels_[4];
        gPendingLevel = nullptr;
        gDoorDestination = -1;
        gLevelFlow.demoFlag = 0;
        // The world being left plays level 0 in area 3, which is where the expected last level 0
        // and last area 3 come from.
        world_.level = &levels_[0];
        world_.areaIndex = 3;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        gLevels = saved_.levels;
        gLevelCount = saved_.count;
        gTitlesLevel = saved_.titles;
        gPendingLevel = saved_.pending;
        gCurrentWorld = saved_.world;
        gCreditsLevel = saved_.credits;
        gCurrentLevelIndex = saved_.level;
        gCurrentAreaIndex = saved_.area;
        gNextArea = saved_.next;
        gLastArea = saved_.last;
        gDoorDestination = saved_.door;
        gLevelFlow = savedFlow_;
        gNewGame.exitState = savedExit_;
    }

    // Holds what SetUp replaces, in the order its initialiser lists them.
    struct Saved {
        LevelRecord* levels;
        int32_t count;
        LevelRecord* titles;
        LevelRecord* pending;
        WorldInfo* world;
        LevelRecord* credits;
        int32_t level, area, next, last, door;
    } saved_{};
    LevelFlowState savedFlow_;
    int32_t savedExit_ = 0;
    LevelRecord levels_[5];
    WorldInfo world_;
};

TEST_F(LevelChangeChoiceTest, NextLevelIsTheDoorThenThePendingThenTheAskedThenTheTitles)
{
    struct Case {
        int32_t door;
        int32_t pending; // -1 none
        int32_t asked;
        int32_t next;
        int32_t nextArea;
    };
    // In the first row door 1 beats pending level 0 and asked level 0, giving level 1 and its area
    // 5. In the last row 9 is outside the five levels, so the asked level 0 is taken, with area 3.
    const Case cases[] = {
        {1, 0, 0, 1, 5},   // the door destination wins
        {-1, 1, 0, 1, 5},  // then the pending level
        {-1, -1, 1, 1, 5}, // then the level the change asked for
        {-1, -1, -1, 2, 0}, // nothing asked: the titles level
        {9, -1, 0, 0, 3},  // a door past the table is no destination
    };
    for (const Case& c : cases) {
        gDoorDestination = c.door;
        gPendingLevel = c.pending >= 0 ? &levels_[c.pending] : nullptr;
        gCurrentLevelIndex = c.asked;
        // The area globals start at -1 so that the checks below can pass only if the step itself
        // wrote them.
        gCurrentAreaIndex = -1;
        gLastArea = -1;
        Level_SelectNext();
        EXPECT_EQ(gCurrentLevelIndex, c.next) << c.door << " " << c.pending << " " << c.asked;
        EXPECT_EQ(gNextArea, c.nextArea);
        // The area loader starts from the next area; the one left is the last.
        EXPECT_EQ(gCurrentAreaIndex, c.nextArea);
        EXPECT_EQ(gLastArea, 3);
        EXPECT_EQ(gLevelFlow.lastLevel, 0);
    }
    // Without any level the globals say so.
    gTitlesLevel = nullptr;
    // The door is still 9 from the last case and nothing is pending, so with the titles level gone
    // too each choice fails and both level and area end at -1.
    gCurrentLevelIndex = -1;
    Level_SelectNext();
    EXPECT_EQ(gCurrentLevelIndex, -1);
    EXPECT_EQ(gNextArea, -1);
}

TEST_F(LevelChangeChoiceTest, TheGameThinksItsFirstAreaBeforeTheTablesArea)
{
    // The table puts level 1 in area 5. A first area of 0 or more takes precedence over that, so 7
    // is expected.
    levels_[1].firstArea = 7;
    gCurrentLevelIndex = 1;
    Level_SelectNext();
    EXPECT_EQ(gNextArea, 7);
}

TEST_F(LevelChangeChoiceTest, ExitStateIsTwoOnlyWhenTheChangeLeavesOrdinaryPlay)
{
    struct Case {
        int32_t from;
        int32_t to;
        uint8_t demo;
        int32_t exitState;
    };
    // Only the first row is ordinary play. The others go to a status level, come from one, go to
    // the credits, and run with the demo flag set; each of these alone is enough for state 2.
    const Case cases[] = {
        {0, 1, 0, 1}, {0, 3, 0, 2}, {3, 1, 0, 2}, {0, 4, 0, 2}, {0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        world_.level = &levels_[c.from];
        // Has to be set again for each case, because the step writes its choice back into the same
        // global.
        gCurrentLevelIndex = c.to;
        gLevelFlow.demoFlag = c.demo;
        Level_SelectNext();
        EXPECT_EQ(gNewGame.exitState, c.exitState) << c.from << " to " << c.to;
    }
}

TEST_F(LevelChangeChoiceTest, TheLoadRequestAndTheCounterTextFollowTheChosenLevel)
{
    // The fixture does not save this one, so the test keeps and restores it itself.
    const int32_t savedRequest = gRequestedLevel.load();
    gCurrentLevelIndex = 1;
    Level_SelectNext();
    Level_RequestLoad();
    EXPECT_EQ(gRequestedLevel.load(), 1);
    // Set only after the choice is made; before it, door 4 would have won over the asked level 1.
    // The text then reads area 5, level 1, door 4.
    gDoorDestination = 4;
    Area_WriteCounterText();
    EXPECT_STREQ(gAreaCounterText, "5 1 4");
    gRequestedLevel = savedRequest;
}

TEST_F(LevelChangeChoiceTest, ARestartGetsItsAreaBackAtLevelStart)
{
    gCurrentAreaIndex = -1; // the level change cleared it and chose nothing
    Area_LevelStart();
    EXPECT_EQ(gCurrentAreaIndex, 3);
    // A chosen area is left alone.
    gCurrentAreaIndex = 5;
    Area_LevelStart();
    EXPECT_EQ(gCurrentAreaIndex, 5);
    // With no world there is nowhere to take the area from, so it stays at -1.
    gCurrentWorld = nullptr;
    gCurrentAreaIndex = -1;
    Area_LevelStart();
    EXPECT_EQ(gCurrentAreaIndex, -1);
}

class Thing : public BaseThing {
public:
    const char* GetName() const override { return "Thing"; }
};

TEST_F(LevelChangeChoiceTest, LeavingTheWorldStopsItsThingsAndDropsItsHandles)
{
    LevelContainer container("Level", nullptr);
    Thing thing;
    // Cleared first, so that both bits found afterwards must have been set by the release.
    thing.thingFlags = 0;
    LevelContainer::AddThing(&container, &thing);
    world_.container = &container;
    Level_ReleaseThings();
    EXPECT_EQ(thing.thingFlags & (kThingNoProcess | kThingNoRender), kThingNoProcess | kThingNoRender);
    // The thing is a local that is destroyed before the container, so it is taken out of the list
    // while both still exist.
    container.things.Unlink(&thing);

    std::vector<uint8_t> arena(64 * 1024);
    uint8_t* cursor = arena.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, arena.data() + arena.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    // The release walks as many handles as there are special names, so the array must have exactly
    // that many and the names must be set up first.
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    for (SpecialHandle& h : handles)
        h.resolved = 1, h.objectId = 7;
    // Each handle starts resolved with object 7, so the values checked below can come only from
    // the release.
    world_.specialHandles = handles.data();
    WorldInfo_ReleaseObjects();
    for (const SpecialHandle& h : handles) {
        EXPECT_EQ(h.resolved, 0);
        EXPECT_EQ(h.objectId, -1);
    }
    SpecialNames_Reset();
    // The world outlives these locals until the fixture is destroyed, so it must not keep pointers
    // to them.
    world_.container = nullptr;
    world_.specialHandles = nullptr;
}

TEST_F(LevelChangeChoiceTest, EndingTheLevelStopsItsCountdown)
{
    const LevelSelectionState saved = gLevelSelection;
    gLevelSelection.countdown = 12.0f;
    gLevelSelection.countdownStep = 3;
    gLevelSelection.titleTimer = 1.5f;
    LevelTable_EndLevel();
    EXPECT_EQ(gLevelSelection.countdown, 0.0f);
    // The step's cleared value is -1, not 0 as for the two timers.
    EXPECT_EQ(gLevelSelection.countdownStep, -1);
    EXPECT_EQ(gLevelSelection.titleTimer, 0.0f);
    gLevelSelection = saved;
}

TEST_F(LevelChangeChoiceTest, OnlyEmptyWorldsHaveTheirBuffersRewound)
{
    WorldInfo* const savedBlock = gWorldBlock;
    WorldInfo worlds[2];
    uint8_t bytes[2][64];
    for (int32_t i = 0; i < 2; ++i) {
        worlds[i].bufferStart = bytes[i];
        // Both cursors start 40 bytes into a 64-byte buffer. The empty world goes back to byte 0,
        // while the one marked in use stays at 40.
        worlds[i].bufferCursor = bytes[i] + 40;
        worlds[i].bufferEnd = bytes[i] + 64;
    }
    worlds[1].inUse = 1;
    gWorldBlock = worlds;
    Level_ClearBumpAllocators();
    EXPECT_EQ(worlds[0].bufferCursor, bytes[0]);
    EXPECT_EQ(worlds[1].bufferCursor, bytes[1] + 40);
    // Put back before the local worlds go out of scope, or the global would point at dead memory.
    gWorldBlock = savedBlock;
}

} // namespace
