// The deferred light and shadow programs: the table is complete for every
// program set and every program loads in Mesa; the light, shadow term and
// apply programs draw, through the emulated device, what their formulas give
// for known depth, normal, material and albedo textures.

#include "ry2api/ry3d/PC/rydeferredprogramcode.h"

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/cg/ArbProgramLoader_test.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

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
using Bytes = std::array<uint8_t, 4>;   // r, g, b, a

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

class DeferredPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        ry::test::ResetEmulationForTesting();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(16, 16, &d3d_, &device_));
        RyGLContextAcquire();
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration_), D3D_OK);
        Keep(declaration_);
        // A render-target texture draws with a depth surface of its own size.
        ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, 0, 0, FALSE, &depth_, nullptr), D3D_OK);
        Keep(depth_);
    }
    void TearDown() override
    {
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            for (DWORD s = 0; s < 8; ++s)
                device_->SetTexture(s, nullptr);
        }
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        RyGLContextRelease();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        ry::test::ResetEmulationForTesting();
        ry::test::DestroyDeviceTestWindow();
    }
    template <typename T> T* Keep(T* object)
    {
        if (object)
            objects_.push_back(object);
        return object;
    }
    Tevra::IDirect3DTexture9* Texture(const Bytes& b)
    {
        Tevra::IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t)
            return nullptr;
        Keep(t);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        const uint32_t v = uint32_t(b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(r.pBits) + size_t(y) * size_t(r.Pitch) + 4 * size_t(x), &v, 4);
        t->UnlockRect(0);
        return t;
    }
    // Draws one program over the whole 16 x 16 target and returns pixel (6, 9).
    Vec4 Draw(const RyDeferredProgramCode& code, const Scene& s)
    {
        Tevra::IDirect3DTexture9* target = nullptr;
        EXPECT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                         nullptr),
                  D3D_OK);
        if (!Keep(target))
            return {};
        Tevra::IDirect3DSurface9* surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        Keep(surface);
        EXPECT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        EXPECT_EQ(device_->SetDepthStencilSurface(depth_), D3D_OK);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);

        Tevra::IDirect3DVertexShader9* vs = nullptr;
        Tevra::IDirect3DPixelShader9* ps = nullptr;
        EXPECT_EQ(device_->CreateVertexShader(code.vertexCode, &vs), D3D_OK);
        EXPECT_EQ(device_->CreatePixelShader(code.pixelCode, &ps), D3D_OK);
        if (!Keep(vs) || !Keep(ps))
            return {};
        device_->SetVertexShader(vs);
        device_->SetPixelShader(ps);

        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        device_->SetVertexShaderConstantF(0, identity, 4);
        device_->SetVertexShaderConstantF(39, identity, 4);
        const float projection[4] = {s.zNear, 10, 10 - s.zNear, s.depthScale};
        device_->SetVertexShaderConstantF(10, projection, 1);
        const float screen[4] = {16, 16, 1.0f / 16, 1.0f / 16};
        device_->SetVertexShaderConstantF(17, screen, 1);
        device_->SetVertexShaderConstantF(54, s.viewXY.data(), 1);
        const float viewport[4] = {0, 0, 1, 1};
        device_->SetVertexShaderConstantF(57, viewport, 1);
        device_->SetPixelShaderConstantF(180, s.posDirRadius.data(), 1);
        device_->SetPixelShaderConstantF(181, s.colour.data(), 1);
        device_->SetPixelShaderConstantF(182, s.params1.data(), 1);
        const float lightCommon[4] = {20, 0, 0, 0};
        device_->SetPixelShaderConstantF(187, lightCommon, 1);
        for (const auto& [reg, value] : s.pixelRegisters)
            device_->SetPixelShaderConstantF(UINT(reg), value.data(), 1);

        const std::pair<DWORD, const Bytes*> textures[] = {{0, &s.depth},     {1, &s.material}, {2, &s.normal},
                                                           {4, &s.shadowMap}, {5, &s.luminance}, {6, &s.albedo}};
        for (const auto& [stage, bytes] : textures) {
            device_->SetTexture(stage, Texture(*bytes));
            device_->SetSamplerState(stage, D3DSAMP_MIPFILTER, 0);
            device_->SetSamplerState(stage, D3DSAMP_MINFILTER, 1);
            device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, 1);
        }

        struct Vertex {
            float position[4];
            float uv[2];
        };
        auto v = [](float x, float y) { return Vertex{{x, y, 0.5f, 1}, {(x + 1) / 2, (1 - y) / 2}}; };
        const Vertex quad[6] = {v(-1, -1), v(1, -1), v(1, 1), v(-1, -1), v(1, 1), v(-1, 1)};
        device_->SetVertexDeclaration(declaration_);
        EXPECT_EQ(device_->DrawPrimitiveUP(4 /* triangle list */, 2, quad, sizeof quad[0]), D3D_OK);

        Tevra::IDirect3DSurface9* memory = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
                  D3D_OK);
        if (!Keep(memory))
            return {};
        EXPECT_EQ(device_->GetRenderTargetData(surface, memory), D3D_OK);
        D3DLOCKED_RECT read{};
        EXPECT_EQ(memory->LockRect(&read, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(read.pBits) + size_t(9) * size_t(read.Pitch) + 4 * 6, 4);
        memory->UnlockRect();
        return {Unit(uint8_t(pixel >> 16)), Unit(uint8_t(pixel >> 8)), Unit(uint8_t(pixel)), Unit(uint8_t(pixel >> 24))};
    }
    static void ExpectNear(const Vec4& got, const Vec4& want, const std::string& what)
    {
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], Saturate(want[c]), 2.5f / 255) << what << " channel " << c;
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    Tevra::IDirect3DVertexDeclaration9* declaration_ = nullptr;
    Tevra::IDirect3DSurface9* depth_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
};

// A directional light on a known normal: N . L = 0.8, specular towards the
// viewer, through each way of storing the scene depth.
TEST_F(DeferredPrograms, DirectionalLightOnAKnownNormalAndAlbedo)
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
TEST_F(DeferredPrograms, DirectionalLightUnderTheLuminanceShadow)
{
    for (uint8_t red : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        Scene s;
        s.luminance = {red, 0, 0, 0};
        const Vec4 want = LightModel(0, s, {0, 0, -1}, 1, Unit(red), true, true);
        ExpectNear(Draw(ryDeferredLightCode[0][32], s), want, "luminance " + std::to_string(red));
    }
}

// A point light two units in front of the pixel, radii 1 and 5: attenuation
// (5 - 2) / 4 in alpha, drawn with the light geometry's vertex program.
TEST_F(DeferredPrograms, PointLightAttenuatesBetweenItsRadii)
{
    Scene s;
    const Vec3 P = EyePosition(0, s);
    s.posDirRadius = {P[0], P[1], P[2] - 2, -0.25f};
    s.colour[3] = 1.25f;
    const Vec4 want = LightModel(0, s, {0, 0, -1}, 0.75f, 0, false, true);
    ExpectNear(Draw(ryDeferredLightCode[0][4], s), want, "point");
}

// The split-orthographic shadow term: the first split maps every pixel to
// depth 0.4 in the map; a map nearer than that shadows it by the intensity.
TEST_F(DeferredPrograms, ShadowTermComparesAgainstTheMap)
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

TEST_F(DeferredPrograms, ApplyWritesTheLuminanceAsAlpha)
{
    Scene s;
    s.luminance = {128, 200, 30, 0};
    ExpectNear(Draw(ryDeferredApplyCode, s), {0, 0, 0, Unit(128)}, "apply");
}

}  // namespace
