/*
 * Reduces a material description, a material and a set of request bits to the pass, outputs and
 * layers one shader needs. The constructor settles the pass first, because the outputs and the
 * target count depend on it. LayerPresent and VertexInputMask then read the finished filter. The
 * shader level is copied from its global at construction, so a later change doesn't reach an
 * existing filter.
 */
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/rycore/ryassert.h"

namespace {

bool Bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

} // namespace

bool RyHardwareDepthTextures() { return ryDeviceRecord.depthSamplingMode == 2; }

bool ShaderMtlOpaque(const RYMTL& material)
{
    const uint32_t blend = RyMtlBlendMode(material);
    return RyMtlAlphaTestMode(material) == 1 &&
           (blend == 0 || blend == 8 || blend == 11 || blend == 13 || blend == 15);
}

ShaderMtlDescFilter::ShaderMtlDescFilter(const RYMTLDESC* desc_, const RYMTL* material_, uint32_t requestFlags_,
                                         int32_t lodLevel_)
    : desc(desc_), material(material_), level(static_cast<uint32_t>(ryShaderLevel)), requestFlags(requestFlags_),
      shadowPass(0), albedoOutput(0), normalOutput(0), motionBlur(0), depthOutput(0), deferred(0), alphaOutput(0),
      renderTargetCount(0), lodLevel(lodLevel_), shadowMapReceive(0), forwardLights(0), lowCost(0)
{
    const uint32_t pass = RyMtlDescPassFlags(*desc);
    const bool raw = Bit(pass, 18);
    // A null material counts as depth mode 0 and blend mode 0, so deferred and depth output stay
    // possible and alpha output is off.
    const uint32_t depthMode = material ? RyMtlDepthMode(*material) : 0;
    const uint32_t blendMode = material ? RyMtlBlendMode(*material) : 0;
    const bool depthTextures = RyHardwareDepthTextures();

    // With pass bit 18 set these four stay 0 whatever was requested, so even request 0x01 gives a
    // colour pass.
    if (!raw) {
        shadowPass = Bit(requestFlags, 0);
        shadowMapReceive = Bit(requestFlags, 2);
        forwardLights = Bit(requestFlags, 7);
        lowCost = Bit(requestFlags, 6);
    }
    // Needs shadowPass settled above, since a shadow request beats a deferred one.
    deferred = !raw && !shadowPass && (depthMode == 0 || depthMode == 2) && Bit(requestFlags, 4);

    if (deferred) {
        albedoOutput = normalOutput = 1;
        motionBlur = 0;
        depthOutput = depthTextures ? 0 : 1;
    } else {
        albedoOutput = normalOutput = 0;
        motionBlur = !raw && !shadowPass && Bit(requestFlags, 5);
        // raw isn't tested here: raw vertices at level 6 with depth mode 0 and no depth textures
        // still get a depth target.
        depthOutput = !shadowPass && (depthMode == 0 || depthMode == 2) && !depthTextures && level > 5;
    }

    alphaOutput = blendMode != 0 && material && !(material->noTargetAlphaBlend & 1u);

    // Deferred without depth textures gives 1 + 1 + 1 + 1 = 4. A shadow pass must sum to 0 here
    // and is then counted as one target.
    renderTargetCount = static_cast<uint8_t>((shadowPass ? 0 : 1) + normalOutput + albedoOutput + depthOutput);
    if (shadowPass) {
        RY_ASSERT_AT("ShaderMtlDescFilter", this->renderTargetCount == 0);
        renderTargetCount = 1;
    }
}

bool LayerPresent(const ShaderMtlDescFilter* filter, int n)
{
    // Comes before the range check, so below level 2 an n such as 7 returns false without reaching
    // the assertion.
    if (n != 0 && filter->level < 2)
        return false;
    const uint32_t b = RyMtlDescFeatureB(*filter->desc);
    if (filter->shadowPass) {
        if (n >= 0 && n <= 3)
            return n == 0 && (b & 0xFFu) != 0;
    } else {
        switch (n) {
        case 0:
            return true;
        case 1:
            return Bit(b, 14) && RyMtlDescBlendOp(*filter->desc, 1) != RY_REMOVED_BLEND;
        case 2:
            return Bit(b, 15) && RyMtlDescBlendOp(*filter->desc, 2) != RY_REMOVED_BLEND;
        case 3:
            return Bit(b, 16) && RyMtlDescBlendOp(*filter->desc, 3) != RY_REMOVED_BLEND;
        default:
            break;
        }
    }
    RY_ASSERT_AT("ShaderMtlDescFilter", false);
    return false;
}

uint32_t VertexInputMask(const ShaderMtlDescFilter* filter)
{
    const uint32_t pass = RyMtlDescPassFlags(*filter->desc);
    const bool skinned = ((pass >> 16) & 3u) != 0;
    // A count from 0 to 3: pass bit 10 alone gives 2, which asks for mask bits 2 and 3 if layers 1
    // and 2 are present.
    const uint32_t alphaLayers = (pass >> 9) & 3u;
    uint32_t mask = 0;
    if (Bit(pass, 18))
        mask |= 1u << 0;
    if (skinned && !Bit(pass, 22))
        mask |= 1u << 1;
    if (LayerPresent(filter, 1) && alphaLayers >= 1)
        mask |= 1u << 2;
    if (LayerPresent(filter, 2) && alphaLayers >= 2)
        mask |= 1u << 3;
    if (LayerPresent(filter, 3) && alphaLayers == 3)
        mask |= 1u << 4;
    if (skinned && Bit(pass, 22))
        mask |= 1u << 6;
    if (Bit(pass, 19))
        mask |= 1u << 7;
    if (Bit(pass, 24))
        mask |= 1u << 8;
    if (Bit(pass, 25))
        mask |= 1u << 10;
    // In a shadow pass vertex colour is read only when the alpha-test byte is nonzero.
    if (Bit(pass, 8) && !(filter->shadowPass && !RyMtlDescShadowAlphaTest(*filter->desc)))
        mask |= 1u << 12;
    return mask;
}
