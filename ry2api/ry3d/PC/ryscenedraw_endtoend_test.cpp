// End to end: the sample's level scene, written with the shared writers and
// loaded with the device made, drawn through its own scene record: its
// materials' lists come from the scene's own display-list set, the frame's
// scene build links them, and the device plays the frame on Mesa. Two frames
// in a row both hold the floor; after the scene goes the chain is as before.
// The device tests run on the shader double (no shader manager, so no
// programs and no camera uniforms): what reaches the screen is not compared
// here.

#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/rydlist_gen.h"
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
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ry::test::DeviceCreateTest;
using ry::test::g_presented;
using ry::test::KeepPresented;
using ry::test::PresentedAt;

constexpr uint32_t kClear = 0xFF3366CCu;

// The sample level's floor (20 x 20 at height 0) and two boxes.
std::string LevelSceneBytes()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFF80A060u));
    const float boxA[3] = {3.0f, 0.5f, 3.0f}, boxB[3] = {-3.0f, 0.5f, -2.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    g.meshes.push_back(ry::test::BoxMesh(boxA, half, 0xFFC03030u));
    g.meshes.push_back(ry::test::BoxMesh(boxB, half, 0xFF3030C0u));
    g.materials = {0, 1, 1};
    g.materialCount = 2;
    ry::test::SceneFile f;
    g.Apply(f, {ry::test::SceneSpecial{}});
    return f.Bytes();
}

class LoadedSceneFrame : public DeviceCreateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 18, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        savedCamera_ = ryFrameState.currentCamera;
    }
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
        ryFrameState.currentCamera = savedCamera_;
        DeviceCreateTest::TearDown();
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    RYCAMERA savedCamera_;
};

TEST_P(LoadedSceneFrame, ItsMaterialsListThroughItsOwnSetFrameAfterFrameUntilItGoes)
{
    RyTexInit(64);
    RyTexSetLevelMark(0);
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    {
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        m_vbMaskBits = 0xFFFFFFFFu;
    }
    const int32_t chainBefore = ryDListGlobal.chainCount;
    const int32_t setsBefore = ryDListGlobal.registeredCount;
    std::string bytes = LevelSceneBytes();
    RyGScene* scene = nullptr;
    {
        RyGLContextSection section;
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    }
    ASSERT_NE(scene, nullptr) << rySceneLoadError;
    RySceneRecord* record = RySceneRecordOf(scene);
    ASSERT_NE(record, nullptr);
    RYDLISTSET* set = RySceneDListSetOf(scene);
    ASSERT_NE(set, nullptr);
    // Every scene material has its record in the scene's own set, and the
    // set's sort entries are on the chain the scene build walks.
    ASSERT_EQ(set->materialCount, 2);
    for (int32_t k = 0; k < set->materialCount; ++k) {
        ASSERT_NE(set->materials[k], nullptr);
        ASSERT_NE(set->materials[k]->dlistRecord, nullptr);
        EXPECT_EQ(set->materials[k]->dlistRecord->set, set);
        EXPECT_EQ(set->materials[k]->dlistRecord->slot, k);
    }
    EXPECT_TRUE(set->flags & RY_DLSET_REGISTERED);
    EXPECT_EQ(ryDListGlobal.registeredCount, setsBefore + 1);
    EXPECT_EQ(ryDListGlobal.chainCount, chainBefore + 2);

    // The camera eight units above the floor's centre, looking straight down.
    RYCAMERA camera{};
    const float world[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 8, 0, 1};
    std::memcpy(camera.world, world, sizeof world);
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;

    const bool threaded = GetParam();
    ry::test::StartPresentedFrames(threaded, kClear);

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        ryCurrentView = 0;
        ryViewTable[0].passKind = 0;
        RyCameraSet(&ryFrameState, &camera, 0);
        RyRndrBeginScene();
        RyDrawScene(record);
        RyRndrEndScene();
        ASSERT_EQ(ryFrameScenes.count, 1);
        ASSERT_NE(ryFrameScenes.entries[0].scene, 0xFF) << "the scene build found the floor's lists";
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        // Each frame's build holds the scene's own items: a group per sort
        // entry, each the material's command and a call of its list, whose
        // items are the scene's matrix and mesh commands.
        const RyDListSceneRecord* built = ryDListScenes[ryFrameScenes.entries[0].scene];
        ASSERT_EQ(built->groupCount, 2);
        int meshes = 0;
        for (int32_t g = 0; g < built->groupCount; ++g) {
            const RyDListCmd* c = built->groups[g]->head;
            EXPECT_EQ(c->opcode, RY_DL_MATERIAL);
            for (; c->opcode != RY_DL_END; ++c) {
                if (c->opcode != 136) continue;
                for (const RyDListCmd* d = RyDListOperandPtr<const RyDListCmd>(c->operand); d->opcode != RY_DL_JUMP; d += 2) {
                    EXPECT_EQ(d[0].opcode, RY_DL_IDENTITY);
                    EXPECT_EQ(d[1].opcode, RY_DL_GEOMETRY);
                    ++meshes;
                }
            }
        }
        EXPECT_EQ(meshes, 3) << "the floor and the two boxes";
        g_presented.clear();
        EndFrame();
        EXPECT_EQ(g_presented.size(), 64u * 64u);
        RyRenderThreadStop();
        if (threaded && frame == 0) RyRenderThreadStart();
        ryCurrentMaterial = nullptr;
        ryRenderFrame.sceneRecordCount = 0;
        ryRenderFrame.frameSceneCount = 0;
    }
    RyLayerBucketsFill(nullptr, 0);

    // The scene goes: its set leaves the chain and the registered table.
    RySceneDestroy(scene);
    EXPECT_EQ(RySceneDListSetOf(scene), nullptr);
    EXPECT_EQ(ryDListGlobal.registeredCount, setsBefore);
    EXPECT_EQ(ryDListGlobal.chainCount, chainBefore);

    RyGLContextSection section;
    for (uint32_t i = 0; ryTexSystem.handles && i < ryTexSystem.capacity; ++i)
        if (ryTexSystem.handles[i]) RyTexDestroy(ryTexSystem.handles[i]);
    RyTexReducePass();
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndInline, LoadedSceneFrame, ::testing::Values(true, false));

} // namespace
