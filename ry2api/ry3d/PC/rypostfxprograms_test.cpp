// The single-purpose post filters' programs drawn through the emulated
// device: occlusion of a pit against a flat floor, the speed blur's reads
// along the motion vector and its speed alpha, the accumulation blend, the
// edge blend across an edge, the lens mapping, and the ring programs' reads.

#include "ry2api/ry3d/PC/rypostfxprograms_programs.h"
#include "ry2api/rymesh/ryscreenprograms_programs.h"

#include "ry2api/ry3d/PC/RyProgramDraw_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

namespace {

using ry::test::ProgramDrawTest;
using Bytes = ProgramDrawTest::Bytes;

class PostEffectPrograms : public ProgramDrawTest {
protected:
    static void ExpectNear(const Pixel& got, const std::array<float, 4>& want, const std::string& what,
                           float tolerance = 2.5f / 255)
    {
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
    }
};

// zNear 1 and (zFar - zNear) / zFar 0.9: byte-depth 0 lies at 1, depth 1/2 at 1/0.55.
std::vector<ProgramDrawTest::Stage> DepthStages(int kind, bool pit)
{
    std::vector<Bytes> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool far = !pit || (x >= 6 && x <= 9 && y >= 6 && y <= 9);
            const uint8_t high = far ? 128 : 0;
            texels.push_back(kind == 2 ? Bytes{0, 0, 0, high} : Bytes{high, 0, 0, 0});
        }
    // No rotation: cosine 1, sine 0.
    return {{2, texels, 16, 16}, {3, {Bytes{128, 128, 255, 0}}}};
}

TEST_F(PostEffectPrograms, OcclusionDarkensAPitAndNotAFlatFloor)
{
    const uint32_t* variants[] = {kRySSAODepth1PS, kRySSAODepth2PS, kRySSAODepth3PS};
    for (int kind = 1; kind <= 3; ++kind) {
        for (const auto& [pit, farStart, expectOcclusion] :
             {std::tuple{false, 100.0f, false}, std::tuple{true, 100.0f, true}, std::tuple{true, 1.0f, false}}) {
            Inputs in;
            in.textures = DepthStages(kind, pit);
            in.vertexRegisters = {{114, {1, 1, 1, 1}}};
            in.pixelRegisters = {{36, {1, 10, 9, 0.9f}},        {110, {2, 1, 1, 0.5f}},
                                 {111, {0, 0, 4, 0.25f}},       {112, {farStart, farStart + 0.1f, 10, 0}},
                                 {113, {0, 0, 1, 0}},           {114, {1, 1, 1, 1}},
                                 {115, {16, 16, 1.0f / 16, 1.0f / 16}}};
            for (int d = 0; d < 8; ++d)
                in.pixelRegisters.push_back(
                    {116 + d, {std::cos(d * 3.14159265f / 4), std::sin(d * 3.14159265f / 4), 0, 0}});
            const auto image = Draw(kRySSAOVS, variants[kind - 1], in);
            const std::string what = "kind " + std::to_string(kind) + (pit ? " pit" : " floor") +
                                     (farStart < 10 ? " beyond the far fade" : "");
            const Pixel& centre = At(image, 8, 8);
            EXPECT_EQ(centre[0] + centre[1] + centre[2], 0.0f) << what;
            if (expectOcclusion)
                EXPECT_GT(centre[3], 0.3f) << what;
            else
                EXPECT_LT(centre[3], 1.5f / 255) << what;
        }
    }
}

// Four reads from B to B + motionVector.xy: with B on texel 0 of four and the
// vector three texels long, the mean of all four; alpha = |v|^2 * factor.
TEST_F(PostEffectPrograms, SpeedBlurReadsAlongTheVectorWithTheSpeedAsAlpha)
{
    const std::vector<Bytes> row = {{200, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 240, 255}, {40, 40, 40, 255}};
    const std::array<float, 4> mean = {240 / 4 / 255.0f, 140 / 4 / 255.0f, 280 / 4 / 255.0f, 0};
    const struct {
        const char* name;
        const uint32_t *vertex, *pixel;
        int motion;
        std::vector<DWORD> stages;
    } programs[] = {
        {"model 2", kRySpeedBlurVS, kRySpeedBlurPS, 128, {0}},
        {"model 1.1", kRySpeedBlurSM1VS, kRySpeedBlurSM1PS, 0, {0, 1, 2, 3}},
    };
    for (const auto& p : programs)
        for (float factor : {0.4f / 0.5625f, 4.0f}) {
            Inputs in;
            for (DWORD s : p.stages)
                in.textures.push_back({s, row, 4, 1});
            in.vertexRegisters = {{57, {0.125f, 0.5f, 0, 0}},
                                  {p.motion, {0, factor, 0, 0}},
                                  {p.motion + 1, {0.75f, 0, 0, 0}}};
            std::array<float, 4> want = mean;
            want[3] = std::min(1.0f, 0.5625f * factor);
            ExpectNear(At(Draw(p.vertex, p.pixel, in), 5, 11), want, p.name);
        }
}

TEST_F(PostEffectPrograms, AccumulationAddsItsTwoTexturesByTheirFactors)
{
    const Bytes a = {200, 100, 50, 255}, b = {20, 40, 250, 128};
    for (const auto& [x, y] : {std::pair{0.25f, 1.0f}, std::pair{0.4f, 0.6f}, std::pair{1.0f, 0.0f}}) {
        Inputs in;
        in.textures = {{0, {a}}, {1, {b}}};
        in.vertexRegisters = {{57, {0, 0, 1, 1}}};
        in.pixelRegisters = {{138, {x, y, 0, 0}}};
        std::array<float, 4> want;
        for (size_t c = 0; c < 4; ++c)
            want[c] = std::min(1.0f, (a[c] * x + b[c] * y) / 255.0f);
        ExpectNear(At(Draw(kRyScreenCopyVS, kRyMotionAccumulationPS, in), 7, 7), want,
                   "x " + std::to_string(x) + " y " + std::to_string(y));
    }
}

// Black left of column 8, white from it: the first white column sees two
// black diagonals and blends 0.99 of the way to the neighbours' mean.
TEST_F(PostEffectPrograms, EdgeFilterBlendsOnlyAcrossEdges)
{
    std::vector<Bytes> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels.push_back(x < 8 ? Bytes{0, 0, 0, 255} : Bytes{255, 255, 255, 255});
    Inputs in;
    in.textures = {{0, texels, 16, 16}};
    in.vertexRegisters = {{57, {0, 0, 1, 1}}, {20, {-0.5f / 16, 0.5f / 16, 0.5f / 16, 0.5f / 16}}};
    in.pixelRegisters = {{0, {12, 0, 0.99f, 1}}};
    const auto image = Draw(kRyEdgeAAVS, kRyEdgeAAPS, in);
    const float edge = 1 + (0.5f - 1) * 0.99f;
    ExpectNear(At(image, 8, 8), {edge, edge, edge, 1}, "edge");
    ExpectNear(At(image, 3, 8), {0, 0, 0, 1}, "inside the black");
    ExpectNear(At(image, 12, 8), {1, 1, 1, 1}, "inside the white");
}

// The lens reads q (1 +- |k| |q|^2), q = clip position / (sx, sy), across a
// 16-texel ramp; k = 0 with unit scales is a plain copy. The mapping is made
// per vertex (the engine draws a grid): over one quad the coordinate runs
// linearly between the corners' values.
TEST_F(PostEffectPrograms, LensReadsThroughTheCubicMapping)
{
    std::vector<Bytes> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back({uint8_t(i * 16), 0, 0, 255});
    const struct {
        const char* name;
        const uint32_t* vertex;
        float sx, k, sign;
    } cases[] = {
        {"no distortion", kRyLensBarrelVS, 1, 0, 1},
        {"barrel", kRyLensBarrelVS, 1.47f, 0.5f, 1},
        {"pincushion", kRyLensPincushionVS, 0.8f, 0.3f, -1},
    };
    for (const auto& c : cases) {
        Inputs in;
        in.textures = {{0, ramp, 16, 1}};
        in.vertexRegisters = {{0, {c.sx, c.sx, c.k, 0}}};
        const auto image = Draw(c.vertex, kRyLensPS, in);
        for (int x : {2, 5, 11, 13}) {
            // The pixel centre's clip x; y is at the middle row's centre.
            const float px = (x + 0.5f) / 8 - 1;
            const float corner = 1 / c.sx;
            const float s = px * corner * (1 + c.sign * c.k * 2 * corner * corner);
            const int texel = std::clamp(int(std::floor((s * 0.5f + 0.5f) * 16)), 0, 15);
            // Interpolated coordinates are near texel edges in a few places.
            EXPECT_NEAR(At(image, x, 8)[0] * 255, texel * 16, 16.5f) << c.name << " at " << x;
        }
    }
}

// The smear reads the blurred scene against the smear offset with its
// colour scale and alpha factor; the composite lays the ring's light,
// scaled, over the scene seen through an unbent glass.
TEST_F(PostEffectPrograms, RingProgramsReadTheirLayers)
{
    const Bytes scene = {100, 50, 20, 255}, accumulation = {40, 60, 80, 255}, flatGlass = {128, 128, 0, 255},
                blurred = {10, 20, 30, 255};
    {
        Inputs in;
        in.textures = {{0, {scene}}};
        in.vertexRegisters = {{132, {0.1f, 0.2f, 0.5f, 0.75f}}};
        ExpectNear(At(Draw(kRyRingSmearVS, kRyRingSmearPS, in), 8, 8),
                   {50 / 255.0f, 25 / 255.0f, 10 / 255.0f, 0.75f}, "smear");
    }
    const std::vector<std::pair<int, std::array<float, 4>>> vertex = {
        {57, {0, 0, 1, 1}}, {132, {0, 0, 1, 0.5f}}, {133, {1, 0, 0, 0}}, {134, {1, 0, 0, 0}}, {135, {0, 1, 0, 0}}};
    {
        Inputs in;
        in.textures = {{0, {scene}}, {1, {accumulation}}, {2, {flatGlass}}};
        in.vertexRegisters = vertex;
        ExpectNear(At(Draw(kRyRingGlassVS, kRyRingGlassSmearPS, in), 8, 8),
                   {70 / 255.0f, 55 / 255.0f, 50 / 255.0f, 0.5f}, "glass smear", 3.0f / 255);
    }
    {
        Inputs in;
        in.textures = {{0, {scene}}, {1, {accumulation}}, {2, {flatGlass}}, {3, {blurred}}};
        in.vertexRegisters = vertex;
        in.pixelRegisters = {{136, {0.5f, 1, 0, 0.5f}}};
        ExpectNear(At(Draw(kRyRingGlassVS, kRyRingCompositePS, in), 8, 8),
                   {(100 + 25) / 255.0f, (50 + 80) / 255.0f, 20 / 255.0f, 0.5f}, "composite", 3.0f / 255);
    }
}

}  // namespace
