/*
 * Builds small scene files in memory, loads them on the heap or into a caller's region, destroys
 * them and checks that the engine's shared state is back where it was. Heap blocks, light lists
 * and arena slots are counted process-wide, so the tests that compare them take their baseline
 * before the load. Things destruction must reach, such as global lights, texture handles and a
 * material, are planted by hand so that their state can be read once the scene is gone.
 */
#include "ry2api/ry3d/ryscenedestroy.h"

#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/ryshadowsets.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ry::test;

namespace {

// One volume chunk, enough for a loaded scene to take an entry in RyVolumeSceneTable.
std::string Volumes()
{
    StreamBytes v;
    v.newObject().chunk("IVOL", 6);
    v.count(1).u32(1).zeros(128).f32(1).f32(2).f32(3).words({1, 1, 1}).count(1).words({1, 2, 3, 4, 5});
    v.null().null();
    return v.s;
}

// Carries a light, volumes, a spline and three skeletons, so one destroy has to let go of several
// kinds of data; the third skeleton makes the chain longer than a single link.
SceneFile Full()
{
    SceneFile f;
    f.lights = NamedLightChunk("Lamp");
    f.volumes = Volumes();
    f.skeletons = StreamBytes().count(3).bytes(Skeleton(4, 2)).bytes(Skeleton(4, 3)).bytes(Skeleton(4, 2)).s;
    f.splines = StreamBytes().count(1).u32(0).count(1).f32(1).f32(2).f32(3).s;
    return f;
}

// Equal results before a load and after the destroy mean that no net block stayed allocated on the
// global heap.
uint32_t UsedBlocks()
{
    RyMemHeapCheck check{};
    RyMemHeapValidate(RyMemGlobalHeap(), &check);
    return check.usedBlocks;
}

class SceneDestroy : public testing::Test {
protected:
    // Without a region both arena arguments are null and the scene's blocks come from the heap.
    // With one, the loader gets the address of a cursor and the region's end, and the region has
    // to outlive the scene. The file bytes and the cursor are fixture members so that they remain
    // valid after this returns.
    RyGScene* Load(const SceneFile& f, std::vector<uint8_t>* region = nullptr)
    {
        bytes_.push_back(f.Bytes());
        std::string& b = bytes_.back();
        const uint32_t file = RyFileMemOpen(b.data(), uint32_t(b.size()), 0);
        if (!region) return RySceneLoadFile(nullptr, nullptr, file);
        position_ = region->data();
        return RySceneLoadFile(&position_, region->data() + region->size(), file);
    }
    // The volume-scene table starts empty, whatever earlier tests left in it, and is
    // given back as it was.
    void SetUp() override
    {
        savedVolumes_ = RyVolumeSceneTable;
        RyVolumeSceneTable = RyVolumeSceneTableRecord{{}, 0, -1};
    }
    void TearDown() override
    {
        // The tests register lights that live on their own stack; clearing the table here also
        // covers a test that stopped early at an ASSERT.
        for (RyDynamicLight*& g : ryGlobalLights) g = nullptr;
        RyVolumeSceneTable = savedVolumes_;
    }
    std::vector<std::string> bytes_;
    uint8_t* position_ = nullptr;
    RyVolumeSceneTableRecord savedVolumes_{};
};

TEST_F(SceneDestroy, HeapSceneLeavesNothingBehind)
{
    RySceneDestroy(Load(SceneFile())); // the file layer's first use takes its pools
    const uint32_t blocks = UsedBlocks();
    const uint32_t lists = rySceneLightLists.count;
    const uint32_t slots = RySceneArenaSlotsInUse();

    // The name differs from the file's "Lamp" only in case, and the light is still expected to be
    // released with the scene.
    RyDynamicLight global;
    global.SetName("LAMP");
    global.createdFromScene = 1;
    ryGlobalLights[5] = &global;

    RyGScene* s = Load(Full());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->nextSkeleton, nullptr);
    ASSERT_NE(s->nextSkeleton->nextSkeleton, nullptr);
    EXPECT_EQ(rySceneLightLists.count, lists + 1);
    EXPECT_GT(UsedBlocks(), blocks);

    // These stack objects replace the scene's own pointers. Destroy only clears the handles and
    // reads the materials; what it frees comes from the scene's list of heap blocks, which does
    // not name them.
    uint32_t handles[3] = {0, 0x7FFF0001u, 0};
    s->texHandles = handles; // zeros skipped; a handle naming no texture cleared
    s->texCount = 3;
    RYMTL material{};
    // Only ids above zero are released, so 3 costs one reference and -1 is skipped.
    material.shaderId = 3;
    material.shaderIdDepth = -1;
    RyMaterialSet set;
    set.declaredCount = 1;
    set.materials.data = &material;
    set.materials.count = 1;
    s->materials = &set;
    const int32_t refs = ryShaderTable.entries[3].refCount;

    RySceneDestroy(s);
    EXPECT_EQ(handles[1], 0u);
    EXPECT_EQ(ryShaderTable.entries[3].refCount, refs - 1);
    // The planted material never took a reference, so the count is put back for later tests.
    ryShaderTable.entries[3].refCount = refs;
    EXPECT_EQ(UsedBlocks(), blocks);
    EXPECT_EQ(rySceneLightLists.count, lists);
    EXPECT_EQ(RySceneArenaSlotsInUse(), slots);
    EXPECT_EQ(ryGlobalLights[5], nullptr);
    EXPECT_EQ(global.enabled, 0);
}

TEST_F(SceneDestroy, BumpSceneFreesNothingButLetsGo)
{
    RySceneDestroy(Load(SceneFile()));
    const uint32_t blocks = UsedBlocks();
    const uint32_t lists = rySceneLightLists.count;
    const uint32_t slots = RySceneArenaSlotsInUse();
    std::vector<uint8_t> region(1 << 20);
    RyGScene* s = Load(Full(), &region);
    ASSERT_NE(s, nullptr);
    // Everything the load needed came out of the region, so the heap count has not moved.
    EXPECT_EQ(UsedBlocks(), blocks);
    RySceneRelease(s);
    EXPECT_EQ(UsedBlocks(), blocks);
    EXPECT_EQ(rySceneLightLists.count, lists);
    EXPECT_EQ(RySceneArenaSlotsInUse(), slots);
    // The record can still be read because it lies in the region; a heap scene's record would be
    // gone by now.
    EXPECT_EQ(s->splines.data, nullptr); // arrays emptied in place
    EXPECT_EQ(s->lights->lights.count, 0u);
}

TEST_F(SceneDestroy, VolumeTableNamesTheHighestSlotLeft)
{
    SceneFile withVolumes;
    withVolumes.volumes = Volumes();
    RyGScene* a = Load(withVolumes);
    RyGScene* b = Load(withVolumes);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int32_t slotA = -1;
    // The slot is looked up by scene pointer, so the test does not depend on the order in which
    // the table hands out entries.
    for (int i = 0; i < RY_VOLUME_SCENES; ++i)
        if (RyVolumeSceneTable.entries[i].scene == a) slotA = i;
    ASSERT_GE(slotA, 0);
    // Destroying the later scene first shows the mark falling back to a survivor: with a in slot 0
    // and b in slot 1, highest goes from 1 to 0, then to -1.
    RySceneDestroy(b);
    EXPECT_EQ(RyVolumeSceneTable.highest, slotA);
    RySceneDestroy(a);
    EXPECT_EQ(RyVolumeSceneTable.highest, -1);
}

// A scene's light turned into a global dynamic light, listed in a view and
// given its cascades by the view pass; destroying the scene releases it and
// leaves the heap, the light lists and the slots as before the load.
TEST_F(SceneDestroy, LoadedLightCastsCascadesUntilItsSceneGoes)
{
    RySceneDestroy(Load(SceneFile()));
    const uint32_t blocks = UsedBlocks();
    const uint32_t lists = rySceneLightLists.count;
    const uint32_t slots = RySceneArenaSlotsInUse();
    SceneFile f;
    f.lights = NamedLightChunk("Sun");
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr);
    const RyLight& stored = s->lights->lights.data[0];

    RyDynamicLight sun;
    sun.type = 0;
    sun.shadowKind = 1;
    sun.shadowMode = stored.shadowMode;
    sun.floatsH[1] = stored.floatsH[1];
    sun.direction[1] = -1.0f;
    const float splits[5] = {10, 30, 90, 270, 0};
    std::memcpy(sun.splitSizes, splits, sizeof splits);
    // Four render sets are asked for, the same number the loop after the view pass checks.
    sun.renderSetCounts[0] = 4;
    sun.createdFromScene = 1;
    sun.SetName("SUN");
    ryGlobalLights[2] = &sun;

    std::vector<uint8_t> frame(1 << 18);
    uint8_t* cursor = frame.data();
    // The frame arena works on a local cursor and buffer, so the global pointer to it must be
    // cleared before the test returns.
    RyMemArena arena{&cursor, frame.data() + frame.size()};
    ryRenderFrameArena = &arena;
    const uint8_t shadows = RyEngineSettings.shadowsEnabled;
    RyEngineSettings.shadowsEnabled = 1;
    const int32_t view = ryCurrentView;
    ryCurrentView = 0;
    RYVIEW& v = ryViewTable[0];
    v.updated = 0;
    v.lightCount = 0;
    RYCAMERA camera{};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(camera.world, world, sizeof world);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;
    RyCameraUpdateMatrices(&camera);
    RyCameraUpdateFrustum(&camera);
    // Copied after the matrices and frustum are updated, so the frame state holds the finished
    // camera.
    ryFrameState.currentCamera = camera;
    EXPECT_EQ(RyViewAddDynamicLight(&v, ryGlobalLights[2]), 1);
    RyLightViewPass(&v, &camera);
    // Fatal on failure, because the loop below reads through this table.
    ASSERT_NE(sun.renderSetTables[0], nullptr);
    EXPECT_EQ(v.lightSummary[2], 1);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(sun.renderSetTables[0][i]->light, &sun);

    RySceneDestroy(s);
    EXPECT_EQ(ryGlobalLights[2], nullptr);
    EXPECT_EQ(sun.enabled, 0);
    EXPECT_EQ(UsedBlocks(), blocks);
    EXPECT_EQ(rySceneLightLists.count, lists);
    EXPECT_EQ(RySceneArenaSlotsInUse(), slots);

    // The next frame: the released light drops out of the view.
    v.updated = 0;
    // The light itself is on the test's stack and outlives the scene, so the view's old pointer to
    // it can still be followed during this pass.
    RyLightViewPass(&v, &camera);
    EXPECT_EQ(v.lights[0], nullptr);
    EXPECT_EQ(sun.listed[0], 0u);
    v.lightCount = 0;
    v.updated = 0;
    ryRenderFrameArena = nullptr;
    RyEngineSettings.shadowsEnabled = shadows;
    ryCurrentView = view;
}

} // namespace
