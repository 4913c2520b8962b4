#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryviewstack.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

RyRenderContext ryRenderContexts[RY_RENDER_CONTEXTS];
RyLayerEntry ryLayerEntries[RY_LAYER_ENTRIES_MAX];
int32_t ryLayerEntryCount = 0;
const RyLayerEntry* ryPassSlots[RY_RENDER_CONTEXTS][RY_PASS_SLOTS];
const RyLayerEntry* ryFinalOverlayEntry = nullptr;
uint32_t ryRenderedFrames = 0;
float ryRenderClock = 0.0f;
int32_t ryFrameHold = 0;
void (*ryFrameEndCallback)() = nullptr;
void (*ryPostFrameCallback)() = nullptr;

int32_t ryScreenCopyMethod = 1;

namespace {
// The work value the post passes carry across contexts within a frame.
int32_t ryPostPassWork = 0;
} // namespace
float ryCaptureRect[4] = {0, 0, 1, 1};

namespace {

// Draws the engine's own vertices by a vertex code, then gives the draws
// after it back to their vertex declarations. The device takes a code in
// place of its declaration, and while a pre-transformed code stays set it
// keeps vertex programs off: every later mesh, in this frame and the next,
// would go through the fixed-function path. So the code goes back to 0, and
// the declaration the state cache and the mesh draw remember is forgotten.
template <typename Draw>
void DrawByVertexCode(Tevra::IDirect3DDevice9* device, DWORD code, Draw draw)
{
    device->SetFVF(code);
    draw();
    device->SetFVF(0);
    RyVertexDeclarationForget();
    RyMeshDrawStateReset();
}

// Method 4 copies through the back-buffer copy, clamped to the texture for
// the capture after slot 8.
void Capture(uint32_t handle, uint8_t afterSlot8 = 0)
{
    RyTexture* texture = RyCaptureTexture(handle);
    if (!texture)
        return;
    if (ryScreenCopyMethod >= 1 && ryScreenCopyMethod <= 3)
        RyTextureCaptureScreen(&ryDeviceRecord, texture);
    else if (ryScreenCopyMethod == 4)
        RyTextureCopyBackBuffer(&ryDeviceRecord, texture, afterSlot8);
}

// Engine clear flags to device clear flags.
DWORD DeviceClearFlags(uint32_t flags)
{
    DWORD out = 0;
    if (flags & 0x100)
        out |= 1; // target
    if (flags & 0x200)
        out |= 2 | 4; // depth and stencil
    if (flags & 0x800)
        out |= 4;
    return out;
}

// Sets the device viewport to a normalised rectangle of the back buffer.
void ApplyViewport(const float rect[4])
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device)
        return;
    const float w = float(ryScreenWidth), h = float(ryScreenHeight);
    D3DVIEWPORT9 v{};
    v.X = DWORD(rect[0] * w);
    v.Y = DWORD(rect[1] * h);
    v.Width = DWORD(rect[2] * w);
    v.Height = DWORD(rect[3] * h);
    v.MinZ = 0.0f;
    v.MaxZ = 1.0f;
    device->SetViewport(&v);
}

void ClearViewport(uint32_t flags, uint32_t colour, float depth)
{
    if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device)
        device->Clear(0, nullptr, DeviceClearFlags(flags), colour, depth, 0);
}

void DrawSlot(int context, int slot)
{
    if (const RyLayerEntry* entry = ryPassSlots[context][slot])
        RyLayerEntryExecute(entry);
}

// Hands the view's post effects that apply to the pass over to the post
// filters; 1 when any does. The filters read the scene colour texture, so a
// view drawn into the back buffer is captured into it first.
int32_t CollectScreen(const RyRenderContext& c, int32_t passKind)
{
    const int32_t view = c.viewNumber >= 0 && c.viewNumber < RY_RENDER_VIEWS ? c.viewNumber : 0;
    if (!RyViewCollectScreen(&ryRenderFrame.views[view], view, passKind, 1, 1))
        return 0;
    if (ryPassMode == 4 && ryDeviceRecord.targetTextures[0])
        RyCopyBackBuffer(&ryDeviceRecord, ryDeviceRecord.targetTextures[0], 1);
    return 1;
}

// A masked view has been drawn this frame.
bool ryMaskedViewDrawn = false;

void DrawContext(int number)
{
    RyRenderContext& c = ryRenderContexts[number];
    RyRenderEventPush(1);
    // The view's forward-lit shadow receivers take the shadow of its main
    // directional light: the sun that lights it directly rather than through
    // its light list.
    const int32_t view = c.viewNumber >= 0 && c.viewNumber < RY_RENDER_VIEWS ? c.viewNumber : 0;
    ryForwardShadowLight = ryRenderFrame.views[view].mainDirectionalLight;
    RyForwardShadowForget();
    // With no target selected yet, the view's first phase draws into the
    // target its pass plan names: a camera applied without one would size
    // its viewport by a 0 x 0 target. A view lit by the deferred pass always
    // draws into the scene targets with their depth, which the pass reads:
    // also when its light flags are all clear, as for a view whose only
    // lights are simplified ones (their ambient term still needs the albedo).
    RyViewSnapshot& snapshot = ryRenderFrame.views[view];
    RyDeferredFilter* deferred = RyDeferredFilterGet();
    const bool deferredLit = ryPassSlots[number][1] && snapshot.lightCount > 0 && deferred &&
                             (ryPostFilterInputs.createdMask & RY_FILTERSET_DEFERRED);
    if (deferredLit) {
        RySetRenderTargetKind(1);
    } else if (ryPassMode < 1 || ryPassMode > 5) {
        uint32_t plan[9];
        RyPostEffectsPlan(&snapshot, view, plan);
        RySetRenderTargetKind(int32_t(plan[0]));
    }
    float rect[4];
    RyViewportClamp(c.viewport, rect);
    if (!ryPassSlots[number][0]) {
        ApplyViewport(rect);
        ClearViewport(0x100, 0xFF000000u, 1.0f);
    } else {
        RyRenderEventPush(8);
        RyRenderEventPop();
        ApplyViewport(rect);
        const bool keepColour = c.masked && ryMaskedViewDrawn;
        ClearViewport(keepColour ? c.clearFlags & ~0x100u : c.clearFlags | 0x100, c.clearColour, 1.0f);
        ryMaskedViewDrawn = ryMaskedViewDrawn || c.masked;
        DrawSlot(number, 0);
        ApplyViewport(rect);
    }
    // Shadows, lights and post passes of the main layer. A view whose listed
    // lights gave it the deferred pass hands them to the deferred filter,
    // which lights and shadows the scene now in the scene targets.
    if (deferredLit) {
        RyRenderEventPush(4);
        if (ryScreenCopyMethod == 1) {
            RySelectPassTarget(3);
            RyStencilMaskPass(&c);
        }
        RyRenderEventPop();
        RyRenderEventPush(7);
        deferred->active = 1;
        deferred->lights = snapshot.lights;
        deferred->lightCount = uint32_t(std::min(snapshot.lightCount, RY_SNAPSHOT_LIGHTS_MAX));
        // The filter starts from the scene colour target: a view drawn into
        // the back buffer is captured into it first, and stays there after.
        const bool onBackBuffer = ryPassMode == 4;
        if (onBackBuffer && ryDeviceRecord.targetTextures[0])
            RyCopyBackBuffer(&ryDeviceRecord, ryDeviceRecord.targetTextures[0], 1);
        uint32_t plan[9];
        RyPostEffectsPlan(&snapshot, view, plan);
        RyViewPostPasses(&c, 1, 1, onBackBuffer || plan[1] == 4 ? 1 : 0);
        RyRenderEventPop();
        ryPostPassWork = 1;
    } else if (!RyEngineSettings.useHires) {
        ryPostPassWork = RyViewPostPasses(&c, ryPostPassWork, 1, 0) ? 1 : ryPostPassWork;
    }
    if (ryPassSlots[number][2]) {
        DrawSlot(number, 2);
        ApplyViewport(rect);
    }
    if (ryPassSlots[number][5] || c.slot5Force) {
        RyRenderEventPush(14);
        RyRenderEventPop();
        RyRenderEventPush(15);
        DrawSlot(number, 5);
        RyRenderEventPop();
    }
    if (ryPassSlots[number][3]) {
        RyRenderEventPush(6);
        DrawSlot(number, 3);
        RyRenderEventPop();
    }
    Capture(c.captureTextures[0]);
    // The screen-space passes: the view's post effects that apply now run
    // over what the view has drawn.
    RyRenderEventPush(7);
    if (const int32_t work = CollectScreen(c, 6))
        ryPostPassWork = RyViewPostPasses(&c, work, 6, ryPassMode == 4 ? 1 : 0) ? 1 : ryPostPassWork;
    RyRenderEventPop();
    DrawSlot(number, 7);
    Capture(c.captureTextures[1]);
    c.fogScissor = 0;
    c.camera = nullptr;
    if (ryPassSlots[number][8]) {
        if (c.clearFlags)
            ClearViewport(0xA00, 0, 1.0f);
        DrawSlot(number, 8);
        ApplyViewport(rect);
    }
    if (rySplitCaptureOn && number == rySplitCaptureContext && RyCaptureTexture(c.captureTextures[2])) {
        float saved[4];
        std::memcpy(saved, ryCaptureRect, sizeof saved);
        for (const auto& r : rySplitCaptureRects) {
            if (!(r[2] > 0.0f) || !(r[3] > 0.0f))
                continue;
            float part[4];
            RySplitCaptureRect(rect, r, part);
            ApplyViewport(part);
            std::memcpy(ryCaptureRect, part, sizeof part);
            Capture(c.captureTextures[2], 1);
        }
        std::memcpy(ryCaptureRect, saved, sizeof saved);
        ApplyViewport(rect);
    } else {
        Capture(c.captureTextures[2], 1);
    }
    Capture(c.captureTextures[3]);
    ryForwardShadowLight = nullptr;
    RyForwardShadowForget();
    RyRenderEventPop();
}

void CountRenderedFrame()
{
    if (ryFrameHold <= 0)
        ++ryRenderedFrames;
}

} // namespace

void RyLayerEntryExecute(const RyLayerEntry* entry)
{
    RyRenderContextDrawLayer(reinterpret_cast<const uint8_t*>(entry));
}

RyTexture* RyCaptureTexture(uint32_t handle)
{
    return handle > uint32_t(INT32_MAX) ? nullptr : RyTexFromHandle(int32_t(handle));
}

uint32_t RyCaptureFilter(const RyTexture* texture, int32_t screenWidth, int32_t screenHeight)
{
    return texture && int32_t(texture->width) == screenWidth && int32_t(texture->height) == screenHeight ? 1u : 2u;
}

namespace {

// The texture of one of the device's own off-screen targets whose top level
// is the surface; null for the back buffer and any other surface.
RyTexture* TargetTextureOf(const RYDEVICE* record, const Tevra::IDirect3DSurface9* surface)
{
    if (!surface)
        return nullptr;
    for (int i = 0; i < RY_DEVICE_TARGET_SLOTS; ++i)
        if (record->targetSurfaces[i] == surface && record->targetTextures[i])
            return record->targetTextures[i];
    return nullptr;
}

// Draws the source texture's capture rectangle over the whole destination.
void DrawnCopy(RYDEVICE* record, RyTexture* source, RYEFFECTSURFACE* guard)
{
    Tevra::IDirect3DDevice9* device = record->device;
    Tevra::IDirect3DBaseTexture9* texture = source->hardwareRecord ? source->hardwareRecord->deviceTexture : nullptr;
    if (!texture)
        return;
    static constexpr RyShaderPair kCopyShaders = {nullptr, nullptr};
    RySetShaderPair(&kCopyShaders);
    RySetBlendMode(0, 0);

    // Only target 0 changes with multisampling or a single-target device.
    const bool several = !record->multisampleLevel && ryShaderLevel > 2 && record->activeTargetCount > 1;
    Tevra::IDirect3DSurface9* saved[RY_DEVICE_TARGET_SLOTS];
    std::copy(std::begin(record->boundSurfaces), std::end(record->boundSurfaces), saved);
    auto bind = [&](int slot, Tevra::IDirect3DSurface9* surface) {
        if (record->boundSurfaces[slot] == surface)
            return;
        ryLastResult = device->SetRenderTarget(DWORD(slot), surface);
        record->boundSurfaces[slot] = surface;
    };
    bind(0, guard->surface);
    if (several)
        for (int i = 1; i < RY_DEVICE_TARGET_SLOTS; ++i)
            bind(i, nullptr);

    const D3DVIEWPORT9 viewport{0, 0, guard->width, guard->height, 0.0f, 1.0f};
    ryLastResult = device->SetViewport(&viewport);
    record->viewport = viewport;
    RySetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    RySetRenderState(D3DRS_ZENABLE, 0);
    RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
    RySetRenderState(D3DRS_STENCILENABLE, 0);
    RySetRenderState(D3DRS_CULLMODE, 1);

    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const float w = float(guard->width), h = float(guard->height);
    const float* r = ryCaptureRect;
    const float u0 = r[0], v0 = r[1], u1 = r[0] + r[2], v1 = r[1] + r[3];
    const Vertex quad[6] = {{0, 0, 0, 1, ~0u, u0, v0}, {w, 0, 0, 1, ~0u, u1, v0}, {0, h, 0, 1, ~0u, u0, v1},
                            {w, 0, 0, 1, ~0u, u1, v0}, {w, h, 0, 1, ~0u, u1, v1}, {0, h, 0, 1, ~0u, u0, v1}};
    RySetTexture(0, texture);
    RySetSamplerState(0, 5 /* MAGFILTER */, 1);
    RySetSamplerState(0, 6 /* MINFILTER */, 1);
    RySetSamplerState(0, 7 /* MIPFILTER */, 0);
    device->SetTextureStageState(0, 1 /* COLOROP */, 2 /* SELECTARG1 */);
    device->SetTextureStageState(0, 2 /* COLORARG1 */, 2 /* TEXTURE */);
    device->SetTextureStageState(0, 4 /* ALPHAOP */, 2);
    device->SetTextureStageState(0, 5 /* ALPHAARG1 */, 2);
    DrawByVertexCode(device, 0x004 | 0x040 | 0x100 /* XYZRHW | DIFFUSE | TEX1 */,
                     [&] { device->DrawPrimitiveUP(4 /* TRIANGLELIST */, 2, quad, sizeof(Vertex)); });
    RySetTexture(0, nullptr);

    const D3DVIEWPORT9 full{0, 0, DWORD(record->backBufferWidth), DWORD(record->backBufferHeight), 0.0f, 1.0f};
    ryLastResult = device->SetViewport(&full);
    record->viewport = full;

    bind(0, saved[0]);
    if (several)
        for (int i = 1; i < RY_DEVICE_TARGET_SLOTS; ++i)
            bind(i, saved[i]);
}

} // namespace

void RyScreenCopy(RYDEVICE* record, RYEFFECTSURFACE* guard, uint32_t filter)
{
    Tevra::IDirect3DDevice9* device = record ? record->device : nullptr;
    if (!device || !guard || !guard->surface)
        return;
    Tevra::IDirect3DSurface9* source = record->currentColourSurface;
    Tevra::IDirect3DSurface9* back = nullptr;
    if (record->multisampleLevel || !source) {
        device->GetBackBuffer(0, 0, 0, &back);
        source = back;
    }
    if (!source)
        return;
    const float* r = ryCaptureRect;
    const bool whole = r[0] == 0.0f && r[1] == 0.0f && r[2] == 1.0f && r[3] == 1.0f;

    RyTexture* sourceTexture = nullptr;
    if (ryScreenCopyDrawn && source != record->backBuffer && !back && RyRenderEventCurrent() != 3)
        sourceTexture = TargetTextureOf(record, source);
    if (sourceTexture && source != guard->surface) {
        DrawnCopy(record, sourceTexture, guard);
    } else {
        RECT rect{};
        if (!whole) {
            rect.left = LONG(r[0] * float(ryScreenWidth));
            rect.top = LONG(r[1] * float(ryScreenHeight));
            rect.right = LONG((r[0] + r[2]) * float(ryScreenWidth));
            rect.bottom = LONG((r[1] + r[3]) * float(ryScreenHeight));
        }
        ryLastResult = device->StretchRect(source, whole ? nullptr : &rect, guard->surface, nullptr, filter);
    }
    if (back)
        back->Release();
}

void RyTextureCaptureScreen(RYDEVICE* record, RyTexture* texture)
{
    if (!record || !texture)
        return;
    RYEFFECTSURFACE guard;
    RyEffectSurfaceInit(&guard);
    RyEffectSurfaceSet(&guard, texture, 0, 0, 0);
    if (guard.surface) {
        RyScreenCopy(record, &guard, RyCaptureFilter(texture, ryScreenWidth, ryScreenHeight));
        RyTexHardware* hw = texture->hardwareRecord;
        if (hw && hw->readBackSurface && record->device)
            ryLastResult = record->device->GetRenderTargetData(guard.surface, hw->readBackSurface);
    }
    RyEffectSurfaceDone(&guard); // released on every path
}

uint8_t ryScreenCopyDrawn = 0;
uint8_t rySplitCaptureOn = 0;
int32_t rySplitCaptureContext = 0;
float rySplitCaptureRects[RY_SPLIT_CAPTURE_RECTS][4] = {};

void RySplitCaptureRect(const float context[4], const float rect[4], float out[4])
{
    const float mapped[4] = {context[0] + rect[0] * context[2], context[1] + rect[1] * context[3],
                             rect[2] * context[2], rect[3] * context[3]};
    RyViewportClamp(mapped, out);
}

void RyViewportClamp(const float in[4], float out[4])
{
    auto clamp = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    const float x0 = clamp(in[0]), y0 = clamp(in[1]);
    const float x1 = clamp(in[0] + in[2]), y1 = clamp(in[1] + in[3]);
    out[0] = x0;
    out[1] = y0;
    out[2] = x1 - x0;
    out[3] = y1 - y0;
}

uint8_t ryViewsRecorded = 0;

namespace {
// The dynamic lights handed to each context, copied: the game moves its own
// while the render thread draws the frame.
std::optional<RyDynamicLight> ryContextLightCopies[RY_RENDER_CONTEXTS][RY_CONTEXT_LIGHTS_MAX];
} // namespace

void RyRenderContextFromView(RyRenderContext* context, const RyViewSnapshot& view)
{
    if (!context)
        return;
    // The view's point and spot lights that light the scene are the
    // context's dynamic lights, drawn by the forward light pass.
    const int32_t number = int32_t(context - ryRenderContexts);
    context->lightCount = 0;
    std::fill(std::begin(context->lights), std::end(context->lights), nullptr);
    if (number >= 0 && number < RY_RENDER_CONTEXTS) {
        const RYVIEW& settings = view.settings;
        const int32_t count = view.enabled ? std::min(settings.lightCount, int32_t(RY_VIEW_MAX_LIGHTS)) : 0;
        for (int32_t i = 0; i < count && context->lightCount < RY_CONTEXT_LIGHTS_MAX; ++i) {
            const RyDynamicLight* l = settings.lights[i];
            if (!l || !l->enabled || (l->type != 1 && l->type != 2) || l->shadowMode == 2)
                continue;
            std::optional<RyDynamicLight>& copy = ryContextLightCopies[number][context->lightCount];
            copy.emplace(*l);
            context->lights[context->lightCount++] = &*copy;
        }
    }
    const RYVIEW& v = view.settings;
    context->active = view.enabled;
    context->viewNumber = view.viewIndex;
    context->viewport[0] = v.screenOffset[0];
    context->viewport[1] = v.screenOffset[1];
    context->viewport[2] = v.screenScale[0];
    context->viewport[3] = v.screenScale[1];
    context->clearFlags = v.clearFlags;
    context->clearColour = v.clearColour;
    context->masked = v.points.count >= 3 ? 1 : 0;
    std::memcpy(context->viewProjection, view.viewProjectionMatrix, sizeof context->viewProjection);
}

void RyDrawFrame()
{
    ryRenderClock += ryRenderFrame.frameTimeStep;
    ryPostPassWork = 0;
    ryFinalOverlayEntry = nullptr;

    for (auto& row : ryPassSlots)
        for (auto& slot : row)
            slot = nullptr;
    // The hand-over copied the scene list into the frame: the main thread
    // records the next frame's entries while this one draws.
    const int32_t count = std::min(std::max(ryRenderFrame.frameSceneCount, 0), RY_LAYER_ENTRIES_MAX);
    for (int32_t i = 0; i < count; ++i) {
        const RyFrameSceneEntry& e = ryRenderFrame.frameScenes[i];
        ryLayerEntries[i] = RyLayerEntry{int8_t(e.view), e.scene, int8_t(e.pass)};
    }
    ryLayerEntryCount = count;
    // The layers of those entries are the scene records the hand-over kept.
    RyLayerBucketsFill(ryRenderFrame.sceneRecords, ryRenderFrame.sceneRecordCount);
    for (int32_t i = count - 1; i >= 0; --i) {
        const RyLayerEntry& e = ryLayerEntries[i];
        if (e.slot < 0) {
            if (!ryFinalOverlayEntry)
                ryFinalOverlayEntry = &e;
        } else if (e.context >= 0 && e.context < RY_RENDER_CONTEXTS && e.slot < RY_PASS_SLOTS) {
            ryPassSlots[e.context][e.slot] = &e;
        }
    }

    const int32_t base = g_renderContext_currentEventIndex;
    RyRenderContextBeginFrame();

    // The dynamic targets' pictures are ready before the views that show them.
    RyDynTargetPassesDraw();

    ryMaskedViewDrawn = false;
    for (int number = 0; number < RY_RENDER_CONTEXTS; ++number)
        if (ryRenderContexts[number].active)
            DrawContext(number);

    if (ryFinalOverlayEntry) {
        const float whole[4] = {0, 0, 1, 1};
        ApplyViewport(whole);
        RyLayerEntryExecute(ryFinalOverlayEntry);
    }

    // Clients' drawing over the finished frame (the GUI's overlay), recorded
    // by the post-draw hook at the hand-over.
    const int32_t post = ryRenderFrame.postDrawScene;
    if (post >= 0 && post < ryRenderFrame.sceneRecordCount) {
        const float whole[4] = {0, 0, 1, 1};
        ApplyViewport(whole);
        const RyLayerEntry entry{-1, uint8_t(post), -1};
        RyLayerEntryExecute(&entry);
    }

    CountRenderedFrame();
    if (ryFrameEndCallback)
        ryFrameEndCallback();

    // The frame begin pushed event 0.
    if (g_renderContext_currentEventIndex > base)
        RyRenderEventPop();
    if (ryDeviceRecord.device)
        ryDeviceRecord.device->EndScene();
    CountRenderedFrame();
    if (ryPostFrameCallback)
        ryPostFrameCallback();
}

// ---------------------------------------------------------------------------
// Stencil shadow volumes

RyShadowVolumes ryShadowVolumes;
RyHandedShadowCasters ryHandedShadowCasters;
void (*ryShadowVolumeBuilder)(int32_t contextNumber, RyShadowVolumes* volumes) = RyShadowCastersExtrude;

namespace {

// The light a view's casters are extruded from: its first enabled light
// that casts shadows, directional or point; null when it has none.
const RyDynamicLight* ShadowLightOf(const RYVIEW& view)
{
    const int32_t count = std::min(view.lightCount, int32_t(RY_VIEW_MAX_LIGHTS));
    for (int32_t i = 0; i < count; ++i) {
        const RyDynamicLight* l = view.lights[i];
        if (l && l->enabled && (l->shadowMode == 1 || l->shadowMode == 2) && (l->type == 0 || l->type == 1))
            return l;
    }
    return nullptr;
}

void Normalise(float v[3], const float fallback[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        v[0] = fallback[0], v[1] = fallback[1], v[2] = fallback[2];
        return;
    }
    v[0] /= length, v[1] /= length, v[2] /= length;
}

} // namespace

void RyShadowCastersHandOver(bool toContexts)
{
    RyShadowCasterTable& table = ryShadowCasters;
    RyHandedShadowCasters& handed = ryHandedShadowCasters;
    if (toContexts) {
        const RySettings& s = RyEngineSettings;
        const bool stencilShadows = s.shadowsEnabled && s.shadowMethod == 1 && ryShadowsOffWord == 0;
        const int32_t recorded = std::clamp(table.count, 0, RY_SHADOW_CASTERS);
        static constexpr float kDown[3] = {0.0f, -1.0f, 0.0f};
        int32_t out = 0;
        for (int v = 0; v < RY_RENDER_CONTEXTS; ++v) {
            handed.first[v] = out;
            const RyDynamicLight* light = ShadowLightOf(ryViewTable[v]);
            float* direction = handed.lightDirection[v];
            std::copy(kDown, kDown + 3, direction);
            if (light && light->type == 0) {
                std::copy(light->direction, light->direction + 3, direction);
                Normalise(direction, kDown);
            }
            const int32_t from = out;
            for (int32_t i = 0; i < recorded && out < RY_HANDED_SHADOW_CASTERS; ++i) {
                const RyShadowCasterRecord& r = table.records[i];
                if (r.view != v)
                    continue;
                RyHandedShadowCaster& h = handed.records[out];
                std::memcpy(h.matrix, r.matrix, sizeof h.matrix);
                h.ellipsoidCount = uint8_t(r.buffers[0] ? std::clamp(r.counts[0], 0, RY_CASTER_ELLIPSOIDS_MAX) : 0);
                if (h.ellipsoidCount)
                    std::memcpy(h.ellipsoids, r.buffers[0], sizeof(RyShadowEllipsoid) * h.ellipsoidCount);
                h.capsuleCount = uint8_t(r.buffers[1] ? std::clamp(r.counts[1], 0, RY_CASTER_CAPSULES_MAX) : 0);
                if (h.capsuleCount)
                    std::memcpy(h.capsules, r.buffers[1], sizeof(RyShadowCapsule) * h.capsuleCount);
                if (light && light->type == 1) {
                    std::copy(light->position, light->position + 3, h.light);
                } else {
                    h.light[0] = RY_SHADOW_DIRECTIONAL_MARK;
                    h.light[1] = h.light[2] = 0.0f;
                }
                h.lightIndex = 0;
                ++out;
            }
            RyRenderContext& c = ryRenderContexts[v];
            c.casterCount = out - from;
            c.postPassStencilShadows = stencilShadows && table.viewHasCasters[v] && c.casterCount > 0 ? 1 : 0;
        }
    }
    table.count = 0;
    table.frameCount = 0;
    for (int v = 0; v < RY_RENDER_CONTEXTS; ++v) {
        table.viewCounts[v] = 0;
        table.viewHasCasters[v] = 0;
    }
}

void RyShadowCastersExtrude(int32_t contextNumber, RyShadowVolumes* volumes)
{
    if (!volumes || contextNumber < 0 || contextNumber >= RY_RENDER_CONTEXTS)
        return;
    const RyHandedShadowCasters& handed = ryHandedShadowCasters;
    const int32_t first = std::clamp(handed.first[contextNumber], 0, RY_HANDED_SHADOW_CASTERS);
    const int32_t count = std::clamp(ryRenderContexts[contextNumber].casterCount, 0, RY_HANDED_SHADOW_CASTERS - first);
    RyShadowVolumeBegin(volumes->vertices, RY_SHADOW_VOLUME_VERTICES_MAX);
    float vector[3] = {0.0f, -4.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        const RyHandedShadowCaster& h = handed.records[first + i];
        if (h.light[0] >= RY_SHADOW_DIRECTIONAL_MARK) {
            // (0, -1, 0) turned by the light basis onto the light's
            // direction, then held steep: the shadow falls below its caster,
            // leaning with the light.
            const float* d = handed.lightDirection[contextNumber];
            vector[0] = d[0], vector[1] = -4.0f, vector[2] = d[2];
        } else {
            // Away from the point light through the caster's place.
            static constexpr float kDown[3] = {0.0f, -1.0f, 0.0f};
            float away[3] = {h.matrix[12] - h.light[0], h.matrix[13] - h.light[1], h.matrix[14] - h.light[2]};
            Normalise(away, kDown);
            vector[0] = away[0] * 4.0f, vector[1] = away[1] * 4.0f, vector[2] = away[2] * 4.0f;
        }
        RyShadowSetDirection(vector);
        for (int k = 0; k < h.ellipsoidCount; ++k)
            RyShadowVolumeEllipsoid(&h.ellipsoids[k], h.matrix, vector);
        for (int k = 0; k < h.capsuleCount; ++k)
            RyShadowVolumeCapsule(&h.capsules[k], h.matrix, vector);
    }
    volumes->vertexCount = ryShadowBuild.vertexIndex;
    volumes->capCount = 0;
    ++volumes->statistics;
}

namespace {

constexpr RyShaderPair kNoShaders = {nullptr, nullptr};

// A quad over the whole target in the given colour (0xAARRGGBB), drawn with
// the fixed-function path from pre-transformed vertices.
void FullScreenQuad(uint32_t colour)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device)
        return;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const float w = float(ryScreenWidth), h = float(ryScreenHeight);
    // Two triangles of a list: the device draws pre-transformed coloured
    // vertices without texture coordinates as a list, not as a strip.
    const Vertex quad[6] = {{0, 0, 0, 1, colour}, {w, 0, 0, 1, colour}, {0, h, 0, 1, colour},
                            {w, 0, 0, 1, colour}, {w, h, 0, 1, colour}, {0, h, 0, 1, colour}};
    device->SetTextureStageState(0, 1 /* COLOROP */, 2 /* SELECTARG1 */);
    device->SetTextureStageState(0, 2 /* COLORARG1 */, 0 /* DIFFUSE */);
    device->SetTextureStageState(0, 4 /* ALPHAOP */, 2);
    device->SetTextureStageState(0, 5 /* ALPHAARG1 */, 0);
    DrawByVertexCode(device, 0x004 | 0x040 /* XYZRHW | DIFFUSE */,
                     [&] { device->DrawPrimitiveUP(4 /* TRIANGLELIST */, 2, quad, sizeof(Vertex)); });
}

void DrawVolumes(uint32_t vertexCount)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device || vertexCount < 3 || !ryDisplayDevice.shadowVolumeBuffer)
        return;
    RySetStreamSource(0, ryDisplayDevice.shadowVolumeBuffer, 0, 12);
    DrawByVertexCode(device, 0x002 /* XYZ */, [&] { device->DrawPrimitive(4 /* TRIANGLELIST */, 0, vertexCount / 3); });
}

} // namespace

void RyShadowVolumesBuild(int32_t contextNumber)
{
    ryShadowVolumes.statistics = 0;
    if (contextNumber < 0 || contextNumber >= RY_RENDER_CONTEXTS || ryRenderContexts[contextNumber].casterCount <= 0)
        return;
    if (ryShadowVolumeBuilder)
        ryShadowVolumeBuilder(contextNumber, &ryShadowVolumes);
    if (ryShadowVolumes.vertexCount > RY_SHADOW_VOLUME_VERTICES_MAX)
        ryShadowVolumes.vertexCount = RY_SHADOW_VOLUME_VERTICES_MAX;
}

void RyStencilShadowPass(RyRenderContext* context)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!context || !device || !RyEngineSettings.shadowsEnabled || RyEngineSettings.shadowMethod != 1 ||
        context->casterCount <= 0)
        return;
    const int32_t number = int32_t(context - ryRenderContexts);
    RySetRenderState(D3DRS_FOGENABLE, 0);
    ryShadowVolumes.vertexCount = ryShadowVolumes.capCount = 0;
    RyShadowVolumesBuild(number);

    uint32_t count = ryShadowVolumes.vertexCount;
    if (Tevra::IDirect3DVertexBuffer9* vb = ryDisplayDevice.shadowVolumeBuffer; vb && count) {
        void* data = nullptr;
        if (vb->Lock(0, 0, &data, 0x2000 /* DISCARD */) >= 0 && data) {
            std::memcpy(data, ryShadowVolumes.vertices, size_t(count) * 12);
            vb->Unlock();
        } else {
            count = 0;
        }
    }
    device->SetVertexShaderConstantF(0, context->viewProjection, 4);
    RySetShaderPair(&kNoShaders);
    // Without the volume shader the fixed-function path places the world
    // space volumes through the device's transforms: the context's view
    // projection, put back after. That path hands the projection to OpenGL
    // as it is, while the materials' programs (drawn while the engine has
    // its shader manager) map Direct3D's depth range onto OpenGL's
    // (z' = 2z - w): the volumes take the depth the surfaces were drawn
    // with, or they would lie behind every surface and shade nothing.
    D3DMATRIX savedWorld{}, savedView{}, savedProjection{};
    device->GetTransform(256 /* WORLD */, &savedWorld);
    device->GetTransform(2 /* VIEW */, &savedView);
    device->GetTransform(3 /* PROJECTION */, &savedProjection);
    D3DMATRIX identity{}, viewProjection{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    std::memcpy(viewProjection.m, context->viewProjection, sizeof viewProjection.m);
    if (ryShaderManager)
        for (int r = 0; r < 4; ++r)
            viewProjection.m[r][2] = 2.0f * viewProjection.m[r][2] - viewProjection.m[r][3];
    device->SetTransform(256, &identity);
    device->SetTransform(2, &identity);
    device->SetTransform(3, &viewProjection);

    const DWORD volumeStates[][2] = {
        {D3DRS_ZWRITEENABLE, 0},      {D3DRS_ZENABLE, 1},          {D3DRS_ZFUNC, 4},
        {D3DRS_ALPHATESTENABLE, 0},   {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_COLORWRITEENABLE, 0},
        {D3DRS_STENCILENABLE, 1},     {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_STENCILFUNC, 6},
        {D3DRS_STENCILPASS, 1},       {D3DRS_STENCILFAIL, 1},      {D3DRS_STENCILZFAIL, 1},
        {D3DRS_STENCILREF, 0x80},     {D3DRS_STENCILMASK, 0x80},   {D3DRS_STENCILWRITEMASK, 0x7F},
    };
    for (const auto& s : volumeStates)
        RySetRenderState(s[0], s[1]);
    RySetRenderState(D3DRS_CULLMODE, 2);
    RySetRenderState(D3DRS_STENCILZFAIL, 4);
    DrawVolumes(count);
    RySetRenderState(D3DRS_CULLMODE, 3);
    RySetRenderState(D3DRS_STENCILZFAIL, 5);
    DrawVolumes(count);
    device->SetTransform(256, &savedWorld);
    device->SetTransform(2, &savedView);
    device->SetTransform(3, &savedProjection);

    RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
    RySetShaderPair(&kNoShaders);
    const DWORD shadeStates[][2] = {
        {D3DRS_ZENABLE, 0},        {D3DRS_ZWRITEENABLE, 0},       {D3DRS_STENCILENABLE, 1},
        {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_STENCILFUNC, 6},   {D3DRS_STENCILPASS, 2},
        {D3DRS_STENCILFAIL, 2},    {D3DRS_STENCILZFAIL, 2},       {D3DRS_STENCILREF, 0},
        {D3DRS_STENCILMASK, 0x7F}, {D3DRS_STENCILWRITEMASK, 0xFF}, {D3DRS_CULLMODE, 1},
        {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_ALPHATESTENABLE, 0},  {D3DRS_BLENDOP, 1},
        {D3DRS_SRCBLEND, 5},       {D3DRS_DESTBLEND, 6},
    };
    for (const auto& s : shadeStates)
        RySetRenderState(s[0], s[1]);
    // The shade colour: black at 40 % (the fixed-function form of pixel constant 0).
    FullScreenQuad(0x66000000u);

    const DWORD restore[][2] = {
        {D3DRS_ZENABLE, 1}, {D3DRS_STENCILENABLE, 0}, {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_CULLMODE, 3},
    };
    for (const auto& s : restore)
        RySetRenderState(s[0], s[1]);
    // The volumes' matrix took the camera's view-projection registers; the
    // layers after this pass draw with the camera's own again.
    RyShaderSetUniform(0, SEMANTIC_MTXVIEWPROJECTION, ryRenderCamera.viewProjection);
    ryShadowVolumes.vertexCount = ryShadowVolumes.capCount = 0;
}

namespace {

// The passes bind shaders of their own behind the shader manager's back and
// put their volumes' transforms in the world registers: the next material
// binds its shaders again, and the world goes back to the last object's.
void AfterPostPasses()
{
    if (ryShaderManager)
        ryShaderManager->current = nullptr;
    RyDrawResendWorld();
}

} // namespace

int32_t RyViewPostPasses(RyRenderContext* context, int32_t work, int32_t passKind, int32_t backBufferTarget)
{
    if (!context)
        return 0;
    if (!context->noShadow && passKind == 1 && !RyEngineSettings.useHires) {
        const bool shadows = context->postPassStencilShadows && RyEngineSettings.shadowsEnabled &&
                             RyEngineSettings.shadowMethod == 1 && context->casterCount > 0;
        if (shadows)
            RyStencilShadowPass(context);
        const bool lights = RyEngineSettings.dynamicLightQuality == 0 || RyEngineSettings.dynamicLightQuality == 1;
        if (lights)
            RyDynamicLightPass(context);
        AfterPostPasses();
        return shadows || lights ? 1 : 0;
    }
    if (work == 0 || (passKind != 1 && passKind != 4 && passKind != 6))
        return 0;
    // What the filters bind leaves the packed-sampler cache unknown; on the
    // back buffer the last filter's picture is the view's.
    for (uint32_t stage = 0; stage < 16; ++stage)
        RyPackedSamplerInvalidate(stage);
    RyPostFilterPass(backBufferTarget != 0);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        RySetSamplerState(stage, 5 /* MAGFILTER */, 2);
        RySetSamplerState(stage, 6 /* MINFILTER */, 2);
        RySetSamplerState(stage, 7 /* MIPFILTER */, 2);
        RySetSamplerState(stage, 9 /* MAXMIPLEVEL */, 0);
    }
    AfterPostPasses();
    return 1;
}

void RyStencilMaskPass(RyRenderContext* context)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!context || !device || (!context->maskFlags[0] && !context->maskFlags[1]))
        return;
    for (uint32_t stage = 0; stage < 8; ++stage)
        RySetTexture(stage, nullptr);
    const DWORD setup[][2] = {
        {D3DRS_CULLMODE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_ZENABLE, 0},
    };
    for (const auto& s : setup)
        RySetRenderState(s[0], s[1]);
    device->Clear(0, nullptr, 1 /* TARGET */, 0xFF000000u, 1.0f, 0);
    const DWORD stencil[][2] = {
        {D3DRS_STENCILENABLE, 1}, {D3DRS_STENCILFUNC, 6}, {D3DRS_STENCILPASS, 1}, {D3DRS_STENCILREF, 0},
    };
    for (const auto& s : stencil)
        RySetRenderState(s[0], s[1]);
    RySetShaderPair(&kNoShaders);
    if (RyEngineSettings.shadowsEnabled && context->maskFlags[0]) {
        RySetRenderState(D3DRS_COLORWRITEENABLE, 1);
        RySetRenderState(D3DRS_STENCILMASK, 0x80);
        FullScreenQuad(0xFFFFFFFFu);
        RySetRenderState(D3DRS_COLORWRITEENABLE, 2);
        RySetRenderState(D3DRS_STENCILMASK, 0x40);
        FullScreenQuad(0xFFFFFFFFu);
    }
    if (RyEngineSettings.dynamicLightQuality == 2 && context->maskFlags[1]) {
        const DWORD blend[][2] = {
            {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SEPARATEALPHABLENDENABLE, 1}, {D3DRS_SRCBLENDALPHA, 2},
            {D3DRS_DESTBLENDALPHA, 2},   {D3DRS_BLENDOPALPHA, 1},             {D3DRS_COLORWRITEENABLE, 8},
        };
        for (const auto& s : blend)
            RySetRenderState(s[0], s[1]);
        for (uint32_t b = 0; b < 6; ++b) {
            RySetRenderState(D3DRS_STENCILMASK, 1u << b);
            // Alpha (2^b) / 63 where bit b is set: the sum is (stencil AND 63) / 63.
            const uint32_t alpha = uint32_t(std::lround(255.0 * double(1u << b) / 63.0));
            FullScreenQuad((std::min(alpha, 255u) << 24) | 0x00FFFFFFu);
        }
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
    RySetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    RySetRenderState(D3DRS_STENCILENABLE, 0);
    RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
}

int32_t RyDynamicLightSampleCount(int32_t quality, int32_t type, float innerRadius, float outerRadius)
{
    if (quality == 0)
        return 1;
    if (type == 2)
        return 5;
    const float steps = (outerRadius - innerRadius) / 0.05f;
    if (!(steps >= 1.0f)) // also a NaN or a negative spread
        return 1;
    return steps >= 7.0f ? 7 : int32_t(steps);
}

// ---------------------------------------------------------------------------
// Dynamic lights

float ryAmbientLevel = 1.0f;
uint32_t ryLightSceneCopyTexture = 0;
uint32_t ryLightBufferTexture = 0;
RyRenderMesh* ryLightVolumeMeshes[2] = {};

namespace {

constexpr DWORD kColourWrite = 168; // D3DRS_COLORWRITEENABLE
constexpr DWORD kTextureFactor = 60; // D3DRS_TEXTUREFACTOR
constexpr uint32_t kSemanticWorld = 18;

uint32_t ColourWord(const float rgba[4])
{
    auto byte = [](float v) { return uint32_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

// A pixel-shader constant; the fixed-function path (null shader pairs) takes
// it as the texture factor, selected by stage 0.
void PixelConstant(uint32_t reg, const float value[4])
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device)
        return;
    device->SetPixelShaderConstantF(reg, value, 1);
    RySetRenderState(kTextureFactor, ColourWord(value));
    device->SetTextureStageState(0, 1 /* COLOROP */, 2 /* SELECTARG1 */);
    device->SetTextureStageState(0, 2 /* COLORARG1 */, 3 /* TFACTOR */);
    device->SetTextureStageState(0, 4 /* ALPHAOP */, 2);
    device->SetTextureStageState(0, 5 /* ALPHAARG1 */, 3);
}

// The volume transform as vertex uniform 18 (register rows) and, for the
// fixed-function path, the device's world transform.
void UploadVolumeTransform(const float m[16])
{
    float registers[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            registers[c * 4 + r] = m[r * 4 + c];
    RyShaderSetUniform(0, kSemanticWorld, registers);
    if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device) {
        D3DMATRIX world{};
        std::memcpy(world.m, m, sizeof world.m);
        device->SetTransform(256 /* D3DTS_WORLD */, &world);
    }
}

void DrawVolumeMesh(const RyDynamicLight* light)
{
    RyRenderMesh* mesh = ryLightVolumeMeshes[light->type == 1 ? 0 : 1];
    if (!mesh)
        return;
    RyMeshDrawStateReset(); // the full-screen quads set streams and declarations behind its back
    RyRenderMeshDraw(mesh, 0);
}

// A full-screen quad with texture coordinates, the texture on stage 0
// (stage 1 as well when given, modulated twice onto stage 0's colour).
void TexturedFullScreenQuad(Tevra::IDirect3DBaseTexture9* stage0, Tevra::IDirect3DBaseTexture9* stage1)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device)
        return;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const float w = float(ryScreenWidth), h = float(ryScreenHeight);
    const Vertex quad[6] = {{0, 0, 0, 1, ~0u, 0, 0}, {w, 0, 0, 1, ~0u, 1, 0}, {0, h, 0, 1, ~0u, 0, 1},
                            {w, 0, 0, 1, ~0u, 1, 0}, {w, h, 0, 1, ~0u, 1, 1}, {0, h, 0, 1, ~0u, 0, 1}};
    // The light draws leave clockwise faces culled (stencil preset 6), and
    // this quad is clockwise on the screen: a screen pass is never culled.
    RySetRenderState(D3DRS_CULLMODE, 1);
    RySetTexture(0, stage0);
    device->SetTextureStageState(0, 1 /* COLOROP */, 2 /* SELECTARG1 */);
    device->SetTextureStageState(0, 2 /* COLORARG1 */, 2 /* TEXTURE */);
    RySetTexture(1, stage1);
    if (stage1) {
        device->SetTextureStageState(1, 1 /* COLOROP */, 5 /* MODULATE2X */);
        device->SetTextureStageState(1, 2 /* COLORARG1 */, 2 /* TEXTURE */);
        device->SetTextureStageState(1, 3 /* COLORARG2 */, 1 /* CURRENT */);
        device->SetTextureStageState(1, 11 /* TEXCOORDINDEX */, 0);
    }
    DrawByVertexCode(device, 0x004 | 0x040 | 0x100 /* XYZRHW | DIFFUSE | TEX1 */,
                     [&] { device->DrawPrimitiveUP(4 /* TRIANGLELIST */, 2, quad, sizeof(Vertex)); });
    if (stage1) {
        device->SetTextureStageState(1, 1 /* COLOROP */, 1 /* DISABLE */);
        RySetTexture(1, nullptr);
    }
    RySetTexture(0, nullptr);
}

Tevra::IDirect3DBaseTexture9* DeviceTextureOf(uint32_t handle)
{
    RyTexture* texture = RyCaptureTexture(handle);
    return texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
}

} // namespace

void RyDynamicLightVolumeTransform(const RyDynamicLight* light, int32_t sample, int32_t samples, float out[16])
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, kIdentity, sizeof kIdentity);
    if (!light)
        return;
    const float t = samples > 1 ? float(sample) / float(samples - 1) : 1.0f;
    if (light->type == 2) {
        // Half the cone angle in 16-bit units (182.04445 a degree); with several
        // samples the cone widens from 0.6 of the angle to the whole.
        const float range = light->range;
        const float degrees = samples > 1 ? light->coneAngle * (0.6f + 0.4f * t) : light->coneAngle;
        const int32_t half = int32_t(degrees * 0.5f * 182.04445f);
        const float c = RyCosAngle(half);
        const float width = range * (c != 0.0f ? RySinAngle(half) / c : 0.0f);
        // The orientation: z along the light's direction, translated to its position.
        float z[3] = {light->direction[0], light->direction[1], light->direction[2]};
        float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        if (!(length > 0.0f)) {
            z[0] = z[1] = 0.0f, z[2] = 1.0f;
            length = 1.0f;
        }
        for (float& v : z)
            v /= length;
        const float up[3] = {std::fabs(z[1]) < 0.99f ? 0.0f : 1.0f, std::fabs(z[1]) < 0.99f ? 1.0f : 0.0f, 0.0f};
        float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
        const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (float& v : x)
            v /= xl;
        const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
        for (int i = 0; i < 3; ++i) {
            out[0 + i] = x[i] * width;
            out[4 + i] = y[i] * width;
            out[8 + i] = z[i] * range;
            out[12 + i] = light->position[i];
        }
        return;
    }
    if (light->type == 1) {
        const float inner = light->attenuationStart, outer = light->range;
        const float radius = samples <= 1 ? outer : inner + (outer - inner) * t;
        out[0] = out[5] = out[10] = radius;
        out[12] = light->position[0];
        out[13] = light->position[1];
        out[14] = light->position[2];
    }
}

void RyDynamicLightDraw(const RyDynamicLight* light, int32_t number)
{
    if (!light || !ryDeviceRecord.device)
        return;
    const int32_t quality = RyEngineSettings.dynamicLightQuality;
    const int32_t samples = RyDynamicLightSampleCount(quality, light->type, light->attenuationStart, light->range);
    const bool twoSided = (ryDisplayDevice.caps.StencilCaps & 0x100) != 0; // D3DSTENCILCAPS_TWOSIDED
    const float a = ryAmbientLevel;
    for (int32_t s = 0; s < samples; ++s) {
        float transform[16];
        RyDynamicLightVolumeTransform(light, s, samples, transform);
        if (light->type == 1 || light->type == 2)
            UploadVolumeTransform(transform);
        // Mark the volume in stencil bit 7.
        RySetRenderState(kColourWrite, 0);
        RySetBlendMode(2, 0);
        RySetShaderPair(&kNoShaders);
        RyStencilPreset(twoSided ? 3 : 4);
        // The mark is a depth-fail test, and the previous light's lighting
        // step (preset 6) turned the depth test off.
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_STENCILREF, DWORD(number + 1));
        RySetRenderState(D3DRS_STENCILMASK, 0x7F);
        RySetRenderState(D3DRS_STENCILWRITEMASK, 0x80);
        DrawVolumeMesh(light);
        // Light the marked pixels.
        RySetRenderState(kColourWrite, 7);
        RyStencilPreset(6);
        RySetRenderState(D3DRS_STENCILREF, DWORD(number + 1));
        RySetRenderState(D3DRS_STENCILMASK, 0x80);
        RySetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        RySetRenderState(D3DRS_SRCBLEND, quality != 0 ? 2 : 9);
        RySetRenderState(D3DRS_DESTBLEND, quality != 0 ? 2 : 3);
        RySetRenderState(D3DRS_BLENDOP, 1);
        float f = 1.0f - float(s) / float(samples);
        if (a != 1.0f)
            f = quality != 0 ? f * (1.0f - a) : f * (1.0f - a) + a;
        const float strength = light->diffuseIntensity * f * 0.5f;
        const float constant[4] = {light->colour[0] * strength, light->colour[1] * strength,
                                   light->colour[2] * strength, 1.0f};
        PixelConstant(RyShaderModelLevel >= 6 ? 133 : 0, constant);
        RySetShaderPair(&kNoShaders);
        DrawVolumeMesh(light);
        // Stage 0 back to the vertex colour.
        ryDeviceRecord.device->SetTextureStageState(0, 2 /* COLORARG1 */, 0 /* DIFFUSE */);
        ryDeviceRecord.device->SetTextureStageState(0, 5 /* ALPHAARG1 */, 0);
    }
    RySetRenderState(D3DRS_BLENDOP, 1);
    RyStencilPreset(0);
}

void RyDynamicLightPass(RyRenderContext* context)
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    const int32_t quality = RyEngineSettings.dynamicLightQuality;
    if (!context || !device || quality == 2)
        return;
    RyRenderEventPush(9);
    RySetRenderState(D3DRS_FOGENABLE, 0);
    const int32_t remembered = ryPassMode;
    const int32_t count = std::min(std::max(context->lightCount, 0), RY_CONTEXT_LIGHTS_MAX);
    const bool fsaa = ryDeviceRecord.multisampleLevel != 0;
    const bool buffered = quality == 1 && count > 0;
    const float a = ryAmbientLevel;
    if (buffered) {
        // The light buffer and, with multisampling, the scene copy are screen
        // targets made on first use; a device reset remakes them with the others.
        if (!ryLightBufferTexture || !RyCaptureTexture(ryLightBufferTexture))
            ryLightBufferTexture = uint32_t(RyTexCreateScreenTarget());
        if (fsaa && (!ryLightSceneCopyTexture || !RyCaptureTexture(ryLightSceneCopyTexture)))
            ryLightSceneCopyTexture = uint32_t(RyTexCreateScreenTarget());
        if (fsaa) {
            if (RyTexture* copy = RyCaptureTexture(ryLightSceneCopyTexture))
                RyTextureCopyBackBuffer(&ryDeviceRecord, copy, 0);
            RySelectPassTarget(4);
        } else {
            RySelectPassTarget(remembered == 4 ? 3 : 4);
        }
        const uint32_t g = uint32_t(int32_t(a * 255.0f * 0.5f)) & 0xFF;
        ClearViewport(0x900, 0xFF000000u | g << 16 | g << 8 | g, 1.0f);
    } else {
        ClearViewport(0x800, 0, 1.0f);
    }
    RySetRenderState(kColourWrite, 7);
    for (int32_t i = 0; i < count; ++i)
        RyDynamicLightDraw(context->lights[i], i);
    RySetRenderState(kColourWrite, 15);

    if (buffered) {
        RySetBlendMode(0, 0);
        RyStencilPreset(0);
        RyTexture* lightBuffer = RyCaptureTexture(ryLightBufferTexture);
        if (lightBuffer) {
            if (!fsaa && remembered == 4)
                RyTextureCaptureScreen(&ryDeviceRecord, lightBuffer);
            else
                RyTextureCopyBackBuffer(&ryDeviceRecord, lightBuffer, 0);
        }
        RySetBlendMode(0, 0);
        RyStencilPreset(0);
        if (!fsaa && remembered == 4) {
            // result = 2 x light x scene
            RySelectPassTarget(4);
            RySetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            RySetRenderState(D3DRS_BLENDOP, 1);
            RySetRenderState(D3DRS_SRCBLEND, 9);
            RySetRenderState(D3DRS_DESTBLEND, 3);
            RySetShaderPair(&kNoShaders);
            RySetRenderState(kColourWrite, 7);
            TexturedFullScreenQuad(DeviceTextureOf(ryLightBufferTexture), nullptr);
        } else {
            const uint32_t scene = fsaa ? ryLightSceneCopyTexture : 0;
            Tevra::IDirect3DBaseTexture9* sceneTexture =
                scene ? DeviceTextureOf(scene)
                      : (ryDeviceRecord.targetTextures[1] && ryDeviceRecord.targetTextures[1]->hardwareRecord
                             ? ryDeviceRecord.targetTextures[1]->hardwareRecord->deviceTexture
                             : nullptr);
            RySelectPassTarget(remembered);
            RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            RySetShaderPair(&kNoShaders);
            RySetRenderState(kColourWrite, 7);
            TexturedFullScreenQuad(sceneTexture, DeviceTextureOf(ryLightBufferTexture));
        }
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    } else if (std::fabs(a - 1.0f) >= 0.001f) {
        // The scene multiplied by the ambient level: 2 x (a / 2) x scene.
        RySetBlendMode(0, 0);
        RyStencilPreset(7);
        RySetRenderState(D3DRS_CULLMODE, 1);
        RySetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        RySetRenderState(D3DRS_SRCBLEND, 9);
        RySetRenderState(D3DRS_DESTBLEND, 3);
        RySetRenderState(D3DRS_BLENDOP, 1);
        RySetShaderPair(&kNoShaders);
        const float half = std::min(1.0f, std::max(0.0f, a * 0.5f));
        const float constant[4] = {half, half, half, 1.0f};
        device->SetPixelShaderConstantF(0, constant, 1);
        RySetRenderState(kColourWrite, 7);
        FullScreenQuad(ColourWord(constant));
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RyStencilPreset(0);
    }
    RySetRenderState(kColourWrite, 15);
    RyRenderEventPop();
}
