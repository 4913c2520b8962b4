#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameServices.h"
#include "game/levels/LevelExit.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveDataTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gNotes;
const LevelRecord* gSelected = nullptr;
LevelRecord gAreaFirst;
int32_t gCutsceneBusy = 0;

class LevelExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gGameServices;
        savedExit_ = gLevelExitServices;
        ASSERT_TRUE(saveData_.allocated());
        gAreas = areas_;
        gAreaCount = 2;
        gNotes.clear();
        gSelected = nullptr;
        gCutsceneBusy = 0;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
        gGameServices.playGameSound = [](int32_t id) { gNotes.push_back("sound " + std::to_string(id)); };
        LevelExitServices& s = gLevelExitServices;
        s.markLevelProgress = [](uint32_t flag) { gNotes.push_back("mark " + std::to_string(flag)); };
        s.handDoorWebToGuide = [] { gNotes.push_back("guide"); };
        s.selectedLevel = [] { return gSelected; };
        s.selectAreaLevel = [] { gNotes.push_back("select"); };
        s.areaLevel = [](const AreaRecord*, int32_t index) -> const LevelRecord* {
            return index == 0 ? &gAreaFirst : nullptr;
        };
        s.cutsceneBusy = [] { return gCutsceneBusy; };
        s.portalDoorsEnd = [](int32_t v) { gNotes.push_back("portals " + std::to_string(v)); };
        s.areaCleanup = [](int32_t v, int32_t r) {
            gNotes.push_back("area " + std::to_string(v) + " " + std::to_string(r));
        };
        s.releaseScene = [](void*) { gNotes.push_back("release"); };
        s.screenDrawingReset = [] { gNotes.push_back("screen"); };
        world_.area = &areas_[1];
        world_.areaIndex = 1;
    }
    void TearDown() override
    {
        gGameServices = savedServices_;
        gLevelExitServices = savedExit_;
        gAreas = nullptr;
        gAreaCount = 0;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    GameServices savedServices_;
    LevelExitServices savedExit_;
    ScopedSaveData saveData_;
    AreaRecord areas_[2];
    WorldInfo world_;
};

TEST_F(LevelExitTest, TheEndScreenPlaysItsSoundOnceThenMarksAndSelects)
{
    for (float t : {0.5f, 1.5f})
        Challenge_EndUpdate(&t);
    EXPECT_TRUE(gNotes.empty());
    for (float t : {1.6f, 2.0f, 4.9f})
        Challenge_EndUpdate(&t);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"sound 64"}));
    EXPECT_EQ(gPlayState.challengeEndSound, 1);
    EXPECT_EQ(gLevelExit.endWord, 0);

    gNotes.clear();
    float t = 5.0f;
    Challenge_EndUpdate(&t);
    EXPECT_EQ(gLevelExit.endWord, 1);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"mark 16777216", "guide", "select"}));

    // Outside story play: the other mark; a plain selected level stays, a special one in free play does not.
    LevelRecord selected;
    gSelected = &selected;
    gPlayState.challengeMode = 2;
    gNotes.clear();
    Challenge_EndUpdate(&t);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"mark 33554432"}));
    selected.flags = 0x40;
    gPlayState.freePlay = 1;
    gNotes.clear();
    Challenge_EndUpdate(&t);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"mark 33554432", "select"}));
    Challenge_EndUpdate(nullptr);
}

TEST_F(LevelExitTest, TheHubMapOffersTheAreaLevelOnlyWhenPlayAllowsIt)
{
    LevelRecord stored;
    gLevelExit.playKind = 2;
    gLevelExit.storedLevel = &stored;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), &stored);
    gLevelExit.playKind = 0;

    gLevelExit.statusCount = 1;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), nullptr); // the area is not opened
    AreaSave_SetOpened(1, 1);
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), &gAreaFirst);
    gCutsceneBusy = 1;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), nullptr);
    gCutsceneBusy = 0;
    areas_[1].flags = kAreaHub;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), nullptr);
    gPlayState.freePlay = 1; // free play offers regardless
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), &gAreaFirst);
    gLevelExit.statusCount = 0;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), nullptr);
    gLevelExit.statusFlags[1] = 1;
    EXPECT_EQ(HubMap_GetLevelChoice(&world_), &gAreaFirst);
    EXPECT_EQ(HubMap_GetLevelChoice(nullptr), nullptr);
}

TEST_F(LevelExitTest, LeavingCleansUpOnlyALoadedLevel)
{
    EXPECT_EQ(Level_LeaveCleanup(1), 0);
    EXPECT_TRUE(gNotes.empty());
    int scene = 0;
    gLevelExit.loaded = 1;
    gLevelExit.scenes[0] = gLevelExit.scenes[3] = &scene;
    EXPECT_EQ(Level_LeaveCleanup(1), 1);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"portals 1", "area 1 1", "release", "release", "screen"}));
    for (void* s : gLevelExit.scenes)
        EXPECT_EQ(s, nullptr);
}

} // namespace

namespace {

// The exit's own services over a real level table, best-time table and area record.
class LevelExitRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gGameServices;
        savedExit_ = gLevelExitServices;
        gLevelExitServices = LevelExitServices_Defaults();
        gLevelExitServices.handDoorWebToGuide = [] {};
        gGameServices.playGameSound = [](int32_t) {};
        for (int32_t i = 0; i < 3; ++i)
            levels_[i].index = i;
        gLevels = levels_;
        gLevelCount = 3;
        gLevelBestTimes = times_;
        gLevelBestTimeCount = 16;
        area_.levels[0] = 2;
        area_.levelCount = 1;
        world_.area = &area_;
        world_.level = &levels_[1];
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        gCurrentLevelIndex = -1;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gLevels = nullptr;
        gLevelCount = 0;
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        gCurrentLevelIndex = -1;
        gGameServices = savedServices_;
        gLevelExitServices = savedExit_;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    GameServices savedServices_;
    LevelExitServices savedExit_;
    LevelRecord levels_[3];
    LevelBestTime times_[16];
    AreaRecord area_;
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(LevelExitRecordsTest, TheEndMarksTheLevelsRecordAndSelectsTheAreasFirstLevel)
{
    struct Case {
        int32_t freePlay;
        int32_t selectedBefore;
        uint32_t selectedFlags;
        uint32_t mark;
        int32_t selectedAfter;
    } cases[] = {
        {0, -1, 0, 1u << 24, 2},  // story play, nothing selected: the area's level
        {1, -1, 0, 1u << 25, 2},  // free play marks the other bit
        {0, 0, 0, 1u << 24, 0},   // a selected level stays
        {1, 0, 0x20, 1u << 25, 2}, // free play leaves an intro for the area's level
        {1, 0, 0, 1u << 25, 0},
        {0, 7, 0, 1u << 24, 2},   // a handle past the table chooses again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free " << c.freePlay << " selected " << c.selectedBefore);
        times_[1] = LevelBestTime{};
        levels_[0].flags = c.selectedFlags;
        gPlayState.freePlay = c.freePlay;
        gCurrentLevelIndex = c.selectedBefore;
        float t = 5.0f;
        Challenge_EndUpdate(&t);
        EXPECT_EQ(times_[1].flags, c.mark);
        EXPECT_EQ(gCurrentLevelIndex, c.selectedAfter);
    }
}

TEST_F(LevelExitRecordsTest, TheAreaLevelLooksUpOnlyTheAreasOwnEntries)
{
    const LevelExitServices& s = gLevelExitServices;
    EXPECT_EQ(s.areaLevel(&area_, 0), &levels_[2]);
    EXPECT_EQ(s.areaLevel(&area_, 1), nullptr); // past the area's count
    EXPECT_EQ(s.areaLevel(&area_, -1), nullptr);
    EXPECT_EQ(s.areaLevel(nullptr, 0), nullptr);
    area_.levels[0] = 99; // no such level
    EXPECT_EQ(s.areaLevel(&area_, 0), nullptr);
    gLevelBestTimes = nullptr; // no table: marking does nothing
    s.markLevelProgress(1u << 24);
    EXPECT_EQ(times_[1].flags, 0u);
}

} // namespace
