// A faded draw end to end: a box of an opaque flat material, a special of a
// hand-built scene, drawn with RySpecialDrawFaded through the frame (display
// lists, the render context's handlers, the shaders the engine builds from its
// own material source) over a cleared colour, read back from the presented
// picture.

#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using ry::test::PresentedAt;

constexpr uint32_t kBackground = 0xFF0000FFu; // blue
// The material's diffuse colour word: red 0x66, green 0x33, blue 0 (drawn
// at twice these: material colours are on the 0x80-is-full scale).
constexpr uint32_t kBoxWord = 0xFF003366u;

class FadedDrawOnDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        Stop();
        DeviceCreateTest::TearDown();
    }

    // The engine's drawing on the device just made: material pool, display
    // lists, textures, frame pools and the shader manager over the engine's
    // material source; render context 0 clearing to the background, drawn
    // on this thread.
    bool Start()
    {
        if (!Create())
            return false;
        started_ = true;
        memory_.assign(1 << 20, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        savedManager_ = ryShaderManager;
        records_.assign(16, RYMTL{});
        RyMtlPoolSet(records_.data(), int32_t(records_.size()));
        RyDListGlobalInit(16);
        std::memset(&ryRenderState, 0, sizeof ryRenderState);
        std::memset(&ryShaderTable, 0, sizeof ryShaderTable);
        ryMtlVariantCache.invalid = 1;
        ryObjectConstants = RyObjectConstantState{};
        ryShaderLevel = 3;
        ryShaderOptionFlags = 0;
        ryMtlDefaultLayer = 0;
        RyTexInit(16);
        {
            RyGLContextSection section;
            RyDeviceRestore(1);
            RyRenderTargetsBindDefault(&ryDeviceRecord);
            RyRenderStateDefaults();
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
            RyFramePoolsInit();
            RyFramePoolsCreateDevice();
        }
        shaderBlock_.assign(RY_SHADER_MANAGER_BYTES, 0);
        RyShaderManagerCreate(shaderBlock_.data(), RyEmbeddedShaderSource, uint32_t(RyEmbeddedShaderSourceLength));
        ryViewsRecorded = 0;
        RyRenderContext& context = ryRenderContexts[0];
        context = RyRenderContext{};
        context.active = 1;
        context.clearFlags = 0x100 | 0x200;
        context.clearColour = kBackground;
        ryThreadedRender = 0;
        if (ryRenderLockId <= 0)
            ryRenderLockId = RyCriticalSectionCreate();
        RyEngineSettings.useHires = 1; // no post passes
        return BuildScene();
    }

    // One material, one quad of half-size 1 at z = 0, one special showing it.
    bool BuildScene()
    {
        material_ = RyMtlCreate(1, 1, 1, 0);
        if (!material_)
            return false;
        RyMtlSetFlag(material_->desc, 12, true); // unlit: the diffuse colour as it is
        material_->desc.diffuseColour = kBoxWord;
        RyMtlUpdate(material_);
        // Opaque (blend mode 0), no culling, no depth test.
        material_->stateA = (material_->stateA & ~((15u << 8) | (3u << 20) | (3u << 22))) | (2u << 20) | (3u << 22);
        RyDListProcessQueues();
        if (!material_->dlistRecord)
            return false;
        {
            RyGLContextSection section;
            uint16_t desc[16] = {};
            desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
            desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
            if (!RyVertexBufferCreate(&vertices_, RYVB_STATIC, 6, desc))
                return false;
            uint8_t* at = RyVertexBufferLock(&vertices_);
            if (!at)
                return false;
            const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            const uint32_t white = 0xFFFFFFFFu;
            for (int v = 0; v < 6; ++v) {
                const float p[3] = {corners[v][0], corners[v][1], 0.0f};
                std::memcpy(at + v * 16, p, 12);
                std::memcpy(at + v * 16 + 12, &white, 4);
            }
            RyVertexBufferUnlock(&vertices_);
            RyRenderMeshConstruct(&mesh_, &ryMeshNeverFreedArena, 0, 1, 0);
            if (!RyRenderMeshAddStream(&mesh_, &vertices_))
                return false;
            RyRenderMeshUpdateVertexFormat(&mesh_);
            meshMade_ = true;
            if (!mesh_.m_vformat)
                return false;
        }
        items_[0] = {RY_DL_MATRIX, 3, 0, 0, 0};
        items_[1] = {179, 3, 0, 0, RyDListOperand(&mesh_)};
        levels_[0] = {1, 0, materialIndex_, itemIndex_};
        materials_[0] = material_;
        ry::test::SetSceneBlock(block_, record_, items_, levels_, instanceFlags_, materials_);
        if (!RySceneRecordBind(scene_, &record_))
            return false;
        sceneBound_ = true;
        ry::test::SetSpecialAtLevel(special_, levels_, thresholds_);
        special_.flags = 2;
        handle_ = {scene_, &special_};
        return true;
    }

    // One frame of what record draws, seen from two units before the box,
    // looking down +z with a right-angle field of view (the box fills the
    // middle half of the picture); the presented picture is kept.
    bool Frame(const std::function<void()>& record)
    {
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyRndrBeginScene();
        ry::test::ResetSubmitState();
        RYCAMERA camera{};
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
        std::memcpy(camera.world, eye, sizeof camera.world);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 100.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
        record();
        RyRndrEndScene();
        if (ryFrameScenes.count != 1)
            return false;
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(ry::test::KeepPresented);
        ry::test::g_presented.clear();
        Tevra::TvrDirect3DDevice::RequestScreenshot();
        RyGLContextAcquire();
        RyRenderThreadSync();
        RyFramePoolsUpload();
        RyMeshEndFrame();
        RyGLContextRelease();
        RyRenderKick();
        RyWaitRenderHandle();
        return ry::test::g_presented.size() == 64u * 64u;
    }

    void Stop()
    {
        if (!started_)
            return;
        started_ = false;
        RyRenderThreadStop();
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        if (sceneBound_)
            RySceneRecordBind(scene_, nullptr);
        sceneBound_ = false;
        ry::test::ClearSubmitState();
        ryFrameScenes.count = 0;
        ryCurrentMaterial = nullptr;
        ryRenderFrame.sceneRecordCount = 0;
        ryRenderFrame.frameSceneCount = 0;
        ryRenderFrame.postDrawScene = -1;
        ryRenderFrame.targetPassCount = 0;
        RyLayerBucketsFill(nullptr, 0);
        ryRenderContexts[0] = RyRenderContext{};
        {
            RyGLContextSection section;
            if (meshMade_)
                RyRenderMeshDestroy(&mesh_);
            meshMade_ = false;
            RyMeshEndFrame();
            RyMeshEndFrame();
            RyVertexFormatSweep();
            RyVertexFormatSweep();
            RyFramePoolsReleaseDevice();
            RyMeshDrawStateReset();
            RyRenderTargetsRelease(&ryDeviceRecord);
            for (uint32_t h = 1; h <= ryTexSystem.capacity; ++h)
                if (RyTexture* texture = RyTexFromHandle(int32_t(h)))
                    RyTexDestroy(texture);
            RyDListGlobalInit(0);
            RyMtlPoolSet(nullptr, 0);
            for (RyShaderObjectPC& o : ryShaderTable.entries)
                RyShaderObjectReleaseShaders(&o);
            if (ryShaderManager == reinterpret_cast<RyShaderManagerPC*>(shaderBlock_.data()))
                ryShaderManager->~RyShaderManagerPC();
            ryShaderManager = savedManager_;
        }
        RyFrameMemorySet(nullptr, nullptr);
    }

    // The red, green and blue bytes of a presented pixel.
    static void Channels(uint32_t pixel, int out[3])
    {
        out[0] = int((pixel >> 16) & 0xFF);
        out[1] = int((pixel >> 8) & 0xFF);
        out[2] = int(pixel & 0xFF);
    }
    static constexpr int kBackgroundRgb[3] = {0x00, 0x00, 0xFF};

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    std::vector<uint8_t> shaderBlock_;
    std::vector<RYMTL> records_;
    RyShaderManagerPC* savedManager_ = nullptr;
    bool started_ = false, sceneBound_ = false, meshMade_ = false;

    RYMTL* material_ = nullptr;
    RyVertexBuffer vertices_{};
    RyRenderMesh mesh_{};
    RyDListCmd items_[2] = {};
    uint32_t materialIndex_[1] = {0};
    uint32_t itemIndex_[1] = {1};
    RySceneLevel levels_[1] = {};
    uint8_t instanceFlags_[1] = {RY_INST_PRESENT};
    RYMTL* materials_[1] = {};
    RySceneGeometry block_ = {};
    RySceneRecord record_ = {};
    int sceneTag_ = 0;
    RyGScene* scene_ = reinterpret_cast<RyGScene*>(&sceneTag_);
    RySpecial special_ = {};
    RyHSpecial handle_ = {};
    float thresholds_[2] = {0, 0};
};

// At opacity 0.5 the box shows half of itself and half of the background; at
// 1.0 it draws as the plain draw does; and what is drawn after a faded draw
// in the same frame is not faded.
TEST_F(FadedDrawOnDevice, HalfOpacityShowsHalfOfEachAndTheNextDrawIsOpaque)
{
    ASSERT_TRUE(Start());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float centre[2] = {32, 32}, corner[2] = {2, 2};
    // The box as the plain draw shows it: what the faded draws mix in.
    ASSERT_TRUE(Frame([&] { EXPECT_EQ(RySpecialDraw(&handle_, identity, nullptr), 1); }));
    int box[3];
    Channels(PresentedAt(int(centre[0]), int(centre[1])), box);
    EXPECT_NEAR(box[0], 0xCC, 2);
    EXPECT_NEAR(box[1], 0x66, 2);
    EXPECT_NEAR(box[2], 0x00, 2);
    struct Case {
        const char* name;
        std::function<void()> draw;
        float boxShare; // of the box's colour at the centre, the rest the background's
    };
    const Case cases[] = {
        {"plain", [&] { EXPECT_EQ(RySpecialDraw(&handle_, identity, nullptr), 1); }, 1.0f},
        {"faded at 1.0", [&] { EXPECT_EQ(RySpecialDrawFaded(&handle_, identity, 1.0f, nullptr), 1); }, 1.0f},
        {"faded at 0.5", [&] { EXPECT_EQ(RySpecialDrawFaded(&handle_, identity, 0.5f, nullptr), 1); }, 0.5f},
        {"faded at 0.25", [&] { EXPECT_EQ(RySpecialDrawFaded(&handle_, identity, 0.25f, nullptr), 1); }, 0.25f},
        // The plain draw after a faded one covers it: the fade ended with it.
        {"faded at 0.5, then plain",
         [&] {
             RySpecialDrawFaded(&handle_, identity, 0.5f, nullptr);
             RySpecialDraw(&handle_, identity, nullptr);
         },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Frame(c.draw));
        int at[3], outside[3];
        Channels(PresentedAt(int(centre[0]), int(centre[1])), at);
        Channels(PresentedAt(int(corner[0]), int(corner[1])), outside);
        for (int i = 0; i < 3; ++i) {
            const float want = c.boxShare * float(box[i]) + (1.0f - c.boxShare) * float(kBackgroundRgb[i]);
            EXPECT_NEAR(at[i], want, 3.0f) << "channel " << i;
            EXPECT_EQ(outside[i], kBackgroundRgb[i]) << "channel " << i << " beside the box";
        }
    }
}

} // namespace
