#include "game/aiscript/AIScriptSteps.h"

#include "game/characters/AIPathSources.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathControl.h"

#include <gtest/gtest.h>

namespace {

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
    AIPathControl_Reset();
    EXPECT_FLOAT_EQ(gAIPathTimer.current, 0.0f);
    AIPathControlSys_Update();
    EXPECT_FALSE(timed->IsOpen());
    // Without AI data, and without a world, the step does nothing.
    AIPathControl_SetValue(3);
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

} // namespace
