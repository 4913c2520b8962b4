// A draw applies only the state that changed since the last one: each
// group set between two draws reaches the second, set back reaches the
// third, and a draw on a new context or after a reset gets everything.
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrFixedFunctionTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tevra::IDirect3DDevice9;
using Tevra::IDirect3DTexture9;

// The device calls take plain numbers here. D3D9 numbers the triangle list 4, and two such
// triangles use the six vertices a quad is built from.
constexpr DWORD kTriangleList = 4;
// Blue at half strength with no red or green. The blending rows draw 0x800000 over it, so a sum
// shows as 0x800080 and a plain overwrite as 0x800000.
constexpr uint32_t kBackground = 0xFF000080u;

// Direct3D passes float render states through a DWORD argument as their bit pattern, so the bytes
// are copied and the number is not converted. Bits(0.1f) gives 0x3DCCCCCD, while a cast of 0.1f to
// DWORD would give 0.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The member order is the one D3D9 fixes for kVertexFVF: position at byte 0, normal at 12, colour
// at 24, texture coordinates at 28, 36 bytes in all. The vertex declarations further down repeat
// some of these offsets by hand, so a change here has to be made there and in the FVF too.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr DWORD kVertexFVF = 0x152; // XYZ | NORMAL | DIFFUSE | TEX1

// One third of the target, left to right, facing the viewer (untransformed:
// the transforms are identity, so positions are clip coordinates).
std::vector<Vertex> Strip(int third, uint32_t colour, float z, float u, float v)
{
    // Clip space is 2 wide, so each third is 2/3 wide: third 0 runs from -1 to -1/3 and third 2
    // from 1/3 to 1. The thirds do not overlap, so blending, depth and stencil results of one draw
    // leave the next one's pixels alone.
    const float x0 = -1.0f + float(third) * (2.0f / 3.0f), x1 = x0 + 2.0f / 3.0f;
    // The four corners carry the same u and v, so a whole quad samples one point of the texture.
    // The coordinates do not change from pixel to pixel, which makes the magnification filter the
    // one that applies.
    const Vertex a{x0, -1, z, 0, 0, -1, colour, u, v}, b{x0, 1, z, 0, 0, -1, colour, u, v};
    const Vertex c{x1, 1, z, 0, 0, -1, colour, u, v}, d{x1, -1, z, 0, 0, -1, colour, u, v};
    return {a, b, c, a, c, d};
}

// The middle pixel of each third.
constexpr int kThirdPixels[3] = {10, 32, 53};

// The three thirds' middle pixels on the middle row, each near its colour.
void ExpectThirds(const std::vector<uint32_t>& pixels, const uint32_t (&expected)[3], int tolerance = 2)
{
    // The size check guards the indexing below. On a 64 x 64 target the highest index read is 32 *
    // 64 + 53 = 2101.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int third = 0; third < 3; ++third) {
        const uint32_t pixel = pixels[32 * 64 + kThirdPixels[third]];
        EXPECT_TRUE(d3dtest::ColourNear(pixel, expected[third], tolerance))
            << "third " << third << ": " << std::hex << pixel << " expected " << expected[third];
    }
}

// One row of the parameterised test. The three functions run in the order prepare, set, reset,
// with a draw after each, and they share one list of textures, so a texture made in prepare can be
// bound by index later. The expected colours are written without alpha.
struct GroupCase {
    const char* name;
    // Before the first draw: what the group needs besides the one state.
    std::function<void(IDirect3DDevice9*, std::vector<IDirect3DTexture9*>&)> prepare;
    std::function<void(IDirect3DDevice9*, std::vector<IDirect3DTexture9*>&)> set;
    std::function<void(IDirect3DDevice9*, std::vector<IDirect3DTexture9*>&)> reset;
    uint32_t colour;
    float z, u, v;
    uint32_t without, with;
    // The last two members have defaults, so a row gives them only when it needs other values. A
    // row that changes clearZ has to spell out the tolerance before it.
    int tolerance = 2;
    float clearZ = 1.0f;
};

// ASSERT_EQ returns from this helper alone. A failed call is recorded as a failure, but the lambda
// that called Render goes on with its next line.
void Render(IDirect3DDevice9* d, DWORD state, DWORD value) { ASSERT_EQ(d->SetRenderState(state, value), D3D_OK); }

// A 2 x 1 texture: red on the left, blue on the right; or 4 x 4 of one colour.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* d, std::vector<IDirect3DTexture9*>& made, UINT width,
                               const std::vector<uint32_t>& texels)
{
    // The height follows from the texel count, so width must be non-zero and divide it: 2 texels
    // at width 2 give 1 row, 16 at width 4 give 4.
    const UINT height = UINT(texels.size()) / width;
    IDirect3DTexture9* texture = nullptr;
    // The checks are EXPECT and not ASSERT because ASSERT can be used only in functions that
    // return void. That is why a null texture needs its own return before it is locked.
    EXPECT_EQ(d->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (!texture)
        return nullptr;
    // The list takes over the reference that CreateTexture handed out. Callers get a borrowed
    // pointer and must not release it, since the fixture's TearDown does so for each entry.
    made.push_back(texture);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are copied one at a time because the locked pitch may be larger than width * 4 bytes.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), &texels[y * width],
                    width * 4);
    texture->UnlockRect(0);
    return texture;
}

// Sets point filtering and has stage 0 select its first argument, the texture. The sampled texel
// then replaces the vertex colour, so the pixel shows which texel was read.
void PointSampled(IDirect3DDevice9* d)
{
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, 1);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, 1);
    d->SetTextureStageState(0, D3DTSS_COLOROP, 2);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, 2);
}

// For rows that need no preparation. An empty std::function would throw when the test calls it.
void NoOp(IDirect3DDevice9*, std::vector<IDirect3DTexture9*>&) {}

// Each row changes one state between draws and gives the colour with and without it. AlphaTest,
// for example, draws with alpha 0x40 against "greater than 0x80": with the test off the quad shows
// as 0x800000, with it on the pixels are rejected and the background stays. The order matters for
// the first row, which the reset test picks by index.
const GroupCase kGroups[] = {
    {"BlendEnable", [](auto d, auto&) { Render(d, D3DRS_SRCBLEND, 2); Render(d, D3DRS_DESTBLEND, 2); },
     [](auto d, auto&) { Render(d, D3DRS_ALPHABLENDENABLE, TRUE); },
     [](auto d, auto&) { Render(d, D3DRS_ALPHABLENDENABLE, FALSE); }, 0xFF800000u, 0.5f, 0, 0, 0x800000u,
     0x800080u},
    {"BlendFactor",
     [](auto d, auto&) {
         // Blending is on from the start with source one and destination zero, which looks the
         // same as no blending. Only the destination factor changes later, so the enable flag
         // cannot be what carries the change.
         Render(d, D3DRS_ALPHABLENDENABLE, TRUE);
         Render(d, D3DRS_SRCBLEND, 2);
         Render(d, D3DRS_DESTBLEND, 1);
     },
     [](auto d, auto&) { Render(d, D3DRS_DESTBLEND, 2); }, [](auto d, auto&) { Render(d, D3DRS_DESTBLEND, 1); },
     0xFF800000u, 0.5f, 0, 0, 0x800000u, 0x800080u},
    {"AlphaTest", [](auto d, auto&) { Render(d, D3DRS_ALPHAFUNC, 5); Render(d, D3DRS_ALPHAREF, 0x80); },
     [](auto d, auto&) { Render(d, D3DRS_ALPHATESTENABLE, TRUE); },
     [](auto d, auto&) { Render(d, D3DRS_ALPHATESTENABLE, FALSE); }, 0x40800000u, 0.5f, 0, 0, 0x800000u,
     kBackground & 0xFFFFFFu},
    {"DepthFunction", NoOp, [](auto d, auto&) { Render(d, D3DRS_ZFUNC, 8); },
     [](auto d, auto&) { Render(d, D3DRS_ZFUNC, 4); }, 0xFF800000u, 0.5f, 0, 0, kBackground & 0xFFFFFFu, 0x800000u,
     2, 0.25f},
    {"DepthBias", [](auto d, auto&) { Render(d, D3DRS_ZFUNC, 2); },
     [](auto d, auto&) { Render(d, D3DRS_DEPTHBIAS, Bits(-0.001f)); },
     [](auto d, auto&) { Render(d, D3DRS_DEPTHBIAS, 0); }, 0xFF800000u, 0.5f, 0, 0, kBackground & 0xFFFFFFu,
     0x800000u, 2, 0.75f},
    {"Fog",
     [](auto d, auto&) {
         Render(d, D3DRS_FOGCOLOR, 0xFF00FF00u);
         // Table mode 3 is linear fog. The quad lies well past the end distance of 0.1, so the fog
         // is complete and the pixel is pure fog colour, with none of the quad's red left.
         Render(d, D3DRS_FOGTABLEMODE, 3);
         Render(d, D3DRS_FOGSTART, Bits(0.0f));
         Render(d, D3DRS_FOGEND, Bits(0.1f));
     },
     [](auto d, auto&) { Render(d, D3DRS_FOGENABLE, TRUE); }, [](auto d, auto&) { Render(d, D3DRS_FOGENABLE, FALSE); },
     0xFF800000u, 0.5f, 0, 0, 0x800000u, 0x00FF00u},
    {"Stencil", [](auto d, auto&) { Render(d, D3DRS_STENCILFUNC, 3); Render(d, D3DRS_STENCILREF, 1); },
     [](auto d, auto&) { Render(d, D3DRS_STENCILENABLE, TRUE); },
     [](auto d, auto&) { Render(d, D3DRS_STENCILENABLE, FALSE); }, 0xFF800000u, 0.5f, 0, 0, 0x800000u,
     kBackground & 0xFFFFFFu},
    {"Lighting", NoOp, [](auto d, auto&) { Render(d, D3DRS_LIGHTING, TRUE); },
     [](auto d, auto&) { Render(d, D3DRS_LIGHTING, FALSE); }, 0xFF800000u, 0.5f, 0, 0, 0x800000u, 0x000000u},
    {"LightEnable",
     [](auto d, auto&) {
         // Lighting is on but light 0 is still disabled for the first draw, which gives black. The
         // light shines along +z onto normals of -z, so the diffuse term is at its full 1, and 0.8
         // * 255 = 204 = 0xCC in each channel.
         Render(d, D3DRS_LIGHTING, TRUE);
         D3DLIGHT9 light{};
         light.Type = 3;
         light.Diffuse = {1, 1, 1, 1};
         light.Direction = {0, 0, 1};
         ASSERT_EQ(d->SetLight(0, &light), D3D_OK);
     },
     [](auto d, auto&) { ASSERT_EQ(d->LightEnable(0, TRUE), D3D_OK); },
     // The material's diffuse (0.8) lit by the white light head on.
     [](auto d, auto&) { ASSERT_EQ(d->LightEnable(0, FALSE), D3D_OK); }, 0xFF800000u, 0.5f, 0, 0, 0x000000u,
     0xCCCCCCu},
    {"StageOperation",
     [](auto d, auto&) {
         Render(d, D3DRS_TEXTUREFACTOR, 0xFF00FF00u);
         // The argument is set to the texture factor while the stage's operation is still disabled
         // by SetUp, so the first draw shows the vertex colour. Turning the operation on is then
         // the single change that brings out the green.
         d->SetTextureStageState(0, D3DTSS_COLORARG1, 3);
     },
     [](auto d, auto&) { d->SetTextureStageState(0, D3DTSS_COLOROP, 2); },
     [](auto d, auto&) { d->SetTextureStageState(0, D3DTSS_COLOROP, 1); }, 0xFF800000u, 0.5f, 0, 0, 0x800000u,
     0x00FF00u},
    {"TextureFactor",
     [](auto d, auto&) {
         Render(d, D3DRS_TEXTUREFACTOR, 0xFF00FF00u);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, 3);
         d->SetTextureStageState(0, D3DTSS_COLOROP, 2);
     },
     [](auto d, auto&) { Render(d, D3DRS_TEXTUREFACTOR, 0xFFFFFF00u); },
     [](auto d, auto&) { Render(d, D3DRS_TEXTUREFACTOR, 0xFF00FF00u); }, 0xFF800000u, 0.5f, 0, 0, 0x00FF00u,
     0xFFFF00u},
    {"TextureBinding",
     [](auto d, auto& made) {
         // The order of these two calls fixes the indices: made[0] is red and made[1] is blue, and
         // set and reset rely on that.
         MakeTexture(d, made, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
         MakeTexture(d, made, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
         PointSampled(d);
         ASSERT_EQ(d->SetTexture(0, made[0]), D3D_OK);
     },
     [](auto d, auto& made) { ASSERT_EQ(d->SetTexture(0, made[1]), D3D_OK); },
     [](auto d, auto& made) { ASSERT_EQ(d->SetTexture(0, made[0]), D3D_OK); }, 0xFF800000u, 0.5f, 0.5f, 0.5f,
     0xFF0000u, 0x0000FFu},
    {"SamplerAddressing",
     [](auto d, auto& made) {
         // The row samples at u = 1.25. Wrapping takes that to 0.25, the red left texel, while
         // clamping stops at the right edge and reads blue.
         PointSampled(d);
         ASSERT_EQ(d->SetTexture(0, MakeTexture(d, made, 2, {0xFFFF0000u, 0xFF0000FFu})), D3D_OK);
     },
     [](auto d, auto&) { d->SetSamplerState(0, D3DSAMP_ADDRESSU, 3); },
     [](auto d, auto&) { d->SetSamplerState(0, D3DSAMP_ADDRESSU, 1); }, 0xFF800000u, 0.5f, 1.25f, 0.5f, 0xFF0000u,
     0x0000FFu},
    {"SamplerFilter",
     [](auto d, auto& made) {
         // At u = 0.5 the sample lies on the border of the two texels. Point sampling takes the
         // right one, blue, while linear filtering mixes them half and half into about 0x800080,
         // hence the wider tolerance of 4.
         PointSampled(d);
         ASSERT_EQ(d->SetTexture(0, MakeTexture(d, made, 2, {0xFFFF0000u, 0xFF0000FFu})), D3D_OK);
     },
     [](auto d, auto&) { d->SetSamplerState(0, D3DSAMP_MAGFILTER, 2); },
     [](auto d, auto&) { d->SetSamplerState(0, D3DSAMP_MAGFILTER, 1); }, 0xFF800000u, 0.5f, 0.5f, 0.5f, 0x0000FFu,
     0x800080u, 4},
    {"ColourWrites", NoOp, [](auto d, auto&) { Render(d, D3DRS_COLORWRITEENABLE, 0); },
     [](auto d, auto&) { Render(d, D3DRS_COLORWRITEENABLE, 15); }, 0xFF800000u, 0.5f, 0, 0, 0x800000u,
     kBackground & 0xFFFFFFu},
};

// Gives each test a device that draws plain vertex colours, and owns the textures the tests make.
// Tests that bind programs or use other stages put those back themselves, as TearDown unbinds
// stage 0 alone.
class ChangedStateDraws : public d3dtest::DrawTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since device_ is used right after it. Culling is then
        // off, so the winding of the quads does not matter, and stage 0 is disabled, so the vertex
        // colour goes through unchanged.
        DrawTest::SetUp();
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
        ASSERT_EQ(device_->SetFVF(kVertexFVF), D3D_OK);
    }
    void TearDown() override
    {
        // The texture is unbound before its reference is dropped. The null check covers a SetUp
        // that failed before there was a device.
        if (device_)
            device_->SetTexture(0, nullptr);
        for (IDirect3DTexture9* texture : textures_)
            texture->Release();
        textures_.clear();
        // Comes last, so the textures are released before the base class takes its own part down.
        DrawTest::TearDown();
    }
    void DrawThird(int third, const GroupCase& c)
    {
        const std::vector<Vertex> quad = Strip(third, c.colour, c.z, c.u, c.v);
        // The vertices may live in a local vector because DrawPrimitiveUP reads them during the
        // call. Two triangles are drawn with a stride of 36 bytes.
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad.data(), sizeof(Vertex)), D3D_OK);
    }
    std::vector<IDirect3DTexture9*> textures_;
};

// Adds the table row as a parameter. The tests that need no row use the plain fixture.
class ChangedState : public ChangedStateDraws, public testing::WithParamInterface<GroupCase> {};

} // namespace

// Draw, set the group's state, draw, set it back, draw: each third shows the
// state its draw was made with.
TEST_P(ChangedState, AStateSetBetweenDrawsReachesTheNextDrawAndSetBackTheOneAfter)
{
    const GroupCase& c = GetParam();
    // Stencil is cleared to 0 here because the Stencil row compares for equality with 1 and must
    // fail once enabled. The clear comes before prepare, so a row's states are not yet set when it
    // runs.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, c.clearZ,
                             0),
              D3D_OK);
    c.prepare(device_, textures_);
    DrawThird(0, c);
    c.set(device_, textures_);
    DrawThird(1, c);
    c.reset(device_, textures_);
    DrawThird(2, c);
    // The target is read once, after the third draw, so one image holds all three results.
    const std::vector<uint32_t> pixels = ReadBack();
    ExpectThirds(pixels, {c.without, c.with, c.without}, c.tolerance);
}

// The name member becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Groups, ChangedState, testing::ValuesIn(kGroups),
                         [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

// Reset puts the default states back, and the next draw is made with them
// even though the draws before it had the same states applied all along.
TEST_F(ChangedStateDraws, DrawAfterResetIsMadeWithTheDefaults)
{
    // Index 0 is the BlendEnable row. Another row moved to the front would change what this test
    // checks.
    GroupCase blend = kGroups[0];
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    blend.prepare(device_, textures_);
    blend.set(device_, textures_);
    DrawThird(0, blend);
    DrawThird(1, blend);
    D3DPRESENT_PARAMETERS p = Windowed();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    // Starts at 1 so that a GetRenderState that wrote nothing would fail the check below.
    DWORD value = 1;
    ASSERT_EQ(device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 0u);
    // Reset has also undone what the fixture set, so culling, stage 0 and the vertex format are
    // given again. Lighting is on by default in D3D9 and would darken the quad. Blending is
    // deliberately not touched: its default is what the draw must show.
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
    ASSERT_EQ(device_->SetFVF(kVertexFVF), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    DrawThird(2, blend);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Only the last third is looked at, since the second Clear wiped the other two. Blending left
    // on would show as 0x800080 here.
    EXPECT_TRUE(d3dtest::ColourNear(pixels[32 * 64 + kThirdPixels[2]], 0x800000u))
        << std::hex << pixels[32 * 64 + kThirdPixels[2]];
}

// A program's constants reach it when written between draws, and written
// back, the draw after: each program is brought up to the registers written
// since it last drew.
TEST_F(ChangedStateDraws, ShaderConstantsWrittenBetweenDrawsReachTheNextDraw)
{
    // The program text is handed over through the DWORD pointer. It passes the position on
    // untransformed and takes its colour from program.local[0] alone, so the pixel shows the value
    // that constant register 0 had at the draw.
    static const char kProgram[] = "!!ARBvp1.0\n"
                                   "PARAM c[1] = { program.local[0] };\n"
                                   "MOV result.position, vertex.position;\n"
                                   "MOV result.color, c[0];\n"
                                   "END\n";
    Tevra::IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(kProgram), &shader), D3D_OK);
    // Only the position is declared. The draw still steps by the full 36-byte vertex, so the other
    // members are skipped. The 0xFF element ends the list.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const float* colours[3] = {red, green, red};
    for (int third = 0; third < 3; ++third) {
        ASSERT_EQ(device_->SetVertexShaderConstantF(0, colours[third], 1), D3D_OK);
        const std::vector<Vertex> quad = Strip(third, 0, 0.5f, 0, 0);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad.data(), sizeof(Vertex)), D3D_OK);
    }
    const std::vector<uint32_t> pixels = ReadBack();
    // The shader is unbound before the test drops its reference to it.
    device_->SetVertexShader(nullptr);
    declaration->Release();
    shader->Release();
    ExpectThirds(pixels, {0xFF0000u, 0x00FF00u, 0xFF0000u});
}

// A texture and sampler states given to a stage while it is off reach it
// once it is turned on, though draws were made in between.
TEST_F(ChangedStateDraws, SamplerStatesSetOnAStageThatIsOffReachItWhenItTurnsOn)
{
    // The stage state that picks a texture coordinate set. Stage 1 would use set 1 by default, but
    // the vertices carry one set, so it is pointed at set 0.
    constexpr DWORD kTexCoordIndex = 11;
    IDirect3DTexture9* texture = MakeTexture(device_, textures_, 2, {0xFFFF0000u, 0xFF0000FFu});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    // Stage 0 passes the vertex colour on; stage 1 is off and gets a texture
    // clamped and point sampled.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, 2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, 0);
    device_->SetTextureStageState(1, kTexCoordIndex, 0);
    ASSERT_EQ(device_->SetTexture(1, texture), D3D_OK);
    device_->SetSamplerState(1, D3DSAMP_ADDRESSU, 3);
    device_->SetSamplerState(1, D3DSAMP_MAGFILTER, 1);
    device_->SetSamplerState(1, D3DSAMP_MINFILTER, 1);
    // With u = 1.25 the last draw tells the address modes apart: wrapped it would read red at
    // 0.25, clamped it reads blue. A blue third thus shows that both the texture and the clamping
    // arrived.
    const GroupCase past{"", NoOp, NoOp, NoOp, 0xFF800000u, 0.5f, 1.25f, 0.5f, 0, 0};
    DrawThird(0, past);
    DrawThird(1, past);
    // Stage 1 on: the texture's right texel, clamped, replaces the colour.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, 2);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, 2);
    DrawThird(2, past);
    // Stage 1 is switched off and unbound here because TearDown clears stage 0 only, and then
    // releases this texture.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, 1);
    device_->SetTexture(1, nullptr);
    const std::vector<uint32_t> pixels = ReadBack();
    ExpectThirds(pixels, {0x800000u, 0x800000u, 0x0000FFu});
}

// A stage whose combiner reads no texture draws with the default one in place
// of its own; a pixel program reads the stage's own texture all the same,
// between fixed-function draws that keep doing without it.
TEST_F(ChangedStateDraws, APixelProgramSamplesTheTextureOfAStageTheFixedCombinersLeftOnTheDefault)
{
    static const char kVertexProgram[] = "!!ARBvp1.0\n"
                                         "MOV result.position, vertex.position;\n"
                                         "MOV result.texcoord[0], vertex.texcoord[0];\n"
                                         "END\n";
    static const char kPixelProgram[] = "!!ARBfp1.0\n"
                                        "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
                                        "END\n";
    // The texture is blue throughout and the vertices are red, so each third's colour tells
    // whether its draw sampled the texture.
    IDirect3DTexture9* texture = MakeTexture(device_, textures_, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    ASSERT_NE(texture, nullptr);
    Tevra::IDirect3DVertexShader9* vertexShader = nullptr;
    Tevra::IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(kVertexProgram), &vertexShader), D3D_OK);
    ASSERT_EQ(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(kPixelProgram), &pixelShader), D3D_OK);
    // The texture coordinates start at byte 28, after position (12), normal (12) and colour (4).
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, 2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, 0); // the vertex colour
    // Alpha needs the same treatment as colour. By default stage 0 takes its alpha from the
    // texture, which would make the combiner read it after all.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, 2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, 0);
    const GroupCase red{"", NoOp, NoOp, NoOp, 0xFFFF0000u, 0.5f, 0.5f, 0.5f, 0, 0};
    DrawThird(0, red);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(vertexShader), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(pixelShader), D3D_OK);
    DrawThird(1, red);
    ASSERT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(nullptr), D3D_OK);
    // Setting the FVF replaces the declaration used for the programs, so the last draw gets its
    // colour from the vertex again.
    ASSERT_EQ(device_->SetFVF(kVertexFVF), D3D_OK);
    DrawThird(2, red);
    const std::vector<uint32_t> pixels = ReadBack();
    declaration->Release();
    pixelShader->Release();
    vertexShader->Release();
    ExpectThirds(pixels, {0xFF0000u, 0x0000FFu, 0xFF0000u});
}
