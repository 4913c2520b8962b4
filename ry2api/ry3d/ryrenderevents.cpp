/*
 * Plays recorded display lists through a table of command handlers, and brings the device and the
 * engine's caches to a known state when a frame starts. RyLayerBucketsFill points the layer
 * buckets at the frame's scene records; RyRenderContextDrawLayer then takes one bucket and hands
 * its lists to RyRenderDispatchList, which picks a handler by opcode. The event on top of the
 * stack decides which opcodes are skipped and how much of a skin palette is sent. Handlers pass
 * state to later draws through globals such as ryCurrentLightSet and ryMeshDrawValues, so the
 * order of commands in a list matters. RyRenderContextBeginFrame drops what the last frame left in
 * them and must run before the new frame's lists are played.
 */
#include "ry2api/ry3d/ryrenderevents.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <algorithm>
#include <cstring>

int32_t g_renderContext_events[RY_RENDER_EVENT_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_renderContext_currentEventIndex = 0;
RyLayerBucket ryLayerBuckets[256] = {};
uint8_t ryLayerInProgress = 0;
uint32_t ryFrameRingIndex = 0;
// The last index is ryFrameRingIndex, so a counter keeps its values for the current frame and the
// three before it.
uint32_t ryFrameCounters[17][3][4] = {};
uint8_t ryFrameEdgeAA = 0;
uint8_t ryPostFilterState = 1;
uint8_t ryEdgeAAAllowed = 1;
int32_t ryFramePassWord = 0;
int32_t ryFrameEngineWord = 0;
// First vertex constant register of the skin palette when the shader has no palette uniform; each
// matrix takes four registers from here on.
uint32_t ryFixedPaletteRegister = 32;
float ryFrameTimeVector[4] = {};
int32_t ryGraphicsProcessorCount = 1;

namespace {

constexpr const char* kSource = "ry3d/ryrendercontext_gen";

constexpr DWORD kFourCCGet1 = 0x31544547u; // "GET1": four-sample fetch off

void OpMaterial(uint64_t operand) { RyDrawMaterial(RyDListOperandPtr<const RYMTL>(operand)); }
void OpWorld(uint64_t operand) { RyDrawSetWorldMatrix(RyDListOperandPtr<const float>(operand), 0); }
void OpWorldKeep(uint64_t operand) { RyDrawSetWorldMatrix(RyDListOperandPtr<const float>(operand), 1); }
void OpWorldPair(uint64_t operand) { RyDrawSetWorldMatrixPair(RyDListOperandPtr<const float>(operand)); }
// The render state's word command points at its recorded word: the flag is
// that word, never the block's address (which would mirror every draw).
void OpCullSign(uint64_t operand)
{
    const auto* word = RyDListOperandPtr<const uint32_t>(operand);
    RyDrawSetCullSign(word ? int32_t(*word) : 0);
}
void OpCamera(uint64_t operand) { RyRenderOpCamera(RyDListOperandPtr<const RyCameraRecord>(operand)); }
void OpSkin(uint64_t operand) { RyRenderOpSkinMatrices(RyDListOperandPtr<const RySkinPalette>(operand)); }
// The tint becomes the draw colour too (its w the draw alpha), so that the
// draws after it blend by it; the colour constant is sent again with them.
void OpTint(uint64_t operand)
{
    const auto* tint = RyDListOperandPtr<const RyTintRecord>(operand);
    if (!tint)
        return;
    // The upload comes first because the copy below reads ryCurrentTint, not the record.
    RyTintUpload(tint);
    std::memcpy(ryMeshDrawValues.colour, ryCurrentTint, sizeof ryMeshDrawValues.colour);
    ryMeshDrawValues.constantValid = 0;
}
// The lights of the draws that follow: their block's light set becomes the
// current one and goes to the current material's programs.
void OpLights(uint64_t operand)
{
    const auto* block = RyDListOperandPtr<const RyRsLightsBlock>(operand);
    if (!block)
        return;
    // Keeps a pointer into the recorded block, not a copy, so the block's memory must last as long
    // as draws use the set. RyRenderContextBeginFrame nulls the pointer before that memory is used
    // again.
    ryCurrentLightSet = &block->set;
    RyLightSetUpload();
}
void OpFastBlend(uint64_t operand) { RyFastBlendUpload(RyDListOperandPtr<const float>(operand)); }
void OpDrawMesh(uint64_t operand) { RyDListDrawRenderMesh(RyDListOperandPtr<RyRenderMesh>(operand)); }
void OpDrawMeshOpaque(uint64_t operand) { RyDListDrawRenderMeshOpaque(RyDListOperandPtr<RyRenderMesh>(operand)); }

RyRenderOpTable MakeDefaultOps()
{
    // Value-initialised, so an opcode without an assignment below keeps a null handler and the
    // dispatcher passes over it. The index is opcode - 128: 131 lands in slot 3, 181 in slot 53.
    RyRenderOpTable table{};
    table.handlers[128 - RY_RENDER_OP_FIRST] = OpMaterial;
    table.handlers[131 - RY_RENDER_OP_FIRST] = OpWorld;
    table.handlers[140 - RY_RENDER_OP_FIRST] = OpWorldPair;
    table.handlers[171 - RY_RENDER_OP_FIRST] = OpCullSign;
    table.handlers[178 - RY_RENDER_OP_FIRST] = OpWorldKeep;
    table.handlers[154 - RY_RENDER_OP_FIRST] = OpCamera;
    table.handlers[148 - RY_RENDER_OP_FIRST] = OpLights;
    table.handlers[165 - RY_RENDER_OP_FIRST] = OpTint;
    table.handlers[177 - RY_RENDER_OP_FIRST] = OpFastBlend;
    table.handlers[180 - RY_RENDER_OP_FIRST] = OpSkin;
    // Render meshes: the 2-D batches and opaque meshes, and the plain draw under two codes.
    table.handlers[147 - RY_RENDER_OP_FIRST] = OpDrawMeshOpaque;
    table.handlers[179 - RY_RENDER_OP_FIRST] = OpDrawMesh;
    table.handlers[181 - RY_RENDER_OP_FIRST] = OpDrawMesh;
    return table;
}

} // namespace

RyRenderOpTable ryDefaultRenderOps = MakeDefaultOps();
RyRenderOpTable* ryCurrentRenderOps = &ryDefaultRenderOps;

void RyRenderEventPush(int32_t code)
{
    // The index names the slot in use, so the new event goes to index + 1. After nine pushes the
    // index is 9, the test reads 10 < 10 and the tenth push is refused.
    if (!(g_renderContext_currentEventIndex + 1 < 10)) {
        RyAssertFail(kSource, 87, "g_renderContext_currentEventIndex < 10");
        return;
    }
    ++g_renderContext_currentEventIndex;
    g_renderContext_events[g_renderContext_currentEventIndex] = code;
}

void RyRenderEventPop()
{
    if (!(g_renderContext_currentEventIndex > 0)) {
        RyAssertFail(kSource, 97, "g_renderContext_currentEventIndex > 0");
        return;
    }
    // The slot is cleared before the index moves down, so that slots above the top hold -1.
    g_renderContext_events[g_renderContext_currentEventIndex] = -1;
    --g_renderContext_currentEventIndex;
}

int32_t RyRenderEventTop()
{
    int32_t i = g_renderContext_currentEventIndex;
    // An index outside the array reads as -1, the same answer as an empty stack.
    return i >= 0 && i < RY_RENDER_EVENT_SLOTS ? g_renderContext_events[i] : -1;
}

void RyRenderEventReset()
{
    for (int32_t& slot : g_renderContext_events)
        slot = -1;
    g_renderContext_currentEventIndex = 0;
}

// Walks commands by their kind: 0 is stepped over, 1 jumps to the list its operand points at, 3
// runs a handler, and any other kind ends the list. A list therefore needs a closing command of
// another kind, or a jump to null; nothing here knows its length.
void RyRenderDispatchList(const RyDListCmd* command)
{
    // Read once before the walk, so a handler that pushes or pops an event does not change which
    // opcodes this list skips.
    int32_t event = RyRenderEventTop();
    // Bounded, so that a chain that loops on itself cannot hang the render thread.
    for (uint32_t steps = 0; command && steps < (1u << 24); ++steps) {
        switch (command->kind) {
        case 0:
            ++command;
            continue;
        case 1:
            // A jump replaces the position for good: nothing after it in the old list is visited,
            // and a null target ends the loop.
            command = RyDListOperandPtr<const RyDListCmd>(command->operand);
            continue;
        case 3: {
            uint8_t op = command->opcode;
            // Opcode 182 runs under the motion-vector event alone. Opcode 159 is dropped under the
            // pass event and runs under the others. With the layer event (3) on top, a list of
            // 131, 159, 182 runs 131 and 159.
            bool skip = (event == RY_RENDER_EVENT_PASS && (op == 159 || op == 182)) ||
                        (event != RY_RENDER_EVENT_PASS && event != RY_RENDER_EVENT_MOTION_VECTORS && op == 182);
            // The range test keeps the table index within 0 to 54; a lower opcode would give a
            // negative one.
            if (!skip && op >= RY_RENDER_OP_FIRST && op < RY_RENDER_OP_FIRST + RY_RENDER_OP_COUNT &&
                ryCurrentRenderOps) {
                if (RyRenderOpHandler handler = ryCurrentRenderOps->handlers[op - RY_RENDER_OP_FIRST])
                    handler(command->operand);
            }
            ++command;
            continue;
        }
        default:
            return;
        }
    }
}

void RyRenderContextDrawLayer(const uint8_t* layerDescriptor)
{
    RyRenderEventPush(RY_RENDER_EVENT_LAYER);
    ryLayerInProgress = 0;
    // A null descriptor counts as layer 255, which leaves before a bucket is read or the sampler
    // is touched, after taking its own event off again.
    uint8_t layer = layerDescriptor ? layerDescriptor[1] : 255;
    if (layer == 255) {
        RyRenderEventPop();
        return;
    }
    // The layer byte is read as signed: layer 2 gives slot 130, while byte 254 is -2 and gives
    // slot 126. RyLayerBucketsFill uses the same offset of 128, and the two must stay in step.
    const RyLayerBucket& bucket = ryLayerBuckets[int(int8_t(layer)) + 128];
    for (int32_t i = 0; i < bucket.count && bucket.lists; ++i)
        if (const RySortEntry* list = bucket.lists[i])
            RyRenderDispatchList(list->head);
    if (RyRenderEventTop() != RY_RENDER_EVENT_MOTION_VECTORS && bucket.extra)
        RyRenderDispatchList(bucket.extra);
    ryLayerInProgress = 0;

    if (ryDeviceRecord.gpuVendorId == RY_GPU_VENDOR_ATI && ryDeviceRecord.fetch4Active && ryDevice) {
        // The value set next is a driver switch sent through the LOD-bias state, not a bias. It
        // goes straight to the device, so what is remembered of sampler 15 is dropped first.
        RyPackedSamplerInvalidate(15);
        ryLastResult = ryDevice->SetSamplerState(15, D3DSAMP_MIPMAPLODBIAS, kFourCCGet1);
    }
    RyRenderEventPop();
}

// Buckets borrow the scene records' arrays and lists without copying them, so that memory must
// stay valid until the layers have been drawn.
void RyLayerBucketsFill(RyDListSceneRecord* const* scenes, int32_t count)
{
    // Slots are emptied first, so a layer used last frame but absent from this one draws nothing.
    for (RyLayerBucket& bucket : ryLayerBuckets)
        bucket = RyLayerBucket{0, nullptr, nullptr};
    // Layer numbers are scene indices: 0 up to the frame's scene-record count.
    count = std::min(std::max(count, 0), int32_t(RY_DLIST_MAX_SCENES));
    // With the count clamped to zero or more, a negative one skips the loop; a null array does
    // too.
    for (int32_t k = 0; k < count && scenes; ++k) {
        const RyDListSceneRecord* scene = scenes[k];
        if (!scene)
            continue;
        RyLayerBucket& bucket = ryLayerBuckets[k + 128];
        // A record without groups, or with a negative group count, gets a count of 0 but still
        // keeps its immediate list.
        bucket.count = scene->groups ? std::max(scene->groupCount, 0) : 0;
        bucket.lists = scene->groups;
        bucket.extra = scene->immediate;
    }
}

void RyFixedMaterialPath(const RYMTL* material, RyFixedSetup setup, uint32_t factor)
{
    RySetShaderPair(nullptr);
    Tevra::IDirect3DBaseTexture9* deviceTexture = nullptr;
    if (material && setup != RY_FIXED_VERTEX_COLOUR && setup != RY_FIXED_FACTOR) {
        // A non-zero textureId wins over the first diffuse map. A negative one is not replaced by
        // the map: it fails the test below and the material is drawn without a texture.
        const int32_t id = material->textureId ? material->textureId : material->desc.diffuseMapTID[0];
        const RyTexture* texture = id > 0 ? RyTexFromHandle(id) : nullptr;
        deviceTexture = texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
        RySetTexture(0, deviceTexture);
        if (deviceTexture)
            RySamplerPairApply(0, texture->hardwareRecord->samplerPair);
    } else {
        RySetTexture(0, nullptr);
    }
    if (!ryDevice)
        return;
    enum : DWORD { kDisable = 1, kSelectArg1 = 2, kModulate = 4, kDiffuse = 0, kTexture = 2, kFactor = 3 };
    // The starting choice is the vertex colour alone. It stays in force when no device texture was
    // found, so RY_FIXED_MODULATE does not multiply by an empty stage.
    DWORD op = kSelectArg1, arg1 = kDiffuse;
    if (setup == RY_FIXED_FACTOR) {
        arg1 = kFactor;
        RySetRenderState(D3DRS_TEXTUREFACTOR, factor);
    } else if (deviceTexture) {
        op = setup == RY_FIXED_MODULATE ? kModulate : kSelectArg1;
        arg1 = kTexture;
    }
    ryDevice->SetTextureStageState(0, 1 /* COLOROP */, op);
    ryDevice->SetTextureStageState(0, 2 /* COLORARG1 */, arg1);
    ryDevice->SetTextureStageState(0, 3 /* COLORARG2 */, kDiffuse);
    ryDevice->SetTextureStageState(0, 4 /* ALPHAOP */, op);
    ryDevice->SetTextureStageState(0, 5 /* ALPHAARG1 */, arg1);
    ryDevice->SetTextureStageState(0, 6 /* ALPHAARG2 */, kDiffuse);
    // In Direct3D 9 a disabled colour operation ends the stage cascade, so whatever later stages
    // still hold has no effect.
    ryDevice->SetTextureStageState(1, 1 /* COLOROP */, kDisable);
    ryDevice->SetTextureStageState(1, 4 /* ALPHAOP */, kDisable);
}

namespace {
// Whether the device's world transform is the identity (set at device
// creation, and by the 2-D draws).
bool ryDeviceWorldIsIdentity = false;
} // namespace

RyObjectTransforms ryObjectTransforms = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1};

void RyRenderUploadTransforms()
{
    RyObjectTransforms& t = ryObjectTransforms;
    // In pass kind 5 the flag is left set, so the pending world is sent by the first call after
    // that pass.
    if (!t.changed || ryCurrentPassKind == 5)
        return;
    t.changed = 0;
    if (!ryDevice)
        return;
    // The device takes row vectors: the register rows transposed back.
    D3DMATRIX world{};
    // Swaps rows and columns: the x translation sits in world[3], the end of the first register
    // row, and goes to m[3][0], where Direct3D expects it.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            world.m[r][c] = t.world[c * 4 + r];
    ryLastResult = ryDevice->SetTransform(256 /* D3DTS_WORLD */, &world);
    ryDeviceWorldIsIdentity = false;
}

void RyRenderUseIdentityWorld()
{
    // The programmable path reads the world from its uniform, which only a
    // view's lists and the object commands set: a 2-D list drawn in a frame
    // with no 3-D list before it would take an empty one and draw nothing.
    static const float kIdentityRows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Sent on each call, ahead of the early return, because the flag below tracks the device
    // transform and not the uniform.
    RyShaderSetUniform(0, RY_UNIFORM_WORLD, kIdentityRows);
    if (ryDeviceWorldIsIdentity)
        return;
    ryDeviceWorldIsIdentity = true;
    ryObjectTransforms.changed = 1; // the next object draw sends its world again
    if (!ryDevice)
        return;
    static const D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ryLastResult = ryDevice->SetTransform(256 /* D3DTS_WORLD */, &kIdentity);
}

void RyRenderContextBeginFrame()
{
    // 1.
    ryFrameRingIndex = (ryFrameRingIndex + 1) % 4;
    for (auto& row : ryFrameCounters)
        for (auto& counter : row)
            counter[ryFrameRingIndex] = 0;
    // 2.
    RyRenderEventPush(RY_RENDER_EVENT_FRAME_BEGIN);
    // 3.
    const RyFramePostEffects& fx = ryRenderFrame.postEffects;
    ryFrameEdgeAA = (ryPostFilterState & 1) && fx.master && fx.switches.edgeAAEnabled && ryEdgeAAAllowed;
    // 4-5. The mesh draw's own binding cache forgets the streams with them.
    RyUnbindStagesAndStreams();
    RyMeshDrawStateReset();
    // 6.
    ryShaderConstantsManaged = 0;
    ryShaderStateWords[0] = ryShaderStateWords[1] = 0;
    // Only the first eight offsets are sent: a count of 12 uploads 8. A zero count or a null array
    // leaves the uniform as it was.
    if (ryRenderFrame.specialVertexOffsetCount > 0 && ryRenderFrame.specialVertexOffsets) {
        int32_t n = ryRenderFrame.specialVertexOffsetCount < 8 ? ryRenderFrame.specialVertexOffsetCount : 8;
        RyShaderSetUniformArray(SEMANTIC_OFFSET_TABLE, 0, uint32_t(n), ryRenderFrame.specialVertexOffsets[0].values);
    }
    RyShaderSetUniform(0, SEMANTIC_TIME, ryFrameTimeVector);
    // The pixel stage scales every material's colour by the exposure: a frame
    // without an exposure pass draws at the main view's kept exposure, never 0.
    RyExposureUniformUpload(0);
    // 7.
    uint32_t samplers = ryDeviceRecord.samplerCount ? ryDeviceRecord.samplerCount : 16;
    for (uint32_t s = 0; s < samplers; ++s) {
        RyPackedSamplerInvalidate(s);
        RySetSamplerState(s, D3DSAMP_MAGFILTER, 2);
        RySetSamplerState(s, D3DSAMP_MINFILTER, 2);
        RySetSamplerState(s, D3DSAMP_MIPFILTER, 2);
        RySetSamplerState(s, D3DSAMP_MAXMIPLEVEL, 0);
    }
    // 8.
    ryRenderCamera.lastRecord = nullptr;
    // The light sets live in the last frame's memory; this frame's lists
    // bring their own.
    ryCurrentLightSet = nullptr;
    ryPendingShineMatrix = nullptr;
    ryObjectTransforms.changed = 1;
    ryDeviceWorldIsIdentity = false;
    ryFramePassWord = 2;
    ryFrameEngineWord = 0;
    // All-ones bytes match neither a live pointer nor null, so both a new binding and an unbinding
    // differ from the cached entry. This comes after the sampler loop, so the filters set there
    // are forgotten too. Textures and streams are not in this fill; the unbinding above dealt with
    // them.
    std::memset(ryDeviceCache.renderStates, 0xFF, sizeof(ryDeviceCache.renderStates));
    std::memset(&ryDeviceCache.vertexDeclaration, 0xFF, sizeof(ryDeviceCache.vertexDeclaration));
    std::memset(&ryDeviceCache.indexBuffer, 0xFF, sizeof(ryDeviceCache.indexBuffer));
    std::memset(ryDeviceCache.samplerStates, 0xFF, sizeof(ryDeviceCache.samplerStates));
    std::memset(&ryDeviceCache.vertexShader, 0xFF, sizeof(ryDeviceCache.vertexShader));
    std::memset(&ryDeviceCache.pixelShader, 0xFF, sizeof(ryDeviceCache.pixelShader));
    // 9.
    RyRenderStateReset(&ryDeviceRecord);
}

// Forgets the cached render state and camera constants, then opens the Direct3D scene. The render
// states are filled here again because the function can also be called outside the frame start.
HRESULT RyRenderStateReset(RYDEVICE* record)
{
    std::memset(ryDeviceCache.renderStates, 0xFF, sizeof(ryDeviceCache.renderStates));
    ryBlendPresetId = -1;
    RyUniformCachesInvalidate();
    RyRenderCamera& cam = ryRenderCamera;
    // Read as floats these bytes are NaN, which equals nothing, not even itself.
    std::memset(cam.cachedProjectionParams, 0xFF, sizeof(cam.cachedProjectionParams));
    std::memset(cam.cachedInverseProjection, 0xFF, sizeof(cam.cachedInverseProjection));
    std::memset(cam.cachedFrustumParams, 0xFF, sizeof(cam.cachedFrustumParams));
    HRESULT result = D3D_OK;
    if (ryDevice)
        result = ryLastResult = ryDevice->BeginScene();
    // With two or more processors the caller gets the frame step's result in place of
    // BeginScene's. A null record skips the step, and without a device the result is D3D_OK.
    if (record && record->gpuVendorId == RY_GPU_VENDOR_NVIDIA && ryGraphicsProcessorCount >= 2)
        return RyNvidiaFrameStep();
    return result;
}

void RyRenderOpSkinMatrices(const RySkinPalette* palette)
{
    if (!palette)
        return;
    uint32_t n = palette->counts & 0xFFFFu;
    uint32_t k = palette->counts >> 16;
    if (n == 0 || !palette->matrices)
        return;
    bool motion = RyRenderEventTop() == RY_RENDER_EVENT_MOTION_VECTORS;
    bool small = n <= 44;
    // Normally the last k matrices are held back: n = 50, k = 25 sends 25. A palette of at most 44
    // goes out whole in the motion-vector pass, so n = 10, k = 4 sends 10 there and 6 elsewhere.
    // When k is not below n the count is 0, since the unsigned subtraction would wrap.
    uint32_t count = (motion && small) ? n : (n > k ? n - k : 0);
    if (!RyShaderHasUniform(SEMANTIC_SKINPALETTE)) {
        // Each matrix is four registers, so 25 matrices fill 100, starting at
        // ryFixedPaletteRegister.
        if (ryDevice && count)
            ryLastResult = ryDevice->SetVertexShaderConstantF(ryFixedPaletteRegister, palette->matrices, 4 * count);
        return;
    }
    if (motion) {
        // A palette over 44 sends no second set, so its second blur factor and its offset are 0. A
        // small one passes k as the offset at which the shader finds the previous matrices.
        float blur[4] = {ryMotionBlurScale, small ? ryMotionBlurScale : 0.0f, 0.0f, 0.0f};
        float offset[4] = {small ? float(k) : 0.0f, 0.0f, 0.0f, 0.0f};
        RyShaderSetUniform(0, SEMANTIC_BLUR_PARAMS, blur);
        RyShaderSetUniform(0, SEMANTIC_PREVSKINMATRIXOFFSET, offset);
    }
    if (count)
        RyShaderSetUniformArray(SEMANTIC_SKINPALETTE, 0, count, palette->matrices);
}
