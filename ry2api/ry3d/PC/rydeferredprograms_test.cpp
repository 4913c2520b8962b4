// The deferred light and shadow programs: the table is complete for every
// program set and every program loads in Mesa; the light, shadow term and
// apply programs draw, through the emulated device, what their formulas give
// for known depth, normal, material and albedo textures.

#include "ry2api/ry3d/PC/rydeferredprogramcode.h"

#include "ry2api/ry3d/PC/RyProgramDraw_test.h"

#include "host/cg/ArbProgramLoader_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Bytes = ry::test::ProgramDrawTest::Bytes;

std::string Text(const uint32_t* code)
{
    return reinterpret_cast<const char*>(code);
}

TEST(DeferredProgramTable, EverySetIsCompleteAndEveryProgramLoadsInMesa)
{
    host::cg::test::ArbProgramLoader* loader = host::cg::test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr);
    std::set<const uint32_t*> loaded;
    auto load = [&](const uint32_t* code, const char* what) {
        ASSERT_NE(code, nullptr) << what;
        if (!loaded.insert(code).second)
            return;
        const host::cg::test::ArbLoad result = loader->Load(Text(code));
        EXPECT_TRUE(result.accepted) << what << ": " << result.message << "\n" << Text(code);
        EXPECT_TRUE(result.underNativeLimits) << what;
    };
    load(ryDeferredApplyCode.vertexCode, "apply");
    load(ryDeferredApplyCode.pixelCode, "apply");
    for (int s = 0; s < RY_DEFERRED_PROGRAM_SETS; ++s) {
        std::set<const uint32_t*> pixel;
        for (int e = 0; e < RY_DEFERRED_LIGHT_PROGRAMS; ++e) {
            const std::string what = "set " + std::to_string(s) + " entry " + std::to_string(e);
            const RyDeferredProgramCode& c = ryDeferredLightCode[s][e];
            load(c.vertexCode, what.c_str());
            load(c.pixelCode, what.c_str());
            pixel.insert(c.pixelCode);
            // Full-screen entries take the quad vertex program, the others the light geometry's.
            const bool quad = e <= 2 || (e >= 12 && e <= 17) || (e >= 30 && e <= 38) || e == 41;
            EXPECT_EQ(c.vertexCode, quad ? ryDeferredApplyCode.vertexCode : ryDeferredLightCode[0][3].vertexCode)
                << what;
        }
        EXPECT_EQ(pixel.size(), size_t(RY_DEFERRED_LIGHT_PROGRAMS)) << "set " << s;
    }
    EXPECT_NE(ryDeferredLightCode[0][3].vertexCode, ryDeferredApplyCode.vertexCode);
}

// What the textures and registers hold for one draw.
struct Scene {
    Bytes depth = {128, 0, 0, 0};       // as the set stores it
    Bytes material = {0, 0, 0, 10};     // r no shadow, a specular power / 100
    Bytes normal = {204, 128, 5, 0};    // xy in [0, 1], b specular intensity
    Bytes albedo = {153, 102, 51, 255};
    Bytes luminance = {0, 0, 0, 0};
    Bytes shadowMap = {0, 0, 0, 0};
    Vec4 posDirRadius = {0, 0, 1, 0};
    Vec4 colour = {1.0f, 0.8f, 0.5f, 0};
    Vec4 params1 = {0.5f, 0.1f, 0.6f, 0};
    Vec4 viewXY = {0, 0, -1, 0};        // vs_inverse_projection_xy: view xy = (-1, 0) per unit depth
    float zNear = 1, depthScale = 0.9f;
    std::vector<std::pair<int, Vec4>> pixelRegisters;
};

float Unit(uint8_t b)
{
    return b / 255.0f;
}

// The scene depth a set decodes (0 RGB bytes, 3 ARGB bytes, 4 the red channel).
float DecodedDepth(int set, const Bytes& b)
{
    if (set == 4)
        return Unit(b[0]);
    if (set == 3)
        return (b[3] * 65536.0f + b[0] * 256.0f + b[1]) / 16777215.0f;
    return (b[0] * 65536.0f + b[1] * 256.0f + b[2]) / 16777215.0f;
}

Vec3 EyePosition(int set, const Scene& s)
{
    const float z = s.zNear / (1 - DecodedDepth(set, s.depth) * s.depthScale);
    return {s.viewXY[2] * z, s.viewXY[3] * z, z};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 Normalised(Vec3 v)
{
    const float l = std::sqrt(Dot(v, v));
    return {v[0] / l, v[1] / l, v[2] / l};
}

float Saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A light's contribution as the light program computes it; `shadow` the
// shadow intensity, `a` the light's attenuation.
Vec4 LightModel(int set, const Scene& s, const Vec3& L, float a, float shadow, bool specularOn, bool diffuseOn)
{
    const Vec3 P = EyePosition(set, s);
    Vec3 albedo = {Unit(s.albedo[0]), Unit(s.albedo[1]), Unit(s.albedo[2])};
    Vec4 out = {0, 0, 0, a};
    if (shadow >= 0.99f) {
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] = albedo[size_t(c)] * s.colour[size_t(c)] * s.params1[1];
        return out;
    }
    const float power = Unit(s.material[3]) * 100 + 0.001f;
    const float intensity = Unit(s.normal[2]) * 20;
    const float nx = 2 * Unit(s.normal[0]) - 1, ny = 2 * Unit(s.normal[1]) - 1;
    const Vec3 N = {nx, ny, -std::sqrt(1 - nx * nx - ny * ny)};
    const Vec3 I = Normalised({-P[0], -P[1], -P[2]});
    const float nl = Dot(N, L);
    const Vec3 R = {2 * nl * N[0] - L[0], 2 * nl * N[1] - L[1], 2 * nl * N[2] - L[2]};
    const float diffuse = diffuseOn ? s.params1[2] * Saturate(nl) * (1 - shadow) + s.params1[1] : s.params1[1];
    const float specular =
        specularOn ? s.params1[0] * intensity * std::pow(Saturate(Dot(I, R)), power) * (1 - shadow) : 0;
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] = (diffuse * albedo[size_t(c)] + specular) * s.colour[size_t(c)];
    return out;
}

class DeferredProgramDraw : public ry::test::ProgramDrawTest {
protected:
    // Draws one program over the target and returns pixel (6, 9).
    Vec4 Draw(const RyDeferredProgramCode& code, const Scene& s)
    {
        Inputs in;
        const std::array<float, 4> rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        for (int r = 0; r < 4; ++r) {
            in.vertexRegisters.push_back({r, rows[r]});        // viewProj
            in.vertexRegisters.push_back({39 + r, rows[r]});   // world
        }
        in.vertexRegisters.push_back({10, {s.zNear, 10, 10 - s.zNear, s.depthScale}});
        in.vertexRegisters.push_back({17, {16, 16, 1.0f / 16, 1.0f / 16}});
        in.vertexRegisters.push_back({54, s.viewXY});
        in.vertexRegisters.push_back({57, {0, 0, 1, 1}});
        in.pixelRegisters = {{180, s.posDirRadius}, {181, s.colour}, {182, s.params1}, {187, {20, 0, 0, 0}}};
        in.pixelRegisters.insert(in.pixelRegisters.end(), s.pixelRegisters.begin(), s.pixelRegisters.end());
        const std::pair<DWORD, const Bytes*> textures[] = {{0, &s.depth},     {1, &s.material}, {2, &s.normal},
                                                           {4, &s.shadowMap}, {5, &s.luminance}, {6, &s.albedo}};
        for (const auto& [stage, bytes] : textures)
            in.textures.push_back({stage, {*bytes}});
        const Pixel p = At(ProgramDrawTest::Draw(code.vertexCode, code.pixelCode, in), 6, 9);
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(const Vec4& got, const Vec4& want, const std::string& what)
    {
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], Saturate(want[c]), 2.5f / 255) << what << " channel " << c;
    }
};

// A directional light on a known normal: N . L = 0.8, specular towards the
// viewer, through each way of storing the scene depth.
TEST_F(DeferredProgramDraw, DirectionalLightOnAKnownNormalAndAlbedo)
{
    const struct {
        int set;
        Bytes depth;
    } depths[] = {{0, {128, 0, 0, 0}}, {3, {64, 0, 0, 128}}, {4, {140, 0, 0, 0}}};
    const struct {
        int entry;
        bool specular, diffuse;
    } variants[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const auto& d : depths)
        for (const auto& v : variants) {
            Scene s;
            s.depth = d.depth;
            const Vec4 want = LightModel(d.set, s, {0, 0, -1}, 1, 0, v.specular, v.diffuse);
            ExpectNear(Draw(ryDeferredLightCode[d.set][v.entry], s), want,
                       "set " + std::to_string(d.set) + " entry " + std::to_string(v.entry));
        }
}

// The luminance target's red channel is the shadow: half leaves half the
// direct light, full leaves the ambient term alone.
TEST_F(DeferredProgramDraw, DirectionalLightUnderTheLuminanceShadow)
{
    for (uint8_t red : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        Scene s;
        s.luminance = {red, 0, 0, 0};
        const Vec4 want = LightModel(0, s, {0, 0, -1}, 1, Unit(red), true, true);
        ExpectNear(Draw(ryDeferredLightCode[0][32], s), want, "luminance " + std::to_string(red));
    }
}

// A point light in front of the pixel, radii 1 and 5: attenuation
// (5 - distance) / 4 in alpha, drawn with the light geometry's vertex
// program; the plain light's diffuse entry, and the ambient-only entry a
// simplified light draws with, which lights the pixel two units away and
// leaves one beyond its outer radius dark.
TEST_F(DeferredProgramDraw, PointLightAttenuatesBetweenItsRadii)
{
    const struct {
        const char* what;
        int entry;
        float distance, attenuation;
        bool diffuse;
    } cases[] = {
        {"diffuse, two units", 4, 2, 0.75f, true},
        {"ambient only, two units", 5, 2, 0.75f, false},
        {"ambient only, six units", 5, 6, 0.0f, false},
    };
    for (const auto& c : cases) {
        Scene s;
        const Vec3 P = EyePosition(0, s);
        s.posDirRadius = {P[0], P[1], P[2] - c.distance, -0.25f};
        s.colour[3] = 1.25f;
        const Vec4 want = LightModel(0, s, {0, 0, -1}, c.attenuation, 0, false, c.diffuse);
        ExpectNear(Draw(ryDeferredLightCode[0][c.entry], s), want, c.what);
    }
}

// The split-orthographic shadow term: the first split maps every pixel to
// depth 0.4 in the map; a map nearer than that shadows it by the intensity.
TEST_F(DeferredProgramDraw, ShadowTermComparesAgainstTheMap)
{
    const struct {
        const char* name;
        Bytes map;
        float splitFar;
        uint8_t noShadow;
        float expected;
    } cases[] = {
        {"caster nearer", {76, 0, 0, 0}, 50, 0, 0.75f},
        {"caster farther", {153, 0, 0, 0}, 50, 0, 0},
        {"outside every split", {76, 0, 0, 0}, 1.5f, 0, 0},
        {"material takes no shadow", {76, 0, 0, 0}, 50, 255, 0},
    };
    for (const auto& c : cases) {
        Scene s;
        s.shadowMap = c.map;
        s.material[0] = c.noShadow;
        s.pixelRegisters = {
            {150, {0.75f, 100, 0.01f, 1}},      // intensity, fade far beyond the pixel
            {153, {0, 100, 100, 100}},          // split 0 from 0 to splitFar
            {154, {c.splitFar, 100, 100, 100}},
            {155, {0, 0, 0, 0}}, {156, {0, 0, 0, 0}}, {157, {0, 0, 0, 0}}, {158, {0.5f, 0.5f, 0.4f, 1}},
            {159, {0, 0, 0, 0}}, {160, {0, 0, 0, 0}}, {161, {0, 0, 0, 0}},
            {162, {1, 0, 0, 0}}, {163, {1, 0, 0, 0}}, {164, {1, 0, 0, 0}},
        };
        const float v = c.expected;
        ExpectNear(Draw(ryDeferredLightCode[0][12], s), {v, v, v, 1}, c.name);
    }
}

TEST_F(DeferredProgramDraw, ApplyWritesTheLuminanceAsAlpha)
{
    Scene s;
    s.luminance = {128, 200, 30, 0};
    ExpectNear(Draw(ryDeferredApplyCode, s), {0, 0, 0, Unit(128)}, "apply");
}

}  // namespace
