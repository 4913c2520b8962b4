/*
 * Runs RyRenderViews with callbacks that log their calls, then checks the order of views and
 * stages, the scene entries left behind and the counters used up. Each test starts from the
 * fixture's cleared pass state and freshly reset display lists, and enables just the views and
 * stages it needs.
 */
#include "ry2api/ry3d/ryrndr_gen.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Call {
    int32_t view;
    uintptr_t stage;
    int32_t passKind;
    int32_t beamsQueued;
};
std::vector<Call> gCalls;

// Samples the globals during the callback, because passKind goes idle and the beam count changes
// before the pass returns.
void Record(uintptr_t stage)
{
    gCalls.push_back({ryCurrentView, stage, ryViewTable[ryCurrentView].passKind, ryEffectBeams.count});
}

// Breaks the rule that a callback leaves the stage's scene open, which CloseStage asserts.
void LeaveSceneClosed(uintptr_t)
{
    ryFrameScenes.alreadyInScene = 0;
}

class RenderViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        std::memset(static_cast<void*>(&ryRenderPass), 0, sizeof(ryRenderPass));
        std::memset(static_cast<void*>(&ryEffectBeams), 0, sizeof(ryEffectBeams));
        for (RYVIEW& v : ryViewTable) {
            std::memset(v.callbacks, 0, sizeof(v.callbacks));
            std::memset(v.sceneEntries, 0, sizeof(v.sceneEntries));
            v.enabled = 0;
            v.points.count = 0;
            v.lightSummary[1] = 0;
        }
        // With -1 no view is the main one, so mainViewRequest cannot switch off a view that a test
        // has enabled.
        rySelectedView = -1;
        RyDListGlobalInit(0);
        RyDListFrameReset();
    }
    void TearDown() override { rySelectedView = -1; }

    // Each callback gets its own stage number as user word, which is how Record knows the stage.
    // Calls add up: callbacks set earlier in the same test stay installed.
    void Enable(int32_t view, std::initializer_list<int> stages)
    {
        ryViewTable[view].enabled = 1;
        for (int k : stages) {
            ryViewTable[view].callbacks[k] = Record;
            ryViewTable[view].userWords[k] = uintptr_t(k);
        }
    }
    std::vector<int32_t> ViewsOfStage(uintptr_t stage)
    {
        std::vector<int32_t> views;
        for (const Call& c : gCalls)
            if (c.stage == stage)
                views.push_back(c.view);
        return views;
    }
};

TEST_F(RenderViews, MainViewIsRenderedLast)
{
    for (int v = 0; v < 3; ++v)
        Enable(v, {0});
    RyRenderViews();
    EXPECT_EQ(ViewsOfStage(0), (std::vector<int32_t>{0, 1, 2}));

    gCalls.clear();
    rySelectedView = 1;
    ryRenderPass.mainViewRequest = 1;
    RyRenderViews();
    EXPECT_EQ(ViewsOfStage(0), (std::vector<int32_t>{0, 2, 1}));
    // The pass uses up the request, which is why the run below without a new one drops view 1.
    EXPECT_EQ(ryRenderPass.mainViewRequest, 0u);
    EXPECT_EQ(ryCurrentView, 0);

    // Without the request the main view is switched off.
    gCalls.clear();
    RyRenderViews();
    EXPECT_EQ(ViewsOfStage(0), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(ryViewTable[1].enabled, 0);
}

TEST_F(RenderViews, StagesRunInOrderAndEachLeavesAMarker)
{
    Enable(0, {0, 1, 2, 4, 5, 6, 7, 8});
    ryViewTable[0].lightSummary[1] = 1;
    RyRenderViews();
    std::vector<uintptr_t> stages;
    for (const Call& c : gCalls) {
        stages.push_back(c.stage);
        if (c.stage != 0) {
            EXPECT_EQ(c.passKind, int32_t(c.stage));
        }
    }
    EXPECT_EQ(stages, (std::vector<uintptr_t>{0, 1, 2, 4, 5, 6, 7, 8}));
    for (int k = 0; k < 9; ++k) {
        ASSERT_NE(ryViewTable[0].sceneEntries[k], nullptr) << k;
        EXPECT_EQ(ryViewTable[0].sceneEntries[k]->pass, k);
        EXPECT_EQ(ryViewTable[0].sceneEntries[k]->view, 0);
    }
    EXPECT_EQ(ryViewTable[0].passKind, RY_VIEW_PASS_IDLE);
    EXPECT_EQ(ryViewTable[0].clearFlags, 0x200u);
    // Eight callbacks give nine entries, because stage 3 records one without any callback.
    EXPECT_EQ(ryFrameScenes.count, 9);

    // Without the light request or callbacks, only the fixed stages remain.
    RyDListFrameReset();
    // Cleared so that pointers left by the first run cannot satisfy or fail the checks below.
    std::memset(ryViewTable[0].sceneEntries, 0, sizeof(ryViewTable[0].sceneEntries));
    ryViewTable[0].lightSummary[1] = 0;
    std::memset(ryViewTable[0].callbacks, 0, sizeof(ryViewTable[0].callbacks));
    RyRenderViews();
    EXPECT_EQ(ryFrameScenes.count, 3); // stages 0, 3 and 6
    EXPECT_EQ(ryViewTable[0].sceneEntries[1], nullptr);
    EXPECT_NE(ryViewTable[0].sceneEntries[3], nullptr);
}

TEST_F(RenderViews, BlackRectangleFramesFollowTheCounter)
{
    // The counter is touched only inside stage 8, so the view needs that callback for it to move.
    Enable(0, {8});
    ryRenderPass.blackFrames = 2;
    RyRenderViews();
    EXPECT_EQ(ryRenderPass.blackFrames, 1);
    RyRenderViews();
    EXPECT_EQ(ryRenderPass.blackFrames, 0);
    RyRenderViews();
    // A third run shows that the counter stops at zero and does not go negative.
    EXPECT_EQ(ryRenderPass.blackFrames, 0);
}

TEST_F(RenderViews, BeamsAreDrawnAtStageTwoOrElseAtStageSixOnce)
{
    static int material;
    ryEffectBeams.styles[0].material = reinterpret_cast<RYMTL*>(&material);
    // There is no stage 2 callback here, so the beams have to wait for stage 6.
    Enable(0, {5, 6});
    ryEffectBeams.count = 2;
    RyRenderViews();
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].beamsQueued, 2); // still queued at stage 5
    EXPECT_EQ(gCalls[1].beamsQueued, 0); // drawn before callback 6
    EXPECT_EQ(ryEffectBeams.savedCount, 2);

    gCalls.clear();
    // Stage 5 is still installed from the first half, but stage 2 runs before it, so the first
    // call logged is the one from stage 2.
    Enable(0, {2, 6});
    ryEffectBeams.count = 3;
    RyRenderViews();
    EXPECT_EQ(gCalls[0].beamsQueued, 0);
    // Stage 6 found the list empty, so the saved count is the stage-2 list.
    EXPECT_EQ(ryEffectBeams.savedCount, 3);
}

TEST_F(RenderViews, LayersRunUnlessSwitchedOff)
{
    static std::string order;
    order.clear();
    ryRenderPass.layers.drawLayerA = [] { order += "A"; };
    ryRenderPass.layers.drawLayerB = [] { order += "B"; };
    ryRenderPass.layers.particlesLayer = [](int32_t layer, uint8_t) { order += std::to_string(layer); };
    ryRenderPass.layers.particlesFinish = [] { order += "F"; };
    // No callbacks are needed, since stage 3 runs for any enabled view.
    Enable(0, {});
    RyRenderViews();
    // Particle layer 1 comes before layer 0, and the finishing hook comes last.
    EXPECT_EQ(order, "AB10F");
    ryRenderPass.noLayers = 1;
    RyRenderViews();
    EXPECT_EQ(order, "AB10F");
}

TEST_F(RenderViews, RenderTextureEntriesAreDrawnForTheMainView)
{
    static std::vector<uintptr_t> drawn;
    drawn.clear();
    // Entries are drawn only while the selected view is rendered, so view 0 must be selected and
    // requested.
    rySelectedView = 0;
    ryRenderPass.mainViewRequest = 1;
    Enable(0, {});
    ryRenderPass.textureCount = 2;
    ryRenderPass.textures[0] = {1, 1, 0, 0, {0, 0, 0.5f, 0.5f}, [](uintptr_t a, uintptr_t) { drawn.push_back(a); }, 7};
    // This entry is pending but not enabled, so its argument 8 must not show up.
    ryRenderPass.textures[1] = {1, 0, 0, 0, {0, 0, 0.5f, 0.5f}, [](uintptr_t a, uintptr_t) { drawn.push_back(a); }, 8};
    RyRenderViews();
    EXPECT_EQ(drawn, (std::vector<uintptr_t>{7}));
}

TEST_F(RenderViews, CallbackThatClosesTheSceneStopsThePass)
{
    ryViewTable[0].enabled = 1;
    // The stage 4 callback returns with the scene flag cleared, so the CloseStage right after it
    // raises the fatal error whose text is checked.
    ryViewTable[0].callbacks[4] = LeaveSceneClosed;
    const std::string text = ry::test::FatalText([] { RyRenderViews(); });
    EXPECT_NE(text.find("alreadyInScene"), std::string::npos);
    EXPECT_NE(text.find("ry3d/ryrndr_gen"), std::string::npos);
    ryFrameScenes.alreadyInScene = 0;
}

} // namespace
