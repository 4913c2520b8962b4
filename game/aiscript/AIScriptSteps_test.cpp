/*
 * Runs the argument-free AI steps against a small world built in the test. The steps take their
 * input from globals, so each test points gCurrentWorld at a local WorldInfo, calls the step and
 * reads the result from the controller, the timer or the return value. The path control system is
 * created and deleted by the test, and the globals are restored at the end.
 */
#include "game/aiscript/AIScriptSteps.h"

#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIPathSources.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/LevelScripts.h"
#include "gameapi/ai/AIScriptSplines.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathControl.h"

#include <gtest/gtest.h>

namespace {

// The timer and the controller's state are separate: setting or resetting the timer changes
// nothing on the controller until the next update decides it again.
TEST(AIScriptSteps, TheFrameStepReDecidesTheLevelsControllersOnTheGameTimer)
{
    WorldInfo* keptWorld = gCurrentWorld;
    const AIPathTimer keptTimer = gAIPathTimer;
    const AIPathTargetHooks keptHooks = gAIPathTargetHooks;
    AIGame_InstallPathSources();

    WorldInfo world{};
    AILevelData data{};
    world.aiData = &data;
    world.pathControl = AIPathControlSys_Create();
    auto* timed = new AIPathController;
    timed->kind = kAIPathTimer;
    // A list of one node, so head and tail are the same and the count is 1. The test frees neither
    // node nor controller itself; it just hands the system to AIPathControlSys_Delete.
    world.pathControl->head = world.pathControl->tail = new AIPathControlSys::Node{nullptr, nullptr, timed};
    world.pathControl->count = 1;
    gAIPathTimer.length = 10.0f;
    AIPathController_SetFrameRange(timed, 3, 3); // open only on the third frame
    ASSERT_NE(timed->frameMask, nullptr);
    gCurrentWorld = &world;

    AIPathControl_SetValue(3); // the game event's value is the timer's frame
    EXPECT_FLOAT_EQ(gAIPathTimer.current, 3.0f);
    AIPathControlSys_Update();
    EXPECT_TRUE(timed->IsOpen());
    // After the reset the time is 0, which is tested as frame 1. That lies outside the range of 3
    // to 3, so the next update closes the controller.
    AIPathControl_Reset();
    EXPECT_FLOAT_EQ(gAIPathTimer.current, 0.0f);
    AIPathControlSys_Update();
    EXPECT_FALSE(timed->IsOpen());
    // Without AI data, and without a world, the step does nothing.
    AIPathControl_SetValue(3);
    // The timer stands at 3 again, where an update would open the controller. That it stays closed
    // shows the step was skipped.
    world.aiData = nullptr;
    AIPathControlSys_Update();
    EXPECT_FALSE(timed->IsOpen());
    gCurrentWorld = nullptr;
    AIPathControlSys_Update();

    AIPathControlSys_Delete(world.pathControl);
    gCurrentWorld = keptWorld;
    gAIPathTimer = keptTimer;
    gAIPathTargetHooks = keptHooks;
}

TEST(AIScriptSteps, PausingIsBlockedWhileThePartyFollowsItsLeader)
{
    WorldInfo* keptWorld = gCurrentWorld;
    const AISpawnerServices keptSpawners = gAISpawnerServices;
    const AIGamePlacementServices keptPlacement = gAIGamePlacement;
    const AIGameMotionServices keptMotion = gAIGameMotion;
    const LevelScriptServices keptScripts = gLevelScriptServices;
    const AIHookSplinePointFlags keptSplineFlags = AIHook_SplinePointFlags;
    gCurrentWorld = nullptr;
    EXPECT_EQ(AIPathControl_IsBlocking(), 0); // no world
    WorldInfo world{};
    gCurrentWorld = &world;
    EXPECT_EQ(AIPathControl_IsBlocking(), 0); // no path control system
    world.pathControl = AIPathControlSys_Create();
    // Blocking needs mode 1 and the following mark together. Mode 1 alone, the mark alone, and
    // mode 2 with the mark all leave pausing allowed.
    struct Case {
        int32_t mode;
        uint8_t following;
        int32_t blocking;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 1, 1}};
    for (const Case& k : cases) {
        world.pathControl->followMode = k.mode;
        world.pathControl->following = k.following;
        EXPECT_EQ(AIPathControl_IsBlocking(), k.blocking) << k.mode << " " << int(k.following);
    }
    // Cleared before the delete, so the global does not lead to a world whose path control system
    // is gone.
    gCurrentWorld = nullptr;
    AIPathControlSys_Delete(world.pathControl);
    gAISpawnerServices = keptSpawners;
    gAIGamePlacement = keptPlacement;
    gAIGameMotion = keptMotion;
    gLevelScriptServices = keptScripts;
    AIHook_SplinePointFlags = keptSplineFlags;
    gCurrentWorld = keptWorld;
}

} // namespace
