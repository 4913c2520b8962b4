// The main pass's level draw steps: the framework's view and camera, the
// world's level scene through the framework's level draw.
#include "game/app/NeighbourSteps.h"
#include "game/levels/BoundSceneTestSupport_test.h"

#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Saves the three globals that the level draw steps work on, the current world, the level scene
// and the current camera, and puts them back after each test. The things scene and the framework's
// view are not covered, so tests that change those restore them themselves.
class PlayDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedScene_ = Framework_GetLevelScene();
        savedCamera_ = ryFrameState.currentCamera;
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        Framework_SetLevelScene(savedScene_);
        ryFrameState.currentCamera = savedCamera_;
    }
    WorldInfo* savedWorld_ = nullptr;
    void* savedScene_ = nullptr;
    RYCAMERA savedCamera_{};
};

TEST_F(PlayDraw, TheGlobalSceneDrawDrawsTheThingsScenesRecord)
{
    RyGScene* saved = Framework_GetThingsScene();
    // The null case runs first and only has to return. The bound scene then shows a real draw
    // through its block's drawn flag and the frame number in its record.
    Framework_SetThingsScene(nullptr);
    PlayFrame_GlobalSceneDraw(); // no things scene: nothing
    BoundScene bound;
    Framework_SetThingsScene(&bound.scene);
    PlayFrame_GlobalSceneDraw();
    EXPECT_TRUE(bound.block.flags & RY_BLOCK_DRAWN);
    EXPECT_EQ(bound.record.frame, ryFrameNumber);
    Framework_SetThingsScene(saved);
}

TEST_F(PlayDraw, TheMainPassDrawsViewZero)
{
    GameFramework* framework = gGameFramework;
    ASSERT_NE(framework, nullptr);
    const int32_t savedView = framework->currentView;
    // Starting from 3 makes the 0 a result of the call.
    framework->currentView = 3;
    PlayFrame_SetMainView();
    EXPECT_EQ(framework->currentView, 0);
    framework->currentView = savedView;
}

TEST_F(PlayDraw, AFadeOfNothingDrawsNothing)
{
    // Covers of 0 and below (and NaN) draw no rectangle; a full cover is one.
    Screen_DrawFade(0.0f);
    // There is nothing to expect here but that each call returns. NaN is the subtle input: every
    // ordered comparison with it is false, so "not above 0" rejects it while "0 or below" would
    // not.
    Screen_DrawFade(-1.0f);
    Screen_DrawFade(__builtin_nanf(""));
}

} // namespace
