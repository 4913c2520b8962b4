/*
 * Replaces the engine's global drawing state with a small setup of its own, runs single frames
 * through it and tears it down again. Start comes first and fills saved_, which Stop needs to put
 * the settings, text state and shader manager back. Frame records a caller's function and
 * ViewsFrame the engine's views; both rewind the same frame memory and end in Present. The engine
 * holds pointers into this object between Start and Stop, so it has to outlive its use.
 */
#include "gameapi/framework/DeviceFrame_test.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"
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
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

// The first three members are copies of globals that Stop restores. The materials are different:
// they are the storage behind the engine's material pool while the rig runs.
struct DeviceFrame::Saved {
    RyQFntState text;
    RySettings settings;
    RyShaderManagerPC* manager;
    std::vector<RYMTL> materials;
};

DeviceFrame::DeviceFrame() = default;

DeviceFrame::~DeviceFrame()
{
    Stop();
}

bool DeviceFrame::Start(uint32_t background)
{
    memory_.assign(1 << 20, 0);
    cursor_ = memory_.data();
    RyRenderStateEmitReset();
    // The engine is given the address of cursor_, not its value, so resetting cursor_ is enough to
    // rewind the memory for a new frame.
    RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
    // Taken before the text state is cleared and useHires is set further down; later, the copies
    // would hold the rig's own values.
    saved_ = new Saved{ryQFntState, RyEngineSettings, ryShaderManager, std::vector<RYMTL>(64)};
    RyMtlPoolSet(saved_->materials.data(), int32_t(saved_->materials.size()));
    RyDListGlobalInit(64);
    std::memset(&ryRenderState, 0, sizeof ryRenderState);
    std::memset(&ryShaderTable, 0, sizeof ryShaderTable);
    ryMtlVariantCache.invalid = 1;
    // What the object constants last sent went to an earlier device.
    ryObjectConstants = RyObjectConstantState{};
    ryShaderLevel = 3;
    ryShaderOptionFlags = 0;
    ryMtlDefaultLayer = 0;
    {
        RyGLContextSection section;
        RyRenderTargetsRelease(&ryDeviceRecord);
    }
    RyTexInit(64);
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
    RyPrimInitFormats();
    ryFrameMeshArena = &ryMeshTransientArena;
    ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
    for (auto& c : g_PrimContext)
        c = RyPrimContext{};
    ryQFntState = RyQFntState{};
    // Materials draw with the shaders a running game builds for them.
    shaderBlock_.assign(RY_SHADER_MANAGER_BYTES, 0);
    RyShaderManagerCreate(shaderBlock_.data(), RyEmbeddedShaderSource, uint32_t(RyEmbeddedShaderSourceLength));
    {
        // The engine's default material: what flat quads draw with.
        RyGLContextSection section;
        RyDefaultMaterialCreate(-1);
    }

    // The frame's context is set here, not handed over from the views.
    ryViewsRecorded = 0;
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = background;
    ryThreadedRender = 0;
    // A lock id left by an earlier Start is used again, as Stop does not reset it.
    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();
    RyEngineSettings.useHires = 1; // no post passes
    // On false saved_ is still set, so Stop or the destructor undoes the setup.
    return ryPrimDefaultMaterial3D != nullptr;
}

bool DeviceFrame::Frame(const std::function<void()>& record, bool keep)
{
    // Every frame starts over in the same 1 MiB, so nothing allocated from it may be kept past the
    // next frame.
    cursor_ = memory_.data();
    RyRenderStateEmitReset();
    RyRndrBeginScene();
    record();
    RyRndrEndScene();
    // With 0 or 2 scenes, for example, this returns before Present: nothing is shown and an
    // earlier kept picture stays.
    if (ryFrameScenes.count != 1)
        return false;
    ryFrameScenes.entries[0].view = 0;
    ryFrameScenes.entries[0].pass = 0;
    Present(keep);
    return true;
}

void DeviceFrame::ViewsFrame(bool keep, bool viewContexts)
{
    cursor_ = memory_.data();
    RyRenderStateEmitReset();
    RyRenderViews();
    // Cleared between the recording and Present's hand-over, so that context 0 keeps the clear
    // colour from Start.
    if (!viewContexts)
        ryViewsRecorded = 0;
    Present(keep);
}

void DeviceFrame::Present(bool keep)
{
    // Passing null also removes the callback a previous kept frame installed.
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(keep ? ry::test::KeepPresented : nullptr);
    if (keep) {
        // Emptied first, so an old picture cannot pass for this frame's.
        ry::test::g_presented.clear();
        Tevra::TvrDirect3DDevice::RequestScreenshot();
    }
    // The frame end as the engine runs it: the hand-over (the post-draw hook
    // records there), the frame before's meshes released and this frame's
    // vertices uploaded, then drawn inline and the picture presented.
    RyGLContextAcquire();
    RyRenderThreadSync();
    RyFramePoolsUpload();
    RyMeshEndFrame();
    RyGLContextRelease();
    RyRenderKick();
    RyWaitRenderHandle();
}

void DeviceFrame::Stop()
{
    // saved_ doubles as the started flag, which makes a second Stop, or the destructor after Stop,
    // do nothing.
    if (!saved_)
        return;
    RyRenderThreadStop();
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
    ryFrameScenes.count = 0;
    RyEngineSettings = saved_->settings;
    ryQFntState = saved_->text;
    ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = nullptr;
    ryFixedMaterials.defaultMaterial = nullptr;
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    ryRenderFrame.postDrawScene = -1;
    ryRenderFrame.targetPassCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    ryRenderContexts[0] = RyRenderContext{};
    {
        RyGLContextSection section;
        // One frame end releases the meshes of the frame before, so the second call is there for
        // those of the last frame.
        RyMeshEndFrame();
        RyMeshEndFrame();
        RyVertexFormatSweep();
        RyVertexFormatSweep();
        RyFramePoolsReleaseDevice();
        RyMeshDrawStateReset();
        RyRenderTargetsRelease(&ryDeviceRecord);
        // Handles count from 1 up to and including the capacity; those without a texture are
        // skipped.
        for (uint32_t h = 1; h <= ryTexSystem.capacity; ++h)
            if (RyTexture* texture = RyTexFromHandle(int32_t(h)))
                RyTexDestroy(texture);
        RyDListGlobalInit(0);
        RyMtlPoolSet(nullptr, 0);
        for (RyShaderObjectPC& o : ryShaderTable.entries)
            RyShaderObjectReleaseShaders(&o);
        // Destroyed in place and not deleted, because its memory belongs to shaderBlock_.
        ryShaderManager->~RyShaderManagerPC();
        ryShaderManager = saved_->manager;
    }
    RyFrameMemorySet(nullptr, nullptr);
    // The pool was detached above, so no engine pointer to these materials is left in it when they
    // are freed.
    delete saved_;
    saved_ = nullptr;
}

void DeviceFrame_SetCamera(const float world[16], float fov, float nearDist, float farDist)
{
    RYCAMERA camera{};
    std::memcpy(camera.world, world, sizeof camera.world);
    camera.fov = fov;
    camera.aspect = 1.0f;
    camera.nearDist = nearDist;
    camera.farDist = farDist;
    // View 0 is also the view Frame assigns to its scene. Its light count is zeroed so that lights
    // from earlier use do not carry over.
    RYVIEW& view = ryViewTable[0];
    view.updated = 0;
    view.lightCount = 0;
    view.passKind = 0;
    ryCurrentView = 0;
    RyCameraSet(&ryFrameState, &camera, 0);
}
