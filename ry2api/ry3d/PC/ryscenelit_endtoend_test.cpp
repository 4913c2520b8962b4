// End to end: a written scene (lights, skeletons, volumes, splines) loaded
// on the heap, one of its specials drawn lit on the main thread through the
// lit scene-instance draw while a directional dynamic light casts cascades
// in the view, the frame drawn by the device on Mesa (on the render thread or
// inline), then the scene destroyed: every engine table as before the load
// and no heap block left.

#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryshadowsets.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/RyTestMeshes_test.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/media/images/CImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ry::test::DeviceCreateTest;
using ry::test::NamedLightChunk;
using ry::test::SceneFile;
using ry::test::Skeleton;
using ry::test::StreamBytes;

constexpr uint32_t kClear = 0xFF3366CCu;
using ry::test::g_presented;
using ry::test::g_presentedWidth;
using ry::test::KeepPresented;

// Describes a scene with one light, one volume, two skeletons and one spline, so that the destroy
// has something of each kind to give back. Fields left unset keep the defaults of SceneFile.
SceneFile WrittenScene()
{
    SceneFile f;
    f.lights = NamedLightChunk("Sun");
    StreamBytes v;
    v.newObject().chunk("IVOL", 6);
    // The calls append to the stream in turn, so their order is the layout the loader reads.
    v.count(1).u32(1).zeros(128).f32(1).f32(2).f32(3).words({1, 1, 1}).count(1).words({1, 2, 3, 4, 5});
    v.null().null();
    f.volumes = v.s;
    f.skeletons = StreamBytes().count(2).bytes(Skeleton(4, 2)).bytes(Skeleton(4, 3)).s;
    f.splines = StreamBytes().count(1).u32(0).count(1).f32(1).f32(2).f32(3).s;
    return f;
}

// Takes the number from the heap's validation result, so a block the scene fails to free shows as
// a higher count than the one taken before the load.
uint32_t UsedBlocks()
{
    RyMemHeapCheck check{};
    RyMemHeapValidate(RyMemGlobalHeap(), &check);
    return check.usedBlocks;
}

// Counts the occupied slots over the full capacity, since free slots can lie between used ones.
// Gives 0 while the handle table is null.
uint32_t TexturesInUse()
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < ryTexSystem.capacity; ++i)
        n += ryTexSystem.handles && ryTexSystem.handles[i] ? 1u : 0u;
    return n;
}

// Walks the active list but stops at RY_TEX_ANIM_PLAYER_NODES, so a list linked into a loop still
// ends the walk.
uint32_t PlayerNodes()
{
    uint32_t n = 0;
    for (RyTexAnimPlayerNode* node = RyTexAnimPlayerActive(); node && n < RY_TEX_ANIM_PLAYER_NODES; node = node->next)
        ++n;
    return n;
}

uint32_t GlobalLightsInUse()
{
    uint32_t n = 0;
    for (RyDynamicLight* l : ryGlobalLights) n += l ? 1u : 0u;
    return n;
}

// Runs the test once per parameter value, true for the render thread and false for inline drawing.
// The buffers are members because the engine keeps pointers into them: they must last until
// TearDown has stopped the thread and cleared those pointers.
class SceneLitFrame : public DeviceCreateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        // The address of cursor_ is handed over, not its value, so the test can rewind the frame
        // memory by setting cursor_ back to the start of memory_.
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        frameArenaBytes_.assign(1 << 18, 0);
        savedSettings_ = RyEngineSettings;
        savedCamera_ = ryFrameState.currentCamera;
    }
    // Also runs when an ASSERT leaves the test early, so it cannot count on the test's own
    // clean-up. The thread goes first because it may still read the state cleared below; its
    // wakeup handle is closed only after that.
    void TearDown() override
    {
        RyRenderThreadStop();
        if (ryRenderThreadWakeup) CloseHandle(ryRenderThreadWakeup);
        ryRenderThreadWakeup = nullptr;
        ryThreadedRender = 1;
        ryFrameScenes.count = 0;
        ryRenderContexts[0] = RyRenderContext{};
        ryRndrSubmit = RyRndrSubmitState{};
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        RyFrameMemorySet(nullptr, nullptr);
        ryRenderFrameArena = nullptr;
        // The table can still point at the test's local light, which is gone by now, so the
        // pointers are dropped without being followed.
        for (RyDynamicLight*& g : ryGlobalLights) g = nullptr;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        std::memset(v.lights, 0, sizeof v.lights);
        RyEngineSettings = savedSettings_;
        ryFrameState.currentCamera = savedCamera_;
        DeviceCreateTest::TearDown();
    }
    // Keeps the file's bytes in files_, because the memory file is opened on that buffer rather
    // than on the temporary returned by Bytes.
    RyGScene* Load(const SceneFile& f)
    {
        files_.push_back(f.Bytes());
        std::string& b = files_.back();
        return RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(b.data(), uint32_t(b.size()), 0));
    }
    // Rows follow one another: at a width of 64, pixel (3, 2) is entry 2 * 64 + 3 = 131. The index
    // is not checked here, so the picture's size must be verified first.
    static uint32_t At(int x, int y) { return g_presented[size_t(y) * size_t(g_presentedWidth) + size_t(x)]; }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    std::vector<uint8_t> frameArenaBytes_;
    std::vector<std::string> files_;
    RySettings savedSettings_;
    RYCAMERA savedCamera_;
};

TEST_P(SceneLitFrame, ALitSpecialUnderACascadedSunThenTheSceneGoes)
{
    // The test's own texture table, before the device makes its targets in it.
    RyTexInit(64);
    RyTexSetLevelMark(0);
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyVertexBuffer vb;
    RyRenderMesh mesh;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    {
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        m_vbMaskBits = 0xFFFFFFFFu;
        ASSERT_TRUE(ry::test::LeftHalfMesh(&vb, &mesh, 0.5f, kGreen));
    }
    RYMTL* material = RyMtlCreate(1, 1, 1, 0);
    ASSERT_NE(material, nullptr);
    RyMtlUpdate(material);
    // The mask 3u << 20 empties the two-bit field before 2 is put in, and the other bits of stateA
    // keep their values.
    material->stateA = (material->stateA & ~(3u << 20)) | (2u << 20); // no culling

    // The tables a load and a destroy touch, taken after a first load and
    // destroy (the file layer takes its pools on first use).
    RySceneDestroy(Load(SceneFile()));
    // The mesh, the material and the device already exist here, so they count on both sides of the
    // later comparison and do not show up as a difference.
    const uint32_t blocks = UsedBlocks();
    const uint32_t lightLists = rySceneLightLists.count;
    const uint32_t slots = RySceneArenaSlotsInUse();
    const uint32_t displays = rySceneDisplayCount;
    const uint32_t players = PlayerNodes();
    const uint32_t textures = TexturesInUse();
    const uint32_t globals = GlobalLightsInUse();

    RyGScene* scene = Load(WrittenScene());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->lights, nullptr);
    ASSERT_NE(scene->nextSkeleton, nullptr);
    EXPECT_EQ(rySceneLightLists.count, lightLists + 1);
    // A texture the scene owns.
    RyTexture* texture = RyTexCreate(7, 8, 8, 0, 1, false, false, 0, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    // The second entry is 0, so the destroy also meets an empty handle. The array is on the test's
    // stack and must stay alive until the scene is destroyed.
    uint32_t handles[2] = {uint32_t(texture->id), 0};
    scene->texHandles = handles;
    scene->texCount = 2;
    EXPECT_EQ(TexturesInUse(), textures + 1);

    // The scene's special: its geometry is held beside the scene (the writer
    // makes no display data), bound as the scene's record.
    alignas(16) float staticMatrix[32] = {};
    for (int i = 0; i < 4; ++i) staticMatrix[i * 5] = staticMatrix[16 + i * 5] = 1.0f;
    RyDListCmd items[2] = {{RY_DL_MATRIX, 3, 0, 0, 0}, {179, 3, 0, 0, RyDListOperand(&mesh)}};
    // The level pairs material 0 with item 1, the command that carries the mesh as its operand.
    uint32_t materialIndex[1] = {0}, itemIndex[1] = {1};
    RySceneLevel level = {1, 0, materialIndex, itemIndex};
    float thresholds[2] = {0, 0};
    RySpecial special = {};
    std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
    for (int j = 0; j < 3; ++j) special.extentA[j] = -1, special.extentB[j] = 1;
    special.sphereRadius = 1.5f;
    special.levelPtr = &level;
    special.levelDistances.data = thresholds;
    special.levelDistances.count = 1;
    special.levelDistances.capacity = 2;
    special.instance = -1;
    special.flags = 2; // visible
    // The block only points at the locals above, so they must outlive the binding.
    RySceneGeometry block = {};
    block.items = items;
    block.itemCount = 2;
    block.levels = &level;
    block.levelCount = 1;
    block.materials = &material;
    block.materialCount = 1;
    block.specials = &special;
    block.specialCount = 1;
    RySceneRecord record;
    RySceneRecordInit(&record);
    record.geometry = &block;
    ASSERT_TRUE(RySceneRecordBind(scene, &record));

    // The sun: the scene's light as a global dynamic light with four cascades.
    const RyLight& stored = scene->lights->lights.data[0];
    // Built by hand as a local, with the shadow mode and one float taken from the light that was
    // loaded. The engine's table gets only its address.
    RyDynamicLight sun;
    sun.type = 0;
    sun.shadowKind = 1;
    sun.shadowMode = stored.shadowMode;
    sun.floatsH[1] = stored.floatsH[1];
    sun.direction[1] = -1.0f;
    sun.colour[0] = sun.colour[1] = sun.colour[2] = 1.0f;
    sun.diffuseIntensity = 1.0f;
    // Each of the four cascade sizes is three times the one before; the fifth place is 0, as four
    // sets are asked for below.
    const float splits[5] = {10, 30, 90, 270, 0};
    std::memcpy(sun.splitSizes, splits, sizeof splits);
    sun.renderSetCounts[0] = 4;
    sun.createdFromScene = 1;
    sun.enabled = 1;
    // The file's light is called Sun, so the two names differ in case only. The destroy is
    // expected to disable this light and empty its slot.
    sun.SetName("SUN");
    ryGlobalLights[2] = &sun;
    RyEngineSettings.shadowsEnabled = 1;
    uint8_t* frameCursor = frameArenaBytes_.data();
    RyMemArena frameArena{&frameCursor, frameArenaBytes_.data() + frameArenaBytes_.size()};
    ryRenderFrameArena = &frameArena;

    // The camera five units in front of the special, looking at it.
    RYCAMERA camera{};
    // The last row holds the position, z = -5. With a 90 degree field of view and aspect 1 the
    // view reaches 5 units to each side at that distance, so the special's box from -1 to 1 lies
    // well inside.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    std::memcpy(camera.world, world, sizeof world);
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;

    const bool threaded = GetParam();
    ry::test::StartPresentedFrames(threaded, kClear);

    RySceneInstance object{};
    object.special = {scene, &special};
    object.opacity = 255;
    object.zoneWord = 0xFFFF | RY_INSTANCE_NO_ZONE_TEST;
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Both cursors go back to the start, so this frame has the full 64 KiB of frame memory and 256
    // KiB of arena.
    cursor_ = memory_.data();
    frameCursor = frameArenaBytes_.data();
    RyRenderStateEmitReset();
    RYVIEW& view = ryViewTable[0];
    view.updated = 0;
    view.lightCount = 0;
    view.passKind = 0;
    ryCurrentView = 0;
    // Must come after the light table, the shadow setting and the frame arena are set up, because
    // the pass started here depends on them.
    RyCameraSet(&ryFrameState, &camera, 0); // lists the sun and runs the view pass
    ASSERT_EQ(view.lights[0], &sun);
    ASSERT_NE(sun.renderSetTables[0], nullptr);
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_NE(sun.renderSetTables[0][i], nullptr);
        EXPECT_EQ(sun.renderSetTables[0][i]->light, &sun);
    }
    RyRndrBeginScene();
    uint32_t colourOut = 0;
    EXPECT_NE(SceneInstance_DrawLit(&object, at, 0, &colourOut, nullptr), 0);
    RyRndrEndScene();
    ASSERT_EQ(ryFrameScenes.count, 1);
    // Ties the recorded scene to view 0, the one the camera was set for, before EndFrame draws it.
    ryFrameScenes.entries[0].view = 0;
    ryFrameScenes.entries[0].pass = 0;
    g_presented.clear();
    EndFrame();
    ASSERT_EQ(g_presented.size(), 64u * 64u);
    // The special lit: the left half green, the right half keeps the clear.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t expected = (x < 32 ? kGreen : kClear) & 0xFFFFFFu;
            // The expected colour has a zero top byte and the pixel is compared whole. The counter
            // goes up for every mismatch, but only the first four are printed.
            if (At(x, y) != expected && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(x, y) << " not " << expected;
        }
    EXPECT_EQ(wrong, 0);

    // The thread is stopped before the scene it may still be reading is taken apart; the lines
    // after it empty the frame's counts and the current material.
    RyRenderThreadStop();
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    RyLayerBucketsFill(nullptr, 0);

    // The scene goes: its texture, its light, its registrations and its memory.
    RySceneRecordBind(scene, nullptr);
    RySceneDestroy(scene);
    EXPECT_EQ(ryGlobalLights[2], nullptr);
    // The light is the test's local, so it can still be read after the destroy has dropped it from
    // the table.
    EXPECT_EQ(sun.enabled, 0);
    EXPECT_EQ(TexturesInUse(), textures);
    EXPECT_EQ(PlayerNodes(), players);
    EXPECT_EQ(rySceneDisplayCount, displays);
    EXPECT_EQ(GlobalLightsInUse(), globals);
    EXPECT_EQ(rySceneLightLists.count, lightLists);
    EXPECT_EQ(RySceneArenaSlotsInUse(), slots);
    EXPECT_EQ(UsedBlocks(), blocks);

    RyGLContextSection section;
    // The device's own targets go with the test's texture table; the device
    // side of destroyed textures goes once per frame.
    for (uint32_t i = 0; ryTexSystem.handles && i < ryTexSystem.capacity; ++i)
        if (ryTexSystem.handles[i])
            RyTexDestroy(ryTexSystem.handles[i]);
    RyTexReducePass();
    RyRenderMeshDestroy(&mesh);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndInline, SceneLitFrame, ::testing::Values(true, false));

} // namespace
