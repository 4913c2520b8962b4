/*
 * Sorts a view's queued lights into shadow-only, shadowed and plain groups and draws them over the
 * scene in that order. For a shadowed light the casters are first drawn into atlas rows or cube
 * faces, which are then read by the light's own draw or resolved into a full-screen luminance
 * target. Lights share one atlas and one cube, so a light's maps must be used before the next
 * shadow pass starts. The records of what needs clearing carry over between lights and frames.
 * Create and CreateShaders supply the targets and programs that Render uses.
 */
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydeferredprogramcode.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymtl_dlist.h"
#include "ry2api/ry3d/PC/rypostfxfilters_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/rydeferredlight.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "platform/foundation/system/CDebugLog.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <cstring>
#include <new>

RyTexture* RyDeferredNoiseTexture = nullptr;
RyTexture* RyDeferredNeutralTexture = nullptr;
uint8_t ryDeferredCubeShadows = 0;
uint8_t ryDeferredFullClearPending = 0;
// Stays set after the shadow pass returns, so it names the last light passed in rather than
// telling whether a pass is running.
const RyLightRenderRecord* ryShadowLight = nullptr;
uint8_t ryShadowPassFlag = 0;
RyShaderProgram* RyDeferredLightPrograms[RY_DEFERRED_PROGRAMS] = {};
RyShaderProgram* RyDeferredApplyProgram = nullptr;

namespace {

constexpr uint32_t kSamplerDefault = 0x012449D0u;
// Same numbers as Direct3D 9's D3DTADDRESS_WRAP and D3DTADDRESS_BORDER; the filter values below
// match D3DTEXF_NONE, POINT and LINEAR.
constexpr uint32_t kWrap = 1, kBorder = 4;
constexpr uint32_t kNone = 0, kPoint = 1, kLinear = 2;
constexpr uint32_t kKeep = 0xFFFFFFFFu; // addressing left as it is
constexpr int32_t kCubeKind = 3;
// These limits must agree with the array sizes in the class. The four rows are also built into the
// 0.25 factors of BeginShadowSplit, RyDeferredClearArea and RyDeferredCasterScissor, so changing
// the count here alone breaks the atlas layout.
constexpr int32_t kAtlasSplits = 4, kCubeFaces = 6;
constexpr uint32_t kKeepShaderRequests = 1u << 5; // of the shader options: materials draw their deferred outputs

// Only w may be kKeep; u and v are written unconditionally.
struct Sampler {
    uint32_t u, v, w;
    uint32_t filter;
    uint32_t border;
};

// Writes the addressing, filters (no mip filtering) and border colour of a
// texture's packed pair; nothing for a null texture.
void SetSampler(RyTexture* texture, const Sampler& s)
{
    if (!texture || !texture->hardwareRecord)
        return;
    uint32_t word = texture->hardwareRecord->samplerPair[0];
    word = RySamplerWordWith(word, RY_SAMPLER_ADDRESSU_SHIFT, s.u);
    word = RySamplerWordWith(word, RY_SAMPLER_ADDRESSV_SHIFT, s.v);
    if (s.w != kKeep)
        word = RySamplerWordWith(word, RY_SAMPLER_ADDRESSW_SHIFT, s.w);
    word = RySamplerWordWith(word, RY_SAMPLER_MAGFILTER_SHIFT, s.filter);
    word = RySamplerWordWith(word, RY_SAMPLER_MINFILTER_SHIFT, s.filter);
    word = RySamplerWordWith(word, RY_SAMPLER_MIPFILTER_SHIFT, kNone);
    texture->hardwareRecord->samplerPair[0] = word;
    texture->hardwareRecord->samplerPair[1] = s.border;
}

// Point filtering without mips, the texture's addressing kept.
void SetPoint(RyTexture* texture)
{
    if (!texture || !texture->hardwareRecord)
        return;
    uint32_t& word = texture->hardwareRecord->samplerPair[0];
    word = RySamplerWordWith(word, RY_SAMPLER_MAGFILTER_SHIFT, kPoint);
    word = RySamplerWordWith(word, RY_SAMPLER_MINFILTER_SHIFT, kPoint);
    word = RySamplerWordWith(word, RY_SAMPLER_MIPFILTER_SHIFT, kNone);
}

RyTexture* MakeTexture(int32_t type, int32_t width, int32_t height, int32_t depth, bool cube, uint32_t usage)
{
    RyTexture* t = RyTexCreate(type, width, height, depth, 1, cube, false, usage, nullptr, nullptr);
    // The packed pair is set here so that SetSampler and SetPoint, which replace single fields of
    // the word, start from a known value.
    if (t && t->hardwareRecord) {
        t->hardwareRecord->samplerPair[0] = kSamplerDefault;
        t->hardwareRecord->samplerPair[1] = 0;
    }
    return t;
}

// Fills level 0 of a 32-bit texture texel by texel, row by row at the
// level's pitch (bytes in memory order).
template <typename Fill>
void FillTexels(RyTexture* texture, int32_t side, Fill fill)
{
    if (!texture)
        return;
    // The flag brackets the lock: it is set before the level is locked and dropped after the
    // unlock, also when the lock gave no memory.
    texture->flags |= RY_TEX_FLAG_LEVELS_LOCKED;
    uint32_t pitch = 0;
    auto* bytes = static_cast<uint8_t*>(RyTexLockLevelPitch(texture, 0, &pitch));
    // A row needs four bytes per texel, 256 for the 64-wide noise texture; with a smaller pitch
    // the rows would overlap, so nothing is written.
    if (bytes && pitch >= uint32_t(4 * side))
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                fill(bytes + size_t(y) * pitch + 4 * size_t(x));
    RyTexUnlockLevels(texture);
    texture->flags &= ~RY_TEX_FLAG_LEVELS_LOCKED;
}

void DestroyField(RyTexture*& field)
{
    if (!field)
        return;
    // Looked up again by its handle: a record freed elsewhere is left alone.
    if (RyTexture* live = RyTexFromHandle(field->id); live == field)
        RyTexDestroy(live);
    // Cleared whether or not the texture was destroyed here, so a second Release finds nothing to
    // do.
    field = nullptr;
}

bool IsCubeLight(const RyLightRenderRecord* light) { return light && light->shadowKind == kCubeKind; }

// A missing light or a missing array counts as no sets, which lets callers loop or range-check
// without testing the pointers again.
int32_t RenderSetCount(const RyLightRenderRecord* light)
{
    return light && light->cascades.array ? light->cascades.count : 0;
}

bool ListEmpty(const RYDLIST& list) { return list.IsEmpty(); }

void ShadowPassMaterial(uint64_t operand) { RyShadowPassSetMaterial(RyDListOperandPtr<const RYMTL>(operand)); }

// The reduced pass's handlers with the shadow pass's set-material.
RyRenderOpTable ShadowPassOps()
{
    // Works on a copy, so the reduced pass keeps its own set-material handler. Handlers are
    // indexed from RY_RENDER_OP_FIRST, hence the subtraction from opcode 128.
    RyRenderOpTable t = RyReducedRenderOps();
    t.handlers[128 - RY_RENDER_OP_FIRST] = ShadowPassMaterial;
    return t;
}

// Mode 5 with neither a colour nor a depth texture has no size to apply a
// viewport to.
bool NoTarget() { return ryPassMode == 5 && !ryPass5Colour && !ryPass5Depth; }

void ApplyViewRect(const float rect[4])
{
    // The fractions are stored even when there is no target to apply them to, because
    // RyDeferredProgramBind sends them to the shader from this global.
    std::memcpy(ryViewportFractions, rect, sizeof(float) * 4);
    if (!NoTarget())
        RyViewportApply();
}

// Binds a colour and depth texture as the target; false, binding nothing,
// when both are missing (a target that was never made).
bool BindTarget(RyTexture* colour, RyTexture* depth, int32_t face)
{
    if (!colour && !depth)
        return false;
    RyRenderTargetSet(colour, depth, 0, face);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Object, targets and shared textures

RyDeferredFilterGen::RyDeferredFilterGen()
{
    active = 0;
    Resize(0, 0);
    // Resize has just raised this flag. Dropping it means a new filter clears row by row, each
    // over its full extent, instead of the whole target at once.
    ryDeferredFullClearPending = 0;
}

RyDeferredFilterGen::~RyDeferredFilterGen() = default;

void RyDeferredFilterGen::Create(int32_t width, int32_t height, void*)
{
    // With another shadow method all the textures stay null, including the shared noise and
    // neutral ones; the helpers here accept null textures.
    if (RyEngineSettings.shadowMethod != 2)
        return;
    shadowColour = MakeTexture(113, 1024, 4096, 0, false, 17);
    shadowDepth = MakeTexture(114, 1024, 4096, 0, false, 17);
    if (ryDeferredCubeShadows == 1) {
        cubeColour = MakeTexture(103, 1024, 1024, 0, true, 17);
        cubeDepth = MakeTexture(105, 1024, 1024, 0, false, 17);
    }
    // Both atlas textures are needed; if either could not be made, shadows are switched off in the
    // engine settings while the rest of the setup goes on.
    if (!shadowDepth || !shadowColour)
        RyEngineSettings.shadowsEnabled = 0;
    luminanceTarget = MakeTexture(103, width, height, 0, false, 17);
    if (luminanceTarget && luminanceTarget->hardwareRecord)
        luminanceTarget->hardwareRecord->spare[0] = 1; // screen-copy mark

    // The white border equals the colour the maps are cleared to, so a lookup beyond the edge
    // reads the same as a place where no caster was drawn.
    SetSampler(shadowColour, {kBorder, kBorder, kKeep, kPoint, 0xFFFFFFFFu});
    SetSampler(cubeColour, {kWrap, kWrap, kWrap, kPoint, 0});
    if (shadowDepth && shadowDepth->hardwareRecord) {
        const bool d24s8 = ryDeviceRecord.depthTextureFormats[2] == D3DFORMAT(75);
        // A reference into the record, so the masking after SetSampler works on the word that call
        // has just written and keeps its addressing and filters.
        uint32_t& word = shadowDepth->hardwareRecord->samplerPair[0];
        SetSampler(shadowDepth, {kBorder, kBorder, kKeep, d24s8 ? kLinear : kPoint, 0xFFFFFFFFu});
        word = (word & ~0xFFu) | 0xF0u; // maximum mip level 0, bits 4-7 set
    }
    SetSampler(cubeDepth, {kBorder, kBorder, kBorder, kPoint, 0xFFFFFFFFu});

    noShadowTarget = MakeTexture(103, 1, 1, 0, false, 1);
    noShadowCube = MakeTexture(103, 1, 1, 0, true, 1);
    SetPoint(noShadowTarget);
    SetPoint(noShadowCube);

    RyDeferredNoiseTexture = MakeTexture(7, 64, 64, 1, false, 0);
    SetSampler(RyDeferredNoiseTexture, {kWrap, kWrap, kWrap, kPoint, 0});
    // Two random numbers per texel: r1 gives an angle from 0 to an eighth of a turn, r2 the
    // amount. With both at 0.5 the angle is 0.3927, its sine 0.383 is stored as 176, its cosine
    // 0.924 as 245, and the amount as 127. The second sine is shifted by a quarter turn, which
    // makes it the cosine.
    FillTexels(RyDeferredNoiseTexture, 64, [](uint8_t* texel) {
        const float r1 = RyRandFloat();
        const float r2 = RyRandFloat();
        const float a = r1 * 3.14159265f * 0.25f;
        texel[0] = uint8_t(int32_t(r2 * 255.0f));
        texel[1] = uint8_t(int32_t(std::sin(a) * 127.0f + 128.0f));
        texel[2] = uint8_t(int32_t(std::sin(a + 1.5707964f) * 127.0f + 128.0f));
        texel[3] = 0;
    });
    // Must follow the creation of the targets, since the set copies their pointers as they are
    // now.
    RyDeferredShadowTexturesOf(this, &ryShadowTextures);
    RyForwardShadowForget();

    RyDeferredNeutralTexture = MakeTexture(7, 1, 1, 1, false, 0);
    SetSampler(RyDeferredNeutralTexture, {kWrap, kWrap, kWrap, kPoint, 0});
    // Same encoding as the noise: amount 0, sine 0 stored as 128 and cosine 1 stored as 255, so a
    // shader that reads this texture gets no rotation.
    FillTexels(RyDeferredNeutralTexture, 1, [](uint8_t* texel) {
        texel[0] = 0x00;
        texel[1] = 0x80;
        texel[2] = 0xFF;
        texel[3] = 0x00;
    });
}

void RyDeferredShadowTexturesOf(const RyDeferredFilterGen* filter, RyShadowTextureSet* set)
{
    *set = {};
    if (!filter)
        return;
    // The hardware-comparison mode reads the depth targets, the others the
    // depth packed in colour; the cube serves the kind-3 (point) lights.
    set->mainMap = filter->shadowDepth;
    // The cube entries are null unless the cube targets were made, and the cube's depth is offered
    // in filter mode 1 alone.
    set->alternativeA = filter->shadowColour;
    set->alternativeB = filter->cubeColour;
    set->kind3Map = ryDeviceRecord.shadowFilterMode == 1 ? filter->cubeDepth : nullptr;
    set->unshadowedPrimary = filter->noShadowTarget;
    set->unshadowedSecondary = filter->noShadowCube;
}

void RyDeferredFilterGen::Release()
{
    // The shared set goes first, so that it never holds pointers to textures destroyed below.
    ryShadowTextures = {};
    RyForwardShadowForget();
    DestroyField(shadowColour);
    DestroyField(shadowDepth);
    DestroyField(cubeColour);
    DestroyField(cubeDepth);
    DestroyField(noShadowTarget);
    DestroyField(noShadowCube);
}

void RyDeferredFilterGen::Resize(int32_t, int32_t)
{
    // Rectangles are x0, y0, x1, y1 in clip space, so this is a whole atlas row or cube face.
    // Marking all of them for a clear means that nothing left in the targets is taken for a drawn
    // shadow.
    static const float kWhole[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int i = 0; i < kAtlasSplits; ++i) {
        splitNeedsClear[i] = 1;
        std::memcpy(splitRects[i], kWhole, sizeof kWhole);
    }
    for (int i = 0; i < kCubeFaces; ++i) {
        faceNeedsClear[i] = 1;
        std::memcpy(faceRects[i], kWhole, sizeof kWhole);
    }
    ryDeferredFullClearPending = 1;
}

void RyDeferredFilterGen::BeginView()
{
    // The entries are nulled as well as the count because Render decides from lights[0] whether
    // there is anything to do. The array itself is kept for the next view.
    if (lights)
        for (uint32_t i = 0; i < lightCount; ++i)
            lights[i] = nullptr;
    lightCount = 0;
}

void RyDeferredFilterGen::BeginShadowSplit(int32_t split)
{
    const RyLightRenderRecord* light = ryShadowLight;
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (IsCubeLight(light)) {
        // The face comes from the render set's own index, not from its position in the array; a
        // split out of range or a null set falls back to face 0.
        int32_t face = 0;
        if (split >= 0 && split < RenderSetCount(light) && light->cascades.array[split])
            face = light->cascades.array[split]->index;
        BindTarget(cubeColour, cubeDepth, face);
    } else {
        BindTarget(shadowColour, shadowDepth, 0);
        // Rows are stacked from the top, each a quarter of the height: split 2 gets y 0.5 and
        // height 0.25, which is texel rows 2048 to 3071 of the 4096.
        rect[1] = float(split) * 0.25f;
        rect[3] = 0.25f;
    }
    ApplyViewRect(rect);
}

// ---------------------------------------------------------------------------
// Shadow-map pass

void RyDeferredShadowRecordSplit(RyDeferredFilter* filter, const RyLightRenderRecord* light, int32_t index,
                                 bool drawn)
{
    // An index without a render set or without a record slot is ignored. Records of splits this
    // light does not use stay as they were, so a later light that uses them still clears what an
    // earlier one left.
    if (!filter || index < 0 || index >= RenderSetCount(light))
        return;
    const bool cube = IsCubeLight(light);
    if (index >= (cube ? kCubeFaces : kAtlasSplits))
        return;
    const RyShadowCascade* set = light->cascades.array[index];
    uint8_t* needsClear = cube ? &filter->faceNeedsClear[index] : &filter->splitNeedsClear[index];
    float* rect = cube ? filter->faceRects[index] : filter->splitRects[index];
    *needsClear = drawn ? 1 : 0;
    // A null set leaves the old rectangle in place; the shadow pass reports such a split as not
    // drawn, so the rectangle is not read before a later record marks it again.
    if (set)
        std::memcpy(rect, set->mapBounds, sizeof(float) * 4);
}

// Moves the clip-space rectangle into its atlas row, then flips y and scales to fractions. For
// (-0.5, -0.5, 0.5, 0.5) in row 1, y becomes 0.125 to 0.375 in the atlas's clip space, giving x
// 0.25, y 0.3125, width 0.5, height 0.125.
bool RyDeferredClearArea(const float rect[4], int32_t split, bool cube, float out[4])
{
    float y0 = rect[1], y1 = rect[3];
    if (!cube) {
        y0 = 0.25f * y0 + 0.75f - 0.5f * float(split);
        y1 = 0.25f * y1 + 0.75f - 0.5f * float(split);
    }
    out[0] = 0.5f * rect[0] + 0.5f;
    out[1] = 0.5f - 0.5f * y1;
    out[2] = (0.5f * rect[2] + 0.5f) - out[0];
    out[3] = (0.5f - 0.5f * y0) - out[1];
    // Also false for an inverted rectangle, whose width or height comes out negative.
    return out[2] > 0.0f && out[3] > 0.0f;
}

// Must give the same area as RyDeferredClearArea for the same rectangle, or shadow texels would
// survive the next clear. It flips and scales first and picks the row afterwards: (-0.5, -0.5,
// 0.5, 0.5) in row 1 has y 0.25 within the row, so (1 + 0.25) * 0.25 = 0.3125, with height 0.5 *
// 0.25 = 0.125.
void RyDeferredCasterScissor(const float rect[4], int32_t split, bool cube, float out[4])
{
    out[0] = 0.5f * rect[0] + 0.5f;
    out[1] = 0.5f - 0.5f * rect[3];
    out[2] = 0.5f * (rect[2] - rect[0]);
    out[3] = 0.5f * (rect[3] - rect[1]);
    if (!cube) {
        out[1] = (float(split) + out[1]) * 0.25f;
        out[3] *= 0.25f;
    }
}

void RyDeferredShadowPass(RyDeferredFilter* filter, const RyLightRenderRecord* light)
{
    if (!filter || !light)
        return;
    // Drawing the sets replaces the camera matrices and the viewport, so the caller's values are
    // put back at the end. The render target is not restored: the caller has to bind its own.
    float savedView[16], savedProjection[16], savedRect[4];
    std::memcpy(savedView, ryRenderCamera.view, sizeof savedView);
    std::memcpy(savedProjection, ryRenderCamera.projection, sizeof savedProjection);
    std::memcpy(savedRect, ryViewportFractions, sizeof savedRect);
    // Set before the loop because BeginShadowSplit takes the light from this global, not from a
    // parameter.
    ryShadowLight = light;
    RyShaderPairForget();
    ryCurrentVertexShader = nullptr;
    ryCurrentPixelShader = nullptr;

    const bool cube = IsCubeLight(light);
    // Without the light's shadow target nothing is drawn: the casters would
    // land in whatever target is bound.
    if (cube ? !filter->cubeColour && !filter->cubeDepth : !filter->shadowColour && !filter->shadowDepth)
        return;
    const int32_t records = cube ? kCubeFaces : kAtlasSplits;
    int32_t count = RenderSetCount(light);
    // Sets past the fourth row or sixth face have no place in the target and are dropped. The
    // warning is logged once per run, not per light.
    if (count > records) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            CDebugLog::GetInstance()->Log("ry3d", kLogWarning, "deferred shadows: a light has %d render sets, %d are drawn",
                                          int(count), int(records));
        }
        count = records;
    }
    for (int32_t k = 0; k < count; ++k) {
        const RyShadowCascade* set = light->cascades.array[k];
        filter->BeginShadowSplit(k);
        RySetRenderState(D3DRS_COLORWRITEENABLE, 0);
        ryShadowPassFlag = 1;

        // Decides what is recorded for the next clear, not whether the set is submitted: a
        // non-null set goes to RyDrawViewLists either way.
        bool drawn = set != nullptr;
        if (set) {
            const float* r = set->mapBounds;
            // The rectangle lies wholly outside the clip range of -1 to 1, or has no width or
            // height. An x0 of 1.2, for example, starts beyond the right edge.
            const bool unusable =
                r[0] > 1.0f || r[1] > 1.0f || r[2] < -1.0f || r[3] < -1.0f || r[2] <= r[0] || r[3] <= r[1];
            if (set->boundsValid && unusable)
                drawn = false;
            if (ListEmpty(set->casters[0]) && ListEmpty(set->casters[1]))
                drawn = false;
        }

        // Tests what the previous user of this row or face left behind, possibly another light, so
        // it has to run before this split's result is recorded.
        const uint8_t needsClear = cube ? filter->faceNeedsClear[k] : filter->splitNeedsClear[k];
        if (needsClear) {
            const float* stored = cube ? filter->faceRects[k] : filter->splitRects[k];
            float area[4];
            if (RyDeferredClearArea(stored, k, cube, area)) {
                float current[4];
                std::memcpy(current, ryViewportFractions, sizeof current);
                // After a Resize the first clear is widened from one row to the whole bound
                // target, once. Later splits still clear their own stored areas.
                if (ryDeferredFullClearPending) {
                    area[0] = area[1] = 0.0f;
                    area[2] = area[3] = 1.0f;
                    ryDeferredFullClearPending = 0;
                }
                // The viewport limits the clear to the area. The split's viewport is put back
                // afterwards, since the casters are projected into the whole row or face.
                ApplyViewRect(area);
                RyClear(0x100 | 0x200, 0xFFFFFFFFu, 1.0f, nullptr, 0);
                ApplyViewRect(current);
            }
        }

        RyRenderStatePreset(4);
        if (set) {
            const float* r = set->mapBounds;
            float scissor[4];
            RyDeferredCasterScissor(r, k, cube, scissor);
            // Keeps the casters inside the rectangle that is recorded below; anything drawn
            // outside it would be missed by the next clear.
            RyScissorSet(scissor[0], scissor[1], scissor[2], scissor[3]);
            // The casters are seen from the set's own camera, each material
            // through the shadow pass's programs.
            static RyRenderOpTable shadowOps = ShadowPassOps();
            RyViewLists view = {};
            view.hasCamera = 0;
            std::memcpy(view.rect, r, sizeof view.rect);
            view.viewMatrix = set->lightView;
            view.projectionMatrix = set->projection;
            // Both caster lists are submitted in one view, the first before the second.
            view.lists[0][0] = set->casters[0].head;
            view.lists[1][0] = set->casters[1].head;
            view.ops = &shadowOps;
            // Taken from the render set, not from the pass's light argument, and cleared right
            // after the draw so that later drawing does not see it.
            ryShadowPassLight = set->light;
            RyDrawViewLists(&view);
            ryShadowPassLight = nullptr;
        }
        // The whole target again, otherwise the next split's clear would be cut to this split's
        // scissor.
        RyScissorSet(0.0f, 0.0f, 1.0f, 1.0f);
        RyDeferredShadowRecordSplit(filter, light, k, drawn);
        RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
        ryShadowPassFlag = 0;
    }

    RySetCameraMatrices(savedView, savedProjection);
    ApplyViewRect(savedRect);
    // Forces the next material to be set in full, as the shadow pass has changed the shaders and
    // render states behind it.
    ryCurrentMaterial = nullptr;
}

// ---------------------------------------------------------------------------
// Programs

int32_t RyDeferredProgramSet(uint32_t s, uint32_t h, uint32_t p)
{
    // The rules are tried in order. For example (1, 3, 1) gives 1, (1, 3, 0) gives 2, (2, 2, 0)
    // gives 3 and (3, 1, 2) gives 4, while (1, 2, 0) matches nothing and gives -1.
    if (s == 1 && h == 1 && p == 0)
        return 0;
    if (s == 1 && h == 3 && p == 1)
        return 1;
    if (s == 1 && (p == 2 || (h == 3 && p != 1)))
        return 2;
    if (s == 2 && (h == 2 || p == 2))
        return 3;
    if (s == 3 && (h == 3 || p == 2))
        return 4;
    return -1;
}

void RyDeferredFilterGen::CreateShaders()
{
    BeginView();
    // The apply program does not depend on the texture formats, so it is made even when no light
    // program set fits the device.
    RyDeferredApplyProgram =
        RyShaderProgramGet(RyShaderProgramCreate(ryDeferredApplyCode.vertexCode, ryDeferredApplyCode.pixelCode));
    for (RyShaderProgram*& p : RyDeferredLightPrograms)
        p = nullptr;
    // Stops with the table all null when no set fits; the loop above has already dropped pointers
    // from an earlier call.
    const int32_t set = RyDeferredProgramSet(ryShaderPreambleInputs.sceneDepthFormat,
                                             ryShaderPreambleInputs.shadowDepthFormat, ryDeviceRecord.shadowFilterMode);
    if (set < 0)
        return;
    for (int32_t i = 0; i < RY_DEFERRED_PROGRAMS; ++i) {
        const RyDeferredProgramCode& code = ryDeferredLightCode[set][i];
        RyDeferredLightPrograms[i] = RyShaderProgramGet(RyShaderProgramCreate(code.vertexCode, code.pixelCode));
    }
}

RyDeferredLightKey RyDeferredLightKeyOf(const RyLightRenderRecord* light)
{
    RyDeferredLightKey key = {};
    if (!light)
        return key;
    key.type = light->type;
    key.shadowKind = light->shadowKind;
    key.projectionMode = light->shadowSubKind;
    key.soft = light->softShadows;
    // A spot record made for one face of a point light.
    key.pointFrustum = light->type == 2 && light->faceFlag != 0;
    key.projectedTexture = 0;
    key.specular = light->intensities[2];
    key.diffuse = light->intensities[1];
    return key;
}

int32_t RyDeferredUnshadowedIndex(const RyDeferredLightKey& light)
{
    int32_t base;
    switch (light.type) {
    case 0: base = 0; break;
    case 1: base = 3; break;
    case 2: base = light.projectedTexture ? 9 : 6; break;
    default: return -1;
    }
    // Each group holds three programs: with specular, diffuse without specular, and neither. A
    // point light with zero specular and some diffuse gets 3 + 1 = 4.
    return base + (light.specular != 0.0f ? 0 : light.diffuse != 0.0f ? 1 : 2);
}

// Programs that resolve a shadow map into the luminance target, in pairs of hard and soft: a soft
// spot light with neither a point frustum nor a projected texture gets 26 + 1 = 27. The
// point-frustum test comes first, so it wins over a projected texture.
int32_t RyDeferredShadowTermIndex(const RyDeferredLightKey& light)
{
    int32_t base = -1;
    if (light.type == 0) {
        if (light.shadowKind == 0)
            base = light.projectionMode == 2 ? 14 : 12;
        else if (light.shadowKind == 1)
            base = 16;
        else if (light.shadowKind == 5)
            base = 18;
    } else if (light.type == 1) {
        base = light.shadowKind == 3 ? 24 : 22;
    } else if (light.type == 2) {
        base = light.pointFrustum ? 20 : light.projectedTexture ? 28 : 26;
    }
    return base < 0 ? -1 : base + (light.soft ? 1 : 0);
}

// Programs that light and shadow in one draw, in groups of three: hard, soft, and shadow already
// resolved. A spot light without a projected texture gets 49, 50 or 51. Once resolved, softness no
// longer matters. Kind 2 point lights have the single program 42, whatever the flags.
int32_t RyDeferredShadowedIndex(const RyDeferredLightKey& light, bool resolved)
{
    int32_t base = -1;
    if (light.type == 0) {
        if (light.shadowKind == 0)
            base = light.projectionMode == 2 ? 33 : 30;
        else if (light.shadowKind == 1)
            base = 36;
        else if (light.shadowKind == 5)
            base = 39;
    } else if (light.type == 1) {
        if (light.shadowKind == 2)
            return 42;
        if (light.shadowKind == 3)
            base = 46;
        else if (light.shadowKind == 4)
            base = 43;
    } else if (light.type == 2) {
        base = light.projectedTexture ? 52 : 49;
    }
    if (base < 0)
        return -1;
    return base + (resolved ? 2 : (light.soft ? 1 : 0));
}

// ---------------------------------------------------------------------------
// Deferred pass

void RyDeferredProgramBind(const RyShaderProgram* p)
{
    // A null program binds a null pair. The viewport fractions are read at this moment, so the
    // viewport must be applied before the program is bound.
    RyShaderPair pair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
    RySetShaderPair(&pair);
    // Straight to the register: the uniform cache skips a value it sent for
    // the previous program.
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(57, ryViewportFractions, 1);
}

// Render calls these through the table. The shadow pass leaves its own target bound, so Render
// binds a target again before it calls either of the others.
RyDeferredPassOps ryDeferredPassOps = {&RyDeferredShadowPass, &RyDeferredShadowResolve, &RyDeferredLightDraw};

namespace {

void InvalidateAllSamplerPairs()
{
    for (uint32_t stage = 0; stage < uint32_t(RY_PACKED_SAMPLER_STAGES); ++stage)
        RyPackedSamplerInvalidate(stage);
}

// Every vertex element again after a shadow pass that drew positions only.
void AllVertexElements()
{
    if (m_vbMaskBits == 0xFFFFFFFFu)
        return;
    m_vbMaskBits = 0xFFFFFFFFu;
    // Forgetting the format makes the mesh code set its vertex format again, now with the full
    // mask.
    ryMeshCurrentFormat = nullptr;
}

// Blend mode 1 (source alpha over the target). The presets set blending
// past the mesh code's blend-mode record, so the mode is sent afresh.
void AlphaBlend()
{
    RyBlendModeSet(0, 0);
    RyBlendModeSet(1, 0);
}

// The class follows from two light flags: lightsScene says whether the light adds light, shadow
// whether it casts one. With neither, the light is skipped.
enum LightClass { kIgnored, kPlainLit, kShadowOnly, kShadowedLit };

LightClass ClassOf(const RyLightRenderRecord* light)
{
    if (!light)
        return kIgnored;
    if (light->lightsScene)
        return light->shadow ? kShadowedLit : kPlainLit;
    return light->shadow ? kShadowOnly : kIgnored;
}

} // namespace

void RyDeferredFilterGen::Render()
{
    if (!lights || !lights[0])
        return;
    // Holds because ConstructDeferred builds the derived class, which adds no members.
    auto* self = static_cast<RyDeferredFilter*>(this);
    RyRenderEventPush(9);
    // Kept because binding the shadow and luminance targets leaves the scene's target; the mode is
    // used to return to it.
    const int32_t mode = ryPassMode;

    // Borrowed from the device and read again on each call, as the targets can change between
    // frames. Release does not destroy them.
    sceneColour = ryDeviceRecord.targetTextures[0];
    sceneNormals = ryDeviceRecord.targetTextures[1];
    sceneAlbedo = ryDeviceRecord.targetTextures[2];
    // Only materials that keep their full shader requests write the albedo
    // target; without them it stays clear, and a light's ambient and diffuse
    // terms, which scale the albedo, would add nothing. The lit scene colour
    // stands for the albedo then (read here, drawn on the back buffer).
    const bool albedoWritten = (ryShaderOptionFlags & kKeepShaderRequests) != 0;
    if (!albedoWritten && mode == 4 && sceneColour)
        sceneAlbedo = sceneColour;
    // Without a depth texture the materials write the scene's depth, packed
    // in colour, into the second scene target.
    sceneDepth = ryDeviceRecord.depthTexture ? ryDeviceRecord.depthTexture : ryDeviceRecord.targetTextures[1];
    materialValues = ryPostTextures.fullCopy;
    SetPoint(sceneNormals);
    // When the scene colour stands in for the albedo, its own filtering is left as it is.
    if (sceneAlbedo != sceneColour)
        SetPoint(sceneAlbedo);
    SetPoint(sceneDepth);
    SetPoint(materialValues);

    float saved[4];
    std::memcpy(saved, ryViewportFractions, sizeof saved);
    auto restoreViewport = [&] { ApplyViewRect(saved); };

    RySetTexture(14, nullptr);
    RySetTexture(15, nullptr);
    RyForwardShadowForget();
    RyClear(0x800, 0, 1.0f, nullptr, 0);

    plainLitCount = shadowOnlyCount = shadowedLitCount = 0;
    for (uint32_t i = 0; i < lightCount; ++i) {
        switch (ClassOf(lights[i])) {
        case kPlainLit: ++plainLitCount; break;
        case kShadowOnly: ++shadowOnlyCount; break;
        case kShadowedLit: ++shadowedLitCount; break;
        case kIgnored: break;
        }
    }

    if (shadowOnlyCount) {
        InvalidateAllSamplerPairs();
        bool first = true;
        for (uint32_t i = 0; i < lightCount; ++i) {
            const RyLightRenderRecord* light = lights[i];
            if (ClassOf(light) != kShadowOnly)
                continue;
            // Shadow maps are overwritten by the next light, so each light is resolved into the
            // luminance target before the loop moves on.
            ryDeferredPassOps.shadowPass(self, light);
            AllVertexElements();
            ryCurrentMaterial = nullptr;
            const bool bound = BindTarget(luminanceTarget, sceneDepth, 0);
            restoreViewport();
            // Cleared for the first light alone; the later ones add their terms to what is already
            // there.
            if (bound && first)
                RyClear(0x100, 0, 1.0f, nullptr, 0);
            ryDeferredPassOps.shadowResolve(self, light, first);
            first = false;
        }
    }

    // Back to the scene's target whether or not there were shadow-only lights, because the steps
    // below draw into it.
    RyRenderTargetModeSet(mode);
    restoreViewport();

    // Mode 4 draws to a different target than the scene colour texture, so the scene is copied
    // across first. It has to precede the lights, which draw over it.
    if (mode == 4) {
        RyDeferredProgramBind(RyShaderProgramGet(ryScreenPrograms.copy));
        RyTexBindStage(0, sceneColour);
        RyViewScreenQuadDraw();
    }

    // Has to finish before the shadowed lights below, which clear and reuse the luminance target.
    if (shadowOnlyCount) {
        RyRenderStatePreset(0);
        AlphaBlend();
        RyDeferredProgramBind(RyDeferredApplyProgram);
        SetPoint(luminanceTarget);
        RyTexBindStage(5, luminanceTarget);
        RyViewScreenQuadDraw();
        // Unbound because the texture may become the render target again below, and Direct3D 9
        // does not allow sampling a texture while rendering into it.
        RySetTexture(5, nullptr);
    }

    if (shadowedLitCount) {
        InvalidateAllSamplerPairs();
        for (uint32_t i = 0; i < lightCount; ++i) {
            const RyLightRenderRecord* light = lights[i];
            if (ClassOf(light) != kShadowedLit)
                continue;
            // A light divided into sub-lights has each one's shadow resolved in turn, then is
            // drawn once with the combined result: six faces mean six shadow passes and six
            // resolves but one light draw. Without faces the light's draw reads the shadow map
            // itself.
            const int32_t splits = light->faces.array ? light->faces.count : 0;
            if (splits <= 0) {
                ryDeferredPassOps.shadowPass(self, light);
                AllVertexElements();
                RyRenderTargetModeSet(mode);
                restoreViewport();
                ryDeferredPassOps.lightDraw(self, light, true, false);
                continue;
            }
            for (int32_t k = 0; k < splits; ++k) {
                const RyLightRenderRecord* sub = light->faces.array[k];
                ryDeferredPassOps.shadowPass(self, sub);
                AllVertexElements();
                const bool bound = BindTarget(luminanceTarget, sceneDepth, 0);
                restoreViewport();
                // One clear per light, so that the faces collect in one term while the previous
                // light's result is discarded.
                if (bound && k == 0)
                    RyClear(0x100, 0, 1.0f, nullptr, 0);
                ryDeferredPassOps.shadowResolve(self, sub, k == 0);
            }
            RyRenderTargetModeSet(mode);
            restoreViewport();
            ryDeferredPassOps.lightDraw(self, light, true, true);
        }
    }

    // No target is bound here because each path above ends on the scene's target with the viewport
    // restored. These lights need no shadow maps.
    if (plainLitCount) {
        InvalidateAllSamplerPairs();
        for (uint32_t i = 0; i < lightCount; ++i)
            if (ClassOf(lights[i]) == kPlainLit)
                ryDeferredPassOps.lightDraw(self, lights[i], false, false);
    }

    AllVertexElements();
    ryCurrentMaterial = nullptr;
    RyRenderStatePreset(0);
    RyRenderEventPop();
}

// ---------------------------------------------------------------------------
// Registration with the framework

namespace {

// Builds the filter in memory the caller supplies; the block must have the size and alignment
// registered below.
RyPostFilter* ConstructDeferred(void* block) { return new (block) RyDeferredFilter(); }

struct Register {
    // Runs during static initialisation, so the maker is in the table before main starts.
    Register()
    {
        ryPostFilterMakers[RY_POSTFILTER_DEFERRED] = {uint32_t(sizeof(RyDeferredFilter)),
                                                      uint32_t(alignof(RyDeferredFilter)), &ConstructDeferred,
                                                      nullptr};
        RyPostFxFiltersRegister();
    }
} registerDeferred;

} // namespace

RyDeferredFilter* RyDeferredFilterGet()
{
    // The downcast relies on this slot holding nothing but what ConstructDeferred made; a null
    // entry stays null.
    return static_cast<RyDeferredFilter*>(ryPostFilters[RY_POSTFILTER_DEFERRED]);
}
