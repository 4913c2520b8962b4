// The restricted-route option on a real level table, real door gizmos, hint
// records and level progress: nothing happens while the engine's option byte
// is clear; set, the charm lesson and the forest open their ways on, the
// story route marks levels and the players' types, and the route's last
// levels hand over to the fallback level.

#include "game/levels/RestrictedRoute.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/CounterMinigames.h"
#include "game/levels/GameWorld.h"
#include "game/levels/HeroPortrait.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/hud/Hints.h"
#include "ry2api/rycore/ryglobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {Door_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeDoor = 1;
int32_t NoCondition(HintRecord*) { return 0; }
constexpr HintPromptRow kHintRows[] = {{24, "ROUTE_A", NoCondition, 1}, {25, "ROUTE_B", NoCondition, 1}};

enum Level { kCharms, kIntroA, kStatus, kOutro, kFallback, kLevels };

class RestrictedRouteTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedDoor_ = gGizmoDoor;
        savedDoorId_ = GizmoDoor_TypeId;
        gGizmoDoor = GizmoDoorHooks{};
        GizmoFixture::SetUp();
        savedRoute_ = gRouteGlobals;
        savedOption_ = RyRestrictedRouteOption;
        savedLevels_ = gLevels;
        savedLevelCount_ = gLevelCount;
        savedTimes_ = gLevelBestTimes;
        savedTimeCount_ = gLevelBestTimeCount;
        savedHints_ = gHints;
        savedCurrent_ = gCurrentLevelIndex;
        savedPending_ = gLevelChangePending;
        savedSelection_ = gLevelSelection;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::memset(PlayerSlots, 0, sizeof savedSlots_);
        const char* names[kLevels] = {"Y1Charms", "Y1Forest_IntroA", "Y1Forest_Status", "Y1Forest_Outro", "Hub"};
        for (int32_t i = 0; i < kLevels; ++i) {
            std::snprintf(levels_[i].name, sizeof levels_[i].name, "%s", names[i]);
            levels_[i].index = int16_t(i);
        }
        gLevels = levels_;
        gLevelCount = kLevels;
        gLevelBestTimes = times_;
        gLevelBestTimeCount = kLevels;
        gHints = HintSystem{};
        arena_.assign(8192, 0);
        uint8_t* cursor = arena_.data();
        Hint_BuildRecords(&cursor, 3, kHintRows);
        Hint_Setup(nullptr, hintBits_, 2);
        gRouteGlobals = RouteGlobals{};
        gRouteGlobals.fallbackLevel = &levels_[kFallback];
        gCurrentLevelIndex = -1;
        gLevelChangePending = 0;
        world.level = &levels_[kCharms];
        std::snprintf(heroType_.name, sizeof heroType_.name, "Dovan");
        std::snprintf(friendType_.name, sizeof friendType_.name, "%s", kRouteCompanions[0]);
        hero_.entry = &heroType_;
        friend_.entry = &friendType_;
        PlayerSlots[0] = &hero_;
        PlayerSlots[1] = &friend_;
        door_ = static_cast<GizmoDoor*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeDoor), &world, nullptr, 0, 0));
        std::strcpy(door_->name, "Charms");
        door_->doorFlags = kRouteDoorClosed;
        door_->level = int16_t(kCharms);
    }
    void TearDown() override
    {
        Game_SetLoading(0); // a level change asked the running load to stop
        world.level = nullptr;
        gRouteGlobals = savedRoute_;
        RyRestrictedRouteOption = savedOption_;
        gLevels = savedLevels_;
        gLevelCount = savedLevelCount_;
        gLevelBestTimes = savedTimes_;
        gLevelBestTimeCount = savedTimeCount_;
        gHints = savedHints_;
        gCurrentLevelIndex = savedCurrent_;
        gLevelChangePending = savedPending_;
        gLevelSelection = savedSelection_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        GizmoFixture::TearDown();
        gGizmoDoor = savedDoor_;
        GizmoDoor_TypeId = savedDoorId_;
    }
    void Complete(Level l) { times_[l].flags |= 1u << 24; }
    // How many of the two route hints are seen.
    static int32_t HintsSeen()
    {
        return (Hint_GetState(Hint_FindById(24)) == kHintDone) + (Hint_GetState(Hint_FindById(25)) == kHintDone);
    }

    LevelRecord levels_[kLevels];
    LevelBestTime times_[kLevels] = {};
    CharListEntry heroType_, friendType_;
    CharacterInstance hero_, friend_;
    GizmoDoor* door_ = nullptr;
    uint32_t hintBits_[2] = {};

private:
    GizmoDoorHooks savedDoor_{};
    int32_t savedDoorId_ = -1;
    RouteGlobals savedRoute_;
    uint8_t savedOption_ = 0;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
    LevelBestTime* savedTimes_ = nullptr;
    int32_t savedTimeCount_ = 0;
    HintSystem savedHints_;
    int32_t savedCurrent_ = -1;
    uint8_t savedPending_ = 0;
    LevelSelectionState savedSelection_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<uint8_t> arena_;
};

// With the option byte clear (as the game leaves it) none of the scripts acts.
TEST_F(RestrictedRouteTest, WithTheOptionClearNothingChanges)
{
    gRouteGlobals.storyRoute = 1;
    Complete(kCharms);
    CharmRoute_BeginPlay(&world);
    CharmRoute_PlayUpdate(&world);
    CharmRoute_DrawHud(&world);
    LightCharmRoute_Exit(&world);
    ForestRoute_Start(&world);
    ForestRoute_ExitB(&world);
    ForestOutroRoute_Exit(&world);
    RouteMarkLevel_Start(&world);
    TrollWashroomRoute_Exit(&world);
    EXPECT_EQ(door_->doorFlags, kRouteDoorClosed);
    EXPECT_EQ(door_->level, kCharms);
    EXPECT_EQ(HintsSeen(), 0);
    EXPECT_EQ(levels_[kCharms].flags, 0u);
    EXPECT_EQ(gRouteGlobals.progressTotal, 0);
    EXPECT_EQ(gRouteGlobals.messageScreen, 0);
    EXPECT_EQ(gCurrentLevelIndex, -1);
}

// The charm lesson opens its door on to the forest's first part (the status
// level on the story route, which also marks the level and every player's
// type but the companions'); the door closes again once the lesson is done.
TEST_F(RestrictedRouteTest, TheCharmLessonOpensItsDoorOnToTheForest)
{
    RyRestrictedRouteOption = 1;
    CharmRoute_BeginPlay(&world);
    EXPECT_EQ(door_->doorFlags & kRouteDoorClosed, 0u);
    EXPECT_EQ(door_->level, kIntroA);
    EXPECT_EQ(HintsSeen(), 2);
    EXPECT_EQ(levels_[kCharms].flags, 0u) << "the plain route marks nothing";
    CharmRoute_PlayUpdate(&world);
    EXPECT_EQ(door_->doorFlags & kRouteDoorClosed, 0u) << "not completed yet";
    Complete(kCharms);
    CharmRoute_PlayUpdate(&world);
    EXPECT_EQ(door_->doorFlags & kRouteDoorClosed, kRouteDoorClosed);
    CharmRoute_DrawHud(&world);
    EXPECT_EQ(gRouteGlobals.progressTotal, kRouteProgressTotal);

    gRouteGlobals.storyRoute = 1;
    door_->doorFlags = kRouteDoorClosed;
    CharmRoute_BeginPlay(&world);
    EXPECT_EQ(door_->level, kStatus);
    EXPECT_EQ(levels_[kCharms].flags, kRouteLevelFlags | kRouteStoryFlag);
    EXPECT_EQ(heroType_.kindFlags, kRouteLevelFlags | kRouteStoryFlag);
    EXPECT_EQ(friendType_.kindFlags, 0u) << "a companion";

    // A destination the table lacks gives the fallback level.
    std::snprintf(levels_[kStatus].name, sizeof levels_[kStatus].name, "Elsewhere");
    CharmRoute_BeginPlay(&world);
    EXPECT_EQ(door_->level, kFallback);
}

// The forest's door leads to the status level, or on the story route to the
// outro, marking only the story flag; part B's exit raises the message once
// completed, the outro's and the washroom's hand over to the fallback level.
TEST_F(RestrictedRouteTest, TheForestLeadsOnAndTheRoutesLastLevelsHandOver)
{
    RyRestrictedRouteOption = 1;
    std::strcpy(door_->name, "forestB2C");
    world.level = &levels_[kIntroA];
    ForestPortrait_Start(&world);
    EXPECT_EQ(door_->level, kStatus);
    gRouteGlobals.storyRoute = 1;
    ForestPortrait_Start(&world);
    EXPECT_EQ(door_->level, kOutro);
    EXPECT_EQ(levels_[kIntroA].flags, kRouteStoryFlag);

    ForestPortrait_ExitB(&world);
    EXPECT_EQ(gRouteGlobals.messageScreen, 0) << "not completed";
    Complete(kIntroA);
    ForestPortrait_ExitB(&world);
    EXPECT_EQ(gRouteGlobals.messageScreen, 1);
    EXPECT_EQ(gRouteGlobals.messageText, kRouteMessageText);
    EXPECT_EQ(gRouteGlobals.progressTotal, kRouteProgressTotal);

    ForestOutroRoute_Exit(&world);
    EXPECT_EQ(gCurrentLevelIndex, kFallback);
    gCurrentLevelIndex = -1;
    gRouteGlobals.storyRoute = 0;
    world.level = &levels_[kOutro];
    ForestOutroRoute_Exit(&world);
    EXPECT_EQ(gCurrentLevelIndex, -1) << "the plain route, not completed";

    // The light-charm lesson, once done, goes on to the forest's first part.
    world.level = &levels_[kCharms];
    LightCharmRoute_Exit(&world);
    EXPECT_EQ(gCurrentLevelIndex, -1);
    Complete(kCharms);
    LightCharmRoute_Exit(&world);
    EXPECT_EQ(gCurrentLevelIndex, kIntroA);

    RouteMarkLevel_Start(&world);
    EXPECT_EQ(levels_[kCharms].flags & kRouteCorridorFlag, kRouteCorridorFlag);
    TrollWashroomRoute_Exit(&world);
    EXPECT_EQ(gCurrentLevelIndex, kFallback);
}

} // namespace
