// The fixed screen programs drawn in Mesa over a row of four known texels,
// against the formulas of each program: the base coordinate and tap
// coordinates, the tap weightings, the bright pass, the clears, the volume
// colour's depth pull and the depth linearisations.

#include "ry2api/rymesh/ryscreenprograms_programs.h"

#include "host/cg/ArbProgramLoader_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using host::cg::test::ArbRenderer;
using Vec4 = ArbRenderer::Vec4;

// Reads the word array as characters up to the first zero byte, so each program array must hold
// zero-terminated text.
std::string Text(const uint32_t* words)
{
    return reinterpret_cast<const char*>(words);
}

// Four texels in a row; tap k of the tests lands on texel k mod 4.
const uint8_t kTexels[4][4] = {{200, 100, 50, 255}, {40, 80, 120, 128}, {255, 255, 255, 64}, {0, 20, 240, 192}};

Vec4 Texel(int k)
{
    const uint8_t* t = kTexels[k % 4];
    return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
}

// Packs red into the lowest byte and alpha into the highest: the first texel becomes 0xFF3264C8.
std::vector<uint32_t> TexelWords()
{
    std::vector<uint32_t> words;
    for (const auto& t : kTexels)
        words.push_back(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
    return words;
}

// Centres of a row of four texels: 0.125, 0.375, 0.625 and 0.875, then round again. Sampling at a
// centre returns that texel unmixed even under linear filtering.
float TexelU(int k)
{
    return 0.125f + 0.25f * float(k % 4);
}

// The weights are not normalised: seven of them add up to 2.8. A program that divided by their sum
// would therefore miss its expected value.
float Weight(int k)
{
    return 0.1f * float(k + 1);
}

// Taps at the texel centres from B = 0, weight 0.1 (k + 1) in z.
std::vector<ArbRenderer::Local> TapLocals(int taps)
{
    // Register 57 at zero makes the base coordinate 0 whatever the uv, and 173 holds scale 1 and
    // bias 0, so the offset in register 160 + k is itself the coordinate that tap k samples.
    std::vector<ArbRenderer::Local> l = {{57, {0, 0, 0, 0}}, {173, {1, 1, 0, 0}}};
    for (int k = 0; k < taps; ++k)
        l.push_back({160 + k, {TexelU(k), 0.5f, Weight(k), 0}});
    return l;
}

Vec4 Scale(Vec4 v, float s)
{
    for (float& c : v)
        c *= s;
    return v;
}

Vec4 Add(Vec4 a, const Vec4& b)
{
    for (size_t i = 0; i < 4; ++i)
        a[i] += b[i];
    return a;
}

// The tinted and bright pass programs are expected to write alpha 1, whatever the taps or the tint
// hold.
Vec4 Opaque(Vec4 v)
{
    v[3] = 1;
    return v;
}

Vec4 Times(Vec4 a, const Vec4& b)
{
    for (size_t i = 0; i < 4; ++i)
        a[i] *= b[i];
    return a;
}

// The alpha of 7 must not reach the target; Opaque replaces it in each expected value that uses
// the tint.
const Vec4 kTint = {0.5f, 2.0f, 1.0f, 7.0f};

// One draw: the program pair, the registers set for each half, and the colour that each sampled
// pixel should show.
struct Case {
    const char* name;
    const uint32_t* vertex;
    const uint32_t* pixel;
    std::vector<ArbRenderer::Local> vertexLocals;
    std::vector<ArbRenderer::Local> pixelLocals;
    Vec4 expected;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const std::vector<ArbRenderer::Local> tint = {{30, kTint}};

    // B = uv * zw + xy: (1, 1) * (0.25, 0) + (0.125, 0.5) lands on texel 1.
    cases.push_back({"copy at the base coordinate", kRyScreenCopyVS, kRyScreenCopyPS,
                     {{57, {0.125f, 0.5f, 0.25f, 0}}}, {}, Texel(1)});
    cases.push_back({"flat colour", kRyScreenCopyVS, kRyScreenFlatColourPS, {}, {{0, {0.25f, 0.5f, 0.75f, 0.5f}}},
                     {0.25f, 0.5f, 0.75f, 0.5f}});
    // Tap 0 at ((B + offset) * scale + bias): (0.375 + 0.5) * 0.5 + 0.125 lands on texel 2.
    cases.push_back({"tap coordinate", kRyScreenTaps1VS, kRyScreenTinted1PS,
                     {{57, {0.125f, 0.5f, 0.25f, 0}}, {173, {0.5f, 1, 0.125f, 0}}, {160, {0.5f, 0, 0.5f, 0}}}, tint,
                     Opaque(Times(Scale(Texel(2), 0.5f), kTint))});
    // Guard coordinate = B * guard.xy + guard.zw: 0.375 * 2 + 0.125 lands on texel 3.
    cases.push_back({"guard coordinate", kRyScreenGuardVS, kRyScreenCopyPS,
                     {{57, {0.125f, 0.5f, 0.25f, 0}}, {128, {2, 1, 0.125f, 0}}}, {}, Texel(3)});
    cases.push_back({"guard clear", kRyScreenGuardVS, kRyScreenGuardClearPS, {}, {}, {0, 0, 0, 0}});

    // Thirteen taps over four texels count texel 0 four times and the others three times.
    // TapLocals still supplies weights, but the expected value is the plain mean, so the program
    // has to ignore them.
    Vec4 sum13 = {};
    for (int k = 0; k < 13; ++k)
        sum13 = Add(sum13, Texel(k));
    cases.push_back({"box average 13", kRyScreenTaps13VS, kRyScreenBoxAverage13PS, TapLocals(13), {},
                     Scale(sum13, 1.0f / 13)});

    // Taps 1 and 4, 2 and 5, and 3 and 6 share a weight, taken from the lower tap of each pair.
    // The weights given to taps 4 to 6 must have no effect.
    const Vec4 symmetric = Add(Add(Scale(Texel(0), Weight(0)), Scale(Add(Texel(1), Texel(4)), Weight(1))),
                               Add(Scale(Add(Texel(2), Texel(5)), Weight(2)), Scale(Add(Texel(3), Texel(6)), Weight(3))));
    cases.push_back({"symmetric 7", kRyScreenTaps7VS, kRyScreenSymmetric7PS, TapLocals(7), {}, symmetric});
    // Here each tap uses its own weight, so the same inputs give a different result from the
    // symmetric program.
    Vec4 weighted7 = {};
    for (int k = 0; k < 7; ++k)
        weighted7 = Add(weighted7, Scale(Texel(k), Weight(k)));
    cases.push_back({"weighted 7", kRyScreenTaps7VS, kRyScreenWeighted7PS, TapLocals(7), {}, weighted7});

    cases.push_back({"tinted 1", kRyScreenTaps1VS, kRyScreenTinted1PS, TapLocals(1), tint,
                     Opaque(Times(Scale(Texel(0), Weight(0)), kTint))});
    // The two-tap and four-tap versions take a plain average and ignore the supplied weights,
    // while the one, three and five-tap versions use them.
    cases.push_back({"tinted 2", kRyScreenTaps2VS, kRyScreenTinted2PS, TapLocals(2), tint,
                     Opaque(Times(Scale(Add(Texel(0), Texel(1)), 0.5f), kTint))});
    Vec4 weighted3 = {}, weighted5 = {};
    for (int k = 0; k < 3; ++k)
        weighted3 = Add(weighted3, Scale(Texel(k), Weight(k)));
    for (int k = 0; k < 5; ++k)
        weighted5 = Add(weighted5, Scale(Texel(k), Weight(k)));
    cases.push_back({"tinted 3", kRyScreenTaps3VS, kRyScreenTinted3PS, TapLocals(3), tint,
                     Opaque(Times(weighted3, kTint))});
    // Kept as a named value because the four-tap bright pass below starts from the same average.
    const Vec4 average4 = Scale(Add(Add(Texel(0), Texel(1)), Add(Texel(2), Texel(3))), 0.25f);
    cases.push_back({"tinted 4", kRyScreenTaps4VS, kRyScreenTinted4PS, TapLocals(4), tint,
                     Opaque(Times(average4, kTint))});
    cases.push_back({"tinted 5", kRyScreenTaps5VS, kRyScreenTinted5PS, TapLocals(5), tint,
                     Opaque(Times(weighted5, kTint))});

    // Each tap counts by weight times alpha, and the sum is divided by the total. The five factors
    // are about 0.1, 0.1, 0.075, 0.301 and 0.5, a total near 1.077.
    Vec4 alphaSum = {};
    float alphaTotal = 0;
    for (int k = 0; k < 5; ++k) {
        const float w = Weight(k) * Texel(k)[3];
        alphaSum = Add(alphaSum, Scale(Texel(k), w));
        alphaTotal += w;
    }
    Vec4 alphaWeighted = Scale(alphaSum, 1 / alphaTotal);
    // Alpha is not averaged; it comes straight from the first tap.
    alphaWeighted[3] = Texel(0)[3];
    cases.push_back({"alpha-weighted 5", kRyScreenTaps5VS, kRyScreenAlphaWeighted5PS, TapLocals(5), {}, alphaWeighted});
    // No weight: black with the first tap's alpha, not a division by zero.
    std::vector<ArbRenderer::Local> unweighted = TapLocals(5);
    // Clears z in the tap registers from 160 up and leaves the base and scale registers alone, so
    // the taps still sample the same texels.
    for (auto& l : unweighted)
        if (l.index >= 160)
            l.value[2] = 0;
    cases.push_back({"alpha-weighted 5 without weight", kRyScreenTaps5VS, kRyScreenAlphaWeighted5PS, unweighted, {},
                     {0, 0, 0, Texel(0)[3]}});

    // The colour is scaled by the fifth power of its largest channel, then tinted. For the
    // four-texel average that channel is blue at 0.652, so all three are multiplied by about
    // 0.118.
    const auto bright = [](Vec4 c) {
        const float m = std::max({c[0], c[1], c[2]});
        return Opaque(Times(Scale(c, std::pow(m, 5.0f)), kTint));
    };
    cases.push_back({"bright pass 2", kRyScreenTaps2VS, kRyScreenBrightPass2PS, TapLocals(2), tint,
                     bright(Scale(Add(Texel(0), Texel(1)), 0.5f))});
    cases.push_back({"bright pass 4", kRyScreenTaps4VS, kRyScreenBrightPass4PS, TapLocals(4), tint, bright(average4)});

    // Taps 3, 2, 1, 0 with weights x..w of the pixel's register 0.
    std::vector<ArbRenderer::Local> fourTap = {{57, {0, 0, 0, 0}}, {173, {1, 1, 0, 0}}};
    // The 9s fill components that must not matter, since the weights come from the pixel register.
    // Tap 0 reads texel 3 at weight 0.5 and tap 3 reads texel 0 at weight 2.
    for (int k = 0; k < 4; ++k)
        fourTap.push_back({160 + k, {TexelU(3 - k), 0.5f, 9, 9}});
    const Vec4 sm1Weights = {0.5f, 0.25f, 0.125f, 2.0f};
    Vec4 fourTapSum = {};
    for (int k = 0; k < 4; ++k)
        fourTapSum = Add(fourTapSum, Scale(Texel(3 - k), sm1Weights[size_t(k)]));
    cases.push_back({"four-tap SM1", kRyScreenFourTapSM1VS, kRyScreenFourTapSM1PS, fourTap, {{0, sm1Weights}},
                     fourTapSum});

    // The stored depth d is remapped so that m gives 0 and 1 gives 1. With d = 200 / 255 the
    // result is (0.784 - 0.25) / 0.75, about 0.712.
    const float m = 0.25f;
    const float d = Texel(0)[0];
    cases.push_back({"depth linear", kRyScreenDepthVS, kRyScreenDepthLinearPS, {{57, {TexelU(0), 0.5f, 0, 0}}},
                     {{0, {m, 0, 0, 0}}}, {(d - m) / (1 - m), (d - m) / (1 - m), (d - m) / (1 - m), 1}});
    // Red is the most significant byte, and the scales are powers of 256 rather than 255. The
    // three bytes make about 0.7828, which the same remapping turns into 0.710.
    const float packed = 200 / 256.0f + 100 / 65536.0f + 50 / 16777216.0f;
    const float p = (packed - m) / (1 - m);
    cases.push_back({"packed depth linear", kRyScreenDepthVS, kRyScreenPackedDepthLinearPS,
                     {{57, {TexelU(0), 0.5f, 0, 0}}}, {{0, {m, 0, 0, 0}}}, {p, p, p, 1}});
    return cases;
}

class ScreenPrograms : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running, so they can use the renderer without a
    // null check.
    void SetUp() override
    {
        renderer_ = ArbRenderer::Get();
        if (!renderer_)
            GTEST_SKIP() << "no OpenGL context";
    }
    ArbRenderer* renderer_ = nullptr;
};

TEST_F(ScreenPrograms, EachProgramDrawsItsFormula)
{
    // All four corners carry the same uv, so the expected colour is constant over the quad and can
    // be checked at any covered pixel.
    const Vec4 uv = {1, 1, 0, 1};
    const auto quad = ArbRenderer::Quad(5, {uv, uv, uv, uv}, 0.5f);
    for (const Case& c : Cases()) {
        // A failed draw ends the whole test, as there would be no fresh pixels to compare. Colour
        // mismatches only record a failure, so the remaining cases still run.
        ASSERT_TRUE(renderer_->Draw(Text(c.vertex), Text(c.pixel), c.vertexLocals, c.pixelLocals, quad, TexelWords(), 4,
                                    1))
            << c.name << ": " << renderer_->lastError;
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{8, 8}, std::pair{14, 3}}) {
            const Vec4 got = renderer_->Pixel(x, y);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], c.expected[i], 2 / 255.0f) << c.name << " channel " << i << " at " << x << ", " << y;
        }
        // Every pass covers the target, clears included.
        EXPECT_NEAR(renderer_->Depth(8, 8), 0.5f, 1e-4f) << c.name;
    }
}

// world rows (c39-42) then viewProj rows (c0-3), depth pulled by 0.0001;
// the flat colour from pixel register 0 (model 1.1) or 133 (model 3.0).
TEST_F(ScreenPrograms, VolumeProgramsPlaceTheVolumeAndPullItsDepth)
{
    // The world rows move z by 0.25. The viewProj rows then double x and y and halve z, so a wrong
    // multiplication order gives a different depth.
    const std::vector<ArbRenderer::Local> vertexLocals = {
        {39, {1, 0, 0, 0}}, {40, {0, 1, 0, 0}}, {41, {0, 0, 1, 0.25f}}, {42, {0, 0, 0, 1}},
        {0, {2, 0, 0, 0}},  {1, {0, 2, 0, 0}},  {2, {0, 0, 0.5f, 0}},   {3, {0, 0, 0, 1}}};
    // Positions at half size: the volume covers the middle of the target only.
    std::vector<ArbRenderer::Vertex> quad = ArbRenderer::Quad(-1, {}, 0.5f);
    // Quartered positions doubled by viewProj reach half way to each edge, which puts pixel (8, 8)
    // inside the volume and (1, 1) outside.
    for (auto& v : quad)
        for (auto& [index, value] : v.attributes)
            if (index == 0)
                value = {value[0] * 0.25f, value[1] * 0.25f, value[2], 7.0f};   // w is ignored
    const Vec4 colour = {0.25f, 0.5f, 1.0f, 0.75f};
    const struct {
        const char* name;
        const uint32_t* vertex;
        const uint32_t* pixel;
        int colourRegister;
    } cases[] = {
        {"model 1.1", kRyScreenVolumeVS, kRyScreenFlatColourPS, 0},
        {"model 3.0", kRyScreenVolume3VS, kRyScreenVolumeFlatColour3PS, 133},
    };
    // The depth tolerance of 2e-5 is a fifth of the 0.0001 pull, so a program that left the pull
    // out would fail.
    for (const auto& c : cases) {
        ASSERT_TRUE(renderer_->Draw(Text(c.vertex), Text(c.pixel), vertexLocals, {{c.colourRegister, colour}}, quad))
            << c.name << ": " << renderer_->lastError;
        const Vec4 inside = renderer_->Pixel(8, 8);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(inside[i], colour[i], 1e-3f) << c.name << " channel " << i;
        // The flat colour has alpha 0.75, so a zero alpha here shows that the volume did not reach
        // this corner.
        EXPECT_EQ(renderer_->Pixel(1, 1)[3], 0.0f) << c.name << ": drawn outside the volume";
        // z' = (0.5 + 0.25) * 0.5 + 0.0001.
        EXPECT_NEAR(renderer_->Depth(8, 8), 0.3751f, 2e-5f) << c.name;
    }
}

}  // namespace
