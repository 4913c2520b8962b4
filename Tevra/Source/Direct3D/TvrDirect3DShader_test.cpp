// Shader objects on the device under Mesa: creation, program variants,
// constant uploads, declarations and the option marker of program text.

#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace shadertest;
using Tevra::IDirect3DPixelShader9;
using Tevra::IDirect3DTexture9;
using Tevra::IDirect3DVertexShader9;
using Tevra::TvrDirect3DPixelShader9;
using Tevra::TvrDirect3DVertexShader9;

// Reads three program locals and shows the third as the colour. The text has neither a compiler
// line nor dcl lines, so the tests below can use it for whatever applies to plain hand-written
// text, such as the default input registers.
const char kVertexText[] = "!!ARBvp1.0\n"
                           "PARAM c[3] = { program.local[0..2] };\n"
                           "MOV result.position, vertex.position;\n"
                           "MOV result.color, c[2];\n"
                           "END\n";

// The creation calls take byte code and program text through the same pointer type. The cast
// changes nothing in memory; the first characters of the text are what tells the two apart.
const DWORD* Code(const char* text) { return reinterpret_cast<const DWORD*>(text); }

// vs_1_1: position through c0-c3, colour and coordinate passed on.
std::vector<uint32_t> PassVertexShader()
{
    // The m4x4 names c0 but reads four registers, c0 to c3. A test that draws with this shader has
    // to load a transform there first, or the positions are multiplied by whatever the registers
    // hold.
    Program vs(VS(1, 1));
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Op(kDcl, {Usage(10), Dst(kInput, 1)})
        .Op(kDcl, {Usage(5), Dst(kInput, 2)})
        .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 0)})
        .Op(kMov, {Dst(kAttrOut, 0), Src(kInput, 1)})
        .Op(kMov, {Dst(kTexCrdOut, 0), Src(kInput, 2)});
    vs.Finish();
    return vs.tokens;
}

// ps_1_1: the texel of sampler 0.
std::vector<uint32_t> TexturePixelShader()
{
    // In pixel shader model 1 the tex instruction has no sampler operand: the number of the
    // destination register picks the sampler, so writing t0 reads sampler 0. The result of the
    // shader is what is left in r0.
    Program ps(PS(1, 1));
    ps.Op(kTex, {Dst(kTexture, 0)}).Op(kMov, {Dst(kTemp, 0), Src(kTexture, 0)});
    ps.Finish();
    return ps.tokens;
}

// Fixture for tests that need a device. The helpers hand out plain pointers but keep the one
// reference from creation in objects_, so a test must not release what Vertex, Pixel or Texture
// gave it. Objects that a test releases itself have to be created directly on the device.
class ShaderObjects : public d3dtest::DrawTest {
protected:
    void TearDown() override
    {
        // The shaders and textures are taken off the device before their references are dropped,
        // so that nothing about to be destroyed is still set. The check covers a set-up that ended
        // without a device.
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            for (DWORD stage = 0; stage < 8; ++stage)
                device_->SetTexture(stage, nullptr);
        }
        // Goes from the newest object to the oldest, and runs before the base class tears down,
        // since the objects were made by the device and need it while they are released.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        objects_.clear();
        DrawTest::TearDown();
    }
    // Gives the concrete class, because the tests look at variants, constants and flags that the
    // Direct3D interface does not offer. A failed creation is reported here but only as an
    // expectation, so the caller gets null and has to assert on it before use.
    TvrDirect3DVertexShader9* Vertex(const DWORD* code)
    {
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device_->CreateVertexShader(code, &shader), D3D_OK);
        if (!shader)
            return nullptr;
        objects_.push_back(shader);
        // The reference is already stored at this point, so the object is released in TearDown
        // even if the cast yields null.
        return dynamic_cast<TvrDirect3DVertexShader9*>(shader);
    }
    // The pass-through vertex programs' transform, constants 0-3.
    void LoadIdentityTransform()
    {
        // Four registers of four floats. The matrix is its own transpose, so it makes no
        // difference whether the registers are taken as rows or columns. A failing ASSERT leaves
        // this helper alone; the calling test goes on.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(device_->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
    }
    TvrDirect3DPixelShader9* Pixel(const DWORD* code)
    {
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device_->CreatePixelShader(code, &shader), D3D_OK);
        if (!shader)
            return nullptr;
        objects_.push_back(shader);
        return dynamic_cast<TvrDirect3DPixelShader9*>(shader);
    }
    // One mip level in the managed pool, so the texture can be locked and filled. Which GL target
    // it gets depends on the size and on the capability set at the time of the call.
    IDirect3DTexture9* Texture(UINT width, UINT height)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        if (texture)
            objects_.push_back(texture);
        return texture;
    }
    // Two triangles of `vertices` (six, `stride` apart) drawn with the shaders
    // through a declaration of `elements`, culling off; the target's pixels.
    std::vector<uint32_t> DrawQuad(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel,
                                   const D3DVERTEXELEMENT9* elements, const void* vertices, UINT stride)
    {
        Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        if (!declaration)
            return {};
        // The declaration stays set on the device after the draw, so it is kept until TearDown
        // instead of being released here.
        objects_.push_back(declaration);
        EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        EXPECT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        EXPECT_EQ(device_->SetVertexShader(vertex), D3D_OK);
        EXPECT_EQ(device_->SetPixelShader(pixel), D3D_OK);
        // Primitive type 4 is a triangle list, so two triangles use exactly six vertices. With
        // fewer in the array the draw would read past its end.
        EXPECT_EQ(device_->DrawPrimitiveUP(4, 2, vertices, stride), D3D_OK);
        // Puts back counter-clockwise culling, the Direct3D default, so that a later draw in the
        // same test starts from the usual state. The shaders and the declaration are left set.
        EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 3), D3D_OK);
        return ReadBack();
    }
    // Four floats of a program parameter of the bound program.
    static std::vector<float> Local(GLenum target, GLuint index)
    {
        // The -1 fill tells a query that wrote nothing from one that returned zeros. Locals belong
        // to a program object, so the values are those of whatever program is bound to the target
        // at the moment of the call.
        std::vector<float> v(4, -1.0f);
        GLCalls().GetProgramLocalParameterfvARB(target, index, v.data());
        return v;
    }
    // Environment parameters, unlike locals, are shared by all programs of a target, so these
    // values do not depend on which program is bound.
    static std::vector<float> Env(GLenum target, GLuint index)
    {
        std::vector<float> v(4, -1.0f);
        GLCalls().GetProgramEnvParameterfvARB(target, index, v.data());
        return v;
    }

    // Holds one owned reference per entry, in order of creation. Adding an object that the test
    // also releases would drop a reference too many in TearDown.
    std::vector<Pellum::IUnknown*> objects_;
};

TEST_F(ShaderObjects, CreationTakesByteCodeAndTextAndRefusesWhatCannotBeUsed)
{
    // Starts from a non-null value that is never dereferenced, so the check after the call proves
    // that a refused creation writes null to the output and does not just leave it alone.
    IDirect3DVertexShader9* vertex = reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(1));
    EXPECT_EQ(device_->CreateVertexShader(nullptr, &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex, nullptr);
    const std::vector<uint32_t> vs = PassVertexShader();
    EXPECT_EQ(device_->CreateVertexShader(vs.data(), nullptr), D3DERR_INVALIDCALL);
    IDirect3DPixelShader9* pixel = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(nullptr, &pixel), D3DERR_INVALIDCALL);

    // An instruction the translator does not know.
    Program bad(VS(2, 0));
    // Everything around opcode 0x7F is well formed, the declaration as well as the operands, so
    // the refusal comes from the opcode itself.
    bad.Op(kDcl, {Usage(0), Dst(kInput, 0)}).Op(0x7F, {Dst(kRastOut, 0), Src(kInput, 0)});
    bad.Finish();
    EXPECT_EQ(device_->CreateVertexShader(bad.tokens.data(), &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex, nullptr);

    TvrDirect3DVertexShader9* fromCode = Vertex(vs.data());
    ASSERT_NE(fromCode, nullptr);
    TvrDirect3DVertexShader9* fromText = Vertex(Code(kVertexText));
    ASSERT_NE(fromText, nullptr);
    // The token vector is a temporary that lives until the end of this statement. That covers the
    // creation call, and the shader must not rely on the caller's memory afterwards.
    ASSERT_NE(Pixel(TexturePixelShader().data()), nullptr);
    ASSERT_NE(Pixel(Code("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n")), nullptr);

    // The function is never handed back: 4 bytes, nothing copied.
    for (IDirect3DVertexShader9* shader : {static_cast<IDirect3DVertexShader9*>(fromCode),
                                           static_cast<IDirect3DVertexShader9*>(fromText)}) {
        uint8_t data[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
        UINT size = 0;
        EXPECT_EQ(shader->GetFunction(data, &size), D3D_OK);
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(data[0], 0xAB);
        EXPECT_EQ(shader->GetFunction(data, nullptr), D3D_OK);
    }
    Tevra::IDirect3DDevice9* owner = nullptr;
    // GetDevice adds a reference for the caller, which is why the owner is released once it has
    // been compared with the device.
    EXPECT_EQ(static_cast<IDirect3DVertexShader9*>(fromCode)->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device_);
    if (owner)
        owner->Release();
}

// A stream whose first token is neither the stage's version token nor the
// start of ARB program text is refused at creation, whatever follows, and
// read no further than its terminator.
TEST_F(ShaderObjects, StreamsThatAreNeitherByteCodeNorProgramTextAreRefused)
{
    const std::vector<uint32_t> vs = PassVertexShader();
    const std::vector<uint32_t> ps = TexturePixelShader();
    struct Case {
        const char* name;
        std::vector<uint32_t> tokens;
    };
    // The streams are very short on purpose, down to a single token, so reading on after the
    // terminator would leave the vector. The comment case has a length of 2 in its upper half,
    // covered by the two zeros. The last two cases hold characters in little-endian order: one has
    // no header, the other has its first four characters and then ends.
    const Case cases[] = {
        {"preshader", {0x46580201u, 0x0000FFFEu, 0x0000FFFFu}},
        {"comment first", {0x0002FFFEu, 0, 0, 0x0000FFFFu}},
        {"zero", {0}},
        {"other token", {0x12345678u, 0}},
        {"plain text", {0x20564F4Du /* "MOV " */, 0}},
        {"short header", {0x52412121u /* "!!AR" */, 0}},
    };
    for (const Case& c : cases) {
        // Reset for each case, because the previous refusal has already set the pointer to null
        // and would hide an output that was left unwritten.
        IDirect3DVertexShader9* vertex = reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(1));
        EXPECT_EQ(device_->CreateVertexShader(c.tokens.data(), &vertex), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(vertex, nullptr) << c.name;
        IDirect3DPixelShader9* pixel = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t(1));
        EXPECT_EQ(device_->CreatePixelShader(c.tokens.data(), &pixel), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(pixel, nullptr) << c.name;
    }
    // Each stage's byte code is no program text of the other.
    IDirect3DVertexShader9* vertex = nullptr;
    // A valid stream is not enough, as its version token must belong to the stage being created.
    // Here a ps_1_1 stream goes to the vertex side, and below a vs_1_1 stream to the pixel side.
    EXPECT_EQ(device_->CreateVertexShader(ps.data(), &vertex), D3DERR_INVALIDCALL);
    IDirect3DPixelShader9* pixel = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(vs.data(), &pixel), D3DERR_INVALIDCALL);
    // Program text of both kinds is still taken.
    EXPECT_NE(Vertex(Code("!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n")), nullptr);
    EXPECT_NE(Pixel(Code("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n")), nullptr);
}

// texld and texldp on one colour sampler: the projective look-up divides by
// w and compares nothing, and Mesa takes the program.
TEST_F(ShaderObjects, PlainAndProjectiveLookUpsShareAColourSampler)
{
    Program vs(VS(1, 1));
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Op(kDcl, {Usage(5), Dst(kInput, 2)})
        .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 0)})
        .Op(kMov, {Dst(kTexCrdOut, 0), Src(kInput, 2)});
    vs.Finish();
    Program ps(PS(2, 0));
    // Both look-ups end up in one colour. The plain one fills r0, and the mov with mask 4 then
    // replaces its blue with the blue of the projective one. Yellow (1, 1, 0) with the blue of (0,
    // 0, 1) gives white, so a wrong texel in either look-up changes the result.
    ps.Op(kDcl, {Usage(0), Dst(kTexture, 0)})
        .Op(kDcl, {Usage(0, 0, 2), Dst(kSampler, 0)})
        .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 0)})
        .Op(kTex, {Dst(kTemp, 1), Src(kTexture, 0), Src(kSampler, 0)}, 1)
        .Op(kMov, {Dst(kTemp, 0, 4), Src(kTemp, 1)})
        .Op(kMov, {Dst(kColorOut, 0), Src(kTemp, 0)});
    ps.Finish();
    TvrDirect3DVertexShader9* vertex = Vertex(vs.tokens.data());
    TvrDirect3DPixelShader9* pixel = Pixel(ps.tokens.data());
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    // 2 x 2: blue at the top left, yellow at the bottom right.
    IDirect3DTexture9* texture = Texture(2, 2);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Each row is 8 bytes of texels, but rows in the locked memory are Pitch bytes apart, which
    // can be more. Copying all 16 bytes at once would misplace the second row if there is padding.
    const uint32_t texels[2][2] = {{0xFF0000FFu, 0xFF000000u}, {0xFF000000u, 0xFFFFFF00u}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    LoadIdentityTransform();
    // The coordinate has four components so that the divisor q reaches the pixel shader. With q =
    // 2 the projective look-up reads 0.75 / 2 = 0.375, on the other side of the 0.5 border between
    // the two texels. All six vertices carry the same coordinate, so the expected colour is the
    // same over the whole target.
    struct Vertex {
        float x, y, z;
        float u, v, r, q;
    };
    // texld reads (0.75, 0.75), the yellow texel; texldp (0.375, 0.375), the blue one.
    const Vertex quad[6] = {{-1, -1, 0.5f, 0.75f, 0.75f, 0, 2}, {-1, 1, 0.5f, 0.75f, 0.75f, 0, 2},
                            {1, 1, 0.5f, 0.75f, 0.75f, 0, 2},   {-1, -1, 0.5f, 0.75f, 0.75f, 0, 2},
                            {1, 1, 0.5f, 0.75f, 0.75f, 0, 2},   {1, -1, 0.5f, 0.75f, 0.75f, 0, 2}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    const std::vector<uint32_t> pixels = DrawQuad(vertex, pixel, elements, quad, sizeof(Vertex));
    // DrawQuad returns an empty vector when the declaration cannot be made, so the size is
    // asserted before the pixels are indexed. The index is row * 64 + column.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFFFFFFFFu) << std::hex << pixels[32 * 64 + 32];
    EXPECT_EQ(pixels[5 * 64 + 60], 0xFFFFFFFFu) << std::hex << pixels[5 * 64 + 60];
}

// With buffer objects off (the default), a DrawPrimitiveUP colour stream
// reaches the shaders in its Direct3D order: red stays red.
TEST_F(ShaderObjects, ClientColourStreamsReachTheShadersUnswapped)
{
    // States the precondition of the test: with buffer objects on, the colours would take another
    // way to the shader and the result would say nothing about client memory.
    ASSERT_FALSE(Tevra::TvrGetDeviceSettings().useVBO);
    Program ps(PS(1, 1));
    // Passes the interpolated vertex colour through untouched. No texture is read, so the pixel
    // shows just how the colour stream was interpreted.
    ps.Op(kMov, {Dst(kTemp, 0), Src(kInput, 0)});
    ps.Finish();
    const std::vector<uint32_t> vs = PassVertexShader();
    TvrDirect3DVertexShader9* vertex = Vertex(vs.data());
    TvrDirect3DPixelShader9* pixel = Pixel(ps.tokens.data());
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    LoadIdentityTransform();
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // Red has different values in its red and blue bytes, so an exchange of the two shows at once:
    // the pixels would be 0xFF0000FF. White or grey would look right either way.
    const uint32_t red = 0xFFFF0000u;
    const Vertex quad[6] = {{-1, -1, 0.5f, red, 0, 0}, {-1, 1, 0.5f, red, 0, 0}, {1, 1, 0.5f, red, 0, 0},
                            {-1, -1, 0.5f, red, 0, 0}, {1, 1, 0.5f, red, 0, 0},  {1, -1, 0.5f, red, 0, 0}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const std::vector<uint32_t> pixels = DrawQuad(vertex, pixel, elements, quad, sizeof(Vertex));
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], red) << std::hex << pixels[32 * 64 + 32];
}

TEST_F(ShaderObjects, VariantsFollowTheUsedSamplersOnly)
{
    TvrDirect3DPixelShader9* shader = Pixel(TexturePixelShader().data());
    ASSERT_NE(shader, nullptr);
    // The survey found sampler 0 alone.
    EXPECT_EQ(shader->GetShaderInfo().usedSamplerMaskLow, 7u);
    // The mask has three bits per sampler. Sampler 0 alone gives 7 in the low word and leaves the
    // high word empty.
    EXPECT_EQ(shader->GetShaderInfo().usedSamplerMaskHigh, 0u);
    struct Case {
        const char* what;
        uint32_t low, high, flags;
        bool newProgram;
    };
    // The key passed to BindProgram gives each sampler a three-bit texture kind, running on from
    // the low word into the high one: sampler 5 starts at bit 15, and sampler 12 at bit 36, which
    // is bit 4 of the high word. In the flags, bit n flips sampler n and the fog mode starts at
    // bit 16. Changes to samplers the shader does not use must find an existing variant.
    const Case cases[] = {
        {"2-D texture on sampler 0", 1, 0, 0, true},
        {"the same again", 1, 0, 0, false},
        {"a rectangle texture on sampler 0", 2, 0, 0, true},
        {"back to 2-D", 1, 0, 0, false},
        {"a cube on sampler 5, outside the mask", 1 | (4u << 15), 0, 0, false},
        {"a volume on sampler 12", 1, 3u << 4, 0, false},
        {"a flip on sampler 3 without a texture", 1, 0, 1u << 3, false},
        {"a flip on sampler 0", 1, 0, 1, true},
        {"fog mode 1", 1, 0, 1u << 16, true},
    };
    // Counts the GL calls made from here on. A generated program name stands for a new variant,
    // and clearing in each round makes the count that of a single bind.
    d3dtest::GLCallRecorder recorder;
    for (const Case& c : cases) {
        recorder.Clear();
        EXPECT_TRUE(shader->BindProgram(c.low, c.high, c.flags)) << c.what;
        EXPECT_EQ(recorder.Count("GenProgramsARB"), c.newProgram ? 1 : 0) << c.what;
        GLint bound = 0;
        // Asks GL itself which program is bound, so that the shader's own record is compared with
        // the real state, also when an older variant is picked up again.
        GLCalls().GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        EXPECT_EQ(GLuint(bound), shader->GetCurrentProgram()) << c.what;
        EXPECT_NE(bound, 0) << c.what;
    }
    // Four of the nine binds made a program: 2-D, rectangle, flipped 2-D, and 2-D with fog. The
    // other five found one of these.
    EXPECT_EQ(shader->GetVariantCount(), 4u);
}

TEST_F(ShaderObjects, DrawsWithTheSameStateReuseTheirPrograms)
{
    const std::vector<uint32_t> vs = PassVertexShader(), ps = TexturePixelShader();
    TvrDirect3DVertexShader9* vertex = Vertex(vs.data());
    TvrDirect3DPixelShader9* pixel = Pixel(ps.data());
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    LoadIdentityTransform();
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // One triangle is enough, because this test looks at the programs made by the draws and not at
    // pixels.
    const Vertex quad[3] = {{-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}, {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    objects_.push_back(declaration);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(vertex), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(pixel), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, Texture(4, 4)), D3D_OK);

    d3dtest::GLCallRecorder recorder;
    ASSERT_EQ(device_->DrawPrimitiveUP(4, 1, quad, sizeof(Vertex)), D3D_OK);
    // The recorder starts after both shaders were created, so these two programs, one for each
    // stage, were made by the first draw.
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 2);
    recorder.Clear();
    ASSERT_EQ(device_->DrawPrimitiveUP(4, 1, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 0);
    // A texture on a sampler neither shader reads.
    ASSERT_EQ(device_->SetTexture(3, Texture(4, 4)), D3D_OK);
    // The recorder is not cleared again after the second draw, so the count covers that draw and
    // this one.
    ASSERT_EQ(device_->DrawPrimitiveUP(4, 1, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 0);
    // A rectangle texture on sampler 0 makes the pixel shader's second variant.
    GLCapsSet(kGLCapNonPowerOfTwo, 0);
    // The capability is switched off before the texture is made because a size such as 100 x 60
    // gets the rectangle target only then. The assertion below confirms the target; with a 2-D
    // texture the draw would find the first variant again and prove nothing.
    IDirect3DTexture9* rectangle = Texture(100, 60);
    ASSERT_EQ(dynamic_cast<Tevra::TvrDirect3DTexture*>(rectangle)->GetGLTarget(), GLenum(GL_TEXTURE_RECTANGLE_ARB));
    ASSERT_EQ(device_->SetTexture(0, rectangle), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(4, 1, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 1);
    EXPECT_EQ(pixel->GetVariantCount(), 2u);
    // The texture kind of sampler 0 is part of the pixel shader's key only as far as this draw
    // goes: the vertex shader samples nothing and keeps its single variant.
    EXPECT_EQ(vertex->GetVariantCount(), 1u);
}

TEST_F(ShaderObjects, ReleasingTheCurrentShaderLeavesTheDeviceWithNone)
{
    const std::vector<uint32_t> vs = PassVertexShader(), ps = TexturePixelShader();
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    // Created directly and not through the helpers, because the test gives up the only references
    // itself. Objects in objects_ would be released a second time in TearDown.
    ASSERT_EQ(device_->CreateVertexShader(vs.data(), &vertex), D3D_OK);
    ASSERT_EQ(device_->CreatePixelShader(ps.data(), &pixel), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(vertex), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(pixel), D3D_OK);
    // A count of 0 while the shader is still set shows that the device holds no counted reference
    // to it. The shader's end therefore has to clear the device's pointer, which the getters check
    // below.
    EXPECT_EQ(vertex->Release(), 0u);
    EXPECT_EQ(pixel->Release(), 0u);
    // Filled with the old addresses so that the getters have to overwrite them with null. The
    // pointers are compared and never followed, since the objects are gone.
    IDirect3DVertexShader9* currentVertex = vertex;
    IDirect3DPixelShader9* currentPixel = pixel;
    EXPECT_EQ(device_->GetVertexShader(&currentVertex), D3D_OK);
    EXPECT_EQ(device_->GetPixelShader(&currentPixel), D3D_OK);
    EXPECT_EQ(currentVertex, nullptr);
    EXPECT_EQ(currentPixel, nullptr);
}

TEST_F(ShaderObjects, ByteCodeUploadsExactlyTheRegistersItUses)
{
    Program vs(VS(2, 0));
    // Uses c4 and c10 and nothing in between. The upload treats this as one range from lowest to
    // highest, so seven registers are sent, c5 to c9 included.
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Op(kMov, {Dst(kTemp, 0), Src(kConst, 4)})
        .Op(kAdd, {Dst(kTemp, 0), Src(kTemp, 0), Src(kConst, 10)})
        .Op(kAdd, {Dst(kRastOut, 0), Src(kTemp, 0), Src(kInput, 0)});
    vs.Finish();
    Program none(VS(2, 0));
    // Reads no constants at all, which the shader info reports as a highest constant of -1.
    // Uploading for it must not make a single GL call.
    none.Op(kDcl, {Usage(0), Dst(kInput, 0)}).Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)});
    none.Finish();
    TvrDirect3DVertexShader9* shader = Vertex(vs.tokens.data());
    TvrDirect3DVertexShader9* unused = Vertex(none.tokens.data());
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(shader->GetShaderInfo().lowestConstant, 4);
    EXPECT_EQ(shader->GetShaderInfo().highestConstant, 10);
    EXPECT_EQ(unused->GetShaderInfo().highestConstant, -1);

    std::vector<float> constants(16 * 4);
    // No value is 0, so a zero read back later means that the register was not uploaded. Register
    // r starts with 4r + 1, which makes c4.x equal to 17.
    for (size_t i = 0; i < constants.size(); ++i)
        constants[i] = float(i + 1);
    // Sets more registers than the shader uses, on both sides of its range. That way c3 and c11
    // staying 0 shows that the upload stops at the bounds.
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, constants.data(), 16), D3D_OK);

    const bool hasBatch = GLCapsGet(kGLCapGPUProgramParameters) != 0;
    // Runs the upload once with the batch call and once register by register. The batch round is
    // left out where the driver lacks the extension, as the call could not be made there.
    for (bool batch : {true, false}) {
        if (batch && !hasBatch)
            continue;
        SCOPED_TRACE(batch);
        GLCapsSet(kGLCapGPUProgramParameters, batch);
        d3dtest::GLCallRecorder recorder;
        // A fresh program each round: its locals start at 0.
        ASSERT_TRUE(shader->BindProgram(0, 0, batch ? 0 : (1u << 18)));
        // The upload writes locals of the bound program, so BindProgram has to come first. The
        // second round sets flag bit 18 to get another variant, because the locals of the first
        // one already hold values.
        shader->UploadConstants();
        EXPECT_EQ(recorder.Count("ProgramLocalParameters4fvEXT"), batch ? 1 : 0);
        EXPECT_EQ(recorder.Count("ProgramLocalParameter4fvARB"), batch ? 0 : 7);
        // Goes one register beyond the range at each end, from 3 to 11, to catch a range that is
        // off by one.
        for (GLuint r = 3; r <= 11; ++r) {
            const std::vector<float> v = Local(GL_VERTEX_PROGRAM_ARB, r);
            const bool uploaded = r >= 4 && r <= 10;
            EXPECT_EQ(v[0], uploaded ? constants[r * 4] : 0.0f) << r;
            EXPECT_EQ(v[3], uploaded ? constants[r * 4 + 3] : 0.0f) << r;
        }
        recorder.Clear();
        ASSERT_TRUE(unused->BindProgram(0, 0, 0));
        unused->UploadConstants();
        EXPECT_EQ(recorder.Count("ProgramLocalParameters4fvEXT") + recorder.Count("ProgramLocalParameter4fvARB"), 0);
    }
}

TEST_F(ShaderObjects, TextUploadsUpToTheHighWaterMarkAndRectangleSizes)
{
    TvrDirect3DVertexShader9* shader = Vertex(Code(kVertexText));
    ASSERT_NE(shader, nullptr);
    // Three registers are set on the device, so that is how far the upload for program text goes:
    // locals 0 to 2 are written and local 3 keeps its initial 0.
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, values, 3), D3D_OK);
    GLCapsSet(kGLCapNonPowerOfTwo, 0);
    IDirect3DTexture9* rectangle = Texture(100, 60);
    // The capability can be switched back at once, since the texture keeps the target it was
    // created with. The 8 x 8 texture made afterwards is an ordinary 2-D one.
    GLCapsSet(kGLCapNonPowerOfTwo, 1);
    ASSERT_EQ(device_->SetTexture(1, rectangle), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, Texture(8, 8)), D3D_OK);

    d3dtest::GLCallRecorder recorder;
    ASSERT_TRUE(shader->BindProgram(0, 0, 0));
    shader->UploadConstants();
    EXPECT_EQ(recorder.Count("ProgramLocalParameters4fvEXT") + recorder.Count("ProgramLocalParameter4fvARB") > 0, true);
    EXPECT_EQ(Local(GL_VERTEX_PROGRAM_ARB, 2), (std::vector<float>{9, 10, 11, 12}));
    EXPECT_EQ(Local(GL_VERTEX_PROGRAM_ARB, 3), (std::vector<float>{0, 0, 0, 0}));
    // The environment parameter of a stage holds the size of a rectangle texture, whose
    // coordinates count texels, and 1, 1 otherwise. Stage 0 has a 2-D texture and stage 2 has
    // none, and both give 1, 1, while stage 1 gives 100, 60.
    EXPECT_EQ(Env(GL_VERTEX_PROGRAM_ARB, 0), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(Env(GL_VERTEX_PROGRAM_ARB, 1), (std::vector<float>{100, 60, 0, 0}));
    EXPECT_EQ(Env(GL_VERTEX_PROGRAM_ARB, 2), (std::vector<float>{1, 1, 0, 0}));
    // One program for the text, loaded once, whatever the clip planes; only
    // a flipped coordinate output makes a variant.
    recorder.Clear();
    ASSERT_TRUE(shader->BindProgram(1, 0, 1u << 18));
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 0);
    EXPECT_EQ(recorder.Count("ProgramStringARB"), 0);
}

TEST_F(ShaderObjects, ShaderModel3TurnsVertexColourClampingOff)
{
    if (!GLCapsGet(kGLCapColourBufferFloat))
        GTEST_SKIP() << "no ARB_color_buffer_float";
    // The version line marks the text as compiler output. The two programs differ in nothing but
    // the profile option line, so that line alone decides whether the shader counts as model 3.
    const std::string base = "!!ARBvp1.0\n# cgc version 3.1.0013\n";
    const std::string body = "MOV result.position, vertex.position;\nEND\n";
    // The joined string is gone after this statement, while the program is bound only later. The
    // shader has to have what it needs from the text by the time creation returns.
    TvrDirect3DVertexShader9* model3 = Vertex(Code((base + "#profileoption tvr_shader_model=vs_3\n" + body).c_str()));
    TvrDirect3DVertexShader9* model2 = Vertex(Code((base + body).c_str()));
    ASSERT_NE(model3, nullptr);
    ASSERT_NE(model2, nullptr);
    EXPECT_TRUE(model3->IsShaderModel3());
    EXPECT_FALSE(model2->IsShaderModel3());
    // The clamp is state of the GL context and not of a program, so each shader has to set it for
    // itself. The second round checks the step from on back to off, which a single round would
    // leave out.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(model3->BindProgram(0, 0, 0));
        model3->UploadConstants();
        GLint clamp = -1;
        GLCalls().GetIntegerv(GL_CLAMP_VERTEX_COLOR_ARB, &clamp);
        EXPECT_EQ(clamp, GL_FALSE);
        ASSERT_TRUE(model2->BindProgram(0, 0, 0));
        model2->UploadConstants();
        GLCalls().GetIntegerv(GL_CLAMP_VERTEX_COLOR_ARB, &clamp);
        EXPECT_EQ(clamp, GL_TRUE);
    }
}

TEST_F(ShaderObjects, TextThatDoesNotLoadIsRefusedAndNotRetried)
{
    // Creation succeeds because the header is right; the body is first looked at by the driver
    // when the program is bound.
    TvrDirect3DPixelShader9* shader = Pixel(Code("!!ARBfp1.0\nNOT AN INSTRUCTION;\nEND\n"));
    ASSERT_NE(shader, nullptr);
    d3dtest::GLCallRecorder recorder;
    EXPECT_FALSE(shader->BindProgram(0, 0, 0));
    EXPECT_FALSE(shader->BindProgram(0, 0, 0));
    // One program and one load for two binds: the first failure is remembered, so a broken shader
    // does not cost a load on each draw. No program may stay bound after it.
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 1);
    EXPECT_EQ(recorder.Count("ProgramStringARB"), 1);
    EXPECT_EQ(GLGetStateCache()->GetBoundProgram(GL_FRAGMENT_PROGRAM_ARB), 0u);
}

TEST_F(ShaderObjects, AVariantThatDoesNotLoadIsNotKept)
{
    // Its own fog option: the variants that add another do not load.
    const char text[] = "!!ARBfp1.0\n"
                        "# cgc version 3.1.0013\n"
                        "OPTION ARB_fog_linear;\n"
                        "MOV result.color, fragment.color;\n"
                        "END\n";
    TvrDirect3DPixelShader9* shader = Pixel(Code(text));
    ASSERT_NE(shader, nullptr);
    // The variant without added fog loads, and its name is kept to check later that the failures
    // did not disturb it.
    ASSERT_TRUE(shader->BindProgram(0, 0, 0));
    const GLuint loaded = shader->GetCurrentProgram();
    d3dtest::GLCallRecorder recorder;
    for (int round = 0; round < 2; ++round) {
        // Fog mode 2 is asked for twice. After a failed bind the target has no program bound,
        // rather than the variant that was bound before.
        EXPECT_FALSE(shader->BindProgram(0, 0, 2u << 16));
        EXPECT_EQ(GLGetStateCache()->GetBoundProgram(GL_FRAGMENT_PROGRAM_ARB), 0u);
    }
    // Unlike plain text that fails to load, a failed variant is tried anew: two binds give two
    // programs, and both are deleted again. The count of variants stays at 1.
    EXPECT_EQ(recorder.Count("GenProgramsARB"), 2);
    EXPECT_EQ(recorder.Count("DeleteProgramsARB"), 2);
    EXPECT_EQ(shader->GetVariantCount(), 1u);
    EXPECT_TRUE(shader->BindProgram(0, 0, 0));
    EXPECT_EQ(shader->GetCurrentProgram(), loaded);
    EXPECT_EQ(GLGetStateCache()->GetBoundProgram(GL_FRAGMENT_PROGRAM_ARB), loaded);
}

TEST_F(ShaderObjects, FixedFunctionFlagsFromMarkersCompilerTextAndByteCode)
{
    struct Case {
        const char* text;
        uint32_t flags;
    };
    // In the marker, f stands for 0x10 and 2 for 0x20, together 0x30; x adds nothing, and an empty
    // list gives 0. In compiler text the last number of the fog output's line decides: 1 sets the
    // flag and 0 does not. The programs are never bound, so they need no instructions.
    const Case cases[] = {
        {"!!ARBvp1.0\n#!tarsk:f2\nEND\n", 0x30},
        {"!!ARBvp1.0\n#!tarsk:2x\nEND\n", 0x20},
        {"!!ARBvp1.0\n#!tarsk:\nEND\n", 0},
        {"!!ARBvp1.0\nEND\n", 0},
        {"!!ARBvp1.0\n# cgc version 3.1\n#var float $vout.FOG : $vout.FOG : FOGC : -1 : 1\nEND\n", 0x10},
        {"!!ARBvp1.0\n# cgc version 3.1\n#var float $vout.FOG : $vout.FOG : FOGC : -1 : 0\nEND\n", 0},
    };
    for (const Case& c : cases) {
        TvrDirect3DVertexShader9* shader = Vertex(Code(c.text));
        ASSERT_NE(shader, nullptr) << c.text;
        EXPECT_EQ(shader->GetFixedFunctionFlags(), c.flags) << c.text;
    }
    // Byte code writing the fog output.
    Program fog(VS(1, 1));
    // Register 1 of the rasteriser outputs is the fog value, written here through mask 1, the x
    // component alone. The position goes to register 0 of the same file and must not set the flag.
    fog.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)})
        .Op(kMov, {Dst(kRastOut, 1, 1), Src(kInput, 0, kSwizzleX)});
    fog.Finish();
    TvrDirect3DVertexShader9* shader = Vertex(fog.tokens.data());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetFixedFunctionFlags(), Tevra::kTvrShaderOutputFog);

    // Creation also rewrites the text: the first %swz becomes zyxw and the second stays as it is.
    // The program is not bound, so it does not matter that the driver would not accept it.
    TvrDirect3DVertexShader9* swizzled = Vertex(Code("!!ARBvp1.0\nMOV r.%swz, a.%swz;\nEND\n"));
    ASSERT_NE(swizzled, nullptr);
    EXPECT_STREQ(swizzled->GetProgramText(), "!!ARBvp1.0\nMOV r.zyxw, a.%swz;\nEND\n");
}

// ---- Declarations --------------------------------------------------------

struct Entry {
    // One row of a declaration table, with the semantic and its register side by side so that a
    // whole table can be compared with a list.
    uint32_t usage, index, reg;
};

// The tables keep semantics and registers in two parallel vectors, where the same index belongs to
// the same declaration. The loop relies on both having the same length.
std::vector<Entry> Inputs(const Tevra::TvrShaderDeclarations& t)
{
    std::vector<Entry> out;
    for (size_t i = 0; i < t.inputSemantics.size(); ++i)
        out.push_back({t.inputSemantics[i].usage, t.inputSemantics[i].usageIndex, t.inputRegisters[i]});
    return out;
}

std::vector<Entry> Outputs(const Tevra::TvrShaderDeclarations& t)
{
    std::vector<Entry> out;
    for (size_t i = 0; i < t.outputSemantics.size(); ++i)
        out.push_back({t.outputSemantics[i].usage, t.outputSemantics[i].usageIndex, t.outputRegisters[i]});
    return out;
}

// EXPECT_EQ on vectors of Entry needs this, since comparing the vectors compares their elements.
bool operator==(const Entry& a, const Entry& b) { return a.usage == b.usage && a.index == b.index && a.reg == b.reg; }

TEST(ShaderDeclarations, TextLinesEnterInputsAndOutputs)
{
    // The register letter picks the table: v enters the inputs and o the outputs. A digit after
    // the name is the usage index, so texcoord3 on v6 becomes {5, 3, 6}. An unknown name is kept
    // with usage 0xFFFFFFFF, and the line without a space after the # is not taken as a
    // declaration.
    const char text[] = "!!ARBvp1.0\n"
                        "# dcl_texcoord3 v6\n"
                        "# dcl_position o0\n"
                        "# dcl_color v2\n"
                        "# dcl_unknownthing1 v9\n"
                        "#dcl_normal v1\n"
                        "END\n";
    Tevra::TvrShaderDeclarations tables;
    EXPECT_EQ(Tevra::ParseShaderDeclarations(Code(text), tables), D3D_OK);
    const std::vector<Entry> inputs = {{5, 3, 6}, {10, 0, 2}, {0xFFFFFFFFu, 1, 9}};
    EXPECT_EQ(Inputs(tables), inputs);
    EXPECT_EQ(Outputs(tables), (std::vector<Entry>{{0, 0, 0}}));
}

TEST(ShaderDeclarations, TextWithoutLinesTakesTheDefaultInputs)
{
    Tevra::TvrShaderDeclarations tables;
    EXPECT_EQ(Tevra::ParseShaderDeclarations(Code("!!ARBvp1.0\nEND\n"), tables), D3D_OK);
    // Text without dcl lines is no error but falls back to a fixed set of inputs. There is no such
    // default for the outputs, which stay empty.
    EXPECT_EQ(tables.inputSemantics.size(), 13u);
    EXPECT_TRUE(tables.outputSemantics.empty());
}

TEST_F(ShaderObjects, InputRegistersOfTextAndByteCode)
{
    TvrDirect3DVertexShader9* text = Vertex(Code(kVertexText));
    ASSERT_NE(text, nullptr);
    struct Case {
        uint32_t usage, index;
        int reg;
    };
    // Samples the default table, with -1 for semantics that are not in it. Registers do not follow
    // from the usage index alone: coordinate 6 sits in register 12, while coordinate 2 is missing.
    const Case defaults[] = {{5, 6, 12}, {5, 2, -1}, {0, 1, 14}, {10, 1, 4}, {3, 0, 1}, {3, 1, -1}};
    for (const Case& c : defaults)
        EXPECT_EQ(text->GetInputRegister(c.usage, c.index), c.reg) << c.usage << " " << c.index;

    Program vs(VS(2, 0));
    // The second declaration comes after a def, so the scan must not stop at the first instruction
    // that is not a dcl. The comment's words are data and have to be skipped by their length, not
    // read as instructions.
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Def(5, 1, 2, 3, 4)
        .Op(kDcl, {Usage(5, 2), Dst(kInput, 7)})
        .Comment({0x12345678, 0x9ABCDEF0})
        .Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)})
        .Op(kMov, {Dst(kTexCrdOut, 0), Src(kInput, 7)});
    vs.Finish();
    TvrDirect3DVertexShader9* code = Vertex(vs.tokens.data());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetInputRegister(5, 2), 7);
    EXPECT_EQ(code->GetInputRegister(0, 0), 0);
    // Text finds this semantic in register 12 through the defaults. Byte code has only what it
    // declares, so the same question gives -1.
    EXPECT_EQ(code->GetInputRegister(5, 6), -1);

    Program defOnly(VS(2, 0));
    // Byte code without a single dcl is refused, where text would get the default inputs, and
    // neither table receives an entry.
    defOnly.Def(0, 1, 1, 1, 1);
    defOnly.Finish();
    Tevra::TvrShaderDeclarations tables;
    EXPECT_EQ(Tevra::ParseShaderDeclarations(defOnly.tokens.data(), tables), D3DERR_INVALIDCALL);
    EXPECT_TRUE(tables.inputSemantics.empty());
    EXPECT_TRUE(tables.outputSemantics.empty());
}

// ---- Render-target textures sampled the right way up -----------------------

struct QuadVertex {
    // The layout is fixed by kQuadElements: 12 bytes of position, 4 of colour and 8 of
    // coordinates, 24 in all. Moving or adding a field means changing the offsets there too.
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The entry with stream 0xFF ends the list. Without it the device could not tell where the
// declaration stops, as no count is passed.
const D3DVERTEXELEMENT9 kQuadElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

// OpenGL puts row 0 of a framebuffer at the bottom and Direct3D at the top, so a texture that was
// rendered to needs its v coordinate flipped when sampled. The target's two halves differ in
// colour: a missing flip swaps them in the result, and so does a second one.
class FlippedSampling : public ShaderObjects {
protected:
    // A render-target texture whose top half is red and bottom half green,
    // on sampler 0, with the back buffer drawn into again.
    void SetUpTarget()
    {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                         nullptr),
                  D3D_OK);
        objects_.push_back(texture);
        Tevra::IDirect3DSurface9* back = nullptr;
        // Keeps the back buffer at hand so that it can be set again after the texture has been
        // filled. Both getters here add a reference, which is released once the surfaces are no
        // longer needed.
        ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
        Tevra::IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
        ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        // Right and bottom edges are exclusive, so the two rectangles meet at row 32 without a gap
        // or an overlap.
        const D3DRECT top{0, 0, 64, 32}, bottom{0, 32, 64, 64};
        ASSERT_EQ(device_->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
        // The texture has to leave the render target before it is sampled, because reading a
        // texture while drawing into it gives undefined results. The clear to black then makes
        // sure that red or green on the back buffer comes from the draw.
        ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        surface->Release();
        back->Release();
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, 0), D3D_OK);
        Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device_->CreateVertexDeclaration(kQuadElements, &declaration), D3D_OK);
        objects_.push_back(declaration);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Loads c0 to c3 for the byte code vertex shader. The text programs pass the position on
        // directly and do not need it.
        ASSERT_EQ(device_->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
    }
    // A full-target quad, v = 0 at the top; the top and bottom rows' colours.
    std::pair<uint32_t, uint32_t> Draw(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel)
    {
        EXPECT_EQ(device_->SetVertexShader(vertex), D3D_OK);
        EXPECT_EQ(device_->SetPixelShader(pixel), D3D_OK);
        const QuadVertex quad[6] = {
            {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}, {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
            {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},  {1, -1, 0.5f, 0xFFFFFFFF, 1, 1},
        };
        EXPECT_EQ(device_->DrawPrimitiveUP(4, 2, quad, sizeof(QuadVertex)), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        // The zeros stand for a failed read-back. They match no expected colour, as those have
        // full alpha, so the test fails without reading outside the vector.
        if (pixels.size() != 64u * 64u)
            return {0, 0};
        // Rows 4 and 59 are equally far from their edges (63 - 59 = 4) and well clear of the
        // border between the colours, so filtering there has no effect. Alpha is forced to full
        // because only the colour matters.
        return {pixels[4 * 64 + 32] | 0xFF000000u, pixels[59 * 64 + 32] | 0xFF000000u};
    }
};

TEST_F(FlippedSampling, ByteCodePixelShaderFlipsItsOwnLookups)
{
    SetUpTarget();
    Program ps(PS(2, 0));
    ps.Op(kDcl, {0x80000000u, Dst(kTexture, 0, 3)})
        .Op(kDcl, {Usage(0, 0, 2), Dst(kSampler, 0)})
        .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 0)})
        .Op(kMov, {Dst(kColorOut, 0), Src(kTemp, 0)});
    ps.Finish();
    TvrDirect3DPixelShader9* pixel = Pixel(ps.tokens.data());
    TvrDirect3DVertexShader9* vertex = Vertex(PassVertexShader().data());
    ASSERT_NE(pixel, nullptr);
    ASSERT_NE(vertex, nullptr);
    EXPECT_TRUE(pixel->NeedsNoFramebufferTextureMask());
    const auto [top, bottom] = Draw(vertex, pixel);
    EXPECT_EQ(top, 0xFFFF0000u) << std::hex << top;
    EXPECT_EQ(bottom, 0xFF00FF00u) << std::hex << bottom;
}

TEST_F(FlippedSampling, CompilerTextFragmentProgramIsPatchedPerVariant)
{
    SetUpTarget();
    // The last number of the fog line is 1, which marks the fog output as used and sets the flag
    // checked below. The position and coordinate are read from generic attributes 0 and 5.
    const char vertexText[] = "!!ARBvp1.0\n"
                              "# cgc version 3.1.0013\n"
                              "#var float4 $vout.FOG : $vout.FOG : FOGC : -1 : 1\n"
                              "MOV result.position, vertex.attrib[0];\n"
                              "MOV result.texcoord[0], vertex.attrib[5];\n"
                              "MOV result.fogcoord.x, 1.0;\n"
                              "END\n";
    const char fragmentText[] = "!!ARBfp1.0\n"
                                "# cgc version 3.1.0013\n"
                                "#var sampler2D tex :  : texunit 0 : 0 : 1\n"
                                "TEMP R0;\n"
                                "TEX R0, fragment.texcoord[0], texture[0], 2D;\n"
                                "MOV result.color, R0;\n"
                                "END\n";
    TvrDirect3DVertexShader9* vertex = Vertex(Code(vertexText));
    TvrDirect3DPixelShader9* pixel = Pixel(Code(fragmentText));
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->GetFixedFunctionFlags(), Tevra::kTvrShaderOutputFog);
    EXPECT_TRUE(pixel->NeedsNoFramebufferTextureMask());
    // The vertex program writes fog: linear fog, the fragment variant with
    // its fog option; the factor of coordinate 1 keeps the colour.
    const auto [top, bottom] = Draw(vertex, pixel);
    EXPECT_EQ(top, 0xFFFF0000u) << std::hex << top;
    EXPECT_EQ(bottom, 0xFF00FF00u) << std::hex << bottom;
    // The draw binds one variant, which has both the flip and the fog. Since variants are made on
    // demand, there is no plain one beside it.
    EXPECT_EQ(pixel->GetVariantCount(), 1u);
    EXPECT_NE(pixel->GetCurrentProgram(), 0u);
}

TEST_F(FlippedSampling, ByteCodeVertexShaderFlipsForTheFixedPipeline)
{
    SetUpTarget();
    TvrDirect3DVertexShader9* vertex = Vertex(PassVertexShader().data());
    ASSERT_NE(vertex, nullptr);
    // Operation 2 selects the first argument, and argument 2 is the texture. The fixed pipeline
    // then shows the texel alone, and the white vertex colour takes no part in it.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 2), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, 2), D3D_OK);
    const auto [top, bottom] = Draw(vertex, nullptr);
    // Without a pixel shader the vertex program has to flip the coordinate it writes. The pair -1
    // and 1 fits v' = 1 - v, which turns 0 into 1 and 1 into 0; a stage that needs no flip has 0
    // and 0 there.
    const std::vector<float> factor = Env(GL_VERTEX_PROGRAM_ARB, 0);
    EXPECT_EQ(factor, (std::vector<float>{1, 1, -1, 1}));
    EXPECT_EQ(top, 0xFFFF0000u) << std::hex << top;
    EXPECT_EQ(bottom, 0xFF00FF00u) << std::hex << bottom;
}

// Every route to the fixed pipeline's lookup sees the target's top on top:
// no programs (the texture matrix), and vertex programs written as text,
// from the compiler or by hand, whatever writemask and order they use.
TEST_F(FlippedSampling, TextVertexProgramsAndTheFixedPipelineSeeTheTopOnTop)
{
    // The null entry stands for no vertex program at all. The others write the coordinate in full,
    // through an OUTPUT alias with a mask and before the position, and by way of a temporary, so
    // the flip cannot depend on one fixed form of the instruction.
    const char* const texts[] = {
        nullptr,
        "!!ARBvp1.0\n"
        "# cgc version 3.1.0013\n"
        "MOV result.position, vertex.attrib[0];\n"
        "MOV result.texcoord[0], vertex.attrib[5];\n"
        "END\n",
        "!!ARBvp1.0\n"
        "OUTPUT uv = result.texcoord[0];\n"
        "MOV uv.xy, vertex.attrib[5];\n"
        "MOV result.position, vertex.attrib[0];\n"
        "END\n",
        "!!ARBvp1.0\n"
        "TEMP t;\n"
        "MOV t, vertex.attrib[5];\n"
        "MOV result.texcoord[0].xy, t;\n"
        "MOV result.position, vertex.attrib[0];\n"
        "END\n",
    };
    SetUpTarget();
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 2), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, 2), D3D_OK);
    for (const char* text : texts) {
        SCOPED_TRACE(text ? text : "fixed pipeline");
        TvrDirect3DVertexShader9* vertex = text ? Vertex(Code(text)) : nullptr;
        // A null shader is right for the first entry alone. For a text it would quietly test the
        // fixed pipeline once more.
        ASSERT_TRUE(!text || vertex);
        const auto [top, bottom] = Draw(vertex, nullptr);
        EXPECT_EQ(top, 0xFFFF0000u) << std::hex << top;
        EXPECT_EQ(bottom, 0xFF00FF00u) << std::hex << bottom;
    }
}

// A copy of the back buffer into a render-target texture, as a frozen frame
// is taken, drawn back with the fixed pipeline: the top stays on top, at the
// back buffer's size and at a smaller one.
TEST_F(FlippedSampling, BackBufferCopiedIntoATargetIsDrawnTheRightWayUp)
{
    // Wanted here for the declaration and sampler state; the texture it sets is replaced by the
    // copy further down.
    SetUpTarget();
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 2), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, 2), D3D_OK);
    for (const UINT size : {64u, 32u}) {
        SCOPED_TRACE(size);
        Tevra::IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
        const D3DRECT top{0, 0, 64, 32}, bottom{0, 32, 64, 64};
        // The back buffer is filled anew for each size, because the draw at the end of the
        // previous round has written over it.
        ASSERT_EQ(device_->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &texture, nullptr),
                  D3D_OK);
        objects_.push_back(texture);
        Tevra::IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
        // Filter 1 is point sampling, enough for the copy at equal size. The copy to 32 x 32
        // halves both directions and uses 2, linear filtering.
        ASSERT_EQ(device_->StretchRect(back, nullptr, surface, nullptr, size == 64 ? 1 : 2), D3D_OK);
        surface->Release();
        back->Release();
        // Wipes the source after the copy, so that red and green seen later can only come from the
        // texture and not from what was left on the back buffer.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        const auto [topColour, bottomColour] = Draw(nullptr, nullptr);
        EXPECT_EQ(topColour, 0xFFFF0000u) << std::hex << topColour;
        EXPECT_EQ(bottomColour, 0xFF00FF00u) << std::hex << bottomColour;
    }
}

// A compiled vertex shader beside a compiler's fragment program: the
// lookup is flipped once, in the fragment program, not twice.
TEST_F(FlippedSampling, ByteCodeVertexShaderBesideAPatchedFragmentProgramFlipsOnce)
{
    SetUpTarget();
    const char fragmentText[] = "!!ARBfp1.0\n"
                                "# cgc version 3.1.0013\n"
                                "TEMP R0;\n"
                                "TEX R0, fragment.texcoord[0], texture[0], 2D;\n"
                                "MOV result.color, R0;\n"
                                "END\n";
    TvrDirect3DVertexShader9* vertex = Vertex(PassVertexShader().data());
    TvrDirect3DPixelShader9* pixel = Pixel(Code(fragmentText));
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    // Both stages are able to flip, and two flips cancel out: v = 0 would become 1 and then 0
    // again, which shows the halves swapped just like no flip at all.
    const auto [top, bottom] = Draw(vertex, pixel);
    EXPECT_EQ(top, 0xFFFF0000u) << std::hex << top;
    EXPECT_EQ(bottom, 0xFF00FF00u) << std::hex << bottom;
}

} // namespace

// Short fragment programs reach the driver padded to sixteen instructions,
// writing a temporary they already declare (or one of their own); longer
// ones reach it as written.
TEST_F(ShaderObjects, ShortFragmentProgramsArePaddedWithoutNewTemporaries)
{
    std::string longText = "!!ARBfp1.0\nTEMP r0;\nMOV r0, fragment.color;\n";
    // With the MOV before and the MOV after them, the 18 ADDs make 20 instructions. That is above
    // sixteen, so this program must not be padded.
    for (int i = 0; i < 18; ++i)
        longText += "ADD r0, r0, fragment.color;\n";
    longText += "MOV result.color, r0;\nEND\n";
    // The bounds leave room for one instruction more than expected in the driver's count. The
    // first program declares no temporary, so padding adds one of its own. The second keeps its
    // two, and the semicolon and END inside its comment must not be taken for the end of a
    // statement or of the program.
    const struct {
        std::string text;
        GLint instructionsAtLeast;
        GLint instructionsAtMost;
        GLint temporaries;
    } cases[] = {
        {"!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n", 16, 17, 1},
        {"!!ARBfp1.0\n# a comment; with END in it\nTEMP t, u;\nMOV t, fragment.color;\n"
         "MOV result.color, t;\nEND\n",
         16, 17, 2},
        {longText, 20, 21, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TvrDirect3DPixelShader9* shader = Pixel(Code(c.text.c_str()));
        ASSERT_NE(shader, nullptr);
        // Loads the program and leaves it bound, which the queries below need, as they report on
        // the program bound to the target.
        ASSERT_TRUE(shader->BindProgram(0, 0, 0));
        GLint instructions = 0;
        GLint temporaries = 0;
        GLCalls().GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
        GLCalls().GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_TEMPORARIES_ARB, &temporaries);
        EXPECT_GE(instructions, c.instructionsAtLeast);
        EXPECT_LE(instructions, c.instructionsAtMost);
        EXPECT_EQ(temporaries, c.temporaries);
    }
}
