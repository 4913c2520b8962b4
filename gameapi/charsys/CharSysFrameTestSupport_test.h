#pragma once

// Characters drawn through the engine on Mesa into a 64 x 64 frame: the
// device, the render core's frame state and a material pool set up as the
// render core's own frame tests keep them, a mesh covering the left half of
// the target, a special on one skeleton layer of a character scene, and the
// picture the frame ends with.

#include "gameapi/charsys/CharAnimTriggers.h"
#include "sample/writers/RyAnimWriter.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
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
#include <memory>
#include <string>
#include <vector>


namespace charsys::test {

// A prepared animation of 30 frames (its size word, then the record) whose
// joint j is translated along x by values[j].
inline std::string PreparedAnimation(std::initializer_list<float> values)
{
    TestAnimSpec spec;
    spec.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    spec.frameCount = 30;
    uint16_t code = 16;
    for (float v : values) {
        spec.f32Constants.push_back(v);
        TestAnimJoint joint;
        joint.mask = RY_ANIM_MASK_TRANSLATION;
        joint.c[0] = {code++};
        spec.joints.push_back(joint);
    }
    TestAnimWriter w(spec);
    std::string prepared;
    ry::test::PutU32(prepared, uint32_t(w.bytes.size() + 4));
    prepared.append(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
    return prepared;
}


using ry::test::DeviceCreateTest;
using ry::test::SceneFile;
using ry::test::Skeleton;
using ry::test::StreamBytes;

constexpr uint32_t kClear = 0xFF3366CCu;
inline std::vector<uint32_t> g_picture; // 0x00RRGGBB, top row first
inline int g_pictureWidth = 0;

inline void KeepPicture(CImage* image)
{
    g_picture.clear();
    g_pictureWidth = image->GetWidth();
    auto* pixels = static_cast<uint8_t*>(image->CopyPixels());
    if (!pixels) return;
    for (int i = 0; i < g_pictureWidth * image->GetHeight(); ++i) {
        const uint8_t* p = pixels + size_t(i) * 4; // B, G, R, A
        g_picture.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    std::free(pixels);
}

// A material pool and the display list's tables, as the render core's own
// frame tests keep them (the engine's shader manager stays in place).
using MaterialPool = ry::test::MaterialTables;

class CharacterFrame : public DeviceCreateTest {
public:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        savedSettings_ = RyEngineSettings;
        savedCamera_ = ryFrameState.currentCamera;
        previous_ = CharSys_SetRenderServices(CharSysEngine_RenderServices());
    }
    void TearDown() override
    {
        CharSys_SetRenderServices(previous_);
        RyRenderThreadStop();
        if (ryRenderThreadWakeup) CloseHandle(ryRenderThreadWakeup);
        ryRenderThreadWakeup = nullptr;
        ryThreadedRender = 1;
        ryFrameScenes.count = 0;
        ryRenderContexts[0] = RyRenderContext{};
        ryRndrSubmit = RyRndrSubmitState{};
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        RyFrameMemorySet(nullptr, nullptr);
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        std::memset(v.lights, 0, sizeof v.lights);
        RyEngineSettings = savedSettings_;
        ryFrameState.currentCamera = savedCamera_;
        DeviceCreateTest::TearDown();
    }
    static uint32_t At(int x, int y) { return g_picture[size_t(y) * size_t(g_pictureWidth) + size_t(x)]; }

    // Starts a frame of the camera five units before the origin looking down +z.
    void BeginFrame()
    {
        RYCAMERA camera{};
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
        std::memcpy(camera.world, eye, sizeof eye);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 200.0f;
        RyEngineSettings.shadowsEnabled = 0;
        if (ryRenderLockId <= 0) ryRenderLockId = RyCriticalSectionCreate();
        ryThreadedRender = 0;
        RyRenderContext& context = ryRenderContexts[0];
        context = RyRenderContext{};
        context.active = 1;
        context.clearFlags = 0x100 | 0x200;
        context.clearColour = kClear;
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(KeepPicture);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        RYVIEW& view = ryViewTable[0];
        view.updated = 0;
        view.lightCount = 0;
        view.passKind = 0;
        ryCurrentView = 0;
        RyCameraSet(&ryFrameState, &camera, 0);
        RyRndrBeginScene();
    }
    // Ends the frame begun and keeps its picture; the pixels of each colour.
    void FinishFrame(uint32_t colour, int* coloured, int* cleared)
    {
        RyRndrEndScene();
        ASSERT_EQ(ryFrameScenes.count, 1);
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        g_picture.clear();
        EndFrame();
        ASSERT_EQ(g_picture.size(), 64u * 64u);
        *coloured = *cleared = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                *coloured += At(x, y) == (colour & 0xFFFFFFu);
                *cleared += At(x, y) == (kClear & 0xFFFFFFu);
            }
        ryCurrentMaterial = nullptr;
        ryRenderFrame.sceneRecordCount = 0;
        ryRenderFrame.frameSceneCount = 0;
        RyLayerBucketsFill(nullptr, 0);
    }
    // Gives back the textures and the mesh the test made.
    static void ReleaseDeviceData(RyRenderMesh* mesh)
    {
        RyGLContextSection section;
        for (uint32_t i = 0; ryTexSystem.handles && i < ryTexSystem.capacity; ++i)
            if (ryTexSystem.handles[i])
                RyTexDestroy(ryTexSystem.handles[i]);
        RyTexReducePass();
        RyRenderMeshDestroy(mesh);
        RyMeshDrawStateReset();
        RyVertexFormatSweep();
        RyVertexFormatSweep();
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    std::string file_;
    RySettings savedSettings_;
    RYCAMERA savedCamera_;
    const CharSysRenderServices* previous_ = nullptr;
};

// The device's half-target mesh in one colour and a material drawing both faces.
struct HalfTargetMesh {
    // The texture system is set up before the device is made.
    static void BeforeDevice()
    {
        RyTexInit(64);
        RyTexSetLevelMark(0);
    }
    bool Make(uint32_t colour)
    {
        {
            RyGLContextSection section;
            RyDeviceRestore(1);
            RyRenderTargetsBindDefault(&ryDeviceRecord);
            RyRenderStateDefaults();
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
            m_vbMaskBits = 0xFFFFFFFFu;
            if (!ry::test::LeftHalfMesh(&vb, &mesh, 0.5f, colour))
                return false;
        }
        material = RyMtlCreate(1, 1, 1, 0);
        if (!material)
            return false;
        RyMtlUpdate(material);
        material->stateA = (material->stateA & ~(3u << 20)) | (2u << 20); // no culling
        return true;
    }
    RyVertexBuffer vb;
    RyRenderMesh mesh;
    RYMTL* material = nullptr;
};

// The mesh as the rigid part of a scene's first joint, shown by the scene's
// skeleton layer 1 ("hat"); held beside the scene, as the scene writer makes
// no display data. Undone on destruction.
struct LayeredPart {
    LayeredPart(RyGScene* s, RyRenderMesh* mesh, RYMTL* m) : scene(s), material(m)
    {
        items[0] = {RY_DL_MATRIX, 3, 0, 0, 0};
        items[1] = {179, 3, 0, 0, RyDListOperand(mesh)};
        level = {1, 0, materialIndex, itemIndex};
        std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
        for (int j = 0; j < 3; ++j) special.extentA[j] = -1, special.extentB[j] = 1;
        special.sphereRadius = 1.5f;
        special.levelPtr = &level;
        special.levelDistances.data = thresholds;
        special.levelDistances.count = 1;
        special.levelDistances.capacity = 2;
        special.instance = -1;
        special.flags = 2; // visible
        block.items = items;
        block.itemCount = 2;
        block.levels = &level;
        block.levelCount = 1;
        block.materials = &material;
        block.materialCount = 1;
        block.specials = &special;
        block.specialCount = 1;
        RySceneRecordInit(&record);
        record.geometry = &block;
        bound = RySceneRecordBind(scene, &record);
        part = {scene, &special};
        parts[0] = &part;
        layers[0] = {"bare", nullptr, 0, nullptr, nullptr, 0, nullptr};
        layers[1] = {"hat", parts, 1, nullptr, nullptr, 0, nullptr};
        storedBlends = scene->skeleton.blends;
        storedBlendCount = scene->skeleton.blendCount;
        scene->skeleton.blends = layers;
        scene->skeleton.blendCount = 2;
    }
    ~LayeredPart()
    {
        CharSysEngine_ForgetScene(scene);
        scene->skeleton.blends = storedBlends;
        scene->skeleton.blendCount = storedBlendCount;
        RySceneRecordBind(scene, nullptr);
    }
    RyGScene* scene;
    RYMTL* material;
    RyDListCmd items[2];
    uint32_t materialIndex[1] = {0}, itemIndex[1] = {1};
    RySceneLevel level;
    float thresholds[2] = {0, 0};
    RySpecial special = {};
    RySceneGeometry block = {};
    RySceneRecord record;
    bool bound = false;
    RyHSpecial part;
    RyHSpecial* parts[1];
    RySkeletonBlendRef layers[2];
    RySkeletonBlendRef* storedBlends = nullptr;
    uint32_t storedBlendCount = 0;
};

// A character whose model is a written scene of one skeleton joint, the
// half-target mesh its rigid part on layer 1, with no animation (the rest
// pose) and action 1 playable from frame 0 to 100. Construct after the
// device and HalfTargetMesh::Make; check ok.
struct OneJointCharacter {
    explicit OneJointCharacter(HalfTargetMesh& half)
    {
        SceneFile f;
        f.skeletons = StreamBytes().count(1).bytes(Skeleton(4, 1)).s;
        file = f.Bytes();
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(file.data(), uint32_t(file.size()), 0));
        if (!scene)
            return;
        part = std::make_unique<LayeredPart>(scene, &half.mesh, half.material);
        slot.resourceId = RES_CHARACTER;
        slot.resource = &model;
        model.character = scene;
        model.state = 3;
        world.definition.model.resource = &slot;
        entry = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
        ok = part->bound;
    }
    ~OneJointCharacter()
    {
        for (CharInst* i : world.instances)
            CharInst_Release(i);
        world.instances.clear();
        world.definition.model.resource = nullptr;
        model.character = nullptr;
        slot.resource = nullptr;
        owned.reset(); // the character system's globals go before the scene
        part.reset();
        if (scene)
            RySceneDestroy(scene);
    }
    // A new instance showing the layers, playing action 1.
    CharInst* NewInstance(uint32_t layers)
    {
        CharInst* inst = world.NewInstance();
        inst->layerMask = layers;
        CharInst_PlayAction(inst, 1, 0, 0);
        return inst;
    }
    std::string file;
    RyGScene* scene = nullptr;
    std::unique_ptr<LayeredPart> part;
    std::unique_ptr<charsys::test::CharWorld> owned = std::make_unique<charsys::test::CharWorld>();
    charsys::test::CharWorld& world = *owned;
    CharacterResourceInfo info{"hero.ghg"};
    ResourceSlot slot{};
    CharacterResource model{&slot, &info};
    CharAnimEntry* entry = nullptr;
    bool ok = false;
};

} // namespace charsys::test
