// The main filter's bloom and depth-of-field passes and the shared
// down-sampling, blur, add and chain routines.

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <cstring>

namespace {

// Direct3D 9 values: point, linear and none are texture filters, clamp and border are address
// modes.
constexpr uint32_t kPoint = 1, kLinear = 2, kNone = 0, kClamp = 3, kBorder = 4;

// Changes the shared viewport fractions and nothing on the device. The passes below overwrite them
// freely, which is why the outer passes save them first.
void ScaleBias(float x, float y, float w, float h)
{
    ryViewportFractions[0] = x;
    ryViewportFractions[1] = y;
    ryViewportFractions[2] = w;
    ryViewportFractions[3] = h;
}

// Sends a scale and bias to the shader without touching the shared fractions, so a pass can draw
// with the view's rectangle and then return to the full one.
void UploadScaleBias(const float* sb) { RyShaderSetUniform(0, SEMANTIC_VIEWPORT_SCALEBIAS, sb); }
const float kFull[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Binds a texture at a stage with the addressing and filters given, its mip
// range pinned to a level.
void Stage(uint32_t stage, RyTexture* t, uint32_t address, uint32_t filter, uint32_t mip, int32_t level,
           uint32_t border = 0)
{
    // A missing texture clears the stage, so that it does not go on sampling what was bound
    // before.
    if (!t || !t->hardwareRecord) {
        RySetTexture(stage, nullptr);
        return;
    }
    // Starts from the texture's own packed word, so bits not set below keep their values. The work
    // is done on a copy and the texture's record is not changed.
    uint32_t pair[2] = {t->hardwareRecord->samplerPair[0], border};
    uint32_t& w = pair[0];
    w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSU_SHIFT, address);
    w = RySamplerWordWith(w, RY_SAMPLER_ADDRESSV_SHIFT, address);
    w = RySamplerWordWith(w, RY_SAMPLER_MAGFILTER_SHIFT, filter);
    w = RySamplerWordWith(w, RY_SAMPLER_MINFILTER_SHIFT, filter);
    w = RySamplerWordWith(w, RY_SAMPLER_MIPFILTER_SHIFT, mip);
    // The low four bits hold the mip level. A negative level leaves the texture's own setting in
    // place.
    if (level >= 0)
        w = (w & ~0xFu) | (uint32_t(level) & 0xFu);
    // Skips the device call when the stage already holds this state. The stage number is tested
    // first, so the cache is not indexed beyond its end.
    if (stage >= RY_PACKED_SAMPLER_STAGES || ryDeviceCache.packedSamplers[stage][0] != pair[0] ||
        ryDeviceCache.packedSamplers[stage][1] != pair[1])
        RyTexApplySamplerState(stage, pair);
    RySetTexture(stage, t->hardwareRecord->deviceTexture);
}

// Direct3D 9 takes the bias as the bit pattern of a float in a DWORD, hence the memcpy instead of
// a conversion.
void Bias(uint32_t stage, float bias)
{
    DWORD word;
    std::memcpy(&word, &bias, sizeof word);
    // The bias is set behind the packed cache's back. Without this, a later Stage call could find
    // its word unchanged, skip the update and keep sampling with the old bias.
    RyPackedSamplerInvalidate(stage);
    RySetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, word);
}

// Side of a mip level, at least 1: 512 at level 3 is 64, and 4 at level 3 would shift to 0 and
// gives 1. The callers divide by it.
int32_t LevelSide(const RyTexture* t, int32_t level, bool height)
{
    const int32_t side = height ? t->height : t->width;
    const int32_t s = side >> level;
    return s > 0 ? s : 1;
}

void ClearTarget()
{
    if (ryDevice)
        ryLastResult = ryDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
}

// Bloom level table and tints.
constexpr float kBloomLevel[8] = {0.0f, 1.5f, 0.0f, 1.5f, 1.5f, 1.5f, 0.0f, 0.0f};
// Tints per chain level. The coarser levels lose red first and then green, so the wide part of the
// glow turns bluish.
constexpr float kBloomRed[8] = {1, 1, 1, 1, 0.9f, 0.6f, 0, 0};
constexpr float kBloomGreen[8] = {1, 1, 1, 1, 1, 0.9f, 0, 0};
constexpr float kBloomBlue[8] = {1, 1, 1, 1, 1, 1, 0, 0};

} // namespace

// Draws one texture level into another with 1, 2 or 4 samples. The weights are 1 / taps, so the
// samples together keep the brightness before the tint. Another count takes the single-sample
// path, where the weight 1 / taps gives full brightness just for taps = 1.
void RyPostDownsample(RyTexture* source, int32_t sourceLevel, RyTexture* target, int32_t targetLevel, int32_t taps,
                      bool bright, float red, float green, float blue)
{
    if (!source || !target)
        return;
    const float w = 1.0f / float(taps);
    // A quarter of a target texel. For a target 256 wide and a source 512 wide that is half a
    // source texel, so the samples fall on the centres of the source texels being merged.
    const float a = 0.25f / float(LevelSide(target, targetLevel, false));
    const float b = 0.25f / float(LevelSide(target, targetLevel, true));
    float offsets[4][4] = {};
    int32_t program = ryScreenPrograms.copy;
    if (taps == 2) {
        program = bright ? ryScreenPrograms.brightPass2 : ryScreenPrograms.tinted[1];
        const float o[2][2] = {{a, 0}, {-a, 0}};
        for (int k = 0; k < 2; ++k)
            offsets[k][0] = o[k][0], offsets[k][1] = o[k][1], offsets[k][2] = w;
    } else if (taps == 4) {
        program = bright ? ryScreenPrograms.brightPass4 : ryScreenPrograms.tinted[3];
        const float o[4][2] = {{a, b}, {a, -b}, {-a, b}, {-a, -b}};
        for (int k = 0; k < 4; ++k)
            offsets[k][0] = o[k][0], offsets[k][1] = o[k][1], offsets[k][2] = w;
    } else {
        offsets[0][2] = w;
    }
    RyPostProgramBind(program);
    RyRenderTargetSet(target, nullptr, targetLevel, 0);
    ScaleBias(0.0f, 0.0f, 1.0f, 1.0f);
    RyViewportApply();
    // All four rows are uploaded whatever the count. Unused rows are zero and so carry no weight.
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(160, &offsets[0][0], 4);
    RyPostVertexConstant(173, 1.0f, 1.0f, 0.0f, 0.0f);
    RyPostPixelConstant(30, red, green, blue, 1.0f);
    Stage(0, source, kClamp, kLinear, kPoint, sourceLevel);
    // The scene itself is drawn with the view's quad, which can follow the view's shape.
    // Intermediate textures use the plain full quad.
    if (source == ryDeviceRecord.targetTextures[0])
        RyViewScreenQuadDraw();
    else
        RyScreenQuadDraw();
}

// Separable blur through the shared small target. The horizontal result is kept there, so source
// and target may be the same texture, as the bloom merge needs.
void RyPostBlur(RyTexture* source, int32_t sourceLevel, RyTexture* target, int32_t targetLevel, float weight,
                float red, float green, float blue)
{
    RyTexture* t1 = ryPostTextures.smallTarget;
    if (!source || !target || !t1)
        return;
    // The tint is applied in both directions, so each gets the square root: for 0.64 each pass
    // multiplies by 0.8. Zero or negative products give 0 rather than a NaN.
    auto tint = [weight](float c) { return weight * c > 0.0f ? std::sqrt(weight * c) : 0.0f; };
    RyPostPixelConstant(30, tint(red), tint(green), tint(blue), 1.0f);
    // Five samples stand for nine texels. A linear sample at 1.4 takes 0.6 of texel 1 and 0.4 of
    // texel 2, so dividing by 0.4 gives texel 2 exactly its table weight. The sample at 3.4 does
    // the same for texel 4.
    const float w0 = ryPostBlurWeights[4], w2 = ryPostBlurWeights[2] / 0.4f, w4 = ryPostBlurWeights[0] / 0.4f;
    const float tw = 1.0f / float(LevelSide(source, sourceLevel, false));
    const float th = 1.0f / float(LevelSide(source, sourceLevel, true));
    const int32_t wt = LevelSide(target, targetLevel, false), ht = LevelSide(target, targetLevel, true);
    const float w1 = float(t1->width), h1 = float(t1->height);

    // Horizontal into the top-left corner of T1.
    RyRenderTargetSet(t1, nullptr, 0, 0);
    // The intermediate uses just a corner as large as the target. A 64-wide target in a 256-wide
    // T1 covers 0.25 of the width.
    ScaleBias(0.0f, 0.0f, float(wt) / w1, float(ht) / h1);
    RyPostProgramBind(ryScreenPrograms.tinted[4]);
    const float horizontal[5][4] = {{0, 0, w0, 0},           {1.4f * tw, 0, w2, 0}, {-1.4f * tw, 0, w2, 0},
                                    {3.4f * tw, 0, w4, 0},   {-3.4f * tw, 0, w4, 0}};
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(160, &horizontal[0][0], 5);
    RyPostVertexConstant(173, 1.0f, 1.0f, 0.0f, 0.0f);
    Stage(0, source, kClamp, kLinear, kPoint, sourceLevel);
    RyViewportApply();
    RyScreenQuadDraw();
    // The band is four rows high and starts directly under the image. It is not needed when the
    // image already reaches the bottom of T1.
    if (ht < int32_t(h1) && ryScreenPrograms.guardClear) {
        // A black band below the intermediate keeps the vertical taps clean.
        RyPostProgramBind(ryScreenPrograms.guardClear);
        RyPostVertexConstant(128, 1.0f, 0.0f, 0.0f, 1.0f);
        ScaleBias(0.0f, float(ht) / h1, float(wt) / w1, 4.0f / h1);
        RyViewportApply();
        RyScreenQuadDraw();
    }
    // Vertical into the target, reading T1 with a black border.
    RyRenderTargetSet(target, nullptr, targetLevel, 0);
    ScaleBias(0.0f, 0.0f, 1.0f, 1.0f);
    RyViewportApply();
    RyPostProgramBind(ryScreenPrograms.tinted[4]);
    const float vertical[5][4] = {{0, 0, w0, 0},          {0, 1.4f * th, w2, 0}, {0, -1.4f * th, w2, 0},
                                  {0, 3.4f * th, w4, 0},  {0, -3.4f * th, w4, 0}};
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(160, &vertical[0][0], 5);
    // Scales the texture coordinates down to the corner written by the horizontal pass, so that
    // the rest of T1 is not stretched into the target.
    RyPostVertexConstant(173, float(wt) / w1, float(ht) / h1, 0.0f, 0.0f);
    Stage(0, t1, kBorder, kLinear, kPoint, -1, 0);
    RyScreenQuadDraw();
    // T1 is the render target of the next blur and must not still be bound for reading then.
    RySetTexture(0, nullptr);
}

// Adds one texture to another in place. One operand has to be the target at its own level, and
// blending then adds the other one to it. If neither matches, nothing is drawn.
void RyPostAdd(RyTexture* target, int32_t targetLevel, RyTexture* a, int32_t aLevel, RyTexture* b, int32_t bLevel)
{
    RyTexture* added = nullptr;
    int32_t addedLevel = 0;
    if (a == target && aLevel == targetLevel) {
        added = b;
        addedLevel = bLevel;
    } else if (b == target && bLevel == targetLevel) {
        added = a;
        addedLevel = aLevel;
    }
    if (!added || !target)
        return;
    RyPostProgramBind(ryScreenPrograms.copy);
    RyRenderTargetSet(target, nullptr, targetLevel, 0);
    ScaleBias(0.0f, 0.0f, 1.0f, 1.0f);
    RyViewportApply();
    RyBlendModeSet(2, 0);
    Stage(0, added, kClamp, kLinear, kPoint, addedLevel);
    RyScreenQuadDraw();
    // Blending is switched back, since the passes that follow expect to overwrite their target.
    RyBlendModeSet(0, 0);
}

// Fills a's mip chain, each level blurred from the one above, with b as scratch. It writes level +
// 1 of a, so a needs levels + 1 mips and b needs levels. b is half of a's size, which makes its
// level match a's next one.
void RyPostBlurChain(RyTexture* a, RyTexture* b, int32_t levels, float radius, int32_t program, int32_t passes)
{
    if (!a || !b)
        return;
    RyPostVertexConstant(173, 1.0f, 1.0f, 0.0f, 0.0f);
    ScaleBias(0.0f, 0.0f, 1.0f, 1.0f);
    // Neither texture may stay bound from an earlier pass while it is about to be drawn into.
    for (uint32_t stage = 0; stage < 8; ++stage)
        RySetTexture(stage, nullptr);
    RyPostProgramBind(program);
    for (int32_t level = 0; level < levels; ++level) {
        const float du = 1.0f / float(LevelSide(a, level, false)), dv = 1.0f / float(LevelSide(a, level, true));
        for (int32_t pass = 0; pass < passes; ++pass) {
            // The weights add up to 0.32 + 2 x 0.25 + 2 x 0.09 = 1, so repeated passes do not
            // change the brightness.
            const float h[5][4] = {{0, 0, 0.32f, 0},
                                   {1.33f * radius * du, 0, 0.25f, 0},
                                   {-1.33f * radius * du, 0, 0.25f, 0},
                                   {3.33f * radius * du, 0, 0.09f, 0},
                                   {-3.33f * radius * du, 0, 0.09f, 0}};
            if (ryDevice)
                ryLastResult = ryDevice->SetVertexShaderConstantF(160, &h[0][0], 5);
            RyRenderTargetSet(b, nullptr, level, 0);
            // The first pass reads the finer level and later passes blur their own result again.
            // The level is pinned, so sampling stays off the level being written.
            Stage(0, a, kClamp, kLinear, kPoint, pass == 0 ? level : level + 1);
            RyScreenQuadDraw();
            const float v[5][4] = {{0, 0, 0.32f, 0},
                                   {0, 1.33f * radius * dv, 0.25f, 0},
                                   {0, -1.33f * radius * dv, 0.25f, 0},
                                   {0, 3.33f * radius * dv, 0.09f, 0},
                                   {0, -3.33f * radius * dv, 0.09f, 0}};
            if (ryDevice)
                ryLastResult = ryDevice->SetVertexShaderConstantF(160, &v[0][0], 5);
            RyRenderTargetSet(a, nullptr, level + 1, 0);
            Stage(0, b, kClamp, kLinear, kPoint, level);
            RyScreenQuadDraw();
        }
    }
    RySetTexture(0, nullptr);
}

// Turns the lens values into a slope and an offset, so that the shader gets the circle of
// confusion as out[0] x depth + out[1] without a division per pixel.
void RyDofCoCConstants(float f, float focal, float plane, float n, float far, float unitScale, float blurRadius,
                       float out[4])
{
    float aperture;
    // An f-stop of 0.01 or less would make the quotient explode, so it uses a fixed wide aperture.
    // Otherwise 35 / 5 gives 7.
    if (f > 0.01f)
        aperture = focal * f == 0.0f ? 0.0f : focal / f;
    else
        aperture = 5000.0f;
    aperture = unitScale != 0.0f ? aperture / unitScale : aperture;
    // The focal length is in millimetres and the plane in metres, so it is scaled by 0.001: 35
    // becomes 0.035.
    const float fl = focal * 0.001f;
    const float a = aperture * 0.001f * fl;
    // Equal clip planes would divide by zero, so q falls back to 1.
    const float q = far != n ? far / (far - n) : 1.0f;
    const float x = a * plane;
    const float planePrime = plane - fl;
    const float m = n * q * planePrime;
    // The lens formula is a (z - plane) / (z (plane - fl)). Putting 1/z = (q - d) / (n q) into it
    // leaves x / m in front of d and a / planePrime - x q / m as the rest. If m is 0, both become
    // 0 and nothing is blurred.
    out[0] = m != 0.0f ? 20000.0f * x / m : 0.0f;
    out[1] = (planePrime != 0.0f && m != 0.0f) ? 20000.0f * (a / planePrime - x * q / m) : 0.0f;
    out[2] = blurRadius * blurRadius / 4.0f;
    out[3] = 0.0f;
}

// Writes the circle of confusion from depth. It has to run before the pre-pass, which copies the
// result into the colour texture's alpha, and before the mip blend, which samples it.
void RyMainFilterCoCPass(RyMainFilter* filter, RyTexture* depth)
{
    RyMainFilter& f = *filter;
    const int32_t program = f.cocPrograms[f.technique == 1 ? 1 : 0];
    RyPostProgramBind(program);
    float c5[4];
    RyDofCoCConstants(f.fStop, f.focalScale, f.focalPlane, ryPostRenderState.nearClip, ryPostRenderState.farClip,
                      ryPostRenderState.dofUnitScale, f.blurRadius, c5);
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(5, c5, 1);
    // Depth is read without filtering, since a mix of two depths at an edge would describe a
    // surface that is not there.
    Stage(2, depth, kClamp, kPoint, kNone, -1);
    float saved[4];
    // The blur chain sets the shared fractions to the full target, so the view's own are kept and
    // put back at the end.
    std::memcpy(saved, ryViewportFractions, sizeof saved);
    RyRenderTargetSet(f.dofCoC, nullptr, 0, 0);
    UploadScaleBias(saved);
    if (ryViewPolygonActive)
        RyViewScreenQuadDraw();
    else
        RyScreenQuadDraw();
    UploadScaleBias(kFull);
    RySetTexture(2, nullptr);
    if (f.technique != 1)
        RyPostBlurChain(f.dofCoC, f.dofHalf, f.blurPasses, 2.0f, f.chainBlurProgram,
                        kRyDofQuality[f.dofQuality == 1 ? 1 : 0].chainPasses);
    std::memcpy(ryViewportFractions, saved, sizeof saved);
}

// The bloom merge multiplies a coarse level by its own weight and then by those of the finer
// levels it passes through. Dividing by the running product cancels these, so a level arrives with
// F x its table value. For F = 0.5, level 1 gets 0.75 and level 3 gets 0.75 / 0.75 = 1.
void RyBloomLevelWeights(float factor, int32_t levels, float out[8])
{
    // The floor keeps the product, a divisor for the later levels, away from zero.
    const float F = factor > 0.01f ? factor : 0.01f;
    float p = 1.0f;
    for (int32_t i = 0; i < 8; ++i)
        out[i] = 0.0f;
    for (int32_t i = 0; i <= levels && i < 8; ++i) {
        if (kBloomLevel[i] > 0.0f) {
            out[i] = F * kBloomLevel[i] / (p == 0.0f ? 1.0f : p);
            p *= out[i];
        }
    }
}

// Prepares the inputs of the composite: the blurred scene chain for depth of field, then the bloom
// texture. Either part is skipped when its component is off.
void RyMainFilterPrePass(RyMainFilter* filter, RyTexture* scene)
{
    RyMainFilter& f = *filter;
    float saved[4];
    std::memcpy(saved, ryViewportFractions, sizeof saved);
    const RyDofQuality& q = kRyDofQuality[f.dofQuality == 1 ? 1 : 0];
    if (f.DofEffective() && f.dofColour) {
        // A view polygon may leave part of the target undrawn, so old contents are cleared before
        // they can bleed into the blur.
        if (ryViewPolygonActive) {
            RyRenderTargetSet(f.dofColour, nullptr, 0, 0);
            ClearTarget();
        }
        UploadScaleBias(saved);
        RyPostDownsample(scene, 0, f.dofColour, 0, q.downsampleTaps, false, 1.0f, 1.0f, 1.0f);
        UploadScaleBias(kFull);
        // The circle of confusion goes into A's alpha.
        RyPostProgramBind(ryScreenPrograms.copy);
        RyRenderTargetSet(f.dofColour, nullptr, 0, 0);
        Stage(0, f.dofCoC, kClamp, kPoint, kNone, 0);
        // 8 enables alpha writes alone, so the copy leaves the colours just drawn as they are. The
        // mask must go back to 15 afterwards or later passes would write no colour.
        RySetRenderState(D3DRS_COLORWRITEENABLE, 8);
        if (ryViewPolygonActive)
            RyViewScreenQuadDraw();
        else
            RyScreenQuadDraw();
        RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
        // One less than the level count, because the chain writes the level after the one it
        // reads: 3 levels take 2 steps.
        RyPostBlurChain(f.dofColour, f.dofHalf, f.dofLevels - 1, q.chainRadius, ryScreenPrograms.alphaWeighted5,
                        q.chainPasses);
    }
    if (!f.changed[RY_MAIN_COMPONENT_BLOOM] || !f.bloomChain[0])
        return;
    if (ryViewPolygonActive) {
        RyRenderTargetSet(f.bloomChain[0], nullptr, 0, 0);
        ClearTarget();
    }
    // The depth-of-field part may have overwritten the shared fractions, so the bright pass starts
    // again from the view's own.
    std::memcpy(ryViewportFractions, saved, sizeof saved);
    UploadScaleBias(saved);
    RyPostDownsample(scene, 0, f.bloomChain[0], 0, 2, true, 1.0f, 1.0f, 1.0f);
    UploadScaleBias(kFull);

    float w[8];
    RyBloomLevelWeights(f.bloom.bloomFactor, f.bloomLevels, w);
    int32_t last = 0, taps = 1;
    for (int32_t i = 1; i < f.bloomLevels; ++i) {
        // Levels of zero weight are skipped, and the next step then takes 4 samples to make up for
        // it. With weights on 1, 3 and 4 the steps are 0 to 1 with one tap, 1 to 3 with four, and
        // 3 to 4 with one.
        if (w[i] != 0.0f || taps > 3) {
            RyPostDownsample(f.bloomChain[last], 0, f.bloomChain[i], 0, taps, false, kBloomRed[i], kBloomGreen[i],
                             kBloomBlue[i]);
            last = i;
            taps = 1;
        } else {
            taps *= 4;
        }
    }
    int32_t j = f.bloomMinLevel;
    // Works from the coarsest level to the finest: blur a level, then add it to the next finer one
    // that has a weight. With a minimum of 1, level 4 goes into 3 and 3 into 1. This order
    // matters, as each sum must be complete before it is blurred.
    for (int32_t L = f.bloomLevels; L >= 0; --L) {
        if (!(w[L] > 0.0f && L - 1 >= f.bloomMinLevel) || L >= 10 || !f.bloomChain[L])
            continue;
        j = f.bloomMinLevel;
        for (int32_t k = L - 1; k >= f.bloomMinLevel; --k)
            if (w[k] > 0.0f) {
                j = k;
                break;
            }
        RyPostBlur(f.bloomChain[L], 0, f.bloomChain[L], 0, w[L], 1.0f, 1.0f, 1.0f);
        RyPostAdd(f.bloomChain[j], 0, f.bloomChain[j], 0, f.bloomChain[L], 0);
    }
    // j is the level that received the last sum, or the minimum level if nothing was merged. Its
    // own weight is applied here, on the way into the bloom texture.
    RyPostBlur(f.bloomChain[j], 0, f.bloomTexture, 0, w[j], 1.0f, 1.0f, 1.0f);
}

// Blends sharp and blurred scene levels by the circle of confusion. The same two textures are
// bound at several stages that differ in mip bias, so the shader gets several degrees of blur from
// one coordinate.
void RyMainFilterMipBlend(RyMainFilter* filter)
{
    RyMainFilter& f = *filter;
    const RyDofQuality& q = kRyDofQuality[f.dofQuality == 1 ? 1 : 0];
    RyPostProgramBind(f.mipBlendPrograms[f.technique == 0 ? 0 : 1]);
    RyPostVertexConstant(4, f.blurRadius * q.blendRadiusScale, float(f.blurPasses), 0.0f, 0.0f);
    Stage(1, f.dofCoC, kClamp, kLinear, kPoint, -1);
    // A bias of -10 forces the finest level, while 0.5 and 2 lean towards coarser ones. The bias
    // is set after Stage, which may rewrite the sampler state of that stage.
    Bias(1, -10.0f);
    Stage(2, f.dofCoC, kClamp, kLinear, kPoint, -1);
    Bias(2, 0.5f);
    Stage(4, f.dofColour, kClamp, kLinear, kLinear, -1);
    Bias(4, -10.0f);
    Stage(5, f.dofColour, kClamp, kLinear, kLinear, -1);
    Bias(5, 0.5f);
    Stage(6, f.dofColour, kClamp, kLinear, kLinear, -1);
    Bias(6, 2.0f);
    // The result has its own target, because the colour and circle textures are being read here.
    RyRenderTargetSet(f.dofResult, nullptr, 0, 0);
    RyViewScreenQuadDraw();
}
