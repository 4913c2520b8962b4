/*
 * Turns the level's post-effect regions, the script sets and the one-pass overrides into filter
 * parameters for the view being drawn. Both passes sample the regions at the camera into the
 * shared framework state. In the render pass, a step per filter then picks a source block and
 * copies it to the view or, for the ring, to the engine. Fog is set before that pass samples
 * again, so it works from the previous sample. The order matters: some steps spend their override,
 * and the camera blur compares against a history it then overwrites.
 */
#include "gameapi/lights/EffectsManagerT.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

FrameworkPostEffects gFrameworkPostEffects;
CameraBlurHistory gCameraBlurHistory;

namespace {

FrameworkPostEffects& F = gFrameworkPostEffects;

// A block's enabled byte and values, never the destination's class.
template <class Block>
void Copy(Block& to, const Block& from)
{
    // Assigning the whole block would also replace the class pointer, so the destination's is put
    // back. The enabled byte travels along: copying a switched-off block switches the destination
    // off.
    const RyPostFxClass* cls = to.head.cls;
    to = from;
    to.head.cls = cls;
}

bool Has(uint32_t kinds, PostEffectKind kind) { return (kinds & PostEffectBit(kind)) != 0; }

// The regions at the camera into a result record; the kinds found.
uint32_t BlendRegions(EffectsManagerT* thing, RyPostEffectSet* result)
{
    // Without an owner, or with a manager that is missing or of another class, the cast below
    // gives null. The result then keeps its defaults and no kind is reported.
    EdClassManager* m = thing->owner ? LevelContainer_GetManager(thing->owner, kManagerPostEffect) : nullptr;
    const auto* manager = dynamic_cast<const PostEffectManager*>(m);
    const float* camera = ryFrameState.currentCamera.world + 12;
    const float position[3] = {camera[0], camera[1], camera[2]};
    *result = RyPostEffectSet{};
    F.regionKinds = manager ? PostEffect_Sample(manager, F.regionKindMask, position, result) : 0;
    return F.regionKinds;
}

// Depth of field is left to the callers, which treat its focal plane differently. Lens and water
// are copied by the render pass alone.
void CopyCommon(const RyPostEffectSet& r)
{
    Copy(F.bloomRegion, r.bloom);
    Copy(F.blurRegion, r.motionBlur);
    Copy(F.exposureRegion, r.exposure);
    Copy(F.ringRegion, r.ring);
    Copy(F.colourRegion, r.colour);
    Copy(F.fogRegion, r.fog);
}

// Region, then script when the regions lack the kind; none without either.
template <class Block, class Blend>
const Block* Fallback(PostEffectKind kind, float w, const Block& region, const Block& script, Block& scratch,
                      Blend blend)
{
    // With a region, a positive weight blends into the caller's scratch, so the returned pointer
    // must not outlive it. Without a region the weight is a mere switch: 0.3 gives the full script
    // set, not 30 per cent of it.
    if (Has(F.regionKinds, kind))
        return w > 0.0f ? blend(&scratch, &region, &script, w) : &region;
    return w > 0.0f ? &script : nullptr;
}

// The override for one render pass, else script, region or their blend;
// null for the main view. The caller spends the override afterwards.
template <class Block, class Blend>
Block* Override(bool mainView, PostEffectKind kind, float w, Block& override, Block& region, Block& script,
                Block& scratch, Blend blend)
{
    if (mainView)
        return nullptr;
    if (override.head.enabled)
        return &override;
    // Without a region the script set is returned whatever the weight, even 0, so its own enabled
    // byte decides. Exact weights of 0 and 1 skip the blend and hand out the shared set itself.
    if (!Has(F.regionKinds, kind) || w == 1.0f)
        return &script;
    if (w == 0.0f)
        return &region;
    return blend(&scratch, &region, &script, w);
}

RYLENSFILTERPARAMETERS* LensBlend(RYLENSFILTERPARAMETERS* out, const RYLENSFILTERPARAMETERS* region,
                                  const RYLENSFILTERPARAMETERS* script, float w)
{
    w = std::clamp(w, 0.0f, 1.0f);
    const float a = 1.0f - w;
    float value = 0.0f, total = 0.0f;
    out->head.enabled = 0;
    if (region->head.enabled) {
        value += a * region->barrelDistortion;
        total += a;
        out->head.enabled = 1;
    }
    if (script->head.enabled) {
        value += w * script->barrelDistortion;
        total += w;
        out->head.enabled = 1;
    }
    if (total == 0.0f)
        out->head.enabled = 0;
    else if (total > 1.0f)
        value /= total;
    out->barrelDistortion = value;
    return out;
}

// The comparison is exact, so the slightest difference counts as a change. The colour balances are
// neutral at 0.5 and the grain size at 2.
bool NeutralColour(const RYPROCESSCOLOURPARAMETERS& c)
{
    return c.brightness == 1.0f && c.contrast == 1.0f && c.saturation == 1.0f && c.gamma == 1.0f &&
           c.cyanRed == 0.5f && c.magentaGreen == 0.5f && c.yellowBlue == 0.5f && c.filmGrainNoise == 0.0f &&
           c.filmGrainBoost == 0.0f && c.filmGrainSize == 2.0f && c.filmGrainExtra == 0.0f && c.gain == 1.0f;
}

void ApplyColour(RYVIEW& v)
{
    RYPROCESSCOLOURPARAMETERS scratch;
    const RYPROCESSCOLOURPARAMETERS* c = Fallback(kPostEffectColour, F.colourWeight, F.colourRegion, F.colourScript,
                                                  scratch, PostEffect_BlendProcessColour);
    if (!c) {
        v.processColour.head.enabled = 0;
        return;
    }
    Copy(v.processColour, *c);
    v.processColour.flag = 0;
    if (v.processColour.head.enabled && NeutralColour(v.processColour))
        v.processColour.head.enabled = 0;
}

void ApplyDof(RYVIEW& v, bool mainView)
{
    RYDOFPARAMETERS scratch;
    RYDOFPARAMETERS* d = Override(mainView, kPostEffectDof, F.dofWeight, F.dofOverride, F.dofRegion, F.dofScript,
                                  scratch, PostEffect_BlendDOF);
    if (d && d->head.enabled) {
        // The clip distances must be in the block before the copy for the view to get them. The
        // block may be a shared set, which then keeps them too.
        d->tail[0] = ryFrameState.currentCamera.nearDist;
        d->tail[1] = ryFrameState.currentCamera.farDist;
        Copy(v.dof, *d);
    } else {
        v.dof.head.enabled = 0;
    }
    // Cleared after the copy because d may point at this very block. Drawing the main view spends
    // the override as well, though that view does not use it.
    F.dofOverride.head.enabled = 0;
}

void ApplyLens(RYVIEW& v, bool mainView)
{
    RYLENSFILTERPARAMETERS scratch;
    const RYLENSFILTERPARAMETERS* l =
        Override(mainView, kPostEffectLens, F.lensWeight, F.lensOverride, F.lensRegion, F.lensScript, scratch, LensBlend);
    if (l && l->head.enabled) {
        Copy(v.lensFilter, *l);
        if (std::fabs(v.lensFilter.barrelDistortion) < 0.005f)
            v.lensFilter.head.enabled = 0;
    } else {
        v.lensFilter.head.enabled = 0;
    }
    F.lensOverride.head.enabled = 0;
}

void ApplyWater(RYVIEW& v, bool mainView)
{
    RYWATERDISTORTIONPARAMETERS scratch;
    const RYWATERDISTORTIONPARAMETERS* w = Override(mainView, kPostEffectWater, F.waterWeight, F.waterOverride,
                                                    F.waterRegion, F.waterScript, scratch, PostEffect_BlendWater);
    RYWATERDISTORTIONPARAMETERS& out = v.waterDistortion;
    const bool chosen = w && w->head.enabled;
    if (chosen)
        Copy(out, *w);
    F.waterOverride.head.enabled = 0;
    if (!chosen) {
        out.head.enabled = 0;
        return;
    }
    float move[3];
    RyVecSub(move, v.eye, v.previousEye);
    const float m = RyVecLength(move);
    // The distortion fades as the eye moves. An upper bound of 10 gives f = 0.1: a move of 0.05
    // halves the four scales, and 0.1 or more brings them to 0. A bound of 0 or less skips the
    // fade and the division by f.
    const float f = 0.01f * out.cameraUpperBound;
    if (f > 0.0f) {
        const float scale = 1.0f - std::min(m, f) / f;
        out.sinScaleX *= scale;
        out.sinScaleY *= scale;
        out.cosScaleX *= scale;
        out.cosScaleY *= scale;
    }
    if (out.head.enabled && out.sinScaleX == 0.0f && out.sinScaleY == 0.0f && out.cosScaleX == 0.0f &&
        out.cosScaleY == 0.0f)
        out.head.enabled = 0;
}

void ApplyExposure(RYVIEW& v)
{
    RYEXPOSURECONTROLPARAMETERS scratch;
    const RYEXPOSURECONTROLPARAMETERS* e = Fallback(kPostEffectExposure, F.exposureWeight, F.exposureRegion,
                                                    F.exposureScript, scratch, PostEffect_BlendExposure);
    if (!e) {
        v.exposure.head.enabled = 0;
        return;
    }
    Copy(v.exposure, *e);
    if (v.exposure.maxExposure == 1.0f && v.exposure.minExposure == 1.0f)
        v.exposure.head.enabled = 0;
}

void ApplyBloom(RYVIEW& v)
{
    RyBloomParameters scratch;
    const RyBloomParameters* b =
        Fallback(kPostEffectBloom, F.bloomWeight, F.bloomRegion, F.bloomScript, scratch, PostEffect_BlendBloom);
    if (!b) {
        v.bloom.head.enabled = 0;
        return;
    }
    Copy(v.bloom, *b);
}

// The ring values but the scroll speed go to the engine; the enabled byte is
// the view's switch.
void ApplyRing(RYVIEW& v)
{
    RyRingEffectParams scratch;
    const RyRingEffectParams* r =
        Fallback(kPostEffectRing, F.ringWeight, F.ringRegion, F.ringScript, scratch, PostEffect_BlendRing);
    if (!r) {
        v.ringEffect = 0;
        return;
    }
    RyRingEffectParams& engine = ryRingEffectParams;
    const RyPostEffectParam head = engine.head;
    const float scroll = engine.glassScrollSpeed;
    engine = *r;
    engine.head = head;
    engine.glassScrollSpeed = scroll;
    v.ringEffect = r->head.enabled;
}

void ApplyCameraBlur(RYVIEW& v, int32_t index)
{
    CameraBlurHistory::View& h = gCameraBlurHistory.views[index];
    const float* world = ryFrameState.currentCamera.world;
    const float* P = world + 12;
    const float* D = world + 8;
    float move[3];
    RyVecSub(move, P, h.position);
    const float moveSq = RyVecLengthSqr(move);
    const float dot = RyVecDot(D, h.forward);
    // 0.9848 is about the cosine of 10 degrees. The last two tests look at the change since the
    // previous frame, so one jump unsettles two frames: a still camera that jumps 2 units has
    // moveSq 4, and the next frame's 0 still differs from the stored 4 by more than 0.25.
    const bool steady = F.cutscene == h.cutscene && dot > 0.9848f && moveSq < 4.0f &&
                        std::fabs(moveSq - h.moveSq) <= 0.25f && std::fabs(dot - h.dot) <= 0.01f;
    bool on = false;
    float A = 0.0f, B = 0.0f;
    if (!F.cutscene) {
        on = ryCameraBlur.enabled != 0;
        if (on)
            A = 0.0f, B = 1.0f;
    } else if (!F.cutsceneHold && ryCameraBlur.enabled) {
        on = true;
        A = RyGetCameraBlurAmountA();
        B = RyGetCameraBlurAmountB();
    }
    RyRenderSetOptionByteA(A > 0.0f ? 1 : 0);
    RyRenderSetOptionByteB(on && B > 0.0f ? 1 : 0);
    const uint8_t mode = F.modeWord != 0 ? 1 : 0;
    const auto& g = gCameraBlurHistory;
    const bool unchanged = steady && mode == g.modeWord[0] && mode == g.modeWord[1] &&
                           g.splitScreen[0] == g.splitScreen[1] && g.splitScreen[1] == F.splitScreen &&
                           h.on == uint8_t(on);
    // Clamping to a tiny value instead of 0 lets a positive amount pass the test below, so the
    // block stays on through a cut.
    if (!unchanged) {
        A = std::min(A, 0.000001f);
        B = std::min(B, 0.000001f);
    }
    RyViewCameraBlur block{};
    RyMtxSetIdentity(block.matrix);
    if (on && (A > 0.0f || B > 0.0f)) {
        const float frameTime = RyGetFrameTime();
        // Scales the amounts to a frame of one sixtieth: a frame time of 1/30 gives k = 0.5. A
        // frame time of 0 uses 1 and avoids the division.
        const float k = frameTime > 0.0f ? 1.0f / (frameTime * 60.0f) : 1.0f;
        block.on = 1;
        block.amountA = A * k;
        block.amountB = B * k;
    }
    RyRenderSetModeByte(block.on);
    RyRenderSetModeOff(block.suppress);
    RySetCameraBlurMatrix(block.matrix);
    v.cameraBlur = block;
    // The history is stored even with the blur off, so switching it on later compares with the
    // view's last drawn frame and not with an old position.
    std::memcpy(h.position, P, sizeof h.position);
    std::memcpy(h.forward, D, sizeof h.forward);
    h.cutscene = F.cutscene;
    h.moveSq = moveSq;
    h.dot = dot;
    h.on = uint8_t(on);
    // The views share the mode history, which rolls on view 1 alone. Rolling it for each view
    // could push out both older entries within one frame.
    if (index == 1) {
        gCameraBlurHistory.modeWord[1] = gCameraBlurHistory.modeWord[0];
        gCameraBlurHistory.modeWord[0] = mode;
        gCameraBlurHistory.splitScreen[1] = gCameraBlurHistory.splitScreen[0];
        gCameraBlurHistory.splitScreen[0] = F.splitScreen;
    }
}

} // namespace

// Because of noexcept, a new expression checks for null and skips the constructor when the
// allocation fails.
void* EffectsManagerT::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, uint32_t(size), alignof(EffectsManagerT), nullptr);
}

void EffectsManagerT::operator delete(void* block) { RyMemFree(0, block); }

void EffectsManagerT::Update(ThingProcessData*, const int32_t* registration, int32_t)
{
    if (registration && *registration == kEffectsManagerUpdateCode)
        EffectsManagerT_UpdateRegionSets(this);
}

void EffectsManagerT::Render(ThingRenderData*, const int32_t* registration, int32_t)
{
    if (registration && *registration == kEffectsManagerRenderCode)
        EffectsManagerT_ApplyPostEffects(this);
}

void EffectsManagerT_UpdateRegionSets(EffectsManagerT* thing)
{
    RyPostEffectSet result;
    BlendRegions(thing, &result);
    CopyCommon(result);
    Copy(F.dofRegion, result.dof);
    F.dofRegion.slowMode = 0;
}

void EffectsManagerT_ApplyPostEffects(EffectsManagerT* thing)
{
    // First the fog, from the region sets as they stand before this pass's blend.
    RYFOGPARAMS fog = F.fogRegion;
    // Script fog acts only along with a fog region. The blend writes to the local copy, leaving
    // the shared region set as it was.
    if (Has(F.regionKinds, kPostEffectFog) && F.fogWeight > 0.0f)
        PostEffect_BlendFog(&fog, &F.fogRegion, &F.fogScript, F.fogWeight);
    if (fog.head.enabled)
        RyRndrSetFog(fog.fogNear, fog.fogFar, fog.colour, 0, 0, 1, std::bit_cast<uint32_t>(fog.density),
                     std::bit_cast<uint32_t>(fog.height), std::bit_cast<uint32_t>(fog.multiplier));
    else
        RyRndrSetFog(0.0f, 0.0f, 0, 0, 0, 1, 0, 0, 0);

    // Then the regions again, with the render pass's copies.
    RyPostEffectSet result;
    // Replaces F.regionKinds, which is why the fog above has to read it first.
    BlendRegions(thing, &result);
    CopyCommon(result);
    Copy(F.lensRegion, result.lens);
    Copy(F.waterRegion, result.water);
    // Saved before the copy overwrites it. With 6 stored and -1 from the region, 6 is put back;
    // the keep flag does the same once.
    const float focalPlane = F.dofRegion.focalPlane;
    Copy(F.dofRegion, result.dof);
    if (F.keepFocalPlane || result.dof.focalPlane < 0.0f) {
        F.dofRegion.focalPlane = focalPlane;
        F.keepFocalPlane = 0;
    }
    F.dofRegion.slowMode = 0;

    // 3 to 11: the current view.
    const int32_t index = ryCurrentView;
    if (index < 0 || index >= RY_VIEW_COUNT)
        return;
    RYVIEW& v = ryViewTable[index];
    const bool mainView = index == RyViewGetMain();
    ApplyColour(v);
    ApplyDof(v, mainView);
    ApplyLens(v, mainView);
    ApplyWater(v, mainView);
    ApplyExposure(v);
    ApplyBloom(v);
    ApplyRing(v);
    if (!mainView)
        ApplyCameraBlur(v, index);
}
