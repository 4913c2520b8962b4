#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"

#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadernumerics.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

RyMaterialDrawState ryMaterialDraw;

namespace {

constexpr const char* kObjectSource = "ryshaderobjecthlsl";

bool Velocity() { return ryCurrentPassKind == RY_PASS_KIND_VELOCITY; }

void Colour(uint32_t word, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = float((word >> (8 * i)) & 0xFFu) / 255.0f;
}

float RandomUnit(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    const uint32_t bits = 0x3F800000u | (state & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

void SlotUpload(const RyShaderUniformSlot& slot, const float* data, uint32_t count)
{
    const RyShaderParam param{uint32_t(uint16_t(slot.reg)), slot.packed};
    HLSLParameterSetArray(&param, 0, count, data);
}

// Uniforms set by other code (fixed registers, per object, per frame).
bool SetElsewhere(uint32_t id)
{
    static const uint8_t ids[] = {1,   4,   5,   6,   7,   8,   9,   18,  19,  20,  21,  22,  25,  45,  48,  57,
                                  67,  68,  69,  72,  73,  74,  75,  76,  77,  78,  86,  96,  108, 112, 113, 114,
                                  115, 116, 117, 119, 138, 142, 143};
    for (uint8_t i : ids)
        if (i == id)
            return true;
    return false;
}

bool Forbidden(uint32_t id)
{
    if ((id >= 26 && id <= 36) || (id >= 99 && id <= 106) || (id >= 121 && id <= 137))
        return true;
    static const uint8_t ids[] = {3, 23, 51, 56, 63, 64, 70, 80, 85, 88, 89, 90, 95, 110, 111, 118, 139, 144};
    for (uint8_t i : ids)
        if (i == id)
            return true;
    return false;
}

// The texture of a layer sampler (1-based texture ids; 0 none).
int32_t LayerTexture(const RYMTL& m, uint32_t id)
{
    if (id == 37)
        return m.textureId > 0 ? m.textureId : m.desc.diffuseMapTID[0];
    if (id >= 38 && id <= 40)
        return m.desc.diffuseMapTID[id - 37];
    if (id == 41)
        return m.desc.specularMapTID;
    if (id == 42)
        return m.desc.specularMapTID2;
    if (id == 43)
        return m.desc.normalMapTID;
    if (id == 44)
        return m.desc.normalMapTID2;
    if (id == 47)
        return m.desc.envMapCubicTID;
    if (id == 82)
        return m.desc.diffEnvMapCubicTID;
    if (id == 97)
        return m.desc.texAnimMapTID;
    if (id == 98)
        return m.desc.texAnimCurvesTID;
    return 0;
}

void BindSampler(const RYMTL& m, const RyShaderUniformSlot& slot)
{
    const uint32_t stage = uint32_t(slot.reg);
    const int32_t handle = LayerTexture(m, RySlotUniformId(slot));
    const RyTexture* texture = handle > 0 ? RyTexFromHandle(handle) : nullptr;
    Tevra::IDirect3DBaseTexture9* deviceTexture =
        texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
    RySetTexture(stage, deviceTexture);
    // Address modes from the material's wrap bits (16-17 U, 18-19 V): wrap,
    // clamp, mirror, border; linear filtering with mip maps.
    const uint32_t u = (m.stateA >> 16) & 3u, v = (m.stateA >> 18) & 3u;
    RySetSamplerStateCached(stage, D3DSAMP_ADDRESSU, u + 1);
    RySetSamplerStateCached(stage, 2 /* ADDRESSV */, v + 1);
    RySetSamplerStateCached(stage, D3DSAMP_MAGFILTER, 2);
    RySetSamplerStateCached(stage, D3DSAMP_MINFILTER, 2);
    RySetSamplerStateCached(stage, D3DSAMP_MIPFILTER, 2);
}

constexpr DWORD kFogEnable = 28, kFogColour = 34;

// Fog follows the material's blending: additive materials fog towards black.
void Fog(const RYMTL& m)
{
    RyMaterialDrawState& st = ryMaterialDraw;
    const int32_t additive = ((m.stateA >> 8) & 15u) == 2 ? 1 : 0;
    if (additive == st.fogBlend)
        return;
    st.fogBlend = additive;
    const bool level2 = ryShaderLevel == 2;
    if (!st.fog.enabled) {
        if (level2) {
            RySetRenderState(kFogEnable, 0);
        } else {
            const float zero[4] = {};
            RyShaderSetUniform(0, RY_UNIFORM_FOG_PARAMS, zero);
        }
        return;
    }
    if (level2) {
        const RYMTL* current = ryCurrentMaterial;
        RySetRenderState(kFogEnable, current && !(RyMtlDescEnvFlags(current->desc) & 0x10u) ? 0 : 1);
        uint32_t colour = 0;
        if (!additive)
            for (int i = 0; i < 3; ++i) {
                const float c = float((st.fog.colour >> (8 * i)) & 0xFFu) * st.brightness;
                const uint32_t v = c <= 0.0f ? 0u : c >= 255.0f ? 255u : uint32_t(c);
                colour |= v << (8 * i);
            }
        // Direct3D colours are ARGB with blue in the low byte.
        const uint32_t argb = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
        RySetRenderState(kFogColour, argb);
    } else {
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (!additive)
            Colour(st.fog.colour, c);
        RyShaderSetUniform(0, RY_UNIFORM_FOG_COLOR, c);
    }
    RyShaderSetUniform(0, RY_UNIFORM_FOG_PARAMS, st.fog.params);
    st.cameraPosition[3] = st.fog.range;
    RyShaderSetUniform(0, RY_UNIFORM_WORLDCAMPOS, st.cameraPosition);
}

} // namespace

uint32_t RyMtlAmbientColour(const RYMTL& m) { return m.desc.diffuseColour; }
uint32_t RyMtlGlowColour(const RYMTL& m) { return m.desc.words3[0]; }
float RyMtlGlowStrength(const RYMTL& m) { return m.desc.shading[0]; }
bool RyMtlPlainShader(const RYMTL& m) { return (m.stateC & RY_MTL_C_UNLISTED) != 0; }

void RyShaderObjectSetMaterialUniforms(const RyShaderObjectPC* object, const RYMTL* material)
{
    if (!object || !material)
        return;
    const RYMTL& m = *material;
    int guard = 0;
    for (const RyShaderUniformSlot* s = object->usedUniforms; s && guard < RY_UNIFORM_COUNT; s = s->next, ++guard) {
        const uint32_t id = RySlotUniformId(*s);
        if (id > 148) {
            RyAssertFail(kObjectSource, __LINE__, "0");
            continue;
        }
        if (SetElsewhere(id))
            continue;
        if (Forbidden(id)) {
            RyAssertFail(kObjectSource, __LINE__, "0");
            continue;
        }
        if (RySlotKind(*s) == RY_UNIFORM_KIND_SAMPLER) {
            BindSampler(m, *s);
            continue;
        }
        float v[4] = {};
        switch (id) {
        case RY_UNIFORM_AMBIENT:
        case RY_UNIFORM_VS_AMBIENT:
            Colour(RyMtlAmbientColour(m), v);
            break;
        case RY_UNIFORM_GLOW:
        case RY_UNIFORM_VS_GLOW:
            Colour(RyMtlGlowColour(m), v);
            v[3] = RyMtlGlowStrength(m);
            break;
        case RY_UNIFORM_LAYER0_DIFFUSE:
        case RY_UNIFORM_VS_LAYER0_DIFFUSE:
            Colour(m.desc.diffuseColour, v);
            break;
        case RY_UNIFORM_UVOFFSET01:
            std::memcpy(v, m.desc.layerOffsets, sizeof v);
            break;
        case RY_UNIFORM_UVOFFSET23:
            std::memcpy(v, m.desc.layerOffsets + 4, sizeof v);
            break;
        case RY_UNIFORM_WATERTABLE:
            RyWaterTableUpdate(object, material);
            continue;
        default:
            // Material parameters without a layout of their own yet are sent as zero.
            break;
        }
        SlotUpload(*s, v, 1);
    }
}

void RyDrawMaterial(const RYMTL* material)
{
    RyMaterialDrawState& st = ryMaterialDraw;
    st.skipMaterial = 0;
    if (!material)
        return;
    const RYMTL& m = *material;
    const int32_t id = (RyMtlPlainShader(m) || !Velocity()) ? m.shaderId : m.shaderIdDepth;
    const RyShaderObjectPC* object =
        id >= 1 && id <= RY_SHADER_MAX_ID ? &ryShaderTable.entries[id] : nullptr;
    if (Velocity() && (!object || m.depthVariant == 0)) {
        st.skipMaterial = 1;
        return;
    }
    ryCurrentMaterial = material;
    RyShaderManagerPC* manager = ryShaderManager;
    if (!object || !object->vertexShader || !object->pixelShader) {
        // Missing shaders show as a random colour through the fixed path.
        if (manager)
            manager->current = nullptr;
        float c[4] = {RandomUnit(st.randomState), RandomUnit(st.randomState), RandomUnit(st.randomState), 1.0f};
        if (ryDevice)
            ryLastResult = ryDevice->SetPixelShaderConstantF(ryShaderLevel >= 6 ? 133 : 31, c, 1);
    } else {
        RyShaderPairForget();
        if (manager && manager->current != object) {
            manager->current = const_cast<RyShaderObjectPC*>(object);
            if (ryDevice) {
                ryLastResult = ryDevice->SetVertexShader(object->vertexShader);
                ryLastResult = ryDevice->SetPixelShader(object->pixelShader);
            }
        }
        RyShaderObjectSetMaterialUniforms(object, material);
    }

    // The tail shared by every drawn material.
    ryObjectConstants.mirror = 0;
    const float* offsets = m.desc.layerOffsets;
    if (!st.offsetsKnown || std::memcmp(offsets, st.offsets, sizeof st.offsets) != 0) {
        std::memcpy(st.offsets, offsets, sizeof st.offsets);
        st.offsetsKnown = 1;
        RyShaderSetUniform(0, RY_UNIFORM_UVOFFSET01, st.offsets);
    }
    const uint32_t flags = object ? object->flags : 0;
    if ((flags & RY_SHADER_FLAG_AMBIENT) && RyMtlAmbientColour(m) != st.ambient) {
        st.ambient = RyMtlAmbientColour(m);
        float v[4];
        Colour(st.ambient, v);
        RyShaderSetUniform(0, ryShaderLevel == 2 ? RY_UNIFORM_VS_AMBIENT : RY_UNIFORM_AMBIENT, v);
    }
    if ((flags & RY_SHADER_FLAG_GLOW) &&
        (!st.glowKnown || RyMtlGlowColour(m) != st.glowColour || RyMtlGlowStrength(m) != st.glowStrength)) {
        st.glowKnown = 1;
        st.glowColour = RyMtlGlowColour(m);
        st.glowStrength = RyMtlGlowStrength(m);
        float v[4];
        Colour(st.glowColour, v);
        v[3] = st.glowStrength;
        if (ryShaderLevel >= 3) {
            RyShaderSetUniform(0, RY_UNIFORM_GLOW, v);
        } else {
            v[3] *= 1.25f;
            RyShaderSetUniform(0, RY_UNIFORM_VS_GLOW, v);
            if (st.modeByte1 & 1u)
                RyShaderSetUniform(0, RY_UNIFORM_GLOW, v);
        }
    }
    Fog(m);
    if (ryShaderLevel == 2)
        RySetRenderState(kFogEnable, (RyMtlDescEnvFlags(m.desc) & 0x10u) ? 1 : 0);
}
