/*
 * Checks the frame hand-over by calling it directly on the test's thread, with a private block as
 * frame scratch memory, and then checks starting and stopping the real render thread. The
 * hand-over tests fill the live globals, run the hand-over and compare the frame's copy with what
 * is left in the live state. Drawing is never run there: a test that needs a drawn frame reports
 * one through the note function. The state is global, so values a test changes must be put back
 * for the next.
 */
#include "ry2api/ry3d/ryrenderthread.h"

#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CHSyncObject.h"
#include "Pellum/CHThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyViewInit();
        memory_.assign(1 << 20, 0);
        // Three bytes past the start of the allocation is off every 16-byte boundary, so the
        // alignment checks cannot pass by luck.
        cursor_ = memory_.data() + 3;
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        sceneParametersCount = 0;
        ryspecial_vertex_noffsets = 0;
        ryspecial_vertex_offsets = nullptr;
        // While paused, the hand-over skips the animation sync and the wind, which these tests do
        // not set up.
        ryEnginePaused = 1;
        savedSettings_ = RyEngineSettings;
        RyEngineSettings.dynamicLightQuality = 2;
    }
    void TearDown() override
    {
        RyFrameMemorySet(nullptr, nullptr);
        RyViewInit();
        sceneParametersCount = 0;
        ryEnginePaused = 0;
        RyEngineSettings = savedSettings_;
    }
    // Builds an enabled light without shadows whose red and diffuse intensity are 1. Views store
    // its raw address, so the returned owner must outlive the hand-over that reads it. Tests pass
    // listed as 1 for a light expected in the snapshot's list and 0 for a candidate main light.
    std::unique_ptr<RyDynamicLight> Light(int type, uint32_t listed)
    {
        auto light = std::make_unique<RyDynamicLight>();
        light->enabled = 1;
        light->type = type;
        light->shadowMode = 0;
        light->shadowKind = 0;
        light->wordB = int32_t(listed);
        light->colour[0] = 1.0f;
        light->diffuseIntensity = 1.0f;
        return light;
    }
    RySettings savedSettings_;
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

TEST_F(HandOverTest, NoOffsetsStillAlignsTheCursorAndStoresAnEmptyCopy)
{
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.specialVertexOffsetCount, 0);
    ASSERT_NE(ryRenderFrame.specialVertexOffsets, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ryRenderFrame.specialVertexOffsets) % 16, 0u);
    // The hand-over aligns the cursor even when the copy takes zero bytes, so the cursor moves off
    // its odd start.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor_) % 16, 0u);

    RySpecialVertexOffset offsets[3] = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}, {{9, 10, 11, 12}}};
    ryspecial_vertex_offsets = offsets;
    ryspecial_vertex_noffsets = 3;
    RyRenderThreadSync();
    ASSERT_EQ(ryRenderFrame.specialVertexOffsetCount, 3);
    // The frame must hold its own copy in scratch memory, since the source array belongs to the
    // recording side and may change afterwards.
    EXPECT_NE(ryRenderFrame.specialVertexOffsets, offsets);
    EXPECT_EQ(ryRenderFrame.specialVertexOffsets[2].values[3], 12.0f);
}

TEST_F(HandOverTest, SceneParametersUpToThirtyTwo)
{
    for (int i = 0; i < 32; ++i)
        sceneParameters[i] = RyRndrSceneParameter{uint16_t(i * 3), uint8_t(i)};
    sceneParametersCount = 32;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.sceneParameterCount, 32);
    // Entry 31 was given 31 x 3 = 93, so the last slot the array has is copied too.
    EXPECT_EQ(ryRenderFrame.sceneParameters[31].value, 93);
    EXPECT_EQ(ryRenderFrame.sceneParameters[31].byte, 31);
    EXPECT_EQ(sceneParametersCount, 0);

    // One more than the array holds: the hand-over must stop at its check, before the copy loop
    // could write past the frame's 32 slots.
    sceneParametersCount = 33;
    std::string text = ry::test::FatalText([] { RyRenderThreadSync(); });
    EXPECT_EQ(text, "ry3d/ryrenderthread_gen:970: failed assertion `sceneParametersCount <= RYRNDRSCENEPARAMETERS_MAX'\n");
    sceneParametersCount = 0;
    // A negative count has to be refused before the copy, where converting it to size_t would turn
    // -1 into a huge byte size.
    ryspecial_vertex_noffsets = -1;
    text = ry::test::FatalText([] { RyRenderThreadSync(); });
    EXPECT_NE(text.find("ryspecial_vertex_noffsets >= 0"), std::string::npos);
    ryspecial_vertex_noffsets = 0;
}

TEST_F(HandOverTest, ViewWithoutCameraUpdateGetsNoRecordsAndItsListIsCleared)
{
    auto light = Light(1, 1);
    RYVIEW& view = ryViewTable[0];
    view.enabled = 1;
    // An enabled view without a camera update still gets a snapshot, but with zeroed matrices and
    // no light records. The 5 stored in its live matrix below must therefore not show up in the
    // frame.
    view.updated = 0;
    view.lights[0] = light.get();
    view.lightCount = 1;
    view.view[0] = 5.0f;
    RyRenderThreadSync();
    const RyViewSnapshot& s = ryRenderFrame.views[0];
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.lightCount, 0);
    EXPECT_EQ(s.viewMatrix[0], 0.0f);
    // The light list is emptied for every view, including those whose lights were skipped;
    // otherwise stale pointers would reach the next frame.
    EXPECT_EQ(view.lights[0], nullptr);
    EXPECT_EQ(view.lightCount, 0);

    // With the updated byte the light becomes a record and the matrices are copied.
    view.updated = 1;
    // The first hand-over nulled this slot and zeroed the count, so both are set again; the matrix
    // was left alone and still holds 5.
    view.lights[0] = light.get();
    view.lightCount = 1;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.views[0].lightCount, 1);
    EXPECT_EQ(ryRenderFrame.views[0].viewMatrix[0], 5.0f);
    // The diffuse intensity of 1 raises flag 1, while the light's missing shadow leaves flag 0
    // clear.
    EXPECT_EQ(ryRenderFrame.views[0].lightFlags[1], 1);
    EXPECT_EQ(ryRenderFrame.views[0].lightFlags[0], 0);
    EXPECT_EQ(ryRenderFrame.views[0].viewIndex, 0);
}

TEST_F(HandOverTest, OnlyTheFirstUnlistedDirectionalLightIsTheMainOne)
{
    auto a = Light(0, 0), b = Light(0, 0), point = Light(1, 0);
    RYVIEW& view = ryViewTable[1];
    view.enabled = 1;
    view.updated = 1;
    view.lights[0] = a.get();
    // A gap inside the counted range is skipped and does not end the walk, so the count of 4 still
    // reaches the point light in slot 3.
    view.lights[1] = nullptr;
    view.lights[2] = b.get();
    view.lights[3] = point.get();
    view.lightCount = 4;
    RyRenderThreadSync();
    const RyViewSnapshot& s = ryRenderFrame.views[1];
    ASSERT_NE(s.mainDirectionalLight, nullptr);
    // Unlisted lights go only to the two main-light pointers and do not count towards the list.
    EXPECT_EQ(s.lightCount, 0);
    ASSERT_NE(s.mainPointLight, nullptr);
    EXPECT_EQ(s.mainPointLight->type, 1);
    // The first of the two: both are alike, so compare addresses in scratch order.
    EXPECT_LT(reinterpret_cast<uintptr_t>(s.mainDirectionalLight), reinterpret_cast<uintptr_t>(s.mainPointLight));
    EXPECT_EQ(s.viewIndex, 1);
}

TEST_F(HandOverTest, NoSubViewportsWithoutAnEnabledSelectedView)
{
    rySelectedView = -1;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.selectedView, -1);
    EXPECT_EQ(ryRenderFrame.subViewportCount, 0);
    rySelectedView = 2;
    // The index is in range, so only the disabled view keeps the sub-viewport walk from running.
    // The selected mark below depends on the index alone and stays set.
    ryViewTable[2].enabled = 0;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.subViewportCount, 0);
    EXPECT_EQ(ryRenderFrame.views[2].isSelected, 1);
    rySelectedView = -1;
}

TEST_F(HandOverTest, NoPresentRequestIsCopied)
{
    ryRenderNoPresentRequest = 1;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderNoPresent, 1);
    // The request is copied at each hand-over, so a cleared request also overwrites the 1 left by
    // the one before.
    ryRenderNoPresentRequest = 0;
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderNoPresent, 0);
}

TEST_F(HandOverTest, TheFrameKeepsTheSceneListAndTheNextFrameRecordsAfresh)
{
    ryFrameScenes.count = 2;
    ryFrameScenes.entries[0] = RyFrameSceneEntry{0, 3, 1};
    ryFrameScenes.entries[1] = RyFrameSceneEntry{2, 0xFF, 8};
    RyRenderThreadSync();
    ASSERT_EQ(ryRenderFrame.frameSceneCount, 2);
    EXPECT_EQ(ryRenderFrame.frameScenes[0].scene, 3);
    EXPECT_EQ(ryRenderFrame.frameScenes[1].pass, 8);
    EXPECT_EQ(ryFrameScenes.count, 0);
    // A frame that records nothing hands over an empty list, not the last one's.
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderFrame.frameSceneCount, 0);
}

TEST_F(HandOverTest, ACaptureRequestGivesItsContextOneCapture)
{
    for (RyRenderContext& c : ryRenderContexts)
        std::memset(c.captureTextures, 0, sizeof c.captureTextures);
    ryRenderContexts[2].captureTextures[3] = 9; // the context's own handle, not a request's
    // The capture setters write to the view this index names, so it must be set before each
    // request.
    ryCurrentView = 1;
    RyViewSetCaptureTarget(5);
    RyViewSetCaptureTargetSecondary(6);
    EXPECT_EQ(ryViewTable[1].captureTargets[0], 5u);
    EXPECT_EQ(ryViewTable[1].captureTargets[1], 6u);
    ryCurrentView = 7; // no such view: nothing is stored
    RyViewSetCaptureTarget(8);
    ryCurrentView = 1;

    RyRenderThreadSync();
    // The two slots cross over: the view's target 0 goes to context handle 3, and its target 1 to
    // handle 2.
    EXPECT_EQ(ryRenderContexts[1].captureTextures[3], 5u); // the whole view
    EXPECT_EQ(ryRenderContexts[1].captureTextures[2], 6u); // after slot 8
    EXPECT_EQ(ryRenderContexts[1].captureTextures[0], 0u);
    EXPECT_EQ(ryViewTable[1].captureTargets[0], 0u);
    EXPECT_EQ(ryViewTable[1].captureTargets[1], 0u);
    EXPECT_EQ(ryRenderContexts[0].captureTextures[3], 0u);

    // Once that frame is drawn, the next captures nothing; a handle set otherwise stays.
    RyRenderNoteFrameDrawn();
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderContexts[1].captureTextures[3], 0u);
    EXPECT_EQ(ryRenderContexts[1].captureTextures[2], 0u);
    EXPECT_EQ(ryRenderContexts[2].captureTextures[3], 9u);

    // A target of 0 clears a request not yet handed over.
    RyViewSetCaptureTarget(4);
    RyViewSetCaptureTarget(0);
    RyRenderNoteFrameDrawn();
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderContexts[1].captureTextures[3], 0u);

    // A frame the render thread never drew (the next one was handed over
    // first) keeps its capture for the next frame drawn, and only that one.
    RyViewSetCaptureTarget(3);
    // This note stands for the frame before the request. The hand-over below consumes it, so the
    // one after that finds no drawn frame and keeps handle 3.
    RyRenderNoteFrameDrawn();
    RyRenderThreadSync();
    ASSERT_EQ(ryRenderContexts[1].captureTextures[3], 3u);
    RyRenderThreadSync(); // not drawn
    EXPECT_EQ(ryRenderContexts[1].captureTextures[3], 3u);
    RyRenderNoteFrameDrawn();
    RyRenderThreadSync();
    EXPECT_EQ(ryRenderContexts[1].captureTextures[3], 0u);
    ryCurrentView = 0;
    // The contexts outlive the fixture, and no hand-over would remove this handle, so it is
    // cleared by hand.
    ryRenderContexts[2].captureTextures[3] = 0;
}

TEST(RenderThreadStart, StartsRenderSuspendedThenResumesIt)
{
    ry::test::EnsureMainThread();
    ASSERT_EQ(ryRenderThreadId, 0u);
    RyRenderThreadStart();
    ASSERT_NE(ryRenderThreadId, 0u);
    ASSERT_NE(ryRenderThreadWakeup, nullptr);
    // Starting creates the lock when its slot holds 0 or less, because each frame step takes it
    // only when the id is positive.
    EXPECT_GT(ryRenderLockId, 0);
    RyThreadRecord* record = RyThreadGetRecord(ryRenderThreadId);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Render");
    // The thread runs: it stores its own id in the frame before it waits.
    for (int i = 0; i < 2000 && ryRenderFrame.renderThreadId == 0; ++i)
        Sleep(1);
    EXPECT_EQ(ryRenderFrame.renderThreadId, ryRenderThreadId);
    // Stopping returns after the thread has ended, which is why the event it waits on can be
    // closed only afterwards. The stop leaves the handle itself to the caller.
    RyRenderThreadStop();
    EXPECT_EQ(ryRenderThreadId, 0u);
    CloseHandle(ryRenderThreadWakeup);
    ryRenderThreadWakeup = nullptr;
}

} // namespace
