/*
 * Draws render meshes through Direct3D 9 and sets the depth, blend and tint state for each draw.
 * The two display-list handlers upload a transform, refresh the material if its flags ask for it,
 * set the alpha state and then bind and draw the mesh with the values in ryMeshDrawValues.
 * Declaration, streams and tint are remembered in globals so that repeated draws skip device
 * calls; RyMeshDrawStateReset forgets them and must run when the device may no longer match. The
 * shadow pass has its own material setter, which picks a shader pair and narrows m_vbMaskBits, and
 * so decides which streams the next mesh draw binds.
 */
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rymesh/ryshadowpassprograms_programs.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <cstring>

uint32_t m_vbMaskBits = 0xFFFFFFFFu;
RyMeshVertexFormat* ryMeshCurrentFormat = nullptr;
uint32_t ryMeshCurrentFormatMask = 0;
RyMeshStreamBinding ryMeshStreamBindings[16] = {};
RyMeshDrawValues ryMeshDrawValues;
uint64_t ryMeshDeviceCalls = 0;

namespace {

constexpr const char* kSource = "ry2api/rymesh/ryrendermesh_gen";
constexpr const char* kRndrSource = "ry3d/PC/ryrndr_pc";

// These are Direct3D 9's own D3DRS_ numbers, and the enums below hold its D3DBLEND_, D3DBLENDOP_
// and D3DCMP_ values, so they go to the device unchanged.
enum : DWORD {
    kZEnable = 7,
    kZWriteEnable = 14,
    kAlphaTestEnable = 15,
    kSrcBlend = 19,
    kDestBlend = 20,
    kZFunc = 23,
    kAlphaRef = 24,
    kAlphaFunc = 25,
    kAlphaBlendEnable = 27,
    kBlendOp = 171,
    kSeparateAlpha = 206,
};
enum : DWORD { kZero = 1, kOne = 2, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColour = 9 };
enum : DWORD { kAdd = 1, kRevSubtract = 3, kMax = 5 };
enum : DWORD { kLessEqual = 4, kGreater = 5, kGreaterEqual = 7, kAlways = 8 };

// Binds one stream through the device-state cache.
void Bind(uint32_t stream, RyVertexBuffer* vb, uint32_t offset)
{
    const RyVertexBufferData& d = vb->block;
    if (d.systemCopy)
        return;
    ++ryMeshDeviceCalls;
    // Passed by address, so the offset used for the stream is the one the call leaves here, not
    // necessarily the one asked for.
    uint32_t at = offset;
    Tevra::IDirect3DVertexBuffer9* source = RyVertexBufferDeviceSource(vb, &at);
    if (!source)
        return;
    RySetStreamSource(stream, source, at, d.stride);
}

bool Cached(uint32_t s, const RyVertexBuffer* vb, uint32_t offset)
{
    return ryMeshStreamBindings[s].buffer == vb && ryMeshStreamBindings[s].offset == offset;
}

void Record(uint32_t s, RyVertexBuffer* vb, uint32_t offset)
{
    ryMeshStreamBindings[s] = RyMeshStreamBinding{vb, offset, &vb->block};
}

void DepthStates(uint32_t mode)
{
    switch (mode & 3) {
    case 0:
        RySetRenderState(kZEnable, 1);
        RySetRenderState(kZWriteEnable, 1);
        RySetRenderState(kZFunc, kLessEqual);
        break;
    case 1:
        RySetRenderState(kZEnable, 1);
        RySetRenderState(kZWriteEnable, 0);
        RySetRenderState(kZFunc, kLessEqual);
        break;
    case 2:
        RySetRenderState(kZEnable, 1);
        RySetRenderState(kZWriteEnable, 1);
        RySetRenderState(kZFunc, kAlways);
        break;
    // Mode 3 switches depth testing off. The write flag and compare function keep their old
    // values, which have no effect until another mode turns depth back on, and each of those modes
    // sets all three.
    default:
        RySetRenderState(kZEnable, 0);
        break;
    }
}

void UploadColour(const float c[4])
{
    RyMeshDrawValues& v = ryMeshDrawValues;
    // The cache key is the alpha last sent. Clearing constantValid, as RyMeshDrawStateReset does,
    // forces the next upload.
    if (v.constantCacheOn && v.constantValid && v.constantAlpha == c[3])
        return;
    // The draw colour is the programs' tint.
    if (ryDevice)
        ryLastResult = RyShaderSetUniform(0, SEMANTIC_KTINT, c);
    v.constantAlpha = c[3];
    v.constantValid = 1;
}

// Always sent: the reference of blend mode 10 changes with the material.
void SendUncached(DWORD state, DWORD value)
{
    const uint8_t was = ryStateCacheEnabled;
    // A negative slot means the cache has no entry for this state, so there is nothing to
    // overwrite. Otherwise the complement is stored, which can never equal the value: for 7 it is
    // 0xFFFFFFF8.
    const int slot = RyRenderStateSlot(state);
    if (was && slot >= 0)
        ryDeviceCache.renderStates[slot] = ~value; // makes the cached setter send it
    RySetRenderState(state, value);
}

} // namespace

void RyMeshDrawStateReset()
{
    ryMeshCurrentFormat = nullptr;
    ryMeshCurrentFormatMask = 0;
    rySkinBlendWeights[0] = rySkinBlendWeights[1] = 0.0f;
    // The tint goes to the device again with the next draw: the device
    // (or another program's use of the register) may have lost it.
    ryMeshDrawValues.constantValid = 0;
    // Clears only the record of the bindings; no stream is unbound on the device here.
    std::memset(ryMeshStreamBindings, 0, sizeof ryMeshStreamBindings);
}

void RyRenderMeshDraw(RyRenderMesh* m, uint32_t frame)
{
    // A mesh without a format (the cache was full) has nothing to declare: skip it.
    if (!m || !m->m_vformat)
        return;
    bool changed = false;
    // The mask is part of the key because one format has two declarations. A change of either also
    // sets changed, which rebinds every stream below even when its buffer and offset match the
    // record.
    if (m->m_vformat != ryMeshCurrentFormat || m_vbMaskBits != ryMeshCurrentFormatMask) {
        Tevra::IDirect3DVertexDeclaration9* decl =
            m_vbMaskBits == 1 ? m->m_vformat->positionDecl : m->m_vformat->fullDecl;
        RySetVertexDeclaration(decl);
        ++ryMeshDeviceCalls;
        ryMeshCurrentFormat = m->m_vformat;
        ryMeshCurrentFormatMask = m_vbMaskBits;
        changed = true;
    }
    uint32_t s = 0;
    if (m->morphStreams.count > 0) {
        for (uint32_t k = 0; k < 2; ++k) {
            const float w = rySkinBlendWeights[k];
            // The weight is a table index held as a float and is truncated: with 4 entries, 3.0
            // picks entry 3 and 4.0 is outside. NaN fails both comparisons, so it counts as
            // outside too. The test must come before the conversion, since converting a negative
            // or huge float to an unsigned integer is undefined.
            const bool inTable = w >= 0.0f && w < float(m->morphStreams.count);
            const uint32_t index = inTable ? uint32_t(w) : 0;
            RyVertexBuffer* vb = inTable ? m->morphStreams.data[index].buffer : nullptr;
            if (!vb)
                return; // a morph pair outside the table draws nothing
            RY_ASSERT_AT(kSource, vb->ContainsBits(m_vbMaskBits));
            if (changed || !Cached(k, vb, 0))
                Bind(k, vb, 0);
            Record(k, vb, 0);
        }
        // The morph pair owns streams 0 and 1, so the mesh's ordinary buffers start at 2.
        s = 2;
    }
    for (uint32_t i = 0; i < m->bufferCount && s < 16; ++i) {
        RyVertexBuffer* vb = m->buffers[i].buffer;
        // A skipped buffer uses up no stream: s advances only after a bind, so the remaining
        // buffers close up in table order. The declaration chosen above has to expect that
        // packing.
        if (!vb || !vb->ContainsBits(m_vbMaskBits))
            continue;
        uint32_t offset = m->buffers[i].offset;
        // Per-frame buffers hold one full set of vertices after another. With stride 12, 100
        // vertices and frame 3, the offset grows by 3600 bytes.
        if (vb->ContainsBits(m->perFrameMask))
            offset += uint32_t(uint64_t(vb->stride) * m->vertexCount * frame);
        if (changed || !Cached(s, vb, offset))
            Bind(s, vb, offset);
        Record(s, vb, offset);
        ++s;
    }
    // Unbinds streams left over from an earlier mesh that used more of them. Slots are filled from
    // 0 without gaps, so the first empty one ends the walk.
    for (; s < 16 && ryMeshStreamBindings[s].buffer; ++s) {
        RySetStreamSource(s, nullptr, 0, 0);
        ++ryMeshDeviceCalls;
        ryMeshStreamBindings[s] = RyMeshStreamBinding{};
    }
    if (RyIndexBuffer* ib = m->indexBuffer) {
        RyIndexSource source{};
        if (ib->flags & RYVB_FRAME_POOL) {
            source.byteOffset = ib->poolOffset;
            source.buffer = nullptr; // the frame index pool is the shared index buffer
        } else {
            // An index buffer with no device object draws nothing, but the declaration and streams
            // set above stay bound and recorded.
            if (!ib->device)
                return;
            source.buffer = ib->device;
        }
        ++ryMeshDeviceCalls;
        RyDrawIndexed(&source, m->primitiveType, m->firstIndex, int32_t(m->baseVertex), m->indexCount,
                      m->vertexCount);
    } else if (m->vertexCount != 0) {
        ++ryMeshDeviceCalls;
        RyDrawPrimitive(m->primitiveType, m->vertexCount);
    }
}

void RyDListDrawRenderMesh(RyRenderMesh* mesh)
{
    const RyMeshDrawValues& v = ryMeshDrawValues;
    if (v.suppress[0] || v.suppress[1])
        return;
    RyRenderUploadTransforms();
    // The refresh must come before the alpha state: a set-material handler may set blending
    // itself, as RyShadowPassSetMaterial does, and would undo the blend chosen for a faded draw.
    if (ryCurrentMaterial && (ryCurrentMaterial->drawFlags & 4))
        RyMtlRefreshForDraw();
    RySetDrawAlphaState(v.alpha, v.colour);
    RyRenderMeshDraw(mesh, v.frame);
}

void RyDListDrawRenderMeshOpaque(RyRenderMesh* mesh)
{
    const RyMeshDrawValues& v = ryMeshDrawValues;
    if (v.suppress[0] || v.suppress[1])
        return;
    RyRenderUseIdentityWorld(); // its vertices are already on the screen
    if (ryCurrentMaterial && (ryCurrentMaterial->drawFlags & 4))
        RyMtlRefreshForDraw();
    // Only the draw alpha is fixed at 1. A colour whose own alpha is below 1 still takes the faded
    // path in RySetDrawAlphaState.
    RySetDrawAlphaState(1.0f, v.colour);
    RyRenderMeshDraw(mesh, v.frame);
}

void RySetBlendMode(uint32_t mode, uint32_t alphaRef)
{
    // Mode 10 is never skipped, because its alpha reference can differ between two calls with the
    // same mode.
    if (ryStateCacheEnabled && ryBlendPresetId == int32_t(mode) && mode != 10)
        return;
    RySetRenderState(kSeparateAlpha, 0);
    const bool shadowPass = ryCurrentPassKind == 5;
    auto blend = [](DWORD op, DWORD src, DWORD dst) {
        RySetRenderState(kAlphaBlendEnable, 1);
        RySetRenderState(kBlendOp, op);
        RySetRenderState(kSrcBlend, src);
        RySetRenderState(kDestBlend, dst);
    };
    switch (mode) {
    case 0:
    case 15:
        RySetRenderState(kAlphaBlendEnable, 0);
        break;
    case 1:
        blend(kAdd, kSrcAlpha, kInvSrcAlpha);
        break;
    case 2:
        // In a shadow pass the factors zero and one give 0 * source + target, so additive surfaces
        // leave the target unchanged. Mode 3 gets the same result by also switching from subtract
        // to add.
        blend(kAdd, shadowPass ? kZero : kSrcAlpha, kOne);
        break;
    case 3:
        blend(shadowPass ? kAdd : kRevSubtract, shadowPass ? kZero : kSrcAlpha, kOne);
        break;
    case 6:
        // Gives target * (source + source alpha), so a source of 0.5 with alpha 0.5 leaves the
        // target as it was.
        blend(kAdd, kDestColour, kSrcAlpha);
        break;
    case 10:
        blend(kAdd, kSrcAlpha, kInvSrcAlpha);
        RySetRenderState(kAlphaTestEnable, 1);
        // The reference is doubled and held to a byte: 100 becomes 200, and 200 becomes 255.
        SendUncached(kAlphaRef, alphaRef * 2 > 255 ? 255 : alphaRef * 2);
        SendUncached(kAlphaFunc, kGreaterEqual);
        break;
    case 17:
        blend(kMax, kOne, kOne);
        break;
    default:
        break;
    }
    ryBlendPresetId = int32_t(mode);
}

void RySetDrawAlphaState(float a, const float colour[4])
{
    RyMeshDrawValues& v = ryMeshDrawValues;
    if (v.colourWritesOff && ryCurrentRenderTarget == 5)
        return;
    const RYMTL* material = ryCurrentMaterial;
    RY_ASSERT_AT(kRndrSource, material);
    const uint32_t K = material->stateA;
    const uint32_t R = material->stateB & 0xFF;
    // Blend mode sits in bits 8 to 11 and depth mode in bits 22 and 23: a stateA of 0x00400A00
    // gives blend mode 10 and depth mode 1.
    const uint32_t blendMode = (K >> 8) & 15;
    const uint32_t depthMode = (K >> 22) & 3;
    float c[4] = {colour[0], colour[1], colour[2], colour[3]};
    // NaN would fall through to the later branches as if it were 1, but the blend mode 15 branch
    // computes with it and would send it to the shader.
    if (std::isnan(a))
        a = 1.0f;
    if (blendMode == 15) {
        // Maps a draw alpha of 0 to 1 onto 0.5 to 1, so 0.5 becomes 0.75. The colour's own alpha
        // is replaced, and the depth state is not touched on this path.
        c[3] = 0.5f * a + 0.5f;
        UploadColour(c);
        RySetBlendMode(0, 128);
        RySetRenderState(kAlphaTestEnable, 1);
        RySetRenderState(kAlphaRef, 128);
        RySetRenderState(kAlphaFunc, kGreater);
        return;
    }
    if (a < 1.0f) {
        const float e = a * c[3];
        c[3] = e;
        // A faded surface still tests depth but stops writing it, so it does not hide what is
        // drawn behind it later. Depth mode 3 has no depth test and is left alone.
        if (depthMode != 3) {
            v.depthMode = 1;
            DepthStates(1);
        }
        // Opaque and alpha-tested materials need real blending to fade; other modes keep the blend
        // already in force.
        if (blendMode == 0 || blendMode == 10)
            RySetBlendMode(1, 0);
        // Scales mode 10's doubled reference by the fade, since the tint lowers the pixel's alpha
        // as well. With R 100 and e 0.25 the reference is 50 instead of 200, so the cut-out shape
        // holds.
        RySetRenderState(kAlphaRef, uint32_t(int64_t(2.0f * float(R) * e)) & 0xFF);
    } else if (c[3] < 1.0f) {
        const float e = c[3];
        // When only the colour is translucent, depth writes stop only if the colour command's flag
        // asks for it.
        if (v.colourDepthFlag == 1 && depthMode != 3) {
            v.depthMode = 1;
            DepthStates(1);
        }
        if (blendMode == 0 || blendMode == 10)
            RySetBlendMode(1, 0);
        uint32_t ref = uint32_t(int64_t(2.0f * float(R) * e)) & 0xFF;
        // Under a greater-or-equal test a reference of 0 would let fully clear pixels through; 1
        // drops them.
        RySetRenderState(kAlphaRef, ref == 0 ? 1 : ref);
    } else {
        // Restores the material's own depth and blend modes, which an earlier faded draw may have
        // replaced.
        v.depthMode = depthMode;
        DepthStates(depthMode);
        RySetBlendMode(blendMode, R);
    }
    // An opaque draw sends its colour too: the programs multiply by it, and a
    // faded draw before it would leave its alpha behind.
    UploadColour(c);
}

RyShaderPair ryShadowPassShaders[8] = {};
uint32_t ryColourShadowMapMode = 0;
const RyDynamicLight* ryShadowPassLight = nullptr;

void RyMtlRefreshForDraw()
{
    const RYMTL* material = ryCurrentMaterial;
    RyRenderOpHandler handler = ryCurrentRenderOps ? ryCurrentRenderOps->handlers[0] : nullptr;
    if (material && handler)
        handler(RyDListOperand(material));
}

void RyShadowPassShadersCreate()
{
    auto pair = [](const uint32_t* vertexCode, const uint32_t* pixelCode) {
        const RyShaderProgram* p = RyShaderProgramGet(RyShaderProgramCreate(vertexCode, pixelCode));
        return RyShaderPair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
    };
    // Four programs fill eight slots: entries that differ only in the pass flag, such as 1 and 3,
    // hold the same shaders.
    const RyShaderPair textured[2] = {pair(kRyShadowPassTexturedVS, kRyShadowPassTexturedPackedPS),
                                      pair(kRyShadowPassTexturedVS, kRyShadowPassTexturedDepthPS)};
    const RyShaderPair plain[2] = {pair(kRyShadowPassVS, kRyShadowPassPackedPS),
                                   pair(kRyShadowPassVS, kRyShadowPassDepthPS)};
    // Textured first, then plain; within each, pass-flag bit 2 set then
    // clear; within those, the colour variant then the depth-only one.
    for (int i = 0; i < 8; ++i)
        ryShadowPassShaders[i] = (i < 4 ? textured : plain)[i & 1];
}

void RyShadowPassSetMaterial(const RYMTL* material)
{
    if (!material)
        return;
    auto maskBits = [](uint32_t bits) {
        if (m_vbMaskBits == bits)
            return;
        m_vbMaskBits = bits;
        // Dropping the format makes the next mesh draw set its declaration and streams again for
        // the new mask.
        ryMeshCurrentFormat = nullptr;
    };
    // The material before may have left the mask at positions only, so it is widened first and
    // narrowed again below if needed.
    maskBits(0xFFFFFFFFu);
    ryMeshDrawValues.suppress[0] = 0;
    // Lights of shadow method 3 keep their shadows in a cube map of colours.
    const bool colour = ryColourShadowMapMode == 1 || (ryShadowPassLight && ryShadowPassLight->shadowKind == 3);
    const bool textured = material->desc.textured != 0;
    const bool second = (material->passFlags & 2) != 0;
    // Must match the order RyShadowPassShadersCreate fills. An untextured material with the flag
    // in a depth-only pass gives 4 + 0 + 1 = 5; a textured one without it in a colour pass gives 0
    // + 2 + 0 = 2.
    const int pair = (textured ? 0 : 4) + (second ? 0 : 2) + (colour ? 0 : 1);
    if (textured) {
        // A nonzero textureId takes precedence over the description's first diffuse map. An id of
        // zero or below ends with no texture on stage 0.
        const int32_t id = material->textureId ? material->textureId : material->desc.diffuseMapTID[0];
        const RyTexture* texture = id > 0 ? RyTexFromHandle(id) : nullptr;
        Tevra::IDirect3DBaseTexture9* deviceTexture =
            texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
        RySetTexture(0, deviceTexture);
        if (deviceTexture)
            RySamplerPairApply(0, texture->hardwareRecord->samplerPair);
        if (ryDevice)
            ryLastResult = ryDevice->SetPixelShaderConstantF(65, material->shadowPassColour, 1);
    } else if (!second) {
        maskBits(1); // positions only
    }
    RySetShaderPair(&ryShadowPassShaders[pair]);
    // RySetDrawAlphaState and RyMtlRefreshForDraw read the material from here, so it must be set
    // before the next draw.
    ryCurrentMaterial = material;
    RyMtlSetupLighting(material);
    RySetBlendMode(0, material->stateB & 0xFF);
    // 15 writes all four channels; 0 writes none, leaving a depth-only pass.
    RySetRenderState(D3DRS_COLORWRITEENABLE, colour ? 15 : 0);
    if (ryDeviceRecord.activeTargetCount > 1) {
        RySetRenderState(D3DRS_COLORWRITEENABLE1, 0);
        RySetRenderState(D3DRS_COLORWRITEENABLE2, 0);
        RySetRenderState(D3DRS_COLORWRITEENABLE3, 0);
    }
    RySetRenderState(D3DRS_STENCILENABLE, 0);
    RySetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    static constexpr DWORD kCull[3] = {2 /* CW */, 3 /* CCW */, 1 /* NONE */};
    const uint32_t cull = (material->stateA >> 20) & 3;
    // Bits 20 and 21 select the cull mode, so 0x00100000 gives CCW. A value of 3 is outside the
    // table and keeps the mode already set.
    if (cull < 3)
        RySetRenderState(D3DRS_CULLMODE, kCull[cull]);
}
