// A level scene drawn into the two views of a split screen on the emulated
// device: each engine view draws the scene through its own player's camera
// and keeps its own side of the divider, though the framework puts the
// camera it found back after each view's scene draw.
#include "gameapi/levels/LevelContainerManager.h"

#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Two floor halves: green west of x = 0, red east of it.
std::string TwoColourFloorBytes()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-20.0f, -10.0f, 0.0f, 10.0f, 0.0f, 0xFF20E020u));
    g.meshes.push_back(ry::test::FloorMesh(0.0f, -10.0f, 20.0f, 10.0f, 0.0f, 0xFFE02020u));
    g.materials = {0, 1};
    g.materialCount = 2;
    ry::test::SceneFile f;
    g.Apply(f, {ry::test::SceneSpecial{}});
    return f.Bytes();
}

// Eight units up at x, looking straight down (or straight up).
RYCAMERA CameraOver(float x, bool up = false)
{
    RYCAMERA camera{};
    const float down[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, x, 8, 0, 1};
    const float sky[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, x, 8, 0, 1};
    std::memcpy(camera.world, up ? sky : down, sizeof camera.world);
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;
    RyCameraUpdate(&camera, 0);
    return camera;
}

class LevelSceneSplit : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        Framework_SetLevelScene(keptScene_);
        Framework_SetSplitScreen(keptSplit_);
        gSplitScreenSteps.line = keptLine_;
        ryFrameState.currentCamera = keptCamera_;
        for (RYVIEW& v : ryViewTable) {
            v.enabled = 0;
            v.clipEnabled = 0;
            v.points.count = v.secondPoints.count = 0;
            for (auto& c : v.callbacks)
                c = nullptr;
        }
        ryViewTable[0].enabled = 1;
        for (RyRenderContext& c : ryRenderContexts)
            c = RyRenderContext{};
        ryRenderPass.maskMaterial = nullptr;
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    DeviceFrame rig_;
    void* keptScene_ = Framework_GetLevelScene();
    VirtualSplitScreen* keptSplit_ = Framework_GetSplitScreen();
    SplitLine keptLine_ = gSplitScreenSteps.line;
    RYCAMERA keptCamera_ = ryFrameState.currentCamera;
};

TEST_F(LevelSceneSplit, EachViewDrawsTheSceneThroughItsOwnPlayersCameraOnItsOwnSide)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBlack));
    {
        // The views' masks draw with the engine's mask material.
        RyGLContextSection section;
        RyMaskMaterialCreate();
    }
    ASSERT_NE(ryRenderPass.maskMaterial, nullptr);
    std::string bytes = TwoColourFloorBytes();
    RyGScene* scene = nullptr;
    {
        RyGLContextSection section;
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    }
    ASSERT_NE(scene, nullptr) << rySceneLoadError;
    ASSERT_NE(RySceneRecordOf(scene), nullptr);
    Framework_SetLevelScene(RySceneRecordOf(scene));

    // Two players far apart, wholly split along the screen's upright middle:
    // the first player's view keeps the east half and looks down on the red
    // floor, the second's keeps the west half over the green.
    auto split = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(split.get());
    split->mode = 2;
    split->activeSlots = 2;
    split->viewCount = 2;
    split->lineClipped = 1;
    for (int k = 0; k < 2; ++k) {
        split->slots[k].player = uint8_t(k);
        split->slots[k].playerSlot = int16_t(k);
        split->slots[k].view = int8_t(k);
        SplitScreenView& v = split->views[k];
        v.splitWeight = 1.0f;
        v.camera = CameraOver(k == 0 ? 10.0f : -10.0f);
        v.sideNormal[0] = k == 0 ? 1.0f : -1.0f;
    }
    Framework_SetSplitScreen(split.get());
    const float ends[2][4] = {{0.5f, 0.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.0f, 1.0f}};
    std::memcpy(gSplitScreenSteps.line.ends, ends, sizeof ends);

    // The camera current when the views are drawn sees no floor at all.
    RYCAMERA shared = CameraOver(0.0f, true);
    RyCameraSet(&ryFrameState, &shared, 0);
    // Lit by ambient light alone, the floor shows its own colours.
    float lights[8][4] = {};
    for (int c = 0; c < 4; ++c)
        lights[7][c] = 1.0f;
    RyLightSetFromBlock(lights);
    RyViewFrameBegin();
    FrameworkThings_SelectViews();
    ASSERT_EQ(ryViewTable[1].enabled, 1);
    ASSERT_EQ(ryViewTable[2].enabled, 1);
    rig_.ViewsFrame(true, true);
    ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);

    const auto red = [](uint32_t c) { return ((c >> 16) & 255) > 0x40 && ((c >> 8) & 255) < 0x30; };
    const auto green = [](uint32_t c) { return ((c >> 8) & 255) > 0x40 && ((c >> 16) & 255) < 0x30; };
    int west = 0, east = 0;
    for (int py = 4; py < 60; ++py)
        for (int px = 4; px < 60; ++px) {
            if (px >= 28 && px < 36)
                continue;
            const uint32_t c = ry::test::PresentedAt(px, py);
            if (px < 32)
                west += green(c) ? 1 : 0;
            else
                east += red(c) ? 1 : 0;
        }
    const int each = 56 * 24;
    EXPECT_EQ(west, each) << "the second player's view shows the green floor in the west half; at 16,32: " << std::hex
                          << ry::test::PresentedAt(16, 32);
    EXPECT_EQ(east, each) << "the first player's view shows the red floor in the east half; at 48,32: " << std::hex
                          << ry::test::PresentedAt(48, 32);

    Framework_SetLevelScene(keptScene_);
    RyGLContextSection section;
    RySceneDestroy(scene);
}

} // namespace
