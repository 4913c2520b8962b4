// The framework's draw passes: the stage walk's view filter and draw owner,
// and the view the level scene is drawn from in split mode.
#include "gameapi/levels/LevelContainerManager.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using DrawPasses = FrameworkTest;

// Records the draw owner it is drawn under; may run another stage inside.
struct OwnerProbe : RecordingThing {
    using RecordingThing::RecordingThing;
    // With inner set, the probe draws that stage from within its own drawing and then looks at the
    // owner again. The inner stage must not be one the probe itself is registered in, or the
    // drawing would recurse without end.
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override
    {
        RecordingThing::Render(data, registration, parameter);
        ownerDuring = gCurrentLevelContainer;
        if (inner >= 0) {
            LevelContainerManager_RenderStage(gLevelContainerManager, inner, data);
            ownerAfterInner = gCurrentLevelContainer;
        }
    }
    // Stays null until the probe is drawn, so a check against a real container also proves that
    // the drawing happened.
    LevelContainer* ownerDuring = nullptr;
    LevelContainer* ownerAfterInner = nullptr;
    int32_t inner = -1;
};

TEST_F(DrawPasses, TheViewFilterPassesThingsOfNoViewAndRestoresTheDrawOwner)
{
    LevelContainerManager& m = framework->levelContainers;
    // The manager, the containers and the probes belong to this test, so the global is put back at
    // the end and does not keep pointing at them.
    LevelContainerManager* savedManager = gLevelContainerManager;
    gLevelContainerManager = &m;
    LevelContainer anyView("any", nullptr), three("three", nullptr), four("four", nullptr);
    anyView.id = -1; // 0xFFFFFFFF: no view of its own
    three.id = 3;
    four.id = 4;
    std::vector<std::string> log;
    // The probes share one log, so its contents give both which things were drawn and in what
    // order.
    OwnerProbe a(&log, "any"), b(&log, "three"), c(&log, "four"), inner(&log, "inner");
    a.owner = &anyView;
    b.owner = &three;
    c.owner = &four;
    inner.owner = &three;
    const int32_t stage = 6, innerStage = 2, id = 1;
    for (OwnerProbe* t : {&a, &b, &c}) {
        // Clears the whole flag word, including the kThingNoRender bit, so that only the view
        // filter can decide what is drawn.
        t->thingFlags = 0;
        m.AddRenderThing(t, &stage, &id, 0);
    }
    inner.thingFlags = 0;
    m.AddRenderThing(&inner, &innerStage, &id, 0);

    // Filter -1 lets each of the three through; 3 keeps its own container's thing plus the one
    // with id -1; 9 matches no container here, so just "any" is left.
    const struct {
        int32_t filter;
        std::vector<std::string> drawn;
    } cases[] = {{-1, {"any", "three", "four"}}, {3, {"any", "three"}}, {4, {"any", "four"}}, {9, {"any"}}};
    for (const auto& k : cases) {
        log.clear();
        ThingRenderData data;
        data.container = k.filter;
        FrameworkThings_DrawStage(&m, stage, &data);
        EXPECT_EQ(log, k.drawn) << "filter " << k.filter;
    }

    // Started from inside another thing's drawing: its owner comes back.
    a.inner = innerStage;
    LevelContainer outer("outer", nullptr);
    // A real container rather than null, so that giving the owner back can be told apart from
    // merely clearing it.
    gCurrentLevelContainer = &outer;
    // The filter keeps its default here, which has to let both id -1 and id 3 through for the
    // owner checks below to hold.
    ThingRenderData data;
    FrameworkThings_DrawStage(&m, stage, &data);
    EXPECT_EQ(a.ownerDuring, &anyView);
    EXPECT_EQ(inner.ownerDuring, &three);
    // The inner stage drew under three, so this fails if the nested walk leaves its own owner
    // behind or resets it to null.
    EXPECT_EQ(a.ownerAfterInner, &anyView);
    EXPECT_EQ(gCurrentLevelContainer, &outer);
    // outer is a local, so the global must let go of it before the test returns.
    gCurrentLevelContainer = nullptr;
    for (OwnerProbe* t : {&a, &b, &c, &inner})
        LevelContainerManager_RemoveThing(&m, t);
    gLevelContainerManager = savedManager;
}

// Two players: slot k links to slot 1 - k, slot k uses view k.
std::unique_ptr<VirtualSplitScreen> TwoPlayers(float weightA, float weightB)
{
    // Mode 2 with two views is the split case; the tests then change one field at a time to leave
    // it.
    auto s = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(s.get());
    s->mode = 2;
    s->viewCount = 2;
    for (int32_t k = 0; k < 2; ++k) {
        s->slots[k].view = int8_t(k);
        s->slots[k].playerSlot = int16_t(1 - k);
        // Engine views count from 1 here: view 0 is drawn as engine view 1 and view 1 as engine
        // view 2. Engine view 0 therefore belongs to neither record.
        s->views[k].engineView = uint8_t(1 + k);
    }
    s->views[0].splitWeight = weightA;
    s->views[1].splitWeight = weightB;
    return s;
}

// The returned pointer and perView are read together. A view with true means draw from that view,
// null with true means draw nothing, and null with false means the scene is drawn once, without a
// view of its own.
TEST(FrameworkScenePasses, TheSceneViewFollowsTheEngineViewBeingDrawn)
{
    // Starts true so that the first expected false has to be written by the call.
    bool perView = true;
    auto whole = TwoPlayers(0.0f, 0.0f);
    EXPECT_EQ(FrameworkThings_FindSceneView(whole.get(), 1, &perView), nullptr);
    EXPECT_FALSE(perView); // both weights 0: drawn once
    // One weight above 0 is enough for drawing per view, even for the view whose own weight is 0.
    auto split = TwoPlayers(0.0f, 0.4f);
    EXPECT_EQ(FrameworkThings_FindSceneView(split.get(), 2, &perView), &split->views[1]); // slot 0 links to slot 1
    EXPECT_TRUE(perView);
    EXPECT_EQ(FrameworkThings_FindSceneView(split.get(), 1, &perView), &split->views[0]);
    // No view has engine view 0, and the answer comes by way of slot 1: it links to slot 0, which
    // uses view 0. Cutting that link below turns the same query into null.
    EXPECT_EQ(FrameworkThings_FindSceneView(split.get(), 0, &perView), &split->views[0]); // the second slot's
    split->slots[1].playerSlot = kSplitNoSlot;
    EXPECT_EQ(FrameworkThings_FindSceneView(split.get(), 0, &perView), nullptr);
    EXPECT_TRUE(perView); // no view: not drawn
    // Asks for engine view 2, whose link through slot 0 is still whole, and the 0.4 weight is
    // still set, so the null and the false come from the layout alone.
    split->layout = kSplitLayoutNoSceneViews;
    EXPECT_EQ(FrameworkThings_FindSceneView(split.get(), 2, &perView), nullptr);
    EXPECT_FALSE(perView);
    auto notSplit = TwoPlayers(0.5f, 0.5f);
    notSplit->mode = 1;
    EXPECT_EQ(FrameworkThings_FindSceneView(notSplit.get(), 1, &perView), nullptr);
    EXPECT_FALSE(perView);
    // A view index past the player views has no record and no weight.
    auto outside = TwoPlayers(0.0f, 0.5f);
    // The 0.5 weight sits on view 1, which is now past the count, and view 0 has weight 0, so the
    // scene counts as not split.
    outside->viewCount = 1;
    EXPECT_EQ(FrameworkThings_FindSceneView(outside.get(), 1, &perView), nullptr);
    EXPECT_FALSE(perView);
}

TEST(FrameworkScenePasses, SplitScenesDrawThroughTheViewsCameraAndGiveTheCameraBack)
{
    RySceneRecord scene{};
    void* savedScene = Framework_GetLevelScene();
    VirtualSplitScreen* savedSplit = Framework_GetSplitScreen();
    const int32_t savedView = ryCurrentView;
    const RYCAMERA savedCamera = ryFrameState.currentCamera;
    const RyViewportState savedViewport = ryViewportState;
    Framework_SetLevelScene(&scene);
    auto s = TwoPlayers(0.0f, 0.0f);
    Framework_SetSplitScreen(s.get());

    // Both weights 0: once, with the current camera, the viewport untouched.
    ryViewportState.lastFlag = 7;
    // A marker value: drawing the scene overwrites frame, so a changed value means drawn and an
    // unchanged one means skipped.
    scene.frame = 0xDEADBEEFu;
    FrameworkThings_DrawStage5();
    EXPECT_NE(scene.frame, 0xDEADBEEFu);
    EXPECT_EQ(ryViewportState.lastFlag, 7);

    s->views[1].splitWeight = 0.5f;
    s->views[0].camera.fov = 0.25f;
    // Engine view 1 selects views[0], the one given the 0.25 field of view, while the weight that
    // turns splitting on is on views[1].
    ryCurrentView = 1;
    const float fovBefore = ryFrameState.currentCamera.fov;
    scene.frame = 0xDEADBEEFu;
    FrameworkThings_DrawStage0();
    EXPECT_NE(scene.frame, 0xDEADBEEFu);
    EXPECT_EQ(ryViewportState.lastFlag, 0); // the view's own viewport
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, fovBefore);

    // No view to draw from: nothing drawn.
    s->slots[0].playerSlot = s->slots[1].playerSlot = kSplitNoSlot;
    // The weight of 0.5 still asks for drawing per view, but no slot links to a view any more, so
    // the pass must leave the marker alone.
    scene.frame = 0xDEADBEEFu;
    FrameworkThings_DrawStage0();
    EXPECT_EQ(scene.frame, 0xDEADBEEFu);

    // The split screen and the scene are locals of this test, so the framework must stop pointing
    // at them before they go.
    Framework_SetSplitScreen(savedSplit);
    Framework_SetLevelScene(savedScene);
    ryCurrentView = savedView;
    ryFrameState.currentCamera = savedCamera;
    ryViewportState = savedViewport;
}

} // namespace
