// The per-view camera over the framework's real split-screen state, the
// render core's view records and its camera setter; only the character
// behind the adaptor is a stand-in.
#include "gameapi/charsys/WorldViewCamera.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/splitview/VirtualSplitScreenCharacter.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Answers from public fields, so a case can take away the character or make it inactive between
// two calls.
class Character final : public VirtualSplitScreenCharacter {
public:
    int32_t HasCharacter() override { return has; }
    int32_t IsActive() override { return active; }
    const float* GetFocusPoint() override { return focus; }
    int32_t InFlaggedZone() override { return 0; }
    int32_t GetZone() override { return 0; }
    int32_t GetPlayerIndex() override { return 0; }
    int32_t has = 1, active = 1;
    float focus[4] = {3.0f, 1.0f, 4.0f, 1.0f};
};

// At file level because the framework's camera table keeps a pointer to it.
RYCAMERA gMain{};

class WorldViewCameraTest : public ::testing::Test {
public: // the cases below spoil the fixture through it
    void SetUp() override
    {
        // The selection reads and writes global state of the framework and the renderer, so what
        // SetUp changes is saved here for TearDown to put back.
        savedMainCamera = gGameFrameworkStartUpState.cameras[0];
        savedSplit = Framework_GetSplitScreen();
        savedView = ryCurrentView;
        for (int i = 0; i < RY_VIEW_COUNT; ++i)
            savedEnabled[i] = ryViewTable[i].enabled;
        savedCamera = ryFrameState.currentCamera;
        std::memcpy(&savedViewport, &ryViewportState, sizeof savedViewport);

        split = std::make_unique<VirtualSplitScreen>();
        VirtualSplitScreen_Init(split.get());
        split->mode = 0;
        split->viewCount = 1;
        // These three values form the path that the selection follows: current view, player,
        // camera slot, split view.
        split->slots[0].player = 0;     // view 0 shows player 0
        split->slots[0].playerSlot = 0; // whose camera is slot 0's
        split->slots[0].view = 1;       // which uses split view 1
        Framework_SetSplitScreen(split.get());
        // Just view 0 is on, so a record's view number 0 passes the count check and 1 does not.
        for (int i = 0; i < RY_VIEW_COUNT; ++i)
            ryViewTable[i].enabled = i == 0;
        ryCurrentView = 0;

        gMain = RYCAMERA{};
        // The forward row has length 2 to show that the camera distance does not depend on it; the
        // position 9, 9, 9 identifies the main camera in the results.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 9, 9, 9, 1}; // forward +z, not unit
        std::memcpy(gMain.world, m, sizeof m);
        gMain.fov = 1.0f;
        gMain.nearDist = 0.1f;
        gMain.farDist = 100.0f;
        // The framework's first view camera is the main camera.
        gGameFrameworkStartUpState.cameras[0] = &gMain;
        for (int i = 0; i < 8; ++i)
            table[i] = &characters[i];
        // A marker that no camera used by these cases has as its x, so a change proves that
        // RyCameraSet ran.
        ryFrameState.currentCamera.world[12] = -1.0f;
    }
    void TearDown() override
    {
        gGameFrameworkStartUpState.cameras[0] = savedMainCamera;
        // The earlier split screen is put back before the fixture's own is destroyed with its
        // unique_ptr.
        Framework_SetSplitScreen(savedSplit);
        ryCurrentView = savedView;
        for (int i = 0; i < RY_VIEW_COUNT; ++i)
            ryViewTable[i].enabled = savedEnabled[i];
        ryFrameState.currentCamera = savedCamera;
        std::memcpy(&ryViewportState, &savedViewport, sizeof savedViewport);
        // The blocked cases set these words, and one left standing would keep later cases from
        // choosing a camera.
        gSceneTableViewCameraWord = gViewCameraBlockWord = 0;
    }
    bool CameraWasSet() const { return ryFrameState.currentCamera.world[12] != -1.0f; }
    // Puts the marker back so that one case can watch several calls.
    void Reset() { ryFrameState.currentCamera.world[12] = -1.0f; }

    RYCAMERA* savedMainCamera = nullptr;
    VirtualSplitScreen* savedSplit = nullptr;
    int32_t savedView = 0;
    uint8_t savedEnabled[RY_VIEW_COUNT] = {};
    RYCAMERA savedCamera{};
    RyViewportState savedViewport{};
    std::unique_ptr<VirtualSplitScreen> split;
    Character characters[8];
    VirtualSplitScreenCharacter* table[8] = {};
};

TEST_F(WorldViewCameraTest, TheViewModeAndCountDecideWhetherAViewGetsItsOwnCamera)
{
    struct Case {
        uint32_t mode;
        int32_t views;
        // Mode 1 ignores the count, mode 2 needs at least one view and mode 0 at least two. Mode 3
        // gets no camera however many views there are.
        bool own;
    } cases[] = {{1, 0, true}, {2, 0, false}, {2, 1, true}, {0, 1, false}, {0, 2, true}, {3, 5, false}};
    for (const Case& c : cases) {
        Reset();
        WorldViewRecord world;
        world.viewMode = c.mode;
        world.viewCount = c.views;
        World_SetViewCamera(&world, table, nullptr);
        EXPECT_EQ(CameraWasSet(), c.own) << "mode " << c.mode << ", views " << c.views;
    }
}

TEST_F(WorldViewCameraTest, TheCameraStandsBehindTheFocusPointAndIsMadeCurrent)
{
    WorldViewRecord world;
    world.viewMode = 1;
    World_SetViewCamera(&world, table, nullptr);
    ASSERT_TRUE(CameraWasSet());
    const float* w = ryFrameState.currentCamera.world;
    EXPECT_FLOAT_EQ(w[12], 3.0f);
    EXPECT_FLOAT_EQ(w[13], 1.25f);
    // Forward 0, 0, 2 becomes 0, 0, 1, so the focus 3, 1, 4 gives 3, 1, 1.5, and the raise of 0.25
    // brings the height to 1.25.
    EXPECT_FLOAT_EQ(w[14], 1.5f);
    EXPECT_FLOAT_EQ(w[10], 2.0f) << "the axes stay the main camera's";
    // The camera made current and the one kept in the global must hold the same matrix.
    EXPECT_EQ(std::memcmp(w, gWorldViewCamera.world, sizeof gWorldViewCamera.world), 0);

    // A given matrix is taken as it is; an inactive character keeps the main camera.
    const float given[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    World_SetViewCamera(&world, table, given);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 7.0f);
    characters[0].active = 0;
    World_SetViewCamera(&world, table, nullptr);
    // The x of 9 is the main camera's. The camera is still set, just not moved behind the
    // character.
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 9.0f);
}

TEST_F(WorldViewCameraTest, TheMainCameraIsTheFrameworksFirstViewCamera)
{
    RYCAMERA* const saved = gGameFrameworkStartUpState.cameras[0];
    WorldViewRecord world;
    world.viewMode = 1;
    // With no main camera the selection stops before it copies or sets anything.
    gGameFrameworkStartUpState.cameras[0] = nullptr;
    World_SetViewCamera(&world, table, nullptr);
    EXPECT_FALSE(CameraWasSet()) << "no framework camera: no main camera";

    RYCAMERA framework = gMain;
    // The forward axis is now 4 long, yet z below is again 1.5, since the axis is normalised
    // before the distance is applied.
    framework.world[10] = 4.0f; // forward +z, its own length
    gGameFrameworkStartUpState.cameras[0] = &framework;
    World_SetViewCamera(&world, table, nullptr);
    EXPECT_TRUE(CameraWasSet());
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[10], 4.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[14], 1.5f); // 2.5 behind the focus at z 4
    // The table points at a local camera, so the pointer is replaced before that camera goes out
    // of scope.
    gGameFrameworkStartUpState.cameras[0] = saved;
}

TEST_F(WorldViewCameraTest, InSplitModeTwoThePlayersSplitViewGivesCameraAndViewport)
{
    split->mode = 2;
    split->viewCount = 2;
    // View 1 is the one that slot 0 selects in SetUp; its x of 42 tells its camera from the main
    // one at 9.
    SplitScreenView& v = split->views[1];
    v.camera = gMain;
    v.camera.world[12] = 42.0f;
    v.screenPoints[0][0] = 0.5f;
    v.screenPoints[0][1] = 0.25f;
    // Set to 1 because the selection passes 0 to RyViewportSet: reading 0 afterwards shows that
    // the viewport was set, reading 1 that it was not.
    ryViewportState.lastFlag = 1;
    WorldViewRecord world;
    world.viewMode = 1;
    World_SetViewCamera(&world, table, nullptr);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 42.0f);
    EXPECT_EQ(ryViewportState.lastFlag, 0);
    // The corner 0.5, 0.25 appears in the viewport state with its signs reversed.
    EXPECT_FLOAT_EQ(ryViewportState.window[0], -0.5f);
    EXPECT_FLOAT_EQ(ryViewportState.window[1], -0.25f);

    // A selector outside the views keeps the main camera and the viewport.
    split->slots[0].view = 9;
    // Raised again, as the first call left it at 0.
    ryViewportState.lastFlag = 1;
    World_SetViewCamera(&world, table, nullptr);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[12], 9.0f);
    EXPECT_EQ(ryViewportState.lastFlag, 1);
}

TEST_F(WorldViewCameraTest, NothingIsChosenWithoutAViewAPlayerOrWhileBlocked)
{
    WorldViewRecord world;
    world.viewMode = 1;
    // Each entry breaks one condition of a setup that would otherwise choose a camera, so a
    // failure points to a single check. The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char* what;
        void (*spoil)(WorldViewCameraTest*, WorldViewRecord*);
    } cases[] = {
        {"view number beyond the views on", [](WorldViewCameraTest*, WorldViewRecord* w) { w->viewNumber = 1; }},
        {"the game's block word", [](WorldViewCameraTest*, WorldViewRecord*) { gViewCameraBlockWord = 1; }},
        {"the scene table's word", [](WorldViewCameraTest*, WorldViewRecord*) { gSceneTableViewCameraWord = 1; }},
        {"no player in the view", [](WorldViewCameraTest* t, WorldViewRecord*) { t->split->slots[0].player = 0xFF; }},
        {"no character", [](WorldViewCameraTest* t, WorldViewRecord*) { t->characters[0].has = 0; }},
        {"no camera slot", [](WorldViewCameraTest* t, WorldViewRecord*) { t->split->slots[0].playerSlot = -1; }},
        {"view beyond the count", [](WorldViewCameraTest* t, WorldViewRecord*) { t->split->viewCount = 0; }},
    };
    for (const Case& c : cases) {
        // Rebuilds the fixture by hand so that the damage of the entry before is gone. TearDown
        // must come first, or SetUp would save the spoiled globals as the ones to restore.
        TearDown();
        SetUp();
        // A copy, since the first entry changes the record itself.
        WorldViewRecord w = world;
        c.spoil(this, &w);
        World_SetViewCamera(&w, table, nullptr);
        EXPECT_FALSE(CameraWasSet()) << c.what;
    }
    // Clears what the last entry spoiled, so the custom camera below starts from a setup in which
    // the default would have set a camera.
    TearDown();
    SetUp();
    // Static, because the lambda must stay without captures to fit the function pointer.
    static int calls = 0;
    world.customCamera = [](WorldViewRecord*, VirtualSplitScreenCharacter* const*, const float*) { ++calls; };
    World_SetViewCamera(&world, table, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CameraWasSet()) << "the world's own choice replaces the default";
}

} // namespace
