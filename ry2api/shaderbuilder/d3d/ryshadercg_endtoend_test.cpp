// A generated vertex and pixel pair compiled through the bridge and drawn:
// through the emulated device into a 16 x 16 render-target texture, and
// straight into ARB programs on Mesa with the same register uploads; both
// against the colour and depth computed on the CPU. The fragment patch for
// flipped textures and fog, on Mesa.

#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"

#include "Tevra/Source/Direct3D/TvrCGUtilities.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/cg/ArbProgramLoader_test.h"
#include "host/cg/ShaderCompiler.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Mat4 = std::array<std::array<float, 4>, 4>;   // row-vector convention: v' = v M
using Vec4 = std::array<float, 4>;

// Registers are fixed by the semantics: reserve fills c0 to c3, World c4 to c7, ViewProj c8 to
// c11, LightDir c12 and LightColour c13. Both drawing tests upload by these numbers, so a change
// here has to be made there too. Only rgb is lit; alpha passes through.
const char kVertexSource[] =
    "uniform float4 reserve[4] : c0;\r\n"
    "uniform float4x4 World : c4;\r\n"
    "uniform float4x4 ViewProj : c8;\r\n"
    "uniform float4 LightDir : c12;\r\n"
    "uniform float4 LightColour : c13;\r\n"
    "struct VOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };\r\n"
    "VOut vertexProgram(float4 p : ATTR0, float3 n : ATTR1, float4 c : ATTR2, float2 uv : ATTR5)\r\n"
    "{\r\n"
    "  VOut o;\r\n"
    "  float4 w = mul(p, World);\r\n"
    "  o.pos = mul(w, ViewProj);\r\n"
    "  float lit = dot(n, -LightDir.xyz);\r\n"
    "  o.col = c;\r\n"
    "  if (lit > 0)\r\n"
    "    o.col.rgb = c.rgb * (0.25 + lit * LightColour.rgb);\r\n"
    "  o.uv = uv;\r\n"
    "  return o;\r\n"
    "}\r\n";

// Tint is uploaded to register 1. Diffuse is the one sampler, and the drawing tests give its
// texture to unit 0.
const char kPixelSource[] =
    "uniform float4 reserve[0] : c0;\n"
    "uniform float4 Tint : c1;\n"
    "sampler2D Diffuse;\n"
    "float4 fragmentProgram(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "  return col * tex2D(Diffuse, uv) * Tint;\n"
    "}\n";

// The translation sits in the last row. kModelZ = 0.4 becomes 0.4 * 0.5 + 0.3 = 0.5 in world
// space.
const Mat4 kWorld = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.1f, -0.1f, 0.3f, 1}}};
// The last column makes w depend on z: a world z of 0.5 gives clip z 0.5 * 0.8 + 0.1 = 0.5 and w
// 0.5 * 0.25 + 1 = 1.125, so the depth is about 0.444 and a missing divide would show.
const Mat4 kViewProj = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.8f, 0.25f}, {0, 0, 0.1f, 1}}};
const Vec4 kLightColour = {0.5f, 0.25f, 0.75f, 0};
const Vec4 kTint = {1.0f, 0.75f, 0.5f, 1.0f};
const Vec4 kColour = {0.8f, 0.6f, 0.4f, 1.0f};
// The colour channels differ from one another, so red and blue swapped in one of the two packings
// below would fail the comparison.
const uint8_t kTexel[4] = {200, 150, 100, 255};   // R, G, B, A
const float kModelZ = 0.4f;

Vec4 Mul(const Vec4& v, const Mat4& m)
{
    Vec4 r{};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            r[size_t(j)] += v[size_t(i)] * m[size_t(i)][size_t(j)];
    return r;
}

// Registers of a column-major float4x4: column j in register j.
std::vector<float> Columns(const Mat4& m)
{
    // The shader's mul(p, World) is then a dot product of p with each register. For kWorld the
    // first register is (0.5, 0, 0, 0.1): column 0, with the x translation in its last place.
    std::vector<float> out;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out.push_back(m[size_t(i)][size_t(j)]);
    return out;
}

struct Expected {
    std::array<int, 4> rgba;
    float depth;
};

// Repeats both shaders on the CPU for the point x = y = 0. One point is enough: the corners share
// normal, colour, texture coordinate and z, and x and y do not enter clip z or w, so colour and
// depth are constant over the quad.
Expected Reference(const Vec4& lightDir)
{
    const Vec4 w = Mul({0.0f, 0.0f, kModelZ, 1.0f}, kWorld);
    const Vec4 clip = Mul(w, kViewProj);
    const float n[3] = {0, 0, -1};
    // For kLightFront lit is 0.8, so red is 0.8 * (0.25 + 0.8 * 0.5) = 0.52, and after texel and
    // tint the result is 104, 30, 17, 255. For kLightBehind the branch is skipped and green lands
    // on 67.5, which the tolerance of 1 in the tests allows to round either way.
    const float lit = -(n[0] * lightDir[0] + n[1] * lightDir[1] + n[2] * lightDir[2]);
    Vec4 col = kColour;
    if (lit > 0)
        for (int i = 0; i < 3; ++i)
            col[size_t(i)] = kColour[size_t(i)] * (0.25f + lit * kLightColour[size_t(i)]);
    Expected e{};
    for (int i = 0; i < 4; ++i) {
        const float v = std::min(1.0f, std::max(0.0f, col[size_t(i)])) * (float(kTexel[i]) / 255.0f) * kTint[size_t(i)];
        e.rgba[size_t(i)] = int(std::lround(v * 255.0f));
    }
    // There is no halving and shifting into OpenGL's usual window range: the tests expect the
    // depth buffer to hold z / w itself.
    e.depth = clip[2] / clip[3];
    return e;
}

// Owns one reference to the compiled text and gives it up when destroyed, so the pointer from
// Text() is good only while this lives. Pass it by reference; a copy would release the same buffer
// a second time.
struct Compiled {
    Tevra::ID3DXBuffer* code = nullptr;
    ~Compiled()
    {
        if (code)
            code->Release();
    }
    const char* Text() const { return code ? static_cast<const char*>(code->GetBufferPointer()) : ""; }
};

bool CompilePair(Compiled& vs, Compiled& ps)
{
    const int32_t v = RyCompileShaderCg(kVertexSource, 0, nullptr, nullptr, "vertexProgram", "vs_2_0", 0, &vs.code,
                                        nullptr, nullptr);
    EXPECT_EQ(v, 0) << host::cg::LastErrorString();
    const int32_t p = RyCompileShaderCg(kPixelSource, 0, nullptr, nullptr, "fragmentProgram", "ps_2_0", 0, &ps.code,
                                        nullptr, nullptr);
    EXPECT_EQ(p, 0) << host::cg::LastErrorString();
    return v == 0 && p == 0;
}

const Vec4 kLightFront = {0.0f, 0.0f, 0.8f, 0.0f};    // lit = 0.8
const Vec4 kLightBehind = {0.0f, 0.0f, -1.0f, 0.0f};  // lit < 0: the plain colour

TEST(ShaderPairOnMesa, DrawsTheColourAndDepthComputedOnTheCpu)
{
    Compiled vs, ps;
    ASSERT_TRUE(CompilePair(vs, ps));
    auto* renderer = host::cg::test::ArbRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    const uint32_t texel = uint32_t(kTexel[0]) | uint32_t(kTexel[1]) << 8 | uint32_t(kTexel[2]) << 16 |
                           uint32_t(kTexel[3]) << 24;
    for (const Vec4& light : {kLightFront, kLightBehind}) {
        SCOPED_TRACE(light[2]);
        std::vector<host::cg::test::ArbRenderer::Local> vertexLocals;
        const std::vector<float> world = Columns(kWorld), viewProj = Columns(kViewProj);
        // Index and value pairs: column j of kWorld goes to register 4 + j and column j of
        // kViewProj to 8 + j, the registers named in kVertexSource.
        for (int j = 0; j < 4; ++j) {
            vertexLocals.push_back({4 + j, {world[size_t(j * 4)], world[size_t(j * 4 + 1)], world[size_t(j * 4 + 2)],
                                            world[size_t(j * 4 + 3)]}});
            vertexLocals.push_back({8 + j, {viewProj[size_t(j * 4)], viewProj[size_t(j * 4 + 1)],
                                            viewProj[size_t(j * 4 + 2)], viewProj[size_t(j * 4 + 3)]}});
        }
        vertexLocals.push_back({12, light});
        vertexLocals.push_back({13, kLightColour});
        // Generic attributes: position 0 (a quad wider than the target after
        // the world scale), normal 1, colour 2, texture coordinate 5.
        std::vector<host::cg::test::ArbRenderer::Vertex> triangles;
        // After the world matrix x runs from -1.4 to 1.6 and y from -1.6 to 1.4. Divided by w =
        // 1.125 both still reach past -1 and 1, so the two triangles cover the whole target.
        const float corners[6][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, -3}, {3, 3}, {-3, 3}};
        for (const auto& c : corners) {
            host::cg::test::ArbRenderer::Vertex v;
            v.attributes = {{1, {0, 0, -1, 0}}, {2, kColour}, {5, {0.5f, 0.5f, 0, 1}}, {0, {c[0], c[1], kModelZ, 1}}};
            triangles.push_back(v);
        }
        ASSERT_TRUE(renderer->Draw(vs.Text(), ps.Text(), vertexLocals, {{1, kTint}}, triangles, {texel}))
            << renderer->lastError;
        const Expected e = Reference(light);
        for (int at : {0, 8, 15}) {
            const Vec4 got = renderer->Pixel(at, at);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(std::lround(got[size_t(i)] * 255.0f), e.rgba[size_t(i)], 1) << "channel " << i;
            EXPECT_NEAR(renderer->Depth(at, at), e.depth, 1e-4f);
        }
    }
}

// Through the emulated device: shaders created from the returned text.
class ShaderPairOnDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        Reset();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        // gtest calls TearDown even when this fails, which is why the pointers are tested for null
        // there.
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(64, 64, &d3d_, &device_));
    }
    void TearDown() override
    {
        // Bindings are taken off the device before the objects behind them are released, and the
        // device and d3d_ are the last interfaces to go.
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            device_->SetTexture(0, nullptr);
            device_->SetStreamSource(0, nullptr, 0, 0);
        }
        // Newest first, so a surface is released before the texture it was taken from.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        Reset();
        ry::test::DestroyDeviceTestWindow();
    }
    static void Reset()
    {
        ry::test::ResetEmulationForTesting();
    }
    template <typename T>
    T* Keep(T* object)
    {
        // Takes over the caller's reference without adding one and hands the pointer back for use
        // in an expression. Null is passed through and not stored.
        if (object)
            objects_.push_back(object);
        return object;
    }
    // Shaders made from the bridge's program text, kept until tear-down.
    void CreateShaders(const char* vertexText, const char* pixelText, Tevra::IDirect3DVertexShader9** vertex,
                       Tevra::IDirect3DPixelShader9** pixel)
    {
        // Direct3D expects a token stream here; this device is given the program text behind the
        // same pointer type. A failed ASSERT leaves just this helper, so callers ask
        // HasFatalFailure() afterwards.
        ASSERT_EQ(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(vertexText), vertex), D3D_OK);
        // Kept at once, so that the vertex shader is still released when the pixel shader cannot
        // be created.
        Keep(*vertex);
        ASSERT_EQ(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(pixelText), pixel), D3D_OK);
        Keep(*pixel);
    }
    // Level 0 of a 16 x 16 render-target texture, kept until tear-down.
    Tevra::IDirect3DSurface9* TargetSurface()
    {
        Tevra::IDirect3DTexture9* target = nullptr;
        EXPECT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                         nullptr),
                  D3D_OK);
        if (!Keep(target))
            return nullptr;
        Tevra::IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        return Keep(surface);
    }
    // The target's pixel (8, 8) through a system-memory copy (0 on failure).
    uint32_t MiddlePixel(Tevra::IDirect3DSurface9* surface)
    {
        Tevra::IDirect3DSurface9* memory = nullptr;
        uint32_t pixel = 0;
        // GetRenderTargetData needs a system-memory surface of the same size and format. It is
        // released here and not kept, as one is made per call.
        if (device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr) !=
            D3D_OK)
            return 0;
        D3DLOCKED_RECT read{};
        if (device_->GetRenderTargetData(surface, memory) == D3D_OK &&
            memory->LockRect(&read, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            // Rows are Pitch bytes apart, which may be more than 16 * 4, hence row 8 by Pitch and
            // column 8 by four bytes.
            std::memcpy(&pixel, static_cast<const uint8_t*>(read.pBits) + 8 * size_t(read.Pitch) + 8 * 4, 4);
            memory->UnlockRect();
        }
        memory->Release();
        return pixel;
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
};

constexpr DWORD kTriangleList = 4;

// The layout must match the offsets in the test's declaration: normal at 12, colour at 24, texture
// coordinate at 40, and 48 bytes from one vertex to the next.
struct DeviceVertex {
    float x, y, z;
    float nx, ny, nz;
    float r, g, b, a;
    float u, v;
};

TEST_F(ShaderPairOnDevice, DrawsTheColourAndDepthComputedOnTheCpu)
{
    Compiled vs, ps;
    ASSERT_TRUE(CompilePair(vs, ps));
    Tevra::IDirect3DVertexShader9* vertexShader = nullptr;
    Tevra::IDirect3DPixelShader9* pixelShader = nullptr;
    CreateShaders(vs.Text(), ps.Text(), &vertexShader, &pixelShader);
    ASSERT_FALSE(HasFatalFailure());

    // A 16 x 16 render-target texture with its own depth surface.
    Tevra::IDirect3DSurface9* surface = TargetSurface();
    ASSERT_NE(surface, nullptr);
    Tevra::IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, 0, 0, FALSE, &depth, nullptr), D3D_OK);
    Keep(depth);

    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A8R8G8B8 has alpha in the top byte and blue in the lowest, which gives 0xFFC89664. With a
    // single texel the pitch plays no part in the copy.
    const uint32_t argb = uint32_t(kTexel[3]) << 24 | uint32_t(kTexel[0]) << 16 | uint32_t(kTexel[1]) << 8 |
                          uint32_t(kTexel[2]);
    std::memcpy(locked.pBits, &argb, 4);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // The declaration names usages while the shader reads ATTR0, 1, 2 and 5; the colours match
    // only if the device joins position, normal, colour and texture coordinate to those. Position
    // has three floats, and Direct3D fills in w = 1, which the translation in kWorld needs.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 40, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Keep(declaration);
    const float corners[6][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, -3}, {3, 3}, {-3, 3}};
    std::vector<DeviceVertex> quad;
    for (const auto& c : corners)
        quad.push_back({c[0], c[1], kModelZ, 0, 0, -1, kColour[0], kColour[1], kColour[2], kColour[3], 0.5f, 0.5f});

    for (const Vec4& light : {kLightFront, kLightBehind}) {
        SCOPED_TRACE(light[2]);
        ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        ASSERT_EQ(device_->SetDepthStencilSurface(depth), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
        // Comes after the target is bound, since Clear works on the bound surfaces. Clearing for
        // each light keeps the first pass's colour and depth out of the second.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, 0), D3D_OK);
        const std::vector<float> world = Columns(kWorld), viewProj = Columns(kViewProj);
        ASSERT_EQ(device_->SetVertexShaderConstantF(4, world.data(), 4), D3D_OK);
        ASSERT_EQ(device_->SetVertexShaderConstantF(8, viewProj.data(), 4), D3D_OK);
        ASSERT_EQ(device_->SetVertexShaderConstantF(12, light.data(), 1), D3D_OK);
        ASSERT_EQ(device_->SetVertexShaderConstantF(13, kLightColour.data(), 1), D3D_OK);
        ASSERT_EQ(device_->SetPixelShaderConstantF(1, kTint.data(), 1), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vertexShader), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(pixelShader), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad.data(), sizeof(DeviceVertex)), D3D_OK);

        // -1 lies outside the depth range, so a read that fails cannot match. glReadPixels takes
        // the framebuffer bound at the moment, here the one just drawn to, so it goes before the
        // copy in MiddlePixel.
        GLfloat depthValue = -1;
        glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthValue);

        const uint32_t pixel = MiddlePixel(surface);
        const Expected e = Reference(light);
        const int got[4] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF),
                            int(pixel >> 24)};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], e.rgba[size_t(i)], 1) << "channel " << i << " of " << std::hex << pixel << "\n"
                                                     << vs.Text() << ps.Text();
        EXPECT_NEAR(depthValue, e.depth, 1e-3f);
    }
}

// A model-3 pair whose TEXCOORD8 output is an ordinary varying (the bridge
// carries it in the fog coordinate): fogged only when the fog state asks.
TEST_F(ShaderPairOnDevice, AVaryingInTexcoord8IsFoggedOnlyWithTheFogState)
{
    const char vertexSource[] = "struct VOut { float4 pos : POSITION; float4 t8 : TEXCOORD8; };\n"
                                "VOut vertexProgram(float4 p : ATTR0)\n"
                                "{\n"
                                "  VOut o;\n"
                                "  o.pos = p;\n"
                                "  o.t8 = float4(0.25, 0.0, 0.0, 0.0);\n"
                                "  return o;\n"
                                "}\n";
    // Red is the channel that depends on the varying: 3.2 * 0.25 = 0.8, or 204. Green and blue are
    // constants, so with fog off a lost varying shows in red alone.
    const char pixelSource[] = "float4 fragmentProgram(float4 t8 : TEXCOORD8) : COLOR\n"
                               "{\n"
                               "  return float4(3.2 * t8.x, 0.6, 0.4, 1.0);\n"
                               "}\n";
    Compiled vs, ps;
    ASSERT_EQ(RyCompileShaderCg(vertexSource, 0, nullptr, nullptr, "vertexProgram", "vs_3_0", 0, &vs.code, nullptr,
                                nullptr),
              0)
        << host::cg::LastErrorString();
    ASSERT_EQ(RyCompileShaderCg(pixelSource, 0, nullptr, nullptr, "fragmentProgram", "ps_3_0", 0, &ps.code, nullptr,
                                nullptr),
              0)
        << host::cg::LastErrorString();
    Tevra::IDirect3DVertexShader9* vertexShader = nullptr;
    Tevra::IDirect3DPixelShader9* pixelShader = nullptr;
    CreateShaders(vs.Text(), ps.Text(), &vertexShader, &pixelShader);
    ASSERT_FALSE(HasFatalFailure());
    Tevra::IDirect3DSurface9* surface = TargetSurface();
    ASSERT_NE(surface, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Keep(declaration);
    const float quad[6][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}};

    // Fog state off: the pixel shader's colour; on (as the engine's fogged
    // materials draw): linear fog on the coordinate the program writes.
    struct Case {
        // With fog on, the factor is the 0.25 in TEXCOORD8 and the fog colour is black, so the
        // channels are simply scaled: 204 to 51, 153 to 38 and 102 to 25.5, taken as 26.
        DWORD fog;
        int red, green, blue;
    } const cases[] = {{FALSE, 204, 153, 102}, {TRUE, 51, 38, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fog);
        ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, c.fog), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u), D3D_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vertexShader), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(pixelShader), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad, sizeof(quad[0])), D3D_OK);
        const uint32_t pixel = MiddlePixel(surface);
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), c.red, 1) << std::hex << pixel << "\n" << vs.Text() << ps.Text();
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), c.green, 1) << std::hex << pixel;
        EXPECT_NEAR(int(pixel & 0xFF), c.blue, 1) << std::hex << pixel;
    }
    // The last case leaves fog on, so it is switched off again before the tear-down.
    ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, FALSE), D3D_OK);
}

TEST(FragmentPatch, FlippedUnitsSampleTheMirroredRowAndFogAddsItsOption)
{
    // The weights 0.5 and 0.25 tell the samplers apart in the result: a flip of one moves just its
    // own share from red to green.
    const char source[] = "uniform float4 reserve[0] : c0;\n"
                          "sampler2D Base;\n"
                          "sampler2D Other;\n"
                          "float4 fragmentProgram(float4 uv : TEXCOORD0) : COLOR\n"
                          "{\n"
                          "  return tex2D(Base, uv.xy) * 0.5 + tex2Dproj(Other, uv) * 0.25;\n"
                          "}\n";
    Compiled ps;
    ASSERT_EQ(RyCompileShaderCg(source, 0, nullptr, nullptr, "fragmentProgram", "ps_2_0", 0, &ps.code, nullptr,
                                nullptr),
              0)
        << host::cg::LastErrorString();
    auto* renderer = host::cg::test::ArbRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    // Hands attribute 1 on as the texture coordinate and its z as the fog coordinate. The test's z
    // is 0, so exponential fog has factor 1, as has linear fog starting at 0, and the expected
    // colours are the same with a fog option as without.
    const char passVertex[] = "!!ARBvp1.0\nMOV result.position, vertex.attrib[0];\n"
                              "MOV result.texcoord[0], vertex.attrib[1];\n"
                              "MOV result.fogcoord.x, vertex.attrib[1].z;\nEND\n";
    // Bottom row red, top row green, on every unit.
    const std::vector<uint32_t> texels = {0xff0000ffu, 0xff00ff00u};
    // Bit n of the flags flips unit n, and the value from bit 16 up picks the fog option: 1 exp, 2
    // exp2, 3 linear. At t = 0.25 a lookup hits the lower, red row; mirrored to 0.75 it hits the
    // green one. Flipping just the second sampler thus leaves 0.5 in red and moves 0.25 to green.
    struct Case {
        uint32_t flags;
        float red, green;
        const char* option;
    } cases[] = {
        {0, 0.75f, 0.0f, nullptr},
        {1, 0.25f, 0.5f, nullptr},            // unit 0 flipped
        {3, 0.0f, 0.75f, nullptr},            // both flipped
        {2 | (1u << 16), 0.5f, 0.25f, "OPTION ARB_fog_exp;"},
        {(2u << 16), 0.75f, 0.0f, "OPTION ARB_fog_exp2;"},
        {1 | (3u << 16), 0.25f, 0.5f, "OPTION ARB_fog_linear;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Tevra::TvrCGUtilities utilities(ps.Text());
        const std::string patched = utilities.PatchFragmentProgram(c.flags);
        if (c.option) {
            EXPECT_NE(patched.find(c.option), std::string::npos) << patched;
        } else {
            EXPECT_EQ(patched.find("ARB_fog"), std::string::npos) << patched;
        }
        host::cg::test::ArbLoad load = host::cg::test::ArbProgramLoader::Get()->Load(patched);
        EXPECT_TRUE(load.accepted) << load.message << "\n" << patched;
        // (s, t) = (0.5, 0.25); the projective lookup divides by q = 2.
        const host::cg::test::ArbRenderer::Vec4 uv = {0.5f, 0.25f, 0.0f, 1.0f};
        // The same coordinate at the four corners makes the whole quad sample one point, so
        // reading pixel (8, 8) is enough. The texture handed to Draw is 1 wide and 2 high, one
        // texel per row.
        std::vector<host::cg::test::ArbRenderer::Vertex> quad = host::cg::test::ArbRenderer::Quad(1, {uv, uv, uv, uv});
        ASSERT_TRUE(renderer->Draw(passVertex, patched, {}, {}, quad, texels, 1, 2)) << renderer->lastError;
        const auto got = renderer->Pixel(8, 8);
        EXPECT_NEAR(got[0], c.red, 1.0f / 255) << patched;
        EXPECT_NEAR(got[1], c.green, 1.0f / 255) << patched;
    }
}

}  // namespace
