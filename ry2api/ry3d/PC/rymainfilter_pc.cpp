/*
 * Turns the effect settings handed over for a view into post-processing draws that end in one
 * full-screen composite. TakeInputs copies the blocks and raises the component flags, Render reads
 * those flags to run the depth-of-field, bloom and exposure steps, and Composite uses the same
 * flags to pick a program and its textures. EndFrame then clears the flags, so the inputs have to
 * be taken again before the next Render. The passes share the viewport fractions, the pass mode
 * and the cached sampler state, so Render saves the first two and the bind helpers keep the cache
 * in step.
 */
#include "ry2api/ry3d/PC/rymainfilter_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymainfilterprograms_programs.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rytimer.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Render uses row 1 when dofQuality is exactly 1 and row 0 for any other value. The
// circle-of-confusion texture gets blurPasses + 1 levels, so the rows lead to 3 and 4 levels.
const RyDofQuality kRyDofQuality[2] = {
    {512, 3, 4.0f, 2, 2, 1.0f, 1, 0.75f},
    {2048, 4, 4.0f, 3, 1, 2.0f, 4, 0.8f},
};

RyFilmGrainState ryFilmGrain = {};

namespace {

// Counts from the timer's base. The step through int64_t makes the cut to 32 bits wrap, which
// happens after about 49.7 days.
uint32_t EngineMilliseconds()
{
    RyTicks now, base = RyTimerBase(), elapsed;
    RyGetTicks(&now);
    RyTicksSub(&elapsed, &now, &base);
    return uint32_t(int64_t(RyTicksToMs(&elapsed)));
}

constexpr uint32_t kPointFilter = 1;
constexpr uint32_t kLinearFilter = 2;
constexpr uint32_t kNoFilter = 0;
constexpr uint32_t kWrap = 1;
constexpr uint32_t kClamp = 3;
constexpr uint32_t kBorder = 4;

// Sampler settings a pass asks of a stage, written over the texture's word.
struct StageSampler {
    uint32_t addressU = kClamp;
    uint32_t addressV = kClamp;
    uint32_t mag = kLinearFilter;
    uint32_t min = kLinearFilter;
    uint32_t mip = kNoFilter;
    int32_t maxMip = -1; // -1 keeps the texture's
};

// Works on a copy of the texture's sampler words, so one pass's settings do not leak into the
// texture's own record.
void BindStage(uint32_t stage, RyTexture* texture, const StageSampler& s)
{
    // Without a hardware record there is nothing to sample, so the stage is emptied and its
    // sampler state left as it was.
    if (!texture || !texture->hardwareRecord) {
        RySetTexture(stage, nullptr);
        return;
    }
    uint32_t pair[2] = {texture->hardwareRecord->samplerPair[0], texture->hardwareRecord->samplerPair[1]};
    uint32_t& w = pair[0];
    w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSU_SHIFT, s.addressU);
    w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSV_SHIFT, s.addressV);
    w = RySamplerWordWith(w, RY_SAMPLER_MAGFILTER_SHIFT, s.mag);
    w = RySamplerWordWith(w, RY_SAMPLER_MINFILTER_SHIFT, s.min);
    w = RySamplerWordWith(w, RY_SAMPLER_MIPFILTER_SHIFT, s.mip);
    // The low four bits hold the mip limit. A maxMip of 0 must still be written, hence the test
    // for >= 0 rather than for non-zero.
    if (s.maxMip >= 0)
        w = (w & ~0xFu) | (uint32_t(s.maxMip) & 0xFu);
    // The stage test has to come first: stages past the cached range have no entry to compare, so
    // they skip the lookup and get their state applied each time.
    if (stage >= RY_PACKED_SAMPLER_STAGES || ryDeviceCache.packedSamplers[stage][0] != pair[0] ||
        ryDeviceCache.packedSamplers[stage][1] != pair[1])
        RyTexApplySamplerState(stage, pair);
    RySetTexture(stage, texture->hardwareRecord->deviceTexture);
}

void UploadScaleBias(const float sb[4]) { RyShaderSetUniform(0, SEMANTIC_VIEWPORT_SCALEBIAS, sb); }
const float kFullScaleBias[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Makes a square texture and resets its sampler pair, which gives BindStage a known word to patch.
// The result may be null, and callers store it unchecked.
RyTexture* Target(int32_t size, int32_t levels)
{
    RyTexture* t = RyTexCreate(103, size, size, 0, levels, false, false, 17, nullptr, nullptr);
    if (t && t->hardwareRecord) {
        t->hardwareRecord->samplerPair[0] = RY_SAMPLER_DEFAULT;
        t->hardwareRecord->samplerPair[1] = 0;
    }
    return t;
}

// Destroys the texture if its id still resolves to this same object. The caller's pointer becomes
// null either way, so a repeated call does nothing.
void Destroy(RyTexture*& t)
{
    if (t && RyTexFromHandle(t->id) == t)
        RyTexDestroy(t);
    t = nullptr;
}

// Keeps the index inside the per-view arrays: a current view of -1 or 3 falls back to view 0.
int32_t View()
{
    return ryCurrentView >= 0 && ryCurrentView < RY_EXPOSURE_VIEWS ? ryCurrentView : 0;
}

// A pass mode outside 1 to 5 gives 0 x 0, which in turn makes the grain's repeat counts 0.
void OutputSizeOfMode(int32_t* w, int32_t* h)
{
    uint32_t tw = 0, th = 0;
    if (ryPassMode >= 1 && ryPassMode <= 5)
        RyRenderTargetSize(ryPassMode, &tw, &th);
    *w = int32_t(tw);
    *h = int32_t(th);
}

// The divisor is 2^31, so the result spans 0 to 1 where RAND_MAX is 2147483647. The largest draws
// round up to exactly 1.0f in the cast.
float RandUnit() { return float(double(std::rand()) / 2147483648.0); }

} // namespace

// Composite treats a null pointer here as time 0.
uint32_t (*ryPostMilliseconds)() = &EngineMilliseconds;
float ryLastMeasuredLuminance = 0.5f;

// ---------------------------------------------------------------------------

RyMainFilter::RyMainFilter()
{
    // These twelve values record the block the table was last built from. Starting them at -1
    // means a block of non-negative settings cannot match before a first build.
    colourBuilt.brightness = colourBuilt.contrast = colourBuilt.saturation = colourBuilt.gamma = -1.0f;
    colourBuilt.cyanRed = colourBuilt.magentaGreen = colourBuilt.yellowBlue = colourBuilt.gain = -1.0f;
    colourBuilt.filmGrainNoise = colourBuilt.filmGrainBoost = colourBuilt.filmGrainSize = -1.0f;
    colourBuilt.filmGrainExtra = -1.0f;
    // The member initialiser leaves the records at zero, but exposure is a multiplier and needs 1
    // as its neutral start.
    for (RyExposureView& v : exposureViews)
        v.exposure = 1.0f;
}

void RyMainFilter::CreateShaders()
{
    std::memset(changed, 0, sizeof changed);
    componentCount = 0;
    static const uint32_t* const kPixel[24] = {
        nullptr,          kRyComposite01PS, kRyComposite02PS, kRyComposite03PS, kRyComposite04PS,
        kRyComposite05PS, kRyComposite06PS, kRyComposite07PS, kRyComposite08PS, kRyComposite09PS,
        kRyComposite10PS, kRyComposite11PS, kRyComposite12PS, kRyComposite13PS, kRyComposite14PS,
        kRyComposite15PS, kRyComposite16PS, kRyComposite17PS, kRyComposite18PS, kRyComposite19PS,
        kRyComposite20PS, kRyComposite21PS, kRyComposite22PS, kRyComposite23PS,
    };
    // Depth of field needs a shader level above 5. DofEffective makes the same test, so
    // CompositeIndex cannot pick one of the programs skipped below; change both together.
    const bool high = ryShaderLevel > 5;
    for (int32_t i = 1; i < 24; ++i) {
        // Recovers the depth-of-field digit of the index built by CompositeIndex: it is set for 6
        // to 11 and 18 to 23. Odd indices carry water and take the water vertex shader. For
        // example 19 = 12 + 6 + 1 is bloom, depth of field and water.
        const bool dof = (i / 6) % 2 != 0;
        if (dof && !high)
            continue;
        compositePrograms[i] = RyShaderProgramCreate(i % 2 ? kRyMainWaterVS : kRyMainViewVS, kPixel[i]);
    }
    // First of the three vertex constants that GrainConstants uploads, c28 to c30.
    grainRegister = 28;
    if (high) {
        chainBlurProgram = RyShaderProgramCreate(kRyChainVS, kRyCoCChainPS);
        mipBlendPrograms[0] = RyShaderProgramCreate(kRyMainViewVS, kRyMipBlendPS);
        mipBlendPrograms[1] = RyShaderProgramCreate(kRyMainViewVS, kRyMipBlendFarPS);
        uint32_t kind = ryDeviceRecord.depthSamplingMode;
        static const uint32_t* const kAbsolute[3] = {kRyCoCKind1PS, kRyCoCKind2PS, kRyCoCKind3PS};
        static const uint32_t* const kFar[3] = {kRyCoCFarKind1PS, kRyCoCFarKind2PS, kRyCoCFarKind3PS};
        // Modes outside 1 to 3 use the third pair of programs. Without this a mode of 0 would wrap
        // in kind - 1 and index far outside the tables.
        if (kind < 1 || kind > 3)
            kind = 3;
        cocPrograms[0] = RyShaderProgramCreate(kRyMainCoCVS, kAbsolute[kind - 1]);
        cocPrograms[1] = RyShaderProgramCreate(kRyMainCoCVS, kFar[kind - 1]);
    }
    luminanceProgram = RyShaderProgramCreate(kRyMainViewVS, kRyLuminancePS);
    // The pointers are overwritten without a Release, so live queries must go through
    // ReleaseQueries before this runs.
    for (Tevra::IDirect3DQuery9*& q : queries)
        q = nullptr;
}

void RyMainFilter::ReleaseQueries()
{
    for (Tevra::IDirect3DQuery9*& q : queries) {
        if (q)
            q->Release();
        q = nullptr;
    }
}

// Uses the current size, level and pass members, so Render sets those from the quality row first.
void RyMainFilter::CreateDofTextures()
{
    dofCoC = Target(dofSize, blurPasses + 1);
    dofColour = Target(dofSize, dofLevels);
    // Half the size with one level fewer, so level n here matches level n + 1 of dofColour: 512,
    // 256, 128 against 256, 128.
    dofHalf = Target(dofSize / 2, dofLevels - 1);
    dofResult = Target(dofSize, 1);
    // The created texture may not have the requested number of levels, so the count is read back
    // from it.
    if (dofColour)
        dofLevels = dofColour->levels;
}

void RyMainFilter::DestroyDofTextures()
{
    Destroy(dofCoC);
    Destroy(dofColour);
    Destroy(dofHalf);
    Destroy(dofResult);
}

// The size arguments are ignored because the targets are squares of fixed size. The shader level
// flag has to be set before CreateColourTable at the end, which depends on it.
void RyMainFilter::Create(int32_t, int32_t, void*)
{
    shaderLevelAbove1 = ryShaderLevel > 1;
    if (!ryPostRenderState.advancedEffects)
        dofEnabled = 0;
    // The member defaults of 512, 3 levels and 2 passes equal quality row 0, which agrees with
    // dofQualityBuilt starting at 0.
    if (dofEnabled)
        CreateDofTextures();
    bloomLevels = 6;
    for (RyTexture*& slot : bloomChain)
        slot = nullptr;
    // With a base of 512 the six levels are separate textures of 512, 256, 128, 64, 32 and 16. The
    // bloom result is 512 >> 1 = 256.
    for (int32_t i = 0; i < bloomLevels; ++i)
        bloomChain[i] = Target(bloomBase >> i, 1);
    bloomTexture = Target(bloomBase >> bloomMinLevel, 1);

    noiseTexture = RyTexCreate(7, 256, 256, 1, 1, false, false, 0, nullptr, nullptr);
    auto* buffer = static_cast<uint8_t*>(RyMemAlloc(0, 256 * 256 * 4, 16, nullptr));
    auto* scratch = static_cast<uint8_t*>(RyMemAlloc(0, 256 * 256 * 4, 16, nullptr));
    // Two buffers are needed because the blur reads the raw noise of neighbouring texels while it
    // writes. If an allocation failed, the fill is skipped.
    if (noiseTexture && buffer && scratch) {
        RyPostNoiseBuild(buffer, scratch, 256, 256);
        noiseTexture->flags |= RY_TEX_FLAG_LEVELS_LOCKED;
        // A single copy relies on the level's rows being packed, 256 * 4 = 1024 bytes each.
        if (void* bits = RyTexLockLevel(noiseTexture, 0, 0))
            std::memcpy(bits, buffer, 256 * 256 * 4);
        RyTexUnlockLevels(noiseTexture);
        noiseTexture->flags &= ~RY_TEX_FLAG_LEVELS_LOCKED;
    }
    RyMemFree(0, scratch);
    RyMemFree(0, buffer);
    CreateColourTable();
}

void RyMainFilter::Release() { ReleaseTargets(); }

// Sets a flag and leaves the textures alone, since their sizes do not follow the screen.
void RyMainFilter::Resize(int32_t, int32_t) { resizePending = 1; }

// TakeInputs ORs into the flags, so without this reset a component would stay on after its input
// stopped. The parameter values themselves are kept.
void RyMainFilter::EndFrame()
{
    active = 0;
    std::memset(changed, 0, sizeof changed);
    componentCount = 0;
    RyPostFilterInputs& in = ryPostFilterInputs;
    std::memset(in.subActive, 0, sizeof in.subActive);
    in.activeCount = 0;
}

void RyMainFilter::CreateColourTable()
{
    // The existence test lets this be called again without losing a live table.
    if (shaderLevelAbove1 && !colourTable)
        colourTable = RyTexCreate(7, 64, 32, 16, 1, false, true, 0, nullptr, nullptr);
}

void RyMainFilter::DestroyColourTable() { Destroy(colourTable); }

void RyMainFilter::ReleaseTargets()
{
    Destroy(noiseTexture);
    Destroy(bloomTexture);
    for (RyTexture*& slot : bloomChain)
        Destroy(slot);
    DestroyDofTextures();
    DestroyColourTable();
}

void RyMainFilter::BindColourTable(uint32_t stage)
{
    // The states below are set one by one, past the packed cache. Unless the entry is dropped
    // first, a later BindStage could find its old words there and skip applying them.
    RyPackedSamplerInvalidate(stage);
    RySetSamplerState(stage, D3DSAMP_ADDRESSU, kClamp);
    RySetSamplerState(stage, RY_SAMP_ADDRESSV, kClamp);
    RySetSamplerState(stage, RY_SAMP_ADDRESSW, kClamp);
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, kLinearFilter);
    RySetSamplerState(stage, D3DSAMP_MINFILTER, kLinearFilter);
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, kNoFilter);
    RySetTexture(stage, colourTable && colourTable->hardwareRecord ? colourTable->hardwareRecord->deviceTexture
                                                                    : nullptr);
}

void RyMainFilter::BindNoise(uint32_t stage)
{
    RyPackedSamplerInvalidate(stage);
    // Wrapping lets the noise tile across the screen, and the grain offsets rely on it. The packed
    // entry is dropped for the same reason as in BindColourTable.
    RySetSamplerState(stage, D3DSAMP_ADDRESSU, kWrap);
    RySetSamplerState(stage, RY_SAMP_ADDRESSV, kWrap);
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, kLinearFilter);
    RySetSamplerState(stage, D3DSAMP_MINFILTER, kLinearFilter);
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, kNoFilter);
    RySetTexture(stage, noiseTexture && noiseTexture->hardwareRecord ? noiseTexture->hardwareRecord->deviceTexture
                                                                      : nullptr);
}

// Copies a block when its component is active, so an inactive component keeps its earlier values.
void RyMainFilter::TakeInputs()
{
    const RyPostFilterInputs& in = ryPostFilterInputs;
    // subActive and changed are indexed with the same numbers below, so the two enumerations must
    // keep equal counts and the same order.
    static_assert(int(RY_MAIN_COMPONENTS) == int(RY_MAIN_SUB_EFFECTS));
    if (in.subActive[RY_MAIN_DOF]) {
        dofQuality = int32_t(in.dof[0]);
        fStop = in.dof[1];
        focalScale = in.dof[2];
        focalPlane = in.dof[3];
        technique = int32_t(in.dof[4]);
    }
    if (in.subActive[RY_MAIN_BLOOM]) {
        bloom.startAngle = in.bloomWords[0];
        bloom.minIntensity = in.bloomWords[1];
        bloom.endAngle = in.bloomWords[2];
        bloom.maxIntensity = in.bloomWords[3];
        bloom.bloomFactor = in.bloomWords[4];
        bloom.hideOriginal = int32_t(in.bloomWords[5]);
        bloom.bloomScale = in.bloomWords[6];
        bloom.fragmentGlowFactor = in.bloomEighth;
        bloom.threshold = in.bloomTail[0];
        bloom.intensity = in.bloomTail[10];
    }
    if (in.subActive[RY_MAIN_EXPOSURE]) {
        maxExposure = in.exposure[0];
        minExposure = in.exposure[1];
        idealLuminance = in.exposure[2];
        brightAdaptSpeed = in.exposure[3];
        darkAdaptSpeed = in.exposure[4];
        contrastControl = in.exposure[5];
    }
    if (in.subActive[RY_MAIN_COLOUR]) {
        // The order follows the input array, not the groups of the block: gain comes last, at
        // index 11, after the film-grain values.
        float* f[12] = {&colour.brightness,     &colour.contrast,       &colour.saturation,    &colour.gamma,
                        &colour.cyanRed,        &colour.magentaGreen,   &colour.yellowBlue,    &colour.filmGrainNoise,
                        &colour.filmGrainBoost, &colour.filmGrainSize,  &colour.filmGrainExtra, &colour.gain};
        for (int i = 0; i < 12; ++i)
            *f[i] = in.colour[i];
        colour.flag = in.colourFlag;
    }
    if (in.subActive[RY_MAIN_WATER]) {
        water.sinScaleX = in.water[0];
        water.sinScaleY = in.water[1];
        water.cosScaleX = in.water[2];
        water.cosScaleY = in.water[3];
        water.cameraUpperBound = in.water[4];
    }
    componentCount = 0;
    for (int i = 0; i < RY_MAIN_COMPONENTS; ++i) {
        // Flags gather over several calls until EndFrame, and the count is rebuilt from them each
        // time so a component is not counted twice.
        changed[i] = uint8_t(changed[i] || in.subActive[i]);
        componentCount += changed[i] ? 1 : 0;
    }
}

// An fStop of exactly 64 already turns the effect off. Render and Composite both ask here, so the
// passes that run agree with the program that is chosen.
bool RyMainFilter::DofEffective() const
{
    return changed[RY_MAIN_COMPONENT_DOF] && fStop < 64.0f && dofEnabled && ryShaderLevel > 5;
}

// Each component is a digit of a mixed-base number: water 0 or 1, colour 0 to 2, depth of field
// and bloom 0 or 1. Bloom, depth of field and flagged colour without water give 0 + 4 + 6 + 12 =
// 22. Exposure has no digit, so on its own it gives index 0. The weights must match the program
// table in CreateShaders.
int32_t RyMainFilter::CompositeIndex() const
{
    const int32_t bloomOn = changed[RY_MAIN_COMPONENT_BLOOM] ? 1 : 0;
    const int32_t dof = DofEffective() ? 1 : 0;
    const int32_t col = changed[RY_MAIN_COMPONENT_COLOUR] ? (colour.flag ? 2 : 1) : 0;
    const int32_t waterOn = changed[RY_MAIN_COMPONENT_WATER] ? 1 : 0;
    return waterOn + 2 * col + 6 * dof + 12 * bloomOn;
}

void RyMainFilter::Render()
{
    RyRenderEventPush(10);
    ryCurrentMaterial = nullptr;
    const int32_t mode = ryPassMode;
    RyTexture* scene = ryDeviceRecord.targetTextures[0];
    RyTexture* depth = ryDeviceRecord.depthTexture;
    // The request is cleared once the copy is made; without a scene texture it stays pending for a
    // later call.
    if (ryPostRenderState.capturePending && scene) {
        RyCopyBackBuffer(&ryDeviceRecord, scene, 0);
        ryPostRenderState.capturePending = 0;
    }
    // This changes the depth texture's own sampler word, so the clamp also holds for later users
    // of the texture.
    if (depth && depth->hardwareRecord) {
        uint32_t& w = depth->hardwareRecord->samplerPair[0];
        w = RySamplerWordWith(RySamplerWordWith(w, RY_SAMPLER_ADDRESSU_SHIFT, kClamp), RY_SAMPLER_ADDRESSV_SHIFT,
                              kClamp);
    }
    float savedScaleBias[4];
    // The passes below may change the shared fractions, so they are put back before the pre-pass
    // and again before the composite.
    std::memcpy(savedScaleBias, ryViewportFractions, sizeof savedScaleBias);

    const bool dof = DofEffective();
    if (dof) {
        const RyDofQuality& q = kRyDofQuality[dofQuality == 1 ? 1 : 0];
        dofSize = q.size;
        dofLevels = q.levels;
        blurRadius = q.blurRadius;
        blurPasses = q.blurPasses;
        // Both sides are reduced to bool, so a change from quality 0 to 2 does not rebuild. The
        // members were loaded from the row just above, and the rebuild must precede the pass that
        // draws into these textures.
        if ((dofQuality == 1) != (dofQualityBuilt != 0)) {
            DestroyDofTextures();
            CreateDofTextures();
            dofQualityBuilt = dofQuality == 1;
        }
        RyMainFilterCoCPass(this, depth);
    }
    if (changed[RY_MAIN_COMPONENT_BLOOM] || dof) {
        std::memcpy(ryViewportFractions, savedScaleBias, sizeof savedScaleBias);
        RyMainFilterPrePass(this, scene);
    }
    if (dof)
        RyMainFilterMipBlend(this);

    if (changed[RY_MAIN_COMPONENT_EXPOSURE])
        ExposureFrame(scene);
    else
        ExposureInactive(changed[RY_MAIN_COMPONENT_BLOOM] != 0);

    // The final draw needs the caller's viewport and pass mode again, since the passes above may
    // have switched to targets of their own.
    std::memcpy(ryViewportFractions, savedScaleBias, sizeof savedScaleBias);
    RyRenderTargetModeSet(mode);
    Composite(scene);
    // Direct3D 9 does not allow a texture to be read while it is the render target, so the scene,
    // bloom and depth-of-field inputs are unbound. The noise and colour table on stages 6 and 7
    // stay bound.
    for (uint32_t stage = 0; stage < 6; ++stage)
        RySetTexture(stage, nullptr);
    RyRenderEventPop();
}

void RyMainFilter::Composite(RyTexture* scene)
{
    const int32_t index = CompositeIndex();
    const bool bloomOn = changed[RY_MAIN_COMPONENT_BLOOM] != 0;
    const bool dof = DofEffective();
    const int32_t col = changed[RY_MAIN_COMPONENT_COLOUR] ? (colour.flag ? 2 : 1) : 0;
    const bool waterOn = changed[RY_MAIN_COMPONENT_WATER] != 0;
    const float hdr = ryExposureScale[View()];
    StageSampler linear;
    // No program exists for index 0; the plain copy is used, still scaled by the view's exposure
    // scale.
    if (index == 0) {
        RyPostProgramBind(ryScreenPrograms.copy);
        RyPostVertexConstant(160, 0.0f, 0.0f, hdr, 0.0f);
        RyPostVertexConstant(173, 1.0f, 1.0f, 0.0f, 0.0f);
        RyPostPixelConstant(30, 1.0f, 1.0f, 1.0f, 1.0f);
        BindStage(0, scene, linear);
    } else {
        RyPostProgramBind(compositePrograms[index]);
        RyPostVertexConstant(0, 1.0f, 0.0f, hdr, 0.0f);
        BindStage(0, scene, linear);
        if (dof) {
            RyPostVertexConstant(4, 0.0f, 0.0f, hdr, 0.0f);
            StageSampler pinned;
            pinned.maxMip = 0;
            BindStage(4, dofResult, pinned);
        }
        if (bloomOn) {
            RyPostVertexConstant(1, 1.0f, 0.0f, 0.0f, 0.0f);
            BindStage(3, bloomTexture, linear);
        }
        // Grain is fed to the colour and bloom programs alike, and is left out if the noise
        // texture could not be created.
        if (noiseTexture && (col != 0 || bloomOn)) {
            BindNoise(6);
            GrainConstants(ryPostMilliseconds ? ryPostMilliseconds() : 0);
        }
        if (col != 0) {
            // The refresh goes before the bind so the draw samples the current settings. At the
            // lowest shader level there is no table and saturation is the one colour setting
            // passed.
            if (shaderLevelAbove1) {
                ColourTableRefresh();
                BindColourTable(7);
            } else {
                RyPostPixelConstant(28, colour.saturation, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    RyViewportApply();
    UploadScaleBias(ryViewportFractions);
    RyRenderStatePreset(0);
    if (waterOn && index != 0)
        WaterDraw(ryPostMilliseconds ? ryPostMilliseconds() : 0);
    else
        RyViewScreenQuadDraw();
}

void RyFilmGrainConstants(const RYPROCESSCOLOURPARAMETERS& c, float exposure, float hdr, int32_t width,
                          int32_t height, uint32_t ms, float out[12])
{
    RyFilmGrainState& g = ryFilmGrain;
    // Grain moves in 24 steps a second, and frac is the position within a step: 100 ms gives 2.4,
    // so frac is 0.4.
    const float f = float(ms) * 24.0f / 1000.0f;
    float frac = f - std::trunc(f);
    // Holds the grain still. lastChange keeps following the clock, so the step test resumes from
    // the present time.
    if (c.flag || ryPostRenderState.paused) {
        g.lastChange = ms;
        // Compares whole steps: 83 ms is in step 1 and 84 ms in step 2. The 64-bit product matters
        // because ms * 24 would overflow 32 bits after about 49.7 hours.
        frac = 0.0f;
    } else if (uint64_t(ms) * 24 / 1000 != uint64_t(g.lastChange) * 24 / 1000) {
        g.lastChange = ms;
        for (int axis = 0; axis < 2; ++axis) {
            g.oldOffset[axis] = g.newOffset[axis];
            float next;
            // Draws again until the jump is visible. Offsets wrap at 1, so a large difference is
            // also a short move: from 0.9 to 0.02 differs by 0.88 but is 0.12 away across the
            // edge.
            do {
                next = RandUnit();
            } while (std::fabs(g.oldOffset[axis] - next) < 0.15f || std::fabs(g.oldOffset[axis] - next) > 0.85f);
            g.newOffset[axis] = next;
        }
    }
    // The noise is 256 texels wide, so a size of 1 maps one texel to one pixel: a width of 1920
    // repeats it 7.5 times. A size of 0 gives 0 repeats instead of a division by zero.
    const float size = c.filmGrainSize * 256.0f;
    // Exposure below 1 does not weaken the grain. With exposure 1.5, boost 2 and noise 0.1 the
    // strength is (1 + 0.5 * 2) * 0.1 = 0.2.
    const float boost = exposure - 1.0f > 0.0f ? exposure - 1.0f : 0.0f;
    const float v[12] = {g.oldOffset[0], g.oldOffset[1], g.newOffset[0], g.newOffset[1],
                         size != 0.0f ? float(width) / size : 0.0f, size != 0.0f ? float(height) / size : 0.0f, frac,
                         (1.0f + boost * c.filmGrainBoost) * c.filmGrainNoise,
                         0.05f * c.filmGrainExtra, hdr, 0.0f, 0.0f};
    std::memcpy(out, v, sizeof v);
}

void RyMainFilter::GrainConstants(uint32_t ms)
{
    int32_t w, h;
    OutputSizeOfMode(&w, &h);
    float c[12];
    RyFilmGrainConstants(colour, ryExposureValue[View()], ryExposureScale[View()], w, h, ms, c);
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(uint32_t(grainRegister), c, 3);
}

void RyMainFilter::WaterDraw(uint32_t ms)
{
    // 6283 ms is close to 2 pi seconds, so the angle restarts with hardly a jump. Taking the
    // remainder first also keeps the float exact enough after a long run time.
    const float a = float(ms % 6283u) * 0.001f;
    RyPostVertexConstant(20, 0.001f * water.sinScaleX * std::sin(a), 0.001f * water.sinScaleY * std::sin(a),
                   0.001f * water.cosScaleX * std::cos(a), 0.001f * water.cosScaleY * std::cos(a));
    if (ryScreenGrid)
        RyRenderMeshDraw(ryScreenGrid, 0);
}

// ---------------------------------------------------------------------------
// Noise.

void RyPostNoiseBuild(uint8_t* out, uint8_t* first, int32_t w, int32_t h)
{
    if (!out || !first || w <= 0 || h <= 0)
        return;
    for (int32_t i = 0; i < w * h; ++i) {
        uint8_t* t = first + 4 * i;
        // x lies in -0.5 to 0.5, and its factor sets the spread around mid-grey: the first channel
        // covers 0 to 255, the second 63 to 191 and the third 76 to 178.
        float x = 0.5f - RandUnit();
        t[0] = uint8_t((x + 0.5f) * 255.0f);
        x = 0.5f - RandUnit();
        t[1] = uint8_t((x * 0.5f + 0.5f) * 255.0f);
        x = 0.5f - RandUnit();
        t[2] = uint8_t((x * 0.4f + 0.5f) * 255.0f);
        // Alpha is constant, yet a fourth number is drawn and dropped. Removing that draw would
        // shift the sequence and change the texels that follow.
        t[3] = 255;
        (void)std::rand();
    }
    static const float kWeights[3][3] = {{1.0f / 16, 1.0f / 8, 1.0f / 16},
                                         {1.0f / 8, 1.0f / 4, 1.0f / 8},
                                         {1.0f / 16, 1.0f / 8, 1.0f / 16}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t ch = 0; ch < 4; ++ch) {
                float sum = 0.0f;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        // Adding the size before the remainder keeps the index from going
                        // negative: x = 0 with dx = -1 and w = 256 reads column 255. This is what
                        // makes the edges match when tiled.
                        const int32_t sx = (x + dx + w) % w, sy = (y + dy + h) % h;
                        sum += kWeights[dy + 1][dx + 1] * float(first[4 * (sy * w + sx) + ch]);
                    }
                // The weights sum to exactly 1: an all-255 channel stays 255.
                out[4 * (y * w + x) + ch] = uint8_t(sum + 1e-3f > 255.0f ? 255.0f : sum + 1e-3f);
            }
}
