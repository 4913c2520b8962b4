/*
 * Translates a material, a lightmap record or a light into Direct3D 9 render states, textures and
 * shader constants. RyMtlApplyStates picks colour writes and a stencil setup per material, with
 * one path for forward and another for deferred rendering. RyLightmapBind and RyForwardShadowBind
 * remember what they last bound and return early when nothing changed, so whoever reuses their
 * stages or registers must clear that memory first. RyForwardShadowBind builds on RyShadowMapBind,
 * using its primary slot, and then adds the projection matrix.
 */
#include "ry2api/ry3d/PC/rymtl_dlist.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"
#include "ry2api/rycore/rysettings.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

uint8_t ryDepthOnlyPass = 0;
RyLightmapRecord* ryCurrentLightmap = nullptr;
// Compared by address, not by content: editing a record that is already bound does not bind it
// again until this pointer changes.
const RyLightmapRecord* ryLastBoundLightmap = nullptr;
// Either byte being nonzero makes RyLightmapBind return before it touches anything.
uint8_t ryLightmapSuppress[2] = {};
int32_t ryLightmapValue = 0;
RyShadowTextureSet ryShadowTextures = {};
const RyLightRenderRecord* ryForwardShadowLight = nullptr;

namespace {

constexpr DWORD kSampAddressV = 2;

constexpr DWORD kFourCCGet4 = 0x34544547u; // "GET4": four-sample depth fetch

// Last offset sent to the vertex uniform. Starting at -1 in all four makes an ordinary offset such
// as 0, 0, 1, 1 differ, so the first bind uploads it.
float g_cachedLightmapOffset[4] = {-1.0f, -1.0f, -1.0f, -1.0f};

// The light the forward binding was made for; `g_forwardShadowBound` tells a
// null light bound unshadowed from nothing bound.
const RyLightRenderRecord* g_forwardShadowLight = nullptr;
bool g_forwardShadowBound = false;

bool Flag(const RYMTL* m, unsigned n) { return RyMtlFlag(m->desc, n); }

// Colour target i (1-3) maps onto a render state; without a depth texture
// targets 1 and 3 trade places.
DWORD ColourWriteState(int target)
{
    static const DWORD withDepth[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                       D3DRS_COLORWRITEENABLE3};
    static const DWORD withoutDepth[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE3, D3DRS_COLORWRITEENABLE2,
                                          D3DRS_COLORWRITEENABLE1};
    return ryDeviceRecord.depthTexture ? withDepth[target] : withoutDepth[target];
}

// With extras false, targets 1 to 3 keep whatever write masks they had; RyMtlApplyStates passes
// false when the device has a single target.
void SetTargets(DWORD t0, DWORD t1, DWORD t2, DWORD t3, bool extras)
{
    RySetRenderState(D3DRS_COLORWRITEENABLE, t0);
    if (!extras)
        return;
    RySetRenderState(ColourWriteState(1), t1);
    RySetRenderState(ColourWriteState(2), t2);
    RySetRenderState(ColourWriteState(3), t3);
}

// Sets every stencil state it depends on, including both masks, because RyMtlApplyStates may have
// narrowed the write mask to 128 for an earlier material. The test always passes (8), a drawn
// pixel replaces the stored value with ref (3), and a pixel that fails depth leaves it alone (1).
void Stencil(DWORD ref)
{
    RySetRenderState(D3DRS_STENCILENABLE, 1);
    RySetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    RySetRenderState(D3DRS_STENCILFUNC, 8);
    RySetRenderState(D3DRS_STENCILPASS, 3);
    RySetRenderState(D3DRS_STENCILFAIL, 1);
    RySetRenderState(D3DRS_STENCILZFAIL, 1);
    RySetRenderState(D3DRS_STENCILREF, ref);
    RySetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    RySetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
}

// Ids count from 1, so id 5 reads handles[4]. Zero and negative ids are raised to 1: a record's
// default id of -1 therefore yields the first table entry, not null. Null comes back for an id
// above the capacity, an empty slot or a texture without a hardware record.
Tevra::IDirect3DBaseTexture9* TextureOfId(int32_t id)
{
    if (id < 1)
        id = 1;
    RyTexSystem& table = ryTexSystem;
    if (!table.handles || uint32_t(id) > table.capacity)
        return nullptr;
    RyTexture* texture = table.handles[id - 1];
    return texture && texture->hardwareRecord ? texture->hardwareRecord->deviceTexture : nullptr;
}

// Wrap addressing and linear filtering without mipmaps. The sampler states are set one by one
// here, so the packed sampler record of the stage no longer matches and has to be invalidated
// last.
void BindLightmapStage(uint32_t stage, int32_t id)
{
    RySetTexture(stage, TextureOfId(id));
    RySetSamplerState(stage, D3DSAMP_ADDRESSU, 1);
    RySetSamplerState(stage, kSampAddressV, 1);
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, 2);
    RySetSamplerState(stage, D3DSAMP_MINFILTER, 2);
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, 0);
    RyPackedSamplerInvalidate(stage);
}

// A texture that is missing or has no device texture clears the stage, so the previous draw's
// texture cannot remain there. The sampler settings are then left as they were.
void BindTexture(uint32_t stage, RyTexture* texture)
{
    if (texture && texture->hardwareRecord && texture->hardwareRecord->deviceTexture) {
        RySetTexture(stage, texture->hardwareRecord->deviceTexture);
        RySamplerPairApply(stage, texture->hardwareRecord->samplerPair);
    } else {
        RySetTexture(stage, nullptr);
    }
}

} // namespace

bool RyDeferredEnabled() { return RyEngineSettings.useHires != 0; }

// Sets the write masks first and the stencil second, since several early returns skip the stencil
// part. A null material changes nothing and returns the last result.
HRESULT RyMtlApplyStates(const RYMTL* m)
{
    if (!m)
        return ryLastResult;
    // The top byte of colourMask is ignored; the remaining 24 bits must be all set or all clear.
    uint32_t mask = m->colourMask & 0x00FFFFFFu;
    bool masked = mask != 0;
    uint32_t f = RyShaderOutputFlags(m->shaderId);
    bool extras = ryDeviceRecord.targetCount != 1;
    if (!(mask == 0x00FFFFFF || mask == 0x0000000))
        RyAssertFail("ry3d/PC/rymtl_dlist", __LINE__, "mask == 0x00FFFFFF || mask == 0x0000000");

    bool deferred = RyDeferredEnabled();
    if (!deferred) {
        DWORD t0;
        // The order of these tests is the priority. The selected view writes all four channels
        // (15) even for a material with flag 45 or 53; after that flag 45 writes nothing, 53 alpha
        // alone (8), 40 everything, and the rest colour without alpha (7).
        if (ryRenderCamera.drawnView == rySelectedView)
            t0 = 15;
        else if (Flag(m, 45))
            t0 = 0;
        else if (Flag(m, 53))
            t0 = 8;
        else if (Flag(m, 40))
            t0 = 15;
        else
            t0 = 7;
        RySetRenderState(D3DRS_COLORWRITEENABLE, t0);
        Stencil((m->stateA & (1u << 27)) || Flag(m, 53) ? 128 : 0);
        return ryLastResult;
    }

    DWORD t[4];
    // The depth-only pass outranks the material's flags. Pass mode 5 without a depth texture still
    // writes all of target 0; otherwise every target is closed.
    if (ryDepthOnlyPass) {
        t[0] = (ryPassMode == 5 && !ryDeviceRecord.depthTexture) ? 15 : 0;
        t[1] = t[2] = t[3] = 0;
    } else if (Flag(m, 45) || Flag(m, 53)) {
        t[0] = t[1] = t[2] = t[3] = 0;
    } else if (RyMtlAlphaMode(*m) != 0) {
        // Blended materials keep alpha out of target 0. For example, a full mask with output flags
        // 0 gives 0, 8, 0, 7, while an opaque material with the same inputs gives 8, 8, 0, 15.
        t[0] = masked ? 0 : 7;
        t[1] = (f & 2) ? 15 : 8;
        t[2] = (f & 8) ? 7 : 0;
        t[3] = (f & 32) ? 0 : 7;
    } else {
        t[0] = masked ? 8 : 15;
        t[1] = (f & 2) ? 15 : 8;
        t[2] = (f & 8) ? 15 : 0;
        t[3] = (f & 32) ? 0 : 15;
    }
    // Values 1 and 3 share bit 22, so that bit alone closes target 3. This has to come after the
    // branches above, which would otherwise overwrite it.
    uint32_t bits = (m->stateA >> 22) & 3u;
    if (bits == 1 || bits == 3)
        t[3] = 0;
    SetTargets(t[0], t[1], t[2], t[3], extras);

    if (ryDepthOnlyPass) {
        RySetRenderState(D3DRS_STENCILENABLE, 0);
        RySetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
        return ryLastResult;
    }
    if (Flag(m, 52)) {
        RySetRenderState(D3DRS_STENCILENABLE, 0);
        return ryLastResult;
    }
    float surfaceB = m->desc.surface[5];
    // Maps 0 to 100 onto the low six bits with rounding: 50 gives 31.5 + 0.5 = 32, and 100 gives
    // 63.5, cut to 63. The clamps below keep values outside the range from spilling into bits 6
    // and 7.
    int32_t r = int32_t(surfaceB / 100.0f * 63.0f + 0.5f);
    if (r > 63)
        r = 63;
    if (r < 0)
        r = 0;
    // A small positive value must stay distinct from zero: 0.5 gives 0.815, which truncates to 0
    // and is raised to 1.
    if (r == 0 && surfaceB > 0.0f)
        r = 1;
    // The four flags share bit 6, and 64 is added once however many are set. The largest reference
    // is 63 + 64 + 128 = 255, which still fits eight bits.
    if (Flag(m, 12) || Flag(m, 26) || Flag(m, 34) || Flag(m, 48))
        r += 64;
    if (Flag(m, 40))
        r += 128;
    Stencil(DWORD(r));
    // Must follow Stencil, which sets the full write mask. With both values at 128 the draw sets
    // bit 7 and preserves the seven lower bits already in the buffer.
    if (Flag(m, 53)) {
        RySetRenderState(D3DRS_STENCILREF, 128);
        RySetRenderState(D3DRS_STENCILWRITEMASK, 128);
    }
    return ryLastResult;
}

void RyLightmapRecordDefaults(RyLightmapRecord* record)
{
    *record = RyLightmapRecord{6, 0, {-1, -1, -1}, -1, {0.0f, 0.0f, 1.0f, 1.0f}};
}

// All ten words are read before any is stored, so a failure at any point leaves the whole record
// untouched. The archive has still advanced past the words it delivered.
bool RyLightmapRecordRead(RyLightmapRecord* record, RyArchive* archive)
{
    if (!record || !archive)
        return false;
    uint32_t words[10];
    for (uint32_t& word : words) {
        uint8_t bytes[4];
        if (RyArchiveRead(archive, bytes, 4) != 4)
            return false; // a short record keeps its defaults
        word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    }
    record->type = int32_t(words[0]);
    record->value = int32_t(words[1]);
    for (int i = 0; i < 3; ++i)
        record->threeIds[i] = int32_t(words[2 + i]);
    record->oneId = int32_t(words[5]);
    // The offsets are stored as float bit patterns, so the bits are copied, not converted:
    // 0x3F800000 becomes 1.0.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&record->offset[i], &words[6 + i], sizeof(float));
    return true;
}

void RyLightmapBind()
{
    RyLightmapRecord* lightmap = ryCurrentLightmap;
    const RYMTL* m = ryCurrentMaterial;
    if (ryDepthOnlyPass || ryCurrentPassKind == 5 || ryLightmapSuppress[0] || ryLightmapSuppress[1] || !lightmap ||
        lightmap == ryLastBoundLightmap || (m && Flag(m, 62)))
        return;
    // A material with flag 48 takes the value without binding textures. The last bound record is
    // not updated, so the next ordinary material still performs the bind.
    if (m && Flag(m, 48)) {
        ryLightmapValue = lightmap->value > 0 ? lightmap->value : 0;
        return;
    }
    ryLastBoundLightmap = lightmap;
    // Rewrites the record itself, so it stays a one-map lightmap from then on, even if deferred
    // rendering is switched on later.
    if (lightmap->type == 6 && !RyDeferredEnabled())
        lightmap->type = 5;
    if (lightmap->type == 5) {
        BindLightmapStage(ryShaderLevel < 2 ? 1 : 0, lightmap->oneId);
    } else {
        for (uint32_t i = 0; i < 3; ++i)
            BindLightmapStage(i, lightmap->threeIds[i]);
    }
    if (std::memcmp(g_cachedLightmapOffset, lightmap->offset, sizeof(g_cachedLightmapOffset)) != 0) {
        RyShaderSetUniform(0, SEMANTIC_LIGHTMAP_OFFSET, lightmap->offset);
        std::memcpy(g_cachedLightmapOffset, lightmap->offset, sizeof(g_cachedLightmapOffset));
    }
    ryLightmapValue = lightmap->value > 0 ? lightmap->value : 0;
}

// The secondary flag moves the whole binding: stage 14 with registers from 197 and 190, instead of
// stage 15 with registers from 150 and 180. A light without a shadow still gets its own shading
// block, but the default map and shadow constants; a null light gets defaults for both.
void RyShadowMapBind(const RyShadowTextureSet* set, const RyLightRenderRecord* light, bool secondary)
{
    uint32_t stage = secondary ? 14 : 15;
    uint32_t reg = secondary ? 197 : 150;
    uint32_t shadingReg = secondary ? 190 : 180;
    static const float kDefaults[7][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                                          {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    if (light && light->shadow) {
        // The filter passes change device state of their own, so this comes before them, and the
        // map is bound only after them. Clearing the stage first keeps an old map from being
        // sampled meanwhile.
        for (uint32_t s = 0; s < 16; ++s)
            RyPackedSamplerInvalidate(s);
        RySetTexture(stage, nullptr);
        RyShadowFilterPasses(light);
        if (ryPassMode != 0 && ryPassMode != 5)
            RySelectPassTarget(ryPassMode);
        RyTexture* texture = nullptr;
        if (set) {
            if (ryDeviceRecord.shadowFilterMode == 1)
                texture = light->shadowKind == 3 ? set->kind3Map : set->mainMap;
            else if (light->shadowKind == 3)
                texture = set->kind3Map ? set->kind3Map : set->alternativeB;
            else
                texture = set->alternativeA;
        }
        BindTexture(stage, texture);
        if (ryDeviceRecord.gpuVendorId == RY_GPU_VENDOR_ATI && ryDeviceRecord.shadowFilterMode == 1 && ryDevice) {
            // ATI drivers take the four-sample fetch as a special LOD bias value. The call goes
            // straight to the device, past the state cache, hence the invalidation after it.
            ryLastResult = ryDevice->SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, kFourCCGet4);
            RyPackedSamplerInvalidate(stage);
        }
        RyLightRecordUpload(light, reg);
    } else {
        if (ryDevice)
            ryLastResult = ryDevice->SetPixelShaderConstantF(reg, kDefaults[0], 3);
        BindTexture(stage, set ? (secondary ? set->unshadowedSecondary : set->unshadowedPrimary) : nullptr);
    }
    if (!ryDevice)
        return;
    if (light) {
        float shading[7][4] = {};
        std::memcpy(shading[0], light->lightingVector, sizeof(light->lightingVector));
        shading[0][3] = light->attenuationScale;
        std::memcpy(shading[1], light->shadingColour, sizeof(light->shadingColour));
        shading[1][3] = light->attenuationBias;
        std::memcpy(shading[2], light->shaderIntensities, sizeof(light->shaderIntensities));
        shading[2][3] = float(light->zeroWord);
        std::memcpy(shading[3], light->spotTextureMatrix, sizeof(light->spotTextureMatrix));
        // Rows 3 to 6 hold the spot texture matrix, so only a type 2 light sends all seven; other
        // lights send the first three and leave the last four registers unchanged.
        ryLastResult = ryDevice->SetPixelShaderConstantF(shadingReg, shading[0], light->type == 2 ? 7 : 3);
    } else {
        ryLastResult = ryDevice->SetPixelShaderConstantF(shadingReg, kDefaults[0], 7);
    }
}

void RyForwardShadowBind()
{
    const RyLightRenderRecord* light = ryForwardShadowLight;
    // The light is compared by address. A change to its shadow or cascades goes unnoticed until
    // RyForwardShadowForget is called.
    if (g_forwardShadowBound && g_forwardShadowLight == light)
        return;
    // The material shader reads the cascades of a directional light's rings
    // block only; any other light leaves the receivers unshadowed.
    const bool cascaded = light && light->shadow && light->type == 0 && light->cascadeBlockKind == RY_CASCADE_BLOCK_RINGS;
    RyShadowMapBind(&ryShadowTextures, cascaded ? light : nullptr, false);
    // Unshadowed, every receiver projects to the origin with w = 1: a zero
    // w would divide into NaN, which no cascade test rejects.
    float rotation[16] = {};
    rotation[15] = 1.0f;
    if (cascaded) {
        D3DXMatrixMultiply(rotation, light->cameraView, light->cascade.rings.textureMatrix);
    } else if (ryDevice) {
        // No receiver inside any cascade: whatever the default map holds, lit.
        const float none[9][4] = {};
        // Runs after RyShadowMapBind, which filled registers 150 to 152 with defaults; these nine
        // zero rows cover 153 to 161.
        ryLastResult = ryDevice->SetPixelShaderConstantF(153, none[0], 9);
    }
    RyShaderSetUniform(0, RY_SEMANTIC_MTXLIGHTROTATION, rotation);
    g_forwardShadowLight = light;
    g_forwardShadowBound = true;
}

void RyForwardShadowForget()
{
    g_forwardShadowLight = nullptr;
    g_forwardShadowBound = false;
}
