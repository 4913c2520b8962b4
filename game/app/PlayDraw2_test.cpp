// The main pass's remaining draw steps: the clear, the player views' pass, the
// particle layers, the pickups' marked specials, the vehicles and the frame's
// OpenGL context query.
#include "game/app/GameServices.h"
#include "game/app/NeighbourSteps.h"

#include "game/pickups/PickupSpecials.h"
#include "game/pickups/PickupTestSupport_test.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(PlayDrawPass, TheClearIsOneColourOfTheCurrentViewAtDepthOne)
{
    // The main view's index is used only if it lies inside the table. An index of -1, or one at
    // RY_VIEW_COUNT or above, falls back to entry 0.
    const int32_t index = RyViewGetMain();
    RYVIEW& view = ryViewTable[index >= 0 && index < RY_VIEW_COUNT ? index : 0];
    const RYVIEW saved = view;
    // The flags and the depth start at values other than the expected ones, so both checks pass
    // only if Render_ClearScreen writes them. The colour starts at the value it must still have
    // afterwards, because the clear takes the view's own colour.
    view.clearFlags = 0;
    view.clearColour = 0xFF204060u;
    view.clearDepth = 0.25f;
    Render_ClearScreen();
    EXPECT_EQ(view.clearFlags, kPlayClearSingleColour);
    EXPECT_EQ(view.clearColour, 0xFF204060u);
    EXPECT_EQ(view.clearDepth, 1.0f);
    // The view is an entry of a global table, so the whole record goes back for the tests that
    // follow.
    view = saved;
}

TEST(PlayDrawPass, TheCameraMatrixSwapKeepsTheMainViewsLastTwoMatricesAndRefillsBothAfterAReset)
{
    const int32_t index = RyViewGetMain();
    RYVIEW& view = ryViewTable[index >= 0 && index < RY_VIEW_COUNT ? index : 0];
    const RYVIEW saved = view;
    const CameraMatrixPair savedPair = gCameraMatrixPair;
    // Sixteen consecutive values make a matrix recognisable by its base: fill(10) writes 10 to 25
    // and fill(20) writes 20 to 35. The ranges overlap, but no element has the same value in both.
    auto fill = [&](float v) {
        for (int i = 0; i < 16; ++i)
            view.view[i] = v + float(i);
    };
    // Exact comparison is enough here, since small whole numbers have exact float values and the
    // swap only has to copy them.
    auto holds = [](const float* m, float v) {
        for (int i = 0; i < 16; ++i)
            if (m[i] != v + float(i))
                return false;
        return true;
    };
    // Slot 0 is current in a freshly made pair. The first swap must fill both slots, or the matrix
    // of the "last" frame would be one that no frame ever had.
    gCameraMatrixPair = CameraMatrixPair{};
    gCameraMatrixPair.current = 0;
    fill(10.0f);
    Render_SwapCameraMatrix(); // first call: both slots, then the flip to slot 1
    EXPECT_EQ(gCameraMatrixPair.current, 1);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[0], 10.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[1], 10.0f));
    EXPECT_EQ(gCameraMatrixPair.reset, 0);

    fill(20.0f);
    Render_SwapCameraMatrix(); // slot 0 takes the new frame, slot 1 keeps the last
    EXPECT_EQ(gCameraMatrixPair.current, 0);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[0], 20.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[1], 10.0f));
    // After a swap, current names the slot with the newest matrix and the other slot holds the one
    // before. Here slot 1 gives up its 10 for 30, while slot 0 keeps 20 as the previous frame.
    fill(30.0f);
    Render_SwapCameraMatrix();
    EXPECT_EQ(gCameraMatrixPair.current, 1);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[0], 20.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[1], 30.0f));

    // Without the reset the next swap would put 40 in slot 0 and leave 30 in slot 1. With it both
    // slots hold 40, so a comparison of the two frames shows no movement across the cut.
    Render_ResetCameraMatrices(); // a cut: no stale matrix survives
    fill(40.0f);
    Render_SwapCameraMatrix();
    EXPECT_EQ(gCameraMatrixPair.current, 0);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[0], 40.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[1], 40.0f));

    gCameraMatrixPair = savedPair;
    view = saved;
}

TEST(PlayDrawPass, ThePlayerViewsPassDrawsViewZeroThroughACopyOfEachViewsCamera)
{
    GameFramework* framework = gGameFramework;
    ASSERT_NE(framework, nullptr);
    const int32_t savedView = framework->currentView;
    const RYCAMERA savedCamera = ryFrameState.currentCamera;

    // Any value but 0 would do: it shows that beginning the pass writes the view instead of
    // finding it at 0 already.
    framework->currentView = 2;
    PlayerViews_BeginPass();
    EXPECT_EQ(framework->currentView, 0);

    RYCAMERA camera{};
    // Elements 12 and 13 are the x and y of the translation. Giving them different values, one of
    // them negative, makes the copied camera easy to tell from the saved one.
    RyMtxSetIdentity(camera.world);
    camera.world[12] = 5.0f;
    camera.world[13] = -6.0f;
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 50.0f;
    PlayerViews_DrawCamera(&camera);
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 5.0f);
    EXPECT_EQ(ryFrameState.currentCamera.world[13], -6.0f);
    EXPECT_EQ(camera.world[12], 5.0f) << "the view's own record is not changed";
    // The 9 is put only into the scene camera. If the null call copied anything, or drew with the
    // earlier camera again, this value would be gone.
    ryFrameState.currentCamera.world[12] = 9.0f;
    PlayerViews_DrawCamera(nullptr); // no camera: the scene camera stays
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 9.0f);

    ryFrameState.currentCamera = savedCamera;
    framework->currentView = savedView;
}

TEST(PlayDrawPass, TheLogoMovieWaitsForTheFrameworksOpenGLContext)
{
    // The tests draw without the framework's window: no context, no movie.
    if (GetCurrentGLContext())
        GTEST_SKIP() << "an OpenGL context is current in this process";
    EXPECT_EQ(GameServices_Defaults().frameworkHasGLContext(), 0);
}

// The vehicles draw through the manager only with vehicles enabled, each active
// vehicle once, in list order.
std::vector<VehicleInstance*> gDrawnVehicles;
// Takes the place of the real vehicle draw and keeps just the pointer, so the test can compare
// both which vehicles were drawn and in what order.
void RecordVehicle(VehicleInstance* vi) { gDrawnVehicles.push_back(vi); }

TEST(PlayDrawPass, VehiclesDrawOnlyWhenEnabledAndInActiveListOrder)
{
    gDrawnVehicles.clear();
    auto* manager = new VehicleManager;
    manager->activeCount = 3;
    // The instances are listed as 4, 1, 9 on purpose. A walk over the instance array would give 1,
    // 4, 9 and fail the checks below.
    manager->active[0] = &manager->instances[4];
    manager->active[1] = &manager->instances[1];
    manager->active[2] = &manager->instances[9];
    Vehicles_DrawManager(manager, RecordVehicle);
    EXPECT_TRUE(gDrawnVehicles.empty()) << "vehicles not enabled";
    manager->flags |= VEHICLE_MANAGER_LOADED;
    Vehicles_DrawManager(manager, RecordVehicle);
    ASSERT_EQ(gDrawnVehicles.size(), 3u);
    EXPECT_EQ(gDrawnVehicles[0], &manager->instances[4]);
    EXPECT_EQ(gDrawnVehicles[1], &manager->instances[1]);
    EXPECT_EQ(gDrawnVehicles[2], &manager->instances[9]);
    gDrawnVehicles.clear();
    // The three pointers stay in the active list, so nothing may be drawn on the strength of a
    // non-null entry: activeCount alone sets the length. A null manager must be accepted as well.
    manager->activeCount = 0;
    Vehicles_DrawManager(manager, RecordVehicle);
    Vehicles_DrawManager(nullptr, RecordVehicle);
    EXPECT_TRUE(gDrawnVehicles.empty());
    delete manager;
}

// The particle layers, into a recording block drawer.
struct LayerDraw {
    // The x translation of the block's transform. Each emitter stands at its own x, so this one
    // number tells which layer was drawn.
    float x;
};
std::vector<LayerDraw> gLayerDraws;
// Has the signature of the system's block drawer but keeps only element 12 of the transform, the x
// translation.
void RecordBlocks(const RyPartBlock*, RyPartRenderDef*, RYMTL*, float, const float* transform, int32_t, float, float,
                  float, float)
{
    gLayerDraws.push_back({transform[12]});
}

TEST(PlayDrawPass, ParticlesDrawTheWorldLayersOneThenZeroAndNotTheScreenLayers)
{
    using namespace ptltest;
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    particleSystem.drawBlocks = RecordBlocks;
    std::vector<TypeFields> types(4);
    const char* names[4] = {"Zero", "One", "Three", "Four"};
    // Layers 0 and 1 are the world layers that the pass must draw; 3 and 4 are screen layers,
    // which it must leave alone.
    const uint8_t layers[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        types[i].name = names[i];
        types[i].layer = layers[i];
        types[i].spawnKind = 8; // no view culling of its bounds
        types[i].off = 0.0f;
        types[i].rateDivisor = 1.0f;
    }
    // The types go through a real file under the test's data root, so they are loaded by the same
    // call the game uses and not written into the type table by hand.
    const PtlBytes file = File(51, types);
    std::filesystem::create_directories(root.root() / "stuff");
    FILE* f = std::fopen((root.root() / "stuff" / "draw.ptl").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.b.data(), 1, file.b.size(), f);
    std::fclose(f);
    ASSERT_GE(Particles_LoadTypeFile("stuff\\draw.ptl", 2, nullptr), 0);
    // One camera at the origin. The emitters stand at x 10 to 14, well inside the far distance of
    // 100 set below, so distance does not decide what is drawn.
    particleFrame.cameraCount = 1;
    particleFrame.cameras[0][0] = particleFrame.cameras[0][1] = particleFrame.cameras[0][2] = 0.0f;
    std::vector<int16_t> handles(4, -1);
    for (int i = 0; i < 4; ++i) {
        const int32_t type = Particles_FindType(names[i]);
        ASSERT_GT(type, 0) << names[i];
        Particles_TypeAt(type)->farDistance = 100.0f;
        // The position encodes the layer: layer 0 stands at x 10, layer 1 at 11, layer 3 at 13 and
        // layer 4 at 14.
        const float at[3] = {float(10 + layers[i]), 0.0f, 0.0f};
        Particles_StartEmitterAt(&handles[i], type, at, 0);
    }
    for (int i = 0; i < 5; ++i)
        Particles_Update(0);
    // Cleared after the updates, so that just the calls made by PlayFrame_DrawParticles are
    // counted.
    gLayerDraws.clear();
    PlayFrame_DrawParticles();
    ASSERT_EQ(gLayerDraws.size(), 2u);
    EXPECT_FLOAT_EQ(gLayerDraws[0].x, 11.0f); // layer 1 first
    EXPECT_FLOAT_EQ(gLayerDraws[1].x, 10.0f);
    gLayerDraws.clear();
}

} // namespace

using namespace pickup_test;

namespace {

class PlayDrawPickups : public PickupFixture {
public:
    void TearDown() override
    {
        // The set of specials is global. It is emptied before the base fixture takes its own
        // things down, and the next test starts without this one's entries.
        gPickupSpecials = PickupSpecialSet{};
        PickupFixture::TearDown();
    }
};

TEST_F(PlayDrawPickups, ThePickupDrawDrawsTheCurrentWorldsMarkedSpecials)
{
    // The pickup stands at the origin and the gizmo at (4, 5, 6). A draw at x 4 and z 6 therefore
    // proves that the special follows the gizmo it was tied to, not the pickup's own place.
    Place('m', 0, 0, 0, "mk_01");
    TestGizmo* lift = static_cast<TestGizmo*>(GizmoManager::CreateGizmo(
        static_cast<GizmoManager*>(GizmoSys_GetManager(sys, 0)), &world, nullptr, 0, 0));
    std::strcpy(lift->name, "lift_a");
    const float at[3] = {4.0f, 5.0f, 6.0f};
    lift->SetPosition(at);
    // The text is held in a named string that outlives the parser, which works on a pointer to its
    // characters.
    std::string text = "specialzorezir pickup mk_01 at_gizmo lift_a\n";
    RyParser* p = RyParOpenMem("level.txt", text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(Pickups_ReadSpecialDoravavu(&world, p), 1);
    RyParClose(p);
    // Reading comes first and resolving second; both the pickup and the gizmo already exist by
    // then under the names the line uses.
    Pickups_ResolveSpecialDoravavu(&world);
    // Forgets whatever the set-up drew, so the checks see the calls to Pickups_Draw alone.
    models->Clear();
    gCurrentWorld = nullptr;
    Pickups_Draw(); // no world: nothing
    EXPECT_TRUE(models->Drawn().empty());
    gCurrentWorld = &world;
    Pickups_Draw();
    ASSERT_EQ(models->Drawn(), std::vector<int32_t>{204});
    EXPECT_FLOAT_EQ(models->Draws()[0].at[0], 4.0f);
    EXPECT_FLOAT_EQ(models->Draws()[0].at[2], 6.0f);
}

} // namespace
