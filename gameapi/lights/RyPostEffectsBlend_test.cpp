// Post-effect regions sampled at a point and the pairwise blends of blocks.

#include "gameapi/lights/RyPostEffectsBlend.h"

#include "gameapi/lights/PostEffectObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A region of one type around x on the x axis; every block gets its
// defaults and is enabled.
RyPostEffectSet Region(int32_t type, float x, float inner, float outer)
{
    RyPostEffectSet r;
    // Reset first, so that the assignments below are not overwritten.
    PostEffectRecord_Reset(&r);
    r.type = type;
    r.enabled = 1;
    r.position[0] = x;
    r.position[1] = r.position[2] = 0.0f;
    r.innerRadius = inner;
    r.outerRadius = outer;
    // Enabling every block leaves the record's type as the sole choice of which one is sampled.
    for (RyPostEffectParam* b : {&r.bloom.head, &r.dof.head, &r.exposure.head, &r.colour.head, &r.ssao.head,
                                 &r.ring.head, &r.fog.head, &r.lens.head, &r.motionBlur.head, &r.water.head})
        b->enabled = 1;
    // Motion blur is gated by this byte, so the head's enabled byte alone would not let the region
    // count.
    r.motionBlur.flag = 1;
    return r;
}

const float kOrigin[3] = {0, 0, 0};

TEST(PostEffectRegions, WeightIsOneOnTheInnerRadiusAndNothingOnTheOuter)
{
    // Inner radius 4 and outer radius 8 are used throughout; x is the distance from the origin.
    // The rows at 4 and 8 pin both boundaries: the inner one is included and the outer one
    // excluded.
    struct Case {
        float x, weight;
    } cases[] = {{0, 1}, {4, 1}, {6, 0.5f}, {7, 0.25f}, {8, 0}, {9, 0}};
    for (const Case& c : cases) {
        RyPostEffectSet r = Region(6, c.x, 4, 8);
        EXPECT_FLOAT_EQ(RyPostEffectWeight(r, kOrigin), c.weight) << c.x;
        RyPostEffectSet out;
        const uint32_t bits = RyPostEffectsBlend(&r, 1, kOrigin, &out);
        // The returned mask must agree with the weight, so a region at weight 0 does not report
        // its type as reached.
        EXPECT_EQ(bits, c.weight > 0 ? 1u << 6 : 0u) << c.x;
    }
    RyPostEffectSet off = Region(6, 0, 4, 8);
    off.enabled = 0;
    EXPECT_EQ(RyPostEffectWeight(off, kOrigin), 0.0f);
}

TEST(PostEffectRegions, FogAtHalfWeightPadsDensityAndKeepsItsAverages)
{
    RyPostEffectSet fog = Region(6, 6, 4, 8); // weight 0.5
    fog.fog.density = 0.04f;
    fog.fog.fogNear = 12.0f;
    fog.fog.fogFar = 90.0f;
    fog.fog.fogNear2 = 10.0f;
    RyPostEffectSet out;
    EXPECT_EQ(PostEffect_SampleRecords(&fog, nullptr, 1, 1u << 6, kOrigin, &out), 1u << 6);
    // Padded with 0: 0.04 * 0.5 = 0.02. The averaged fogNear is 12 * 0.5 / 0.5, so it stays at 12.
    EXPECT_FLOAT_EQ(out.fog.density, 0.02f);
    EXPECT_FLOAT_EQ(out.fog.fogNear, 12.0f);
    EXPECT_FLOAT_EQ(out.fog.fogFar, 90.0f);
    EXPECT_FLOAT_EQ(out.fog.fogNear2, 5.0f);
    EXPECT_EQ(out.fog.head.enabled, 1);
    EXPECT_EQ(out.fog.head.cls, &RYFOGPARAMS::kClass);
}

TEST(PostEffectRegions, OverlappingRegionsAverageAndMissingTypesStayOff)
{
    // The origin lies within both inner radii, so each region weighs 1 and the total is 2. This
    // takes the dividing branch of the padded fields: (2 + 4) / 2 = 3.
    RyPostEffectSet r[2] = {Region(2, 0, 5, 10), Region(2, 1, 5, 10)};
    r[0].exposure.maxExposure = 2.0f;
    r[1].exposure.maxExposure = 4.0f;
    r[0].exposure.idealLuminance = 0.2f;
    r[1].exposure.idealLuminance = 0.6f;
    RyPostEffectSet out;
    const uint32_t bits = PostEffect_SampleRecords(r, nullptr, 2, kRyPostEffectAllTypes, kOrigin, &out);
    EXPECT_EQ(bits, 1u << 2);
    EXPECT_FLOAT_EQ(out.exposure.maxExposure, 3.0f);
    EXPECT_FLOAT_EQ(out.exposure.idealLuminance, 0.4f);
    EXPECT_EQ(out.bloom.head.enabled, 0);
    EXPECT_EQ(out.fog.head.enabled, 0);
    // No depth of field region exists, so this is the value the cleared block starts with.
    EXPECT_EQ(out.dof.technique, 1);
    // Neutral ring scales when no ring region counts.
    EXPECT_EQ(out.ring.smearColourScale, 1.0f);
    EXPECT_EQ(out.ring.glassMapScale, 0.0f);

    // Out of the mask, not in use, or with its block off, a region counts not.
    EXPECT_EQ(PostEffect_SampleRecords(r, nullptr, 2, 1u << 6, kOrigin, &out), 0u);
    EXPECT_EQ(out.exposure.head.enabled, 0);
    // Leaves out the first record, so the result is the second one's 4.
    const uint8_t used[2] = {0, 1};
    PostEffect_SampleRecords(r, used, 2, kRyPostEffectAllTypes, kOrigin, &out);
    EXPECT_FLOAT_EQ(out.exposure.maxExposure, 4.0f);
    // The region itself stays enabled; its exposure block alone is off, which is enough to leave
    // it out.
    r[1].exposure.head.enabled = 0;
    PostEffect_SampleRecords(r, nullptr, 2, kRyPostEffectAllTypes, kOrigin, &out);
    EXPECT_FLOAT_EQ(out.exposure.maxExposure, 2.0f);
    // The first type number past the valid range, with every mask bit set, so the range check has
    // to reject it. The other record is still off from the step above.
    r[0].type = 10;
    EXPECT_EQ(PostEffect_SampleRecords(r, nullptr, 2, ~0u, kOrigin, &out), 0u);
}

TEST(PostEffectRegions, DepthOfFieldTechniqueIsTheMinimumFromOne)
{
    struct Case {
        // The first row shows that the start value of 1 caps the result, and the last that
        // negative values pass through.
        int32_t a, b, technique;
    } cases[] = {{2, 3, 1}, {0, 3, 0}, {1, 1, 1}, {-2, 5, -2}};
    for (const Case& c : cases) {
        RyPostEffectSet r[2] = {Region(1, 0, 5, 10), Region(1, 0, 5, 10)};
        r[0].dof.technique = c.a;
        r[1].dof.technique = c.b;
        r[0].dof.blurPasses = 3;
        r[1].dof.blurPasses = 5;
        // One region sets this bit and the combined byte must keep it, whatever the weights.
        r[1].dof.flag = 2;
        RyPostEffectSet out;
        RyPostEffectsBlend(r, 2, kOrigin, &out);
        EXPECT_EQ(out.dof.technique, c.technique) << c.a << " " << c.b;
        EXPECT_EQ(out.dof.blurPasses, 5);
        EXPECT_EQ(out.dof.flag, 2);
    }
}

TEST(PostEffectRegions, RingDirSelectMaxTimeIsSummedOnly)
{
    RyPostEffectSet ring = Region(5, 6, 4, 8); // weight 0.5
    // Index 15 of the ring floats, between averaged neighbours. Summed, 8 * 0.5 gives 4, where an
    // average would give 8.
    ring.ring.dirSelectMaxTime = 8.0f;
    ring.ring.dirSelectMinTime = 3.0f;
    // The last of the indexed floats, so a table that is shifted or too short shows up here.
    ring.ring.colourScaleMax = 2.0f;
    ring.ring.numAccumTextures = 4;
    RyPostEffectSet out;
    RyPostEffectsBlend(&ring, 1, kOrigin, &out);
    EXPECT_FLOAT_EQ(out.ring.dirSelectMaxTime, 4.0f);
    EXPECT_FLOAT_EQ(out.ring.dirSelectMinTime, 3.0f);
    EXPECT_FLOAT_EQ(out.ring.colourScaleMax, 2.0f);
    EXPECT_EQ(out.ring.numAccumTextures, 4);
}

TEST(PostEffectRegions, FogColourChannelsAreAveragedWithAnOpaqueHighByte)
{
    // Distance 6 on either side of the origin gives each region weight 0.5. Each full channel then
    // becomes 0.5 * 255.99 = 127.995, truncated to 0x7F.
    RyPostEffectSet r[2] = {Region(6, 6, 4, 8), Region(6, -6, 4, 8)};
    r[0].fog.colour = 0x000000FFu;
    r[1].fog.colour = 0x0000FF00u;
    RyPostEffectSet out;
    RyPostEffectsBlend(r, 2, kOrigin, &out);
    EXPECT_EQ(out.fog.colour, 0xFF007F7Fu);
    // One full-weight source keeps its channels.
    r[0].fog.colour = 0x12345678u;
    // Sampling at the region's own centre gives weight 1. The source's high byte 0x12 is replaced
    // by 0xFF.
    RyPostEffectsBlend(r, 1, r[0].position, &out);
    EXPECT_EQ(out.fog.colour, 0xFF345678u);
}

TEST(PostEffectRegions, MotionBlurIntegersAndEnabledBytes)
{
    RyPostEffectSet r[2] = {Region(8, 6, 4, 8), Region(8, -7, 4, 8)}; // weights 0.5 and 0.25
    r[0].motionBlur.samplesPerFrame = 5;
    r[1].motionBlur.samplesPerFrame = 7;
    r[0].motionBlur.shutterTime = 1.0f;
    r[1].motionBlur.shutterTime = 4.0f;
    r[1].motionBlur.head.enabled = 0; // the second byte decides
    RyPostEffectSet out;
    EXPECT_EQ(RyPostEffectsBlend(r, 2, kOrigin, &out), 1u << 8);
    // trunc(2.5) + trunc(1.75) = 3, over 0.75: 4.
    EXPECT_EQ(out.motionBlur.samplesPerFrame, 4);
    // (0.5 * 1 + 0.25 * 4) / 0.75 = 2, which also shows that the second region counted although
    // its head byte is 0.
    EXPECT_FLOAT_EQ(out.motionBlur.shutterTime, 2.0f);
    EXPECT_EQ(out.motionBlur.head.enabled, 0) << "copied from the last source";
    EXPECT_EQ(out.motionBlur.flag, 1);
    // With both deciding bytes off no region counts, even though the first still has its head
    // enabled.
    r[0].motionBlur.flag = r[1].motionBlur.flag = 0;
    EXPECT_EQ(RyPostEffectsBlend(r, 2, kOrigin, &out), 0u);
}

TEST(PostEffectRegions, SampleReadsTheManagersPoolRecordsInUse)
{
    auto manager = std::make_unique<PostEffectManager>(nullptr);
    manager->records[3] = Region(7, 0, 1, 2);
    manager->records[3].lens.barrelDistortion = 0.5f;
    manager->records[9] = Region(7, 0, 1, 2);
    manager->records[9].lens.barrelDistortion = 0.25f;
    // Slot 9 is filled in but not yet marked, so the first sample must return slot 3's value
    // alone.
    manager->inUse[3] = 1;
    PostEffectData out;
    EXPECT_EQ(PostEffect_Sample(manager.get(), kRyPostEffectAllTypes, kOrigin, &out), 1u << 7);
    EXPECT_FLOAT_EQ(out.lens.barrelDistortion, 0.5f);
    manager->inUse[9] = 1;
    EXPECT_EQ(PostEffect_BlendRecords(manager.get(), 1u << 7, kOrigin, &out), 1u << 7);
    // Both slots weigh 1, so the padded field is divided by 2: (0.5 + 0.25) / 2 = 0.375.
    EXPECT_FLOAT_EQ(out.lens.barrelDistortion, 0.375f);
    EXPECT_EQ(PostEffect_Sample(nullptr, kRyPostEffectAllTypes, kOrigin, &out), 0u);
}

TEST(PostEffectPairs, BlendsWeighEachEnabledSide)
{
    RYEXPOSURECONTROLPARAMETERS a, b, out;
    a.head.enabled = b.head.enabled = 1;
    a.maxExposure = 2.0f;
    b.maxExposure = 4.0f;
    a.idealLuminance = 0.2f;
    b.idealLuminance = 0.6f;
    PostEffect_BlendExposure(&out, &a, &b, 0.5f);
    EXPECT_FLOAT_EQ(out.maxExposure, 3.0f);
    EXPECT_FLOAT_EQ(out.idealLuminance, 0.4f);
    EXPECT_EQ(out.head.enabled, 1);
    // Only b, at a quarter: padded fields lean on the neutral value, averages are b's.
    a.head.enabled = 0;
    PostEffect_BlendExposure(&out, &a, &b, 0.25f);
    EXPECT_FLOAT_EQ(out.maxExposure, 0.25f * 4.0f + 0.75f);
    EXPECT_FLOAT_EQ(out.idealLuminance, 0.6f);
    // t outside 0..1 is held to it; out may be one of the sides.
    a.head.enabled = 1;
    // The factor is held to 0, so a has weight 1 and b is skipped. Writing into a itself checks
    // that the inputs are read before the output is stored.
    EXPECT_EQ(PostEffect_BlendExposure(&a, &a, &b, -3.0f), &a);
    EXPECT_FLOAT_EQ(a.maxExposure, 2.0f);
    PostEffect_BlendExposure(&out, &a, &b, 7.0f);
    EXPECT_FLOAT_EQ(out.maxExposure, 4.0f);
    // Neither side: disabled.
    a.head.enabled = b.head.enabled = 0;
    PostEffect_BlendExposure(&out, &a, &b, 0.5f);
    EXPECT_EQ(out.head.enabled, 0);

    RyRingEffectParams ra, rb, ro;
    // Neither side has been enabled, so this takes the disabled path, where the smear scale is 1
    // and the others are 0.
    PostEffect_BlendRing(&ro, &ra, &rb, 0.5f);
    EXPECT_EQ(ro.head.enabled, 0);
    EXPECT_EQ(ro.smearColourScale, 1.0f);
    EXPECT_EQ(ro.normalScale, 0.0f);

    RYDOFPARAMETERS da, db, dout;
    da.head.enabled = 1;
    da.technique = 3;
    da.fStop = 32.0f;
    PostEffect_BlendDOF(&dout, &da, &db, 0.5f);
    EXPECT_EQ(dout.technique, 1);
    // 32 * 0.5 plus the missing half of the neutral 64 gives 16 + 32 = 48.
    EXPECT_FLOAT_EQ(dout.fStop, 48.0f);

    RYFOGPARAMS fa, fb, fo;
    fa.head.enabled = fb.head.enabled = 1;
    fa.colour = 0xFF0000FFu;
    fb.colour = 0x0000FF00u;
    PostEffect_BlendFog(&fo, &fa, &fb, 0.5f);
    // The high byte is 0xFF whatever the two sources hold there, 0xFF and 0x00 in this case.
    EXPECT_EQ(fo.colour, 0xFF007F7Fu);

    RyBloomParameters ba, bb, bo;
    ba.head.enabled = 1;
    ba.hideOriginal = 1;
    ba.bloomFactor = 2.0f;
    PostEffect_BlendBloom(&bo, &ba, &bb, 0.5f);
    // A flag passes through whole at half weight, while bloomFactor is halved from 2 to 1.
    EXPECT_EQ(bo.hideOriginal, 1);
    EXPECT_FLOAT_EQ(bo.bloomFactor, 1.0f);

    RYPROCESSCOLOURPARAMETERS ca, cb, co;
    cb.head.enabled = 1;
    cb.cyanRed = 1.0f;
    cb.gain = 3.0f;
    PostEffect_BlendProcessColour(&co, &ca, &cb, 0.5f);
    // The disabled side is filled with neutral values: 0.5 + 0.5 * 0.5 = 0.75 here, and 1.5 + 0.5
    // * 1 = 2 for the gain.
    EXPECT_FLOAT_EQ(co.cyanRed, 0.75f);
    EXPECT_FLOAT_EQ(co.gain, 2.0f);

    RYWATERDISTORTIONPARAMETERS wa, wb, wo;
    wa.head.enabled = 1;
    wa.sinScaleX = 4.0f;
    PostEffect_BlendWater(&wo, &wa, &wb, 0.75f);
    // The enabled side is a, whose weight is 1 - 0.75 = 0.25, so 4 becomes 1.
    EXPECT_FLOAT_EQ(wo.sinScaleX, 1.0f);
}

} // namespace
