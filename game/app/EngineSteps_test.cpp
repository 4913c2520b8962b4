#include "game/app/EngineSteps.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/basics/GameMaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int gEngineCalls = 0;

// The play frame runs inside the framework's frame, which has already begun
// the engine frame, advanced the clock, updated the scene slots and the
// animated items: the play frame's steps for those jobs must not do them
// a second time.
TEST(EngineSteps, TheFrameworksOwnStepsAreNotRunAgainFromThePlayFrame)
{
    const FrameworkEngine saved = gFrameworkEngine;
    gEngineCalls = 0;
    gFrameworkEngine.updateSystem = [] { ++gEngineCalls; return 0.0f; };
    // No engine frame open, and a scene in an updating slot: a begun frame
    // or a scene update would show in the engine's word and the scene's time.
    const int32_t savedInFrame = RyInFrameCount;
    RyInFrameCount = 0;
    FrameScene scene;
    SceneSlot& slot = gLevelEditor.slots[0];
    const int32_t savedState = slot.state;
    RYSCENE* const savedScene = slot.scene;
    const uint32_t savedFlags = slot.flags;
    slot.state = kSceneSlotScene;
    slot.scene = scene.Scene();
    slot.flags = kSceneSlotActive | kSceneSlotVisible;
    const uint32_t savedTimerReset = ryFrameworkWords.timerResetRequest;
    ryFrameworkWords.timerResetRequest = 0;
    Engine_FrameStart();
    Engine_EndOfFrame();
    gFrameworkEngine = saved;
    EXPECT_EQ(gEngineCalls, 0);
    EXPECT_EQ(RyInFrameCount, 0) << "no engine frame begun";
    EXPECT_EQ(scene.Time(), 0.0f) << "no scene updated";
    slot.state = savedState;
    slot.scene = savedScene;
    slot.flags = savedFlags;
    RyInFrameCount = savedInFrame;
    EXPECT_EQ(RyGetTimerResetRequest(), 0u) << "no timer reset asked of the engine";
    ryFrameworkWords.timerResetRequest = savedTimerReset;
}

TEST(EngineSteps, TheStateRecordResetEmptiesTheMenuStack)
{
    auto saved = std::make_unique<MenuStack>(gMenuSystem.stack);
    gMenuSystem.stack.current = 4;
    gMenuSystem.stack.second = 2;
    gMenuSystem.stack.levels[0].menuIndex = 7;
    StateRecordTable_Reset();
    EXPECT_EQ(gMenuSystem.stack.current, 0);
    EXPECT_EQ(gMenuSystem.stack.second, -1);
    EXPECT_EQ(gMenuSystem.stack.levels[0].menuIndex, kMenuNone);
    gMenuSystem.stack = *saved;
}

TEST(EngineSteps, TheGlobalSceneUpdateTakesAMissingOrEmptyThingsScene)
{
    RyGScene* savedScene = Framework_GetThingsScene();
    Framework_SetThingsScene(nullptr);
    PlayFrame_GlobalSceneUpdate(); // nothing to advance
    auto scene = std::make_unique<RyGScene>();
    Framework_SetThingsScene(scene.get());
    PlayFrame_GlobalSceneUpdate(); // an empty scene has nothing that moves
    Framework_SetThingsScene(savedScene);
    EXPECT_EQ(Framework_GetThingsScene(), savedScene);
}

} // namespace
