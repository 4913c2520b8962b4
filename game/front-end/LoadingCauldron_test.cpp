// The loading cauldron over a scene in memory holding its two objects, the real screen
// transitions, the framework's frame time, the level table and the engine's camera.
#include "game/front-end/LoadingCauldron.h"

#include "game/app/KuboGameFramework.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"

#include "game/transitions/ScreenFade.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylighting.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ry::test::MemoryScene;

// Puts the cauldron on a known footing: a scene with both objects, a 1/60 s frame, two levels of
// which only level 1 is quick, and no running fade. The state it changes is global, so SetUp
// copies it and TearDown writes it back.
class CauldronTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFramework_ = gGameFramework;
        savedFrameTime_ = gKuboGameFramework.frame.frameTime;
        gGameFramework = &gKuboGameFramework;
        SetFrameTime(1.0f / 60.0f);
        savedLevels_ = gLevels, savedLevelCount_ = gLevelCount, savedLastLevel_ = gLevelFlow.lastLevel;
        levels_[1].flags = 0x400; // the quick-load flag
        gLevels = levels_, gLevelCount = 2;
        gLevelFlow.lastLevel = 0;
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();
        savedCamera_ = ryFrameState.currentCamera;
        savedRender_ = std::make_unique<RyRenderState>(ryRenderState);
        savedLighting_ = std::make_unique<RyLightingState>(ryLightingState);
        // Unlike the cauldron's own 0.75, so a camera that was not put back shows up in the test.
        ryFrameState.currentCamera.fov = 1.2f;
        Cauldron_FindSpecials(&display_, &scene_.scene);
    }
    void TearDown() override
    {
        ScreenFade_ClearCurrent();
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.frameTime = savedFrameTime_;
        gLevels = savedLevels_, gLevelCount = savedLevelCount_, gLevelFlow.lastLevel = savedLastLevel_;
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = *savedRender_;
        ryLightingState = *savedLighting_;
    }
    static void SetFrameTime(float dt) { gKuboGameFramework.frame.frameTime = dt; }
    // Frames drawn until the cauldron shows, or -1 after the limit.
    int32_t FramesUntilShown(int32_t limit)
    {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            // A waiting frame must return 1 as well as a drawn one; only the started flag tells
            // them apart.
            EXPECT_EQ(Cauldron_Draw(&display_), 1);
            if (display_.flags & kCauldronStarted)
                return frame;
        }
        return -1;
    }
    // Starts at level 1, the exact value Cauldron_Draw takes for a covered screen.
    void CoverTheScreen() { ScreenFade_StartKind(1, 2, 1.0f); }

    // The extra first object shifts the wanted ones to indices 1 and 2, so a search that just took
    // the first entry would fail.
    MemoryScene scene_{{"other", "CauldronBoil_nearlyFull", "CauldronBoil_nearlyFull_LG"}};
    CauldronDisplay display_;
    GameFramework* savedFramework_ = nullptr;
    float savedFrameTime_ = 0.0f;
    LevelRecord levels_[2];
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0, savedLastLevel_ = -1;
    RYCAMERA savedCamera_{};
    std::unique_ptr<RyRenderState> savedRender_;
    std::unique_ptr<RyLightingState> savedLighting_;
};

} // namespace

TEST_F(CauldronTest, BothObjectsAreFoundByNameAndAMissingOneDrawsNothing)
{
    EXPECT_EQ(display_.first.special, &scene_.specials[1]);
    EXPECT_EQ(display_.second.special, &scene_.specials[2]);

    // Here the first handle is filled and the second stays empty, which is enough to stop the
    // draw.
    MemoryScene half({"CauldronBoil_nearlyFull"});
    CauldronDisplay missing;
    Cauldron_FindSpecials(&missing, &half.scene);
    EXPECT_EQ(RySpecialIsValid(&missing.second), 0);
    EXPECT_EQ(Cauldron_Draw(&missing), 0);
    // The draw gives up before it adds the frame time, so a missing object uses up none of the
    // wait.
    EXPECT_EQ(missing.timer, 0.0f);
    Cauldron_FindSpecials(&missing, nullptr);
    EXPECT_EQ(Cauldron_Draw(&missing), 0);
    EXPECT_EQ(missing.flags & kCauldronStarted, 0u);
}

TEST_F(CauldronTest, AnUncoveredScreenShowsItAtOnceUnderItsOwnCameraThenTheFramesCameraComesBack)
{
    EXPECT_EQ(FramesUntilShown(1), 1);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.2f);
    // At 60 frames a second the spin grows by 109 units a frame.
    EXPECT_EQ(display_.spin, 109);
    for (int i = 0; i < 200; ++i)
        Cauldron_Draw(&display_);
    // 201 frames of 109 make 21909 units; truncating only the total would give 21954, so this pins
    // the rounding of each frame.
    EXPECT_EQ(display_.spin, 201 * 109);
}

TEST_F(CauldronTest, ACoveredScreenWaitsThreeSecondsOrHalfASecondAfterAQuickLevelThenFadesIn)
{
    // At 0.125 s a frame, exact in binary, 24 frames add up to 3.0, which still waits, and frame
    // 25 passes it; after the quick level 4 frames reach 0.5 and frame 5 passes it.
    struct Case {
        int32_t quick;
        int32_t firstShownFrame; // at 8 frames a second
    } cases[] = {{0, 25}, {1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quick);
        SetFrameTime(0.125f);
        gLevelFlow.lastLevel = c.quick; // level 1 has the quick-load flag
        // Both cases share one display, so the started flag and timer left by the first must go
        // before the second.
        Cauldron_Reset(&display_);
        CoverTheScreen();
        ASSERT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
        EXPECT_EQ(FramesUntilShown(40), c.firstShownFrame);
        EXPECT_EQ(gScreenFadeCurrent, ScreenFade_Kind(kCauldronFadeType)) << "the fade of type 6 took over";
        EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 1);
        ScreenFade_ClearCurrent();
    }
}

TEST(Cauldron, TheMatrixIsScaledSpunAndTiltedAtThePointRaisedAlongTheTilt)
{
    const float point[3] = {0.45f, -0.4f, 1.5f};
    float m[16];
    Cauldron_Matrix(0, point, m);
    // With no spin, the first three figures are half the tilt's own entries.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 0.5f * 0.9714130f);
    EXPECT_FLOAT_EQ(m[6], -0.5f * 0.2373961f);
    EXPECT_FLOAT_EQ(m[12], 0.45f);
    // The raise follows the tilt's second row (0, 0.9714, -0.2374), so 0.025 lifts y to about
    // -0.3757 and pulls z in to about 1.4941.
    EXPECT_FLOAT_EQ(m[13], -0.4f + 0.025f * 0.9714130f);
    EXPECT_FLOAT_EQ(m[14], 1.5f - 0.025f * 0.2373961f);
    Cauldron_Matrix(16384, point, m); // a quarter turn: x goes to -z before the tilt
    // The absolute value leaves the direction of the turn open.
    EXPECT_NEAR(std::fabs(m[2]), 0.5f * 0.9714130f, 1e-4f);
    EXPECT_NEAR(m[0], 0.0f, 1e-4f);
}
