// Translated programs drawn through the device's programmable path on Mesa.

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shadertest;
using Tevra::IDirect3DSurface9;
using Tevra::IDirect3DTexture9;
using Tevra::IDirect3DVertexBuffer9;
using Tevra::IDirect3DVertexDeclaration9;

constexpr DWORD kTriangleList = 4;

// Translates for the keys the device gives and loads one ARB program per
// key; constants go in as the program's local parameters.
struct TranslatedProgram {
    TranslatedProgram(GLenum target, std::vector<uint32_t> code) : target(target), code(std::move(code)) {}
    // Programs are deleted through GL, so the context must still be there: TearDown releases the
    // shaders before the base class takes the device down.
    ~TranslatedProgram()
    {
        for (auto& entry : programs)
            GLGetStateCache()->DeleteProgram(entry.second);
    }
    // Makes current the program for this key, translating and loading it on first use. False means
    // that the translator gave no text or GL refused it; nothing is stored then, so a later call
    // with the same key tries again.
    bool Select(uint32_t low, uint32_t high, uint32_t extra)
    {
        // Sixteen samplers at three bits each take 48 bits: 32 in low, 16 in high. Shifted like
        // this, the parts stay apart as long as extra fits in 16 bits.
        const uint64_t key = (uint64_t(low) << 32) ^ (uint64_t(high) << 16) ^ extra;
        auto it = programs.find(key);
        if (it == programs.end()) {
            Tevra::TvrSamplerKinds kinds{low, high};
            // Unbound samplers are left for the program's declarations.
            for (unsigned s = 0; s < 16; ++s) {
                // The halves are joined first because sampler 10 lies in bits 30-32, across the
                // word boundary.
                const uint64_t all = uint64_t(kinds.low) | (uint64_t(kinds.high) << 32);
                if (((all >> (3 * s)) & 7) == 0) {
                    // Kind 0 becomes 7, the value that lets TranslateDeclaration fill in the kind
                    // from the sampler's dcl.
                    const uint64_t filled = all | (uint64_t(7) << (3 * s));
                    kinds.low = uint32_t(filled);
                    kinds.high = uint32_t(filled >> 32);
                }
            }
            std::unique_ptr<char[]> text(Tevra::TranslateShaderToARB(code.data(), extra & 0xFFFF, &kinds, nullptr,
                                                                     nullptr, nullptr, code.size() * 4));
            if (!text)
                return false;
            // Kept so that a failed expectation can print the program text, even when GL refuses
            // it below.
            lastText = text.get();
            GLuint name = 0;
            GLCalls().GenProgramsARB(1, &name);
            GLCalls().BindProgramARB(target, name);
            GLCalls().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(lastText.size()), lastText.data());
            GLint position = 0;
            // GL gives -1 here after a program string it accepts, otherwise the offset of the
            // error; it must be read before another string is loaded.
            GLCalls().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
            GLCalls().BindProgramARB(target, 0);
            if (position != -1)
                return false;
            it = programs.emplace(key, name).first;
        }
        current = it->second;
        return true;
    }
    // Needs a successful Select first, since it binds current, and 256 * 4 floats behind
    // constants. Local parameters belong to the program bound at the time, so the bind comes
    // before the loop.
    void Bind(const float* constants)
    {
        COpenGLStateCache* cache = GLGetStateCache();
        cache->BindProgram(target, current);
        cache->SetEnable(target, true);
        for (GLuint r = 0; r < 256; ++r)
            GLCalls().ProgramLocalParameter4fvARB(target, r, constants + r * 4);
    }
    // Turns the target off again, so that a later draw without shaders isn't run through this
    // program.
    void End() { GLGetStateCache()->SetEnable(target, false); }

    GLenum target;
    // The token stream that Select translates; the vertex shader also searches it for
    // declarations.
    std::vector<uint32_t> code;
    std::map<uint64_t, GLuint> programs;
    GLuint current = 0;
    std::string lastText;
};

// Lets the device draw with translated text: BindProgram chooses the program, UploadConstants
// binds it together with the device's constants, EndDraw turns it off. BindProgram must come
// first, because UploadConstants binds whatever was selected last.
class TranslatedVertexShader : public Tevra::TvrDirect3DVertexShader, public Tevra::IDirect3DVertexShader9 {
public:
    TranslatedVertexShader(Tevra::TvrDirect3DDevice* device, std::vector<uint32_t> code)
        : TvrDirect3DVertexShader(device), program(GL_VERTEX_PROGRAM_ARB, std::move(code))
    {
        // Inputs are generic attributes by register: read the declarations.
        const std::vector<uint32_t>& t = program.code;
        // A match is a dcl token followed two places on by a register of input type. The key is
        // usage * 16 + index: texcoord 0 declared as v2 is stored as inputs[80] = 2. The bound i +
        // 2 < size keeps both operand reads inside the stream.
        for (size_t i = 1; i + 2 < t.size(); ++i)
            if ((t[i] & 0xFFFF) == kDcl && (t[i + 2] >> 28 & 7) == kInput)
                inputs[(t[i + 1] & 0xF) * 16 + ((t[i + 1] >> 16) & 0xF)] = int(t[i + 2] & 0x7FF);
    }
    // Both bases have these methods; sending them to one base leaves a single reference count.
    ULONG AddRef() override { return TvrDirect3DVertexShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DVertexShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DVertexShader::QueryInterface(iid, out); }
    HRESULT GetDevice(Tevra::IDirect3DDevice9** device) override { return Tevra::TvrResourceGetDevice(GetShaderDevice(), device); }
    HRESULT GetFunction(void*, UINT*) override { return D3DERR_INVALIDCALL; }
    uint32_t GetFixedFunctionFlags() const override { return 0; }
    // The result -1 tells the caller that the shader doesn't declare this semantic.
    int GetInputRegister(uint32_t usage, uint32_t usageIndex) const override
    {
        auto it = inputs.find(int(usage * 16 + usageIndex));
        return it == inputs.end() ? -1 : it->second;
    }
    bool BindProgram(uint32_t low, uint32_t high, uint32_t extra) override { return program.Select(low, high, extra); }
    void UploadConstants() override { program.Bind(GetShaderDevice()->GetVertexConstants()); }
    void EndDraw() override { program.End(); }

    TranslatedProgram program;
    std::map<int, int> inputs;
};

// Counterpart for fragment programs. It keeps no input table, since the translated text names the
// interpolated colours and coordinates itself.
class TranslatedPixelShader : public Tevra::TvrDirect3DPixelShader, public Tevra::IDirect3DPixelShader9 {
public:
    TranslatedPixelShader(Tevra::TvrDirect3DDevice* device, std::vector<uint32_t> code)
        : TvrDirect3DPixelShader(device), program(GL_FRAGMENT_PROGRAM_ARB, std::move(code))
    {
    }
    ULONG AddRef() override { return TvrDirect3DPixelShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DPixelShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DPixelShader::QueryInterface(iid, out); }
    HRESULT GetDevice(Tevra::IDirect3DDevice9** device) override { return Tevra::TvrResourceGetDevice(GetShaderDevice(), device); }
    HRESULT GetFunction(void*, UINT*) override { return D3DERR_INVALIDCALL; }
    bool NeedsNoFramebufferTextureMask() const override { return true; }
    bool BindProgram(uint32_t low, uint32_t high, uint32_t extra) override { return program.Select(low, high, extra); }
    void UploadConstants() override { program.Bind(GetShaderDevice()->GetPixelConstants()); }
    void EndDraw() override { program.End(); }

    TranslatedProgram program;
};

// Copied to the vertex buffer byte for byte, so the layout must match kElements: colour at offset
// 12, u at 16, 24 bytes in all.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Each row gives stream, offset, type, method, usage and usage index; the row with stream 0xFF
// ends the list.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

// Draws one quad with a translated vertex and pixel program so that the tests can read back the
// result. SetUp makes the device and its state, DrawQuad builds the shaders and submits the draw,
// and TearDown unbinds and releases what they made.
class ShaderEndToEnd : public d3dtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        D3DPRESENT_PARAMETERS p = Windowed();
        Create(p);
        // The hint is set without reference to a device, so TearDown sets it back by hand for the
        // tests that follow.
        TvrHintSet(kTvrHintBGRAColourArrays, true);
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, 8), D3D_OK);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Identity in c0-c3, which the vertex programs use in m4x4: the quad's positions are thus
        // clip coordinates apart from the depth remapping.
        ASSERT_EQ(device_->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
    }
    void TearDown() override
    {
        // device_ can be null when creation failed. Shaders, stream and texture are unbound before
        // the fixture drops its own references to them.
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetTexture(0, nullptr);
        }
        if (vertex_)
            static_cast<Tevra::IDirect3DVertexShader9*>(vertex_)->Release();
        if (pixel_)
            static_cast<Tevra::IDirect3DPixelShader9*>(pixel_)->Release();
        // Reverse order, so that an object made from an earlier one is released before it.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        TvrHintSet(kTvrHintBGRAColourArrays, false);
        DeviceTest::TearDown();
    }
    // Takes over the reference the caller holds, without an AddRef. TearDown calls Release on it,
    // so object must not be null.
    template <typename T>
    T* Keep(T* object)
    {
        objects_.push_back(object);
        return object;
    }

    // A full-target quad at depth z through the two programs.
    void DrawQuad(std::vector<uint32_t> vs, std::vector<uint32_t> ps, float z, uint32_t colour)
    {
        // Good for one call per test: vertex_ and pixel_ hold a single pair, and TearDown releases
        // just that one.
        auto* device = Tevra::TvrDeviceFromInterface(device_);
        vertex_ = new TranslatedVertexShader(device, std::move(vs));
        // This reference belongs to the fixture and is the one TearDown gives back.
        vertex_->AddRef();
        pixel_ = new TranslatedPixelShader(device, std::move(ps));
        pixel_->AddRef();
        // Two triangles that cover clip space from -1 to 1. v runs against y: the top edge, y = 1,
        // has v = 0, as Direct3D textures start at the top.
        const Vertex quad[6] = {
            {-1, -1, z, colour, 0, 1}, {-1, 1, z, colour, 0, 0}, {1, 1, z, colour, 1, 0},
            {-1, -1, z, colour, 0, 1}, {1, 1, z, colour, 1, 0},  {1, -1, z, colour, 1, 1},
        };
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        Keep(buffer);
        void* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, quad, sizeof(quad));
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device_->CreateVertexDeclaration(kElements, &declaration), D3D_OK);
        Keep(declaration);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vertex_), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(pixel_), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        // Select stores a program only after GL accepted it, so a map with entries shows that the
        // draw went through translated text.
        ASSERT_FALSE(vertex_->program.programs.empty()) << vertex_->program.lastText;
        ASSERT_FALSE(pixel_->program.programs.empty()) << pixel_->program.lastText;
    }

    // The target's pixels through system memory.
    std::vector<uint32_t> Pixels(IDirect3DSurface9* target)
    {
        IDirect3DSurface9* memory = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
        std::vector<uint32_t> pixels;
        if (memory && device_->GetRenderTargetData(target, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < 64; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                    pixels.insert(pixels.end(), row, row + 64);
                }
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        return pixels;
    }

    // A render-target texture of 64x64 as render target 0.
    IDirect3DSurface9* TextureTarget()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
        if (!texture)
            return nullptr;
        Keep(texture);
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
        Keep(surface);
        EXPECT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        return surface;
    }

    // These two stay null until DrawQuad runs, which TearDown allows for.
    TranslatedVertexShader* vertex_ = nullptr;
    TranslatedPixelShader* pixel_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
};

// Compares the four bytes one by one, so a small difference in a high channel doesn't count as a
// huge one. At the default, 0x7F against 0x80 passes, while 0x7C against 0x80 is 4 apart and
// fails.
bool Near(uint32_t pixel, uint32_t expected, int tolerance = 3)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

TEST_F(ShaderEndToEnd, TexturedVertexColouredQuadWithDepthRemapped)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are Pitch bytes apart, which may be more than the 16 bytes of four texels, so the row
    // address is computed in bytes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF80FF40u;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, 0), D3D_OK);

    Program vs(VS(1, 1));
    // The registers follow kElements by usage: position in v0, colour (usage 10) in v1, texture
    // coordinates (usage 5) in v2.
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Op(kDcl, {Usage(10), Dst(kInput, 1)})
        .Op(kDcl, {Usage(5), Dst(kInput, 2)})
        .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 0)})
        .Op(kMov, {Dst(kAttrOut, 0), Src(kInput, 1)})
        .Op(kMov, {Dst(kTexCrdOut, 0), Src(kInput, 2)});
    vs.Finish();
    Program ps(PS(1, 1));
    // In 1.1, tex has no sampler operand: t0 reads texture 0 at the interpolated coordinate T0,
    // and mul then applies the vertex colour.
    ps.Op(kTex, {Dst(kTexture, 0)}).Op(kMul, {Dst(kTemp, 0), Src(kTexture, 0), Src(kInput, 0)});
    ps.Finish();
    // D3D depth 0.25 of w 1 becomes -0.5 in OpenGL clip space: window depth 0.25.
    DrawQuad(vs.tokens, ps.tokens, 0.25f, 0xFFFF80FFu);
    // Starts outside the range 0 to 1, so a read that fails can't pass the check.
    GLfloat depth = -1;
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // 2 * 0.25 - 1 = -0.5 lands at (-0.5 + 1) / 2 = 0.25. Without the remapping, 0.25 would land
    // at 0.625.
    EXPECT_NEAR(depth, 0.25f, 0.01f) << vertex_->program.lastText;

    const std::vector<uint32_t> pixels = ReadBack();
    // The points below are the centre and two opposite corners, so a quad that misses part of the
    // target is noticed. Indexing needs the full 64 * 64 first.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Texel (0x80, 0xFF, 0x40) times vertex colour (0xFF, 0x80, 0xFF).
    for (int at : {32 * 64 + 32, 2 * 64 + 2, 61 * 64 + 61})
        EXPECT_TRUE(Near(pixels[size_t(at)], 0xFF808040u)) << std::hex << pixels[size_t(at)] << "\n" << pixel_->program.lastText;
}

TEST_F(ShaderEndToEnd, ReciprocalGuardAndSinCosSeries)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    Program vs(VS(2, 0));
    // c10 holds 0, 2, 5e-8 and 0.5. r0.x becomes rcp(0) * c10.z, with swizzle 0xAA repeating z,
    // and r0.y becomes rcp(2); both sincos take c10.w. The last mov uses swizzle 0x40 (x, x, x, y)
    // to bring the cosine from r1.x into z and the sine from r1.y into w. The tiny 5e-8 also needs
    // FormatConstant's longer form, as six decimals would make it 0.
    vs.Op(kDcl, {Usage(0), Dst(kInput, 0)})
        .Def(10, 0.0f, 2.0f, 5e-8f, 0.5f)
        .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 0)})
        .Op(kRcp, {Dst(kTemp, 0, 1), Src(kConst, 10, kSwizzleX)})
        .Op(kMul, {Dst(kTemp, 0, 1), Src(kTemp, 0, kSwizzleX), Src(kConst, 10, 0xAA)})
        .Op(kRcp, {Dst(kTemp, 0, 2), Src(kConst, 10, kSwizzleY)})
        .Op(kSinCos, {Dst(kTemp, 1, 3), Src(kConst, 10, 0xFF), Src(kConst, 11), Src(kConst, 12)})
        .Op(kSinCos, {Dst(kTemp, 2, 3), Src(kConst, 10, 0xFF), Src(kConst, 11), Src(kConst, 12)})
        .Op(kMov, {Dst(kAttrOut, 0, 3), Src(kTemp, 0)})
        .Op(kMov, {Dst(kAttrOut, 0, 0xC), Src(kTemp, 1, 0x40)});
    vs.Finish();
    Program ps(PS(2, 0));
    ps.Op(kDcl, {0x80000000u, Dst(kInput, 0)}).Op(kMov, {Dst(kColorOut, 0), Src(kInput, 0)});
    ps.Finish();
    DrawQuad(vs.tokens, ps.tokens, 0.5f, 0xFFFFFFFFu);
    const std::string& text = vertex_->program.lastText;
    // Two sincos instructions have to share one set of series constants, since declaring scs0
    // twice would repeat a name.
    size_t series = 0;
    for (size_t at = text.find("PARAM scs0"); at != std::string::npos; at = text.find("PARAM scs0", at + 1))
        ++series;
    EXPECT_EQ(series, 1u) << text;
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // rcp(0) * 5e-8 = 0.5 (an infinite reciprocal would give 1), rcp(2) =
    // 0.5, cos(0.5) in blue and sin(0.5) in alpha.
    const uint32_t blue = uint32_t(std::lround(std::cos(0.5) * 255)), alpha = uint32_t(std::lround(std::sin(0.5) * 255));
    // cos(0.5) = 0.8776 gives 224 and sin(0.5) = 0.4794 gives 122, so expected is 0x7A8080E0.
    const uint32_t expected = (alpha << 24) | (0x80u << 16) | (0x80u << 8) | blue;
    EXPECT_TRUE(Near(pixels[32 * 64 + 32], expected, 4)) << std::hex << pixels[32 * 64 + 32] << " " << expected << "\n" << text;
}

} // namespace
