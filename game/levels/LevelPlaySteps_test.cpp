#include "game/levels/LevelPlaySteps.h"
#include "game/levels/BoundSceneTestSupport_test.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGame.h"
#include "game/basics/GameMaths.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/rycore/ryaccessors2.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LevelPlayDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedScene_ = Framework_GetLevelScene();
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        Framework_SetLevelScene(savedScene_);
    }
    WorldInfo* savedWorld_ = nullptr;
    void* savedScene_ = nullptr;
};

TEST_F(LevelPlayDraw, TheWorldDrawFollowsTheCurrentWorldsSceneAndTheSceneDrawDrawsItsBlockOncePerFrame)
{
    BoundScene bound;
    WorldInfo world{};
    world.levelScene = &bound.scene;
    gCurrentWorld = &world;
    Level_WorldDraw();
    EXPECT_EQ(Framework_GetLevelScene(), &bound.record);
    RyRenderState copy{};
    bound.block.stateCopy = &copy;
    Level_SceneDraw();
    EXPECT_TRUE(bound.block.flags & RY_BLOCK_DRAWN);
    EXPECT_EQ(bound.record.frame, ryFrameNumber);
    // Once a frame: a second draw in the same frame takes no state copy, the
    // next frame's draw does.
    copy.serial = 0xFEEDu;
    Level_SceneDraw();
    EXPECT_EQ(copy.serial, 0xFEEDu);
    const uint32_t savedFrame = ryFrameNumber;
    ++ryFrameNumber;
    ryRenderState.serial = 7;
    Level_SceneDraw();
    EXPECT_EQ(copy.serial, 7u);
    ryFrameNumber = savedFrame;

    // A world with no drawable scene, and no world, give the level draw nothing.
    world.levelScene = nullptr;
    Level_WorldDraw();
    EXPECT_EQ(Framework_GetLevelScene(), nullptr);
    Level_SceneDraw(); // nothing to draw
    Framework_SetLevelScene(&bound.record);
    gCurrentWorld = nullptr;
    Level_WorldDraw();
    EXPECT_EQ(Framework_GetLevelScene(), nullptr);
}

TEST(LevelPlaySteps, LeavingTheLevelAsksForTheLevelChange)
{
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t saved = thing->requestedMode;
    Level_ExitRoutine(1);
    EXPECT_EQ(thing->requestedMode, kModeLevelChange);
    thing->requestedMode = saved;
}

TEST(LevelPlaySteps, AMissingGeneralParLeavesTheLoadModeAtZero)
{
    const uint32_t before = RySetLoadMode(7);
    Effects_LoadGeneralPar();
    EXPECT_EQ(RySetLoadMode(before), 0u);
}

// The game thing's split-screen step advances the framework's split state by
// the game's frame time, and leaves a state that is not split alone.
TEST(LevelPlaySteps, TheSplitScreenStepAdvancesTheFrameworksState)
{
    SplitScreenSteps savedSteps = gSplitScreenSteps;
    VirtualSplitScreen* savedState = Framework_GetSplitScreen();
    const float savedTime = Game_FrameTime;
    SplitScreen_FrameStep(); // without a state: nothing

    auto s = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(s.get());
    s->viewCount = 2;
    VirtualSplitScreen_AddPlayer(s.get(), 0, 0, 0);
    VirtualSplitScreen_AddPlayer(s.get(), 1, 1, 0);
    gSplitScreenSteps = SplitScreenSteps{};
    gSplitScreenSteps.line.rest[0] = gSplitScreenSteps.line.rest[1] = 0.5f;
    VirtualSplitScreen_ResetPhase(s.get());
    s->fixedLayout = 1; // splits at once
    s->timerB = 10.0f;
    Framework_SetSplitScreen(s.get());
    Game_FrameTime = 0.2f;

    s->mode = 0;
    SplitScreen_FrameStep();
    EXPECT_EQ(s->transitionState, 1);
    EXPECT_FLOAT_EQ(s->splitBlend, 0.0f);
    s->mode = 1;
    SplitScreen_FrameStep();
    EXPECT_EQ(s->transitionState, 2);
    EXPECT_FLOAT_EQ(s->splitBlend, 0.2f);

    Framework_SetSplitScreen(savedState);
    gSplitScreenSteps = savedSteps;
    Game_FrameTime = savedTime;
}

// The effects step moves the particles' clocks on by the frame's time, once a
// frame: a slow frame ages the particles as far as it moves the scene.
TEST(LevelPlaySteps, TheEffectsStepAgesTheParticlesByTheFramesTime)
{
    ParticleSystemScope scope;
    const float savedTime = Game_FrameTime;
    for (const float frame : {1.0f / 60.0f, 0.1f, 0.25f}) {
        Game_FrameTime = frame;
        const float before = particleModule.clocks[0];
        RyFrameCounter.fetch_add(1);
        Effects_Step();
        EXPECT_FLOAT_EQ(particleModule.clocks[0] - before, frame);
        Effects_Step(); // the same frame: no second step
        EXPECT_FLOAT_EQ(particleModule.clocks[0] - before, frame);
    }
    Game_FrameTime = savedTime;
}

} // namespace
