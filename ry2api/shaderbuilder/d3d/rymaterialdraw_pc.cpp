#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"

#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlstates.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadernumerics.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

RyMaterialDrawState ryMaterialDraw;
RyFixedPrograms ryFixedPrograms;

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

const RyTexture* TextureOf(int32_t handle) { return handle > 0 ? RyTexFromHandle(handle) : nullptr; }

Tevra::IDirect3DBaseTexture9* DeviceTexture(const RyTexture* texture)
{
    return texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
}

// A 2-bit address field: wrap, clamp, mirror, border.
DWORD AddressMode(uint32_t field)
{
    static constexpr DWORD kModes[4] = {1 /* WRAP */, 3 /* CLAMP */, 2 /* MIRROR */, 4 /* BORDER */};
    return kModes[field & 3u];
}

void BindSampler(const RYMTL& m, const RyShaderUniformSlot& slot)
{
    const uint32_t stage = uint32_t(slot.reg);
    const uint32_t id = RySlotUniformId(slot);
    if (id == 141) {
        // The current colour target: point filtered, clamped.
        RySetTexture(stage, ryMaterialDraw.colourTexture);
        RySetSamplerStateCached(stage, D3DSAMP_ADDRESSU, 3);
        RySetSamplerStateCached(stage, 2 /* ADDRESSV */, 3);
        RySetSamplerStateCached(stage, D3DSAMP_MAGFILTER, 1);
        RySetSamplerStateCached(stage, D3DSAMP_MINFILTER, 1);
        RySetSamplerStateCached(stage, D3DSAMP_MIPFILTER, 0);
        return;
    }
    RySetTexture(stage, DeviceTexture(TextureOf(LayerTexture(m, id))));
    // Address modes from the material's wrap bits (16-17 U, 18-19 V); the
    // filters from its filter mode.
    RySetSamplerStateCached(stage, D3DSAMP_ADDRESSU, AddressMode(m.stateA >> 16));
    RySetSamplerStateCached(stage, 2 /* ADDRESSV */, AddressMode(m.stateA >> 18));
    RyMtlApplySamplerState(stage, (m.stateA >> 12) & 3u, 0.0f);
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
bool RyMtlHasOverrideShader(const RYMTL& m) { return m.dlistRecord != nullptr; }
uint8_t RyMtlModeByte(const RYMTL& m, int n)
{
    static constexpr int kBytes[4] = {1, 2, 5, 6};
    return n >= 0 && n < 4 ? m.desc.flags[kBytes[n]] : 0;
}

namespace {

float Word(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

void Set(float* out, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

} // namespace

uint32_t RyMtlConstant(const RYMTL& m, uint32_t id, float* out)
{
    const RYMTLDESC& d = m.desc;
    const float* sf = d.surface;
    const float* sh = d.shading;
    const uint32_t* p = d.words20;
    switch (id) {
    case RY_UNIFORM_AMBIENT:
    case RY_UNIFORM_VS_AMBIENT:
        Colour(RyMtlAmbientColour(m), out);
        return 1;
    case RY_UNIFORM_GLOW:
    case RY_UNIFORM_VS_GLOW:
        Colour(RyMtlGlowColour(m), out);
        out[3] = RyMtlGlowStrength(m);
        return 1;
    case RY_UNIFORM_LAYER0_DIFFUSE:
    case RY_UNIFORM_VS_LAYER0_DIFFUSE:
        Colour(d.diffuseColour, out);
        return 1;
    case 53:
    case 54:
    case 55: // layer1_diffuse to layer3_diffuse
        Colour(p[id - 53], out);
        return 1;
    case RY_UNIFORM_UVOFFSET01:
        std::memcpy(out, d.layerOffsets, 4 * sizeof(float));
        return 1;
    case RY_UNIFORM_UVOFFSET23:
        std::memcpy(out, d.layerOffsets + 4, 4 * sizeof(float));
        return 1;
    case 10: // bitangentFlip
        Set(out, 1.0f);
        return 1;
    case 11: // surface_params: height scale, bias
        Set(out, sf[0], sf[1], sf[2], sf[3]);
        return 1;
    case 12: // surface_params2: the two surface percentages as fractions
        Set(out, sf[4] / 100.0f, sf[5] / 100.0f, sf[6]);
        return 1;
    case 13: // specular_params: power, intensity
        Set(out, sh[1], sh[2], sh[4]);
        return 1;
    case 14: // envmap_params: strength
        Set(out, sh[5]);
        return 1;
    case 15: // vtf_kHeight
        Set(out, Word(p[15]));
        return 1;
    case 16: // vtf_kNormal
        Set(out, Word(p[16]));
        return 1;
    case 109: // vtf_kOffset
        Set(out, Word(p[17]));
        return 1;
    case 17: // brdf_params: the wrap
        Set(out, sh[6]);
        return 1;
    case 58: // specular_specular
    case 59: // specular2_specular
        Colour(p[3 + (id - 58)], out);
        out[3] = 0.0f;
        return 1;
    case 60: // refraction_color
        Colour(p[5], out);
        return 1;
    case 61: // refraction_kIndex
        Set(out, Word(p[6]));
        return 1;
    case 81: // dappleLimit
        Set(out, Word(p[7]));
        return 1;
    case 83: // carpaint_params: the mix
        Set(out, Word(p[8]));
        return 1;
    case 84: // carpaint_tints: four colours
        for (uint32_t i = 0; i < 4; ++i)
            Colour(p[9 + i], out + 4 * i);
        return 4;
    case 92: // fractal_params: strength, scale, tilt
        Set(out, Word(p[13]), Word(p[14]), Word(p[18]));
        return 1;
    case 71: // kubo_params
        Set(out, Word(d.words4c[0]), Word(d.words4c[1]), Word(d.words4c[2]), Word(d.words4c[3]));
        return 1;
    case 79: // fxAttributes
        Set(out, Word(d.words6[0]), Word(d.words6[1]), Word(d.words6[2]), Word(d.words6[3]));
        return 1;
    case 87: // wind_params
        Set(out, Word(d.words6[4]), Word(d.words6[5]));
        return 1;
    case 91: // diffenv_params: strength
        Set(out, sh[7]);
        return 1;
    case 120:
    case 148: // fresnel_params: the factor at normal incidence, the power
        Set(out, RyMtlDescFresnel(d), sh[8]);
        return 1;
    default:
        return 0;
    }
}

void RyShaderObjectPC::SetMaterialUniforms(const RyShaderObjectPC* object, const RYMTL* material)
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
        if (id == RY_UNIFORM_WATERTABLE) {
            RyWaterTableUpdate(object, material);
            continue;
        }
        if (id == RY_UNIFORM_ENVROTATION) {
            RyDrawEnvironmentRotation();
            continue;
        }
        float v[4 * 4] = {};
        const uint32_t elements = RyMtlConstant(m, id, v);
        if (elements)
            SlotUpload(*s, v, elements);
    }
}

namespace {

Tevra::IDirect3DBaseTexture9* LayerDeviceTexture(const RYMTL& m, int layer)
{
    int32_t handle = m.desc.diffuseMapTID[layer];
    if (layer == 0 && m.textureId > 0)
        handle = m.textureId;
    return DeviceTexture(TextureOf(handle));
}

// Binds a fixed program; without one the fixed-function path draws.
void BindProgram(const RYMTL& m, int32_t handle)
{
    if (RyShaderProgram* program = RyShaderProgramGet(handle)) {
        const RyShaderPair pair{program->vertexShader, program->pixelShader};
        RySetShaderPair(&pair);
        return;
    }
    RyFixedMaterialPath(&m, RY_FIXED_MODULATE, 0);
}

// Alternate-pass materials: a fixed program by class, and layer 0 on stage 0
// when the pass samples it.
void AlternatePass(const RYMTL& m)
{
    const RyMaterialDrawState& st = ryMaterialDraw;
    const uint32_t env = RyMtlDescEnvFlags(m.desc);
    uint32_t cls = (env & 1u) * 2 + ((env >> 1) & 1u);
    if (cls == 0)
        cls = 4;
    const uint32_t pass = (RyMtlDescPassFlags(m.desc) >> 17) & 1u;
    const uint32_t first = st.firstPassByte ? 1u : 0u;
    BindProgram(m, ryFixedPrograms.alternate[cls][pass][first][RyMtlPlainShader(m) ? 1 : 0]);
    if (!st.firstPassByte)
        return;
    RySetTexture(0, LayerDeviceTexture(m, 0));
    RySetSamplerStateCached(0, D3DSAMP_ADDRESSU, AddressMode(m.stateA >> 16));
    RySetSamplerStateCached(0, 2 /* ADDRESSV */, AddressMode(m.stateA >> 18));
    // No material field carries a mip bias of its own: the bias is 0.
    const float bias = 0.0f;
    uint32_t biasBits;
    std::memcpy(&biasBits, &bias, sizeof biasBits);
    RySetSamplerStateCached(0, D3DSAMP_MIPMAPLODBIAS, biasBits);
    const float limit = (bias < 0.0f || m.desc.layerCount > 1) ? st.anisotropyLimits[0] : st.anisotropyLimits[1];
    uint32_t anisotropy = limit > 1.0f ? uint32_t(limit) : 1u;
    if (RyD3D.caps.MaxAnisotropy > 0 && anisotropy > RyD3D.caps.MaxAnisotropy)
        anisotropy = RyD3D.caps.MaxAnisotropy;
    RySetSamplerStateCached(0, D3DSAMP_MAXANISOTROPY, anisotropy);
    constexpr uint32_t kMinAniso = 0x400, kMagAniso = 0x4000000;
    RySetSamplerStateCached(0, D3DSAMP_MINFILTER, (ryTextureFilterCaps & kMinAniso) ? 3 : 2);
    RySetSamplerStateCached(0, D3DSAMP_MAGFILTER, (ryTextureFilterCaps & kMagAniso) ? 3 : 2);
    RySetSamplerStateCached(0, D3DSAMP_MIPFILTER, 2);
}

// Special-pass materials: a fixed program by kind, layers 0-2 on stages 0-2
// (wrapped, linear), the effect texture on stage 3 for kind 0x97.
void SpecialPass(const RYMTL& m)
{
    int32_t handle;
    switch (m.kind) {
    case RY_MTL_KIND_EFFECT:
        handle = ryFixedPrograms.special[0];
        break;
    case RY_MTL_KIND_SPECIAL_AF:
        handle = ryFixedPrograms.special[1];
        break;
    case RY_MTL_KIND_SPECIAL_B0:
        handle = ryFixedPrograms.special[2];
        break;
    default: {
        const uint32_t layers = m.desc.layerCount < 1 ? 1u : m.desc.layerCount > 4 ? 4u : m.desc.layerCount;
        handle = ryFixedPrograms.layered[layers - 1];
        break;
    }
    }
    BindProgram(m, handle);
    for (uint32_t stage = 0; stage < 3; ++stage) {
        RySetTexture(stage, LayerDeviceTexture(m, int(stage)));
        RySetSamplerStateCached(stage, D3DSAMP_ADDRESSU, 1);
        RySetSamplerStateCached(stage, 2 /* ADDRESSV */, 1);
        RySetSamplerStateCached(stage, D3DSAMP_MAGFILTER, 2);
        RySetSamplerStateCached(stage, D3DSAMP_MINFILTER, 2);
        RySetSamplerStateCached(stage, D3DSAMP_MIPFILTER, 2);
    }
    if (m.kind == RY_MTL_KIND_EFFECT)
        RySetTexture(3, ryMaterialDraw.effectTexture);
}

// Debug views 3-6: the size of layer (mode - 3)'s texture and its bias.
void DebugView(const RYMTL& m)
{
    const int32_t mode = ryMaterialDraw.debugView;
    if (mode < 3 || mode > 6 || RyMtlPlainShader(m) || !ryDevice)
        return;
    const RyTexture* texture = TextureOf(m.desc.diffuseMapTID[mode - 3]);
    const float size[4] = {texture ? float(texture->width) : 0.0f, texture ? float(texture->height) : 0.0f,
                           texture ? float(texture->levels) : 0.0f, 1.0f};
    const float bias[4] = {0.0f, 0.0f, 13.0f, 1.0f};
    ryLastResult = ryDevice->SetPixelShaderConstantF(RY_PIXEL_REGISTER_DEBUG_SIZE, size, 1);
    ryLastResult = ryDevice->SetPixelShaderConstantF(RY_PIXEL_REGISTER_DEBUG_BIAS, bias, 1);
}

// The shared constants, fog and states of every material that was not skipped.
void Tail(const RYMTL& m, const RyShaderObjectPC* object)
{
    RyMaterialDrawState& st = ryMaterialDraw;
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
            if (RyMtlModeByte(m, 1) & 1u)
                RyShaderSetUniform(0, RY_UNIFORM_GLOW, v);
        }
    }
    Fog(m);
    // The render states: depth, alpha test, blending and culling, then the
    // colour-write and stencil states.
    RyMtlApplyDepthAlphaCull(&m);
    RyMtlApplyStates(&m);
    DebugView(m);
    const uint8_t mode0 = RyMtlModeByte(m, 0);
    st.perMaterialCounter = 0;
    st.alphaFlag = (mode0 >> 4) & 1u;
    if (st.shineMatrix && (mode0 & 0x80u)) {
        RyShaderSetUniform(0, RY_UNIFORM_SHINEMTX, st.shineMatrix);
        st.shineMatrix = nullptr;
    }
    if (ryShaderLevel == 2)
        RySetRenderState(kFogEnable, (RyMtlDescEnvFlags(m.desc) & 0x10u) ? 1 : 0);
}

} // namespace

void RyDrawMaterial(const RYMTL* material)
{
    RyMaterialDrawState& st = ryMaterialDraw;
    uint8_t& skip = ryMeshDrawValues.suppress[1];
    skip = 0;
    if (!material) {
        ryCurrentMaterial = nullptr;
        return;
    }
    const RYMTL& m = *material;
    const bool plain = RyMtlPlainShader(m) && !RyMtlHasOverrideShader(m);
    const int32_t id = (plain || !Velocity()) ? m.shaderId : m.shaderIdDepth;
    const RyShaderObjectPC* object =
        id >= 1 && id <= RY_SHADER_MAX_ID ? &ryShaderTable.entries[id] : nullptr;
    if (Velocity() && (!object || m.depthVariant == 0 ||
                       (ryObjectConstants.velocityWeight == 0.0f && (RyMtlModeByte(m, 0) & 0x10u)))) {
        skip = 1;
        return;
    }
    ryCurrentMaterial = material;
    RyShaderManagerPC* manager = ryShaderManager;
    const uint32_t passFlags = RyMtlDescPassFlags(m.desc);
    const bool special = (passFlags & (1u << 20)) != 0;
    const bool alternate = st.alternatePass || (RyMtlModeByte(m, 2) & 0x20u);
    if (special || alternate) {
        if (manager)
            manager->current = nullptr;
        if (alternate)
            AlternatePass(m);
        else
            SpecialPass(m);
    } else if (m.kind == RY_MTL_KIND_FIXED) {
        if (manager)
            manager->current = nullptr;
        // Sub-kind 0 modulates by the vertex colour, 1 takes the texture
        // alone; an override shader's material draws its vertex colour.
        const RyFixedSetup setup = RyMtlHasOverrideShader(m) ? RY_FIXED_VERTEX_COLOUR
                                   : m.kindSecond == 1       ? RY_FIXED_TEXTURE
                                                             : RY_FIXED_MODULATE;
        RyFixedMaterialPath(material, setup, 0);
    } else if (!object || !manager) {
        // No shader object (id 0, the reserved one), or no shader manager that
        // could have made its shaders: the fixed path draws the texture by the
        // vertex colour.
        if (manager)
            manager->current = nullptr;
        RyFixedMaterialPath(material, RY_FIXED_MODULATE, 0);
    } else if (!object->vertexShader || !object->pixelShader) {
        // Shaders that failed show as a random colour through the fixed path.
        if (manager)
            manager->current = nullptr;
        float c[4] = {RandomUnit(st.randomState), RandomUnit(st.randomState), RandomUnit(st.randomState), 1.0f};
        if (ryDevice)
            ryLastResult = ryDevice->SetPixelShaderConstantF(
                ryShaderLevel >= 6 ? RY_PIXEL_REGISTER_RANDOM_SM3 : RY_PIXEL_REGISTER_RANDOM, c, 1);
        uint32_t argb = 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            argb |= uint32_t(c[i] * 255.0f) << (16 - 8 * i);
        RyFixedMaterialPath(material, RY_FIXED_FACTOR, argb);
    } else {
        RyShaderPairForget();
        if (manager && manager->current != object) {
            manager->current = const_cast<RyShaderObjectPC*>(object);
            if (ryDevice) {
                ryLastResult = ryDevice->SetVertexShader(object->vertexShader);
                ryLastResult = ryDevice->SetPixelShader(object->pixelShader);
            }
        }
        RyShaderObjectPC::SetMaterialUniforms(object, material);
        // A shadow receiver's programs project into the forward light's cascades.
        if (RyShaderReceivesShadow(object))
            RyForwardShadowBind();
    }
    Tail(m, object);
}
