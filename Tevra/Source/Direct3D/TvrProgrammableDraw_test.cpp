#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Tevra {

// Reads the device's path choice for the tests.
struct TvrProgrammableDrawProbe {
    static bool UsesProgrammablePath(IDirect3DDevice9* device)
    {
        // The flag is read as the last setter left it; no draw is issued, so a test can check the
        // choice straight after changing a shader or declaration.
        return TvrDeviceFromInterface(device)->useProgrammablePath_;
    }
};

} // namespace Tevra

namespace {

using Tevra::IDirect3DIndexBuffer9;
using Tevra::IDirect3DVertexBuffer9;
using Tevra::IDirect3DVertexDeclaration9;
using Tevra::TvrProgrammableDrawProbe;

// GL_TRIANGLES has the same value, which is why the instancing test expects mode 4 in the recorded
// GL call.
constexpr DWORD kTriangleList = 4;

// Returns a new program name that the caller must delete. The length passed to GL leaves out the
// terminating zero. The target is unbound again before returning, so a shader has to bind its
// program itself when a draw begins.
GLuint LoadProgram(GLenum target, const char* text)
{
    GLuint name = 0;
    GLCalls().GenProgramsARB(1, &name);
    GLCalls().BindProgramARB(target, name);
    GLCalls().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    GLCalls().BindProgramARB(target, 0);
    return name;
}

// The position moves by attribute 8 (per-instance offsets), goes through
// the matrix in constant registers 0 to 3, and the colour is attribute 3.
const char kVertexProgram[] = "!!ARBvp1.0\n"
                              "PARAM m[4] = { program.env[0..3] };\n"
                              "TEMP p;\n"
                              "ADD p.xyz, vertex.attrib[0], vertex.attrib[8];\n"
                              "MOV p.w, vertex.attrib[0].w;\n"
                              "DP4 result.position.x, m[0], p;\n"
                              "DP4 result.position.y, m[1], p;\n"
                              "DP4 result.position.z, m[2], p;\n"
                              "DP4 result.position.w, m[3], p;\n"
                              "MOV result.color, vertex.attrib[3];\n"
                              "END\n";

// Reads no vertex colour: with the green vertices used here, a blue pixel can come only from this
// program and not from interpolated colour.
const char kBlueFragmentProgram[] = "!!ARBfp1.0\n"
                                    "MOV result.color, {0, 0, 1, 1};\n"
                                    "END\n";

// The three words of a program variant key, in the order BindProgram receives them.
// KeysOfTheProgramVariants shows which device states set which bits.
struct Keys {
    uint32_t low, high, extra;
};

// A vertex shader of one fixed ARB program: position from (POSITION, 0),
// colour from (COLOR, 0), offset from (TEXCOORD, 0); it records what the
// device asks of it.
class TestVertexShader : public Tevra::TvrDirect3DVertexShader, public Tevra::IDirect3DVertexShader9 {
public:
    // Needs a current GL context, since the program is created at once. The object gets its
    // reference from the test, which calls AddRef right after new.
    explicit TestVertexShader(Tevra::TvrDirect3DDevice* device) : TvrDirect3DVertexShader(device)
    {
        program_ = LoadProgram(GL_VERTEX_PROGRAM_ARB, kVertexProgram);
    }
    // Deletes through the state cache, the same object UploadConstants binds with, so the context
    // must still exist when the last reference goes.
    ~TestVertexShader() override { GLGetStateCache()->DeleteProgram(program_); }

    // Calls through the interface and through the Tvr base must reach one reference count, so
    // these overrides forward to the base.
    ULONG AddRef() override { return TvrDirect3DVertexShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DVertexShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DVertexShader::QueryInterface(iid, out); }
    HRESULT GetDevice(Tevra::IDirect3DDevice9** device) override
    {
        return Tevra::TvrResourceGetDevice(GetShaderDevice(), device);
    }
    // There is no Direct3D byte code behind this shader to hand out, so the call fails.
    HRESULT GetFunction(void*, UINT*) override { return D3DERR_INVALIDCALL; }

    uint32_t GetFixedFunctionFlags() const override { return outputFlags; }
    // Maps a declaration element to the attribute number that kVertexProgram reads: 0, 3 or 8.
    // These numbers and the program text must change together. A result of -1 means the program
    // has no such input, and the device then skips the element.
    int GetInputRegister(uint32_t usage, uint32_t usageIndex) const override
    {
        // Usage and index are packed into one number, with the index in the low four bits: usage 3
        // with index 0 is logged as 48. Logging comes before the early return so that refused
        // elements are recorded too.
        asked.push_back(usage * 16 + usageIndex);
        if (usageIndex != 0)
            return -1;
        switch (usage) {
        case D3DDECLUSAGE_POSITION:
            return 0;
        case D3DDECLUSAGE_COLOR:
            return 3;
        case D3DDECLUSAGE_TEXCOORD:
            return 8;
        default:
            return -1;
        }
    }
    // Only logs the key and answers whether the variant is available; the GL program itself is
    // bound in UploadConstants. With refuse set, the device must go on without setting up arrays
    // or drawing.
    bool BindProgram(uint32_t low, uint32_t high, uint32_t extra) override
    {
        keys.push_back({low, high, extra});
        return !refuse;
    }
    void UploadConstants() override
    {
        ++binds;
        COpenGLStateCache* cache = GLGetStateCache();
        cache->BindProgram(GL_VERTEX_PROGRAM_ARB, program_);
        cache->SetEnable(GL_VERTEX_PROGRAM_ARB, true);
        const auto* device = GetShaderDevice();
        // Each register is four floats, so register 1 comes from floats 4 to 7 of the device's
        // array. The program takes registers 0 to 3 as matrix rows, one DP4 per output component.
        for (GLuint r = 0; r < 4; ++r)
            GLCalls().ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, r, device->GetVertexConstants() + r * 4);
    }
    // Vertex program mode has to go off here, or a later fixed-function draw would still run
    // through this program. The device calls this for a refused variant as well, when nothing was
    // enabled.
    void EndDraw() override
    {
        ++ended;
        GLGetStateCache()->SetEnable(GL_VERTEX_PROGRAM_ARB, false);
    }

    // Handed to the device by GetFixedFunctionFlags; a test sets it before drawing to claim extra
    // outputs such as the secondary colour.
    uint32_t outputFlags = 0;
    bool refuse = false;
    std::vector<Keys> keys;
    // Mutable because GetInputRegister is const but has to log its questions. It grows over all
    // draws of a test and is not cleared between them.
    mutable std::vector<uint32_t> asked;
    // Counts calls of UploadConstants, not of BindProgram, so a refused variant leaves it at 0
    // while keys still gains an entry.
    int binds = 0;
    int ended = 0;

private:
    GLuint program_ = 0;
};

// A pixel shader that paints blue.
class TestPixelShader : public Tevra::TvrDirect3DPixelShader, public Tevra::IDirect3DPixelShader9 {
public:
    explicit TestPixelShader(Tevra::TvrDirect3DDevice* device) : TvrDirect3DPixelShader(device)
    {
        program_ = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, kBlueFragmentProgram);
    }
    ~TestPixelShader() override { GLGetStateCache()->DeleteProgram(program_); }

    ULONG AddRef() override { return TvrDirect3DPixelShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DPixelShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DPixelShader::QueryInterface(iid, out); }
    HRESULT GetDevice(Tevra::IDirect3DDevice9** device) override
    {
        return Tevra::TvrResourceGetDevice(GetShaderDevice(), device);
    }
    HRESULT GetFunction(void*, UINT*) override { return D3DERR_INVALIDCALL; }

    // When true, the vertex shader's key is expected to lose its framebuffer-texture flip bits,
    // while this shader's own key keeps them.
    bool NeedsNoFramebufferTextureMask() const override { return noMask; }
    bool BindProgram(uint32_t low, uint32_t high, uint32_t extra) override
    {
        keys.push_back({low, high, extra});
        return true;
    }
    // The blue program reads no registers, so binding and enabling it is all there is to do, and
    // no constants are sent.
    void UploadConstants() override
    {
        GLGetStateCache()->BindProgram(GL_FRAGMENT_PROGRAM_ARB, program_);
        GLGetStateCache()->SetEnable(GL_FRAGMENT_PROGRAM_ARB, true);
    }
    void EndDraw() override
    {
        ++ended;
        GLGetStateCache()->SetEnable(GL_FRAGMENT_PROGRAM_ARB, false);
    }

    bool noMask = false;
    std::vector<Keys> keys;
    int ended = 0;

private:
    GLuint program_ = 0;
};

// Sixteen bytes: the position at offset 0 and the colour at offset 12. The declarations below name
// these offsets by hand, so the layout must not change without them.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};

// Colours are written as 0xAARRGGBB, the same order ExpectHalves compares in the pixels read back.
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlack = 0xFF000000u;

// The left half of the target as two triangles.
const Vertex kLeftHalf[6] = {
    {-1, -1, 0, kGreen}, {-1, 1, 0, kGreen}, {0, 1, 0, kGreen},
    {-1, -1, 0, kGreen}, {0, 1, 0, kGreen},  {0, -1, 0, kGreen},
};

// Stream 0xFF marks the end of an element list; a list without it would be read past its last
// element.
const D3DVERTEXELEMENT9 kEnd = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

// Position and colour, and a normal the program has no input for.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    kEnd,
};

// Devices drawing from client memory (false) or through buffer objects (true).
class ProgrammableDraw : public d3dtest::DeviceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The setting is written and the settings are reset before Create, so that the device
        // starts with the path this parameter asks for.
        d3dtest::SettingsStore::SetDWORD("UseVBO", GetParam() ? 1 : 0);
        Tevra::TvrResetSettingsForTesting();
        D3DPRESENT_PARAMETERS p = Windowed();
        Create(p);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        // Value 1 turns culling off, so the winding of the test triangles cannot make them vanish.
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
        // Set through a free function and not through the device, so it would outlast this test;
        // TearDown turns it off again.
        TvrHintSet(kTvrHintBGRAColourArrays, true);
        shader_ = new TestVertexShader(Tevra::TvrDeviceFromInterface(device_));
        // This reference keeps the shader alive during the test, because setting it on the device
        // does not. DestroyingTheSetShaderLeavesTheDeviceWithout relies on that.
        shader_->AddRef();
        // With the identity in registers 0 to 3, vertex positions are clip coordinates as they
        // stand: x from -1 to 0 covers the left half of the target.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(device_->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
    }
    // Unbinds first, then drops the references, and leaves the base class to the end, since the
    // shader's destructor still needs GL and the state cache. The device is tested because SetUp
    // may have failed before creating it.
    void TearDown() override
    {
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            for (UINT stream = 0; stream < 8; ++stream)
                device_->SetStreamSource(stream, nullptr, 0, 0);
            device_->SetIndices(nullptr);
            for (DWORD stage = 0; stage < 4; ++stage)
                device_->SetTexture(stage, nullptr);
        }
        // Null when SetUp stopped early or when a test has already released the shader itself.
        if (shader_)
            shader_->Release();
        for (Pellum::IUnknown* object : objects_)
            object->Release();
        TvrHintSet(kTvrHintBGRAColourArrays, false);
        DeviceTest::TearDown();
    }

    bool UseVBO() const { return GetParam(); }

    // Asks GL itself and not the state cache, so an array left on behind the cache's back is
    // noticed. If the entry point cannot be found the answer is false.
    static bool AttributeArrayEnabled(GLuint attribute)
    {
        auto getAttrib = reinterpret_cast<PFNGLGETVERTEXATTRIBIVARBPROC>(GLGetFunction("glGetVertexAttribivARB"));
        GLint on = 0;
        if (getAttrib)
            getAttrib(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        return on != 0;
    }

    // Takes over the caller's reference without adding one; TearDown releases it. The object must
    // not be null, as TearDown does not check.
    template <typename T>
    T* Keep(T* object)
    {
        objects_.push_back(object);
        return object;
    }

    IDirect3DVertexDeclaration9* Declaration(const D3DVERTEXELEMENT9* elements)
    {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can be used only in functions that
        // return void.
        EXPECT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return Keep(declaration);
    }

    // Creates a managed buffer, fills it through a lock of its whole size and keeps it until
    // TearDown. The newest buffer is therefore the last entry of objects_, which
    // ElementsThatReachPastTheirStreamDrawNothing uses.
    IDirect3DVertexBuffer9* Buffer(const void* data, UINT size)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* bytes = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, data, size);
        EXPECT_EQ(buffer->Unlock(), D3D_OK);
        return Keep(buffer);
    }

    // The left half from stream 0 with the shader and declaration set.
    void SetUpLeftHalf(const D3DVERTEXELEMENT9* elements = kElements)
    {
        // Every call makes a new declaration and a new vertex buffer, so a test may call this
        // repeatedly with different elements. A failing assertion leaves only this helper, not the
        // test that called it.
        ASSERT_EQ(device_->SetVertexDeclaration(Declaration(elements)), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(shader_), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, Buffer(kLeftHalf, sizeof(kLeftHalf)), 0, sizeof(Vertex)), D3D_OK);
    }

    // Pixels at the left and right of three rows.
    void ExpectHalves(uint32_t left, uint32_t right)
    {
        // The target is 64 pixels wide, so clip x = 0 falls at column 32. Columns 29 and 35 stay
        // about three pixels clear of that edge, so its exact rasterisation does not matter, while
        // 2 and 62 check the outer ends.
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        for (int y : {2, 31, 61}) {
            EXPECT_EQ(pixels[size_t(y) * 64 + 2], left) << y;
            EXPECT_EQ(pixels[size_t(y) * 64 + 29], left) << y;
            EXPECT_EQ(pixels[size_t(y) * 64 + 35], right) << y;
            EXPECT_EQ(pixels[size_t(y) * 64 + 62], right) << y;
        }
    }

    TestVertexShader* shader_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
};

// Each TEST_P below runs twice, and the parameter becomes the suffix of the test name,
// ClientMemory or BufferObjects.
INSTANTIATE_TEST_SUITE_P(Paths, ProgrammableDraw, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BufferObjects") : std::string("ClientMemory");
                         });

TEST_P(ProgrammableDraw, DrawPrimitiveThroughTheVertexProgram)
{
    SetUpLeftHalf();
    ASSERT_TRUE(TvrProgrammableDrawProbe::UsesProgrammablePath(device_));
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    ExpectHalves(kGreen, kBlack);
    ASSERT_EQ(shader_->keys.size(), 1u);
    // With no texture, clip plane or pixel shader set, nothing asks for a special variant and the
    // key is zero throughout.
    EXPECT_EQ(shader_->keys[0].low, 0u);
    EXPECT_EQ(shader_->keys[0].high, 0u);
    EXPECT_EQ(shader_->keys[0].extra, 0u);
    EXPECT_EQ(shader_->binds, 1);
    EXPECT_EQ(shader_->ended, 1);
    // The normal was asked for and skipped.
    EXPECT_NE(std::find(shader_->asked.begin(), shader_->asked.end(), uint32_t(D3DDECLUSAGE_NORMAL * 16)),
              shader_->asked.end());
    // The program's inputs had arrays; none is left enabled after the draw.
    {
        // A second draw is recorded because the first must have switched its arrays off: if they
        // had stayed on, there might be no enable calls to count here.
        d3dtest::GLCallRecorder recorder;
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        EXPECT_EQ(recorder.Count("EnableVertexAttribArrayARB 0"), 1);
        EXPECT_EQ(recorder.Count("EnableVertexAttribArrayARB 3"), 1);
        // Without a number the count takes in enables of any attribute. A total of 2 means
        // attributes 0 and 3 were the only ones, so the normal got no array.
        EXPECT_EQ(recorder.Count("EnableVertexAttribArrayARB"), 2);
    }
    for (GLuint attribute : {0u, 1u, 2u, 3u})
        EXPECT_FALSE(AttributeArrayEnabled(attribute)) << attribute;
}

TEST_P(ProgrammableDraw, ClientMemoryDrawsReachTheProgram)
{
    ASSERT_EQ(device_->SetVertexDeclaration(Declaration(kElements)), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(shader_), D3D_OK);
    // No stream source is set; two triangles read six vertices of 16 bytes, 96 in all, straight
    // from the caller's array.
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, kLeftHalf, sizeof(Vertex)), D3D_OK);
    ExpectHalves(kGreen, kBlack);
    EXPECT_EQ(shader_->keys.size(), 1u);
    // The temporary buffer is gone: no array may still point at it.
    EXPECT_FALSE(AttributeArrayEnabled(0));
    EXPECT_FALSE(AttributeArrayEnabled(3));
}

TEST_P(ProgrammableDraw, DrawIndexedPrimitiveUPDrawsFromClientMemory)
{
    ASSERT_EQ(device_->SetVertexDeclaration(Declaration(kElements)), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(shader_), D3D_OK);
    // Vertices 2 to 5 of a list whose first two are never named.
    const Vertex vertices[6] = {{5, 5, 0, 0}, {5, 5, 0, 0}, kLeftHalf[0], kLeftHalf[1], kLeftHalf[2], kLeftHalf[5]};
    // Indices count from the start of the vertex array, not from the minimum index 2 passed below.
    // Thus 2, 3, 4 is the first triangle of the left half, and 2, 4, 5 takes corners (-1, -1), (0,
    // 1) and (0, -1) for the second.
    const uint16_t indices[6] = {2, 3, 4, 2, 4, 5};
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 2, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                              sizeof(Vertex)),
              D3D_OK);
    // With buffer objects on as well.
    ExpectHalves(kGreen, kBlack);
    EXPECT_EQ(shader_->keys.size(), 1u);
}

TEST_P(ProgrammableDraw, DrawIndexedPrimitiveWithSixteenAndThirtyTwoBitIndices)
{
    struct Case {
        D3DFORMAT format;
        UINT size;
    } const cases[] = {{D3DFMT_INDEX16, 2}, {D3DFMT_INDEX32, 4}};
    // One leading vertex that no index names: BaseVertexIndex 1 skips it.
    Vertex vertices[5] = {{9, 9, 0, 0}, kLeftHalf[0], kLeftHalf[1], kLeftHalf[2], kLeftHalf[5]};
    // BaseVertexIndex 1 is added to each entry: 0, 2, 3 reads vertices 1, 3 and 4, which are the
    // corners (-1, -1), (0, 1) and (0, -1). Without the addition, the vertex at (9, 9) would spoil
    // both triangles.
    const uint32_t list[6] = {0, 1, 2, 0, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Clears the picture of the previous index size, which would otherwise let a draw that
        // paints nothing pass.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(Declaration(kElements)), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(shader_), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, Buffer(vertices, sizeof(vertices)), 0, sizeof(Vertex)), D3D_OK);
        IDirect3DIndexBuffer9* indices = nullptr;
        ASSERT_EQ(device_->CreateIndexBuffer(6 * c.size, 0, c.format, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
        Keep(indices);
        void* bytes = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, &bytes, 0), D3D_OK);
        for (int i = 0; i < 6; ++i) {
            if (c.size == 4)
                std::memcpy(static_cast<uint8_t*>(bytes) + i * 4, &list[i], 4);
            else {
                // Narrowed by value first; copying two bytes straight out of the 32-bit entry
                // would depend on byte order.
                const uint16_t narrow = uint16_t(list[i]);
                std::memcpy(static_cast<uint8_t*>(bytes) + i * 2, &narrow, 2);
            }
        }
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
        ASSERT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 1, 0, 4, 0, 2), D3D_OK);
        ExpectHalves(kGreen, kBlack);
    }
}

TEST_P(ProgrammableDraw, KeysOfTheProgramVariants)
{
    SetUpLeftHalf();
    Tevra::IDirect3DTexture9* flat = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat, nullptr), D3D_OK);
    Keep(flat);
    Tevra::IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    Keep(cube);
    Tevra::IDirect3DTexture9* target = nullptr;
    // Direct3D 9 allows render targets only in the default pool, unlike the two managed textures
    // above.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    Keep(target);
    ASSERT_EQ(device_->SetTexture(0, flat), D3D_OK);
    ASSERT_EQ(device_->SetTexture(2, cube), D3D_OK);
    // Bits 0 and 6 are set, but Direct3D 9 has user clip planes 0 to 5. Bit 0 shows up as bit 18
    // of the third key word, and bit 6 must leave no trace.
    ASSERT_EQ(device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x41), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    ASSERT_EQ(shader_->keys.size(), 1u);
    // The first word holds three bits per sampler: 1 for the flat texture on sampler 0, and 4 for
    // the cube map on sampler 2, shifted by 6 to 0x100. Together they make 0x101, with sampler 1
    // empty.
    EXPECT_EQ(shader_->keys[0].low, 0x101u);
    EXPECT_EQ(shader_->keys[0].high, 0u);
    EXPECT_EQ(shader_->keys[0].extra, 1u << 18);

    // A framebuffer-object texture on sampler 1 sets flip bit 1: always for
    // the pixel shader, for the vertex shader unless the pixel shader needs
    // no mask.
    ASSERT_EQ(device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, target), D3D_OK);
    auto* pixel = new TestPixelShader(Tevra::TvrDeviceFromInterface(device_));
    pixel->AddRef();
    ASSERT_EQ(device_->SetPixelShader(pixel), D3D_OK);
    for (bool noMask : {false, true}) {
        SCOPED_TRACE(noMask);
        pixel->noMask = noMask;
        // Both logs are emptied so that index 0 below is the key of this pass and not of an
        // earlier draw.
        shader_->keys.clear();
        pixel->keys.clear();
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        ASSERT_EQ(shader_->keys.size(), 1u);
        ASSERT_EQ(pixel->keys.size(), 1u);
        const uint32_t mask = noMask ? 0 : 2;
        // The render target on sampler 1 counts as a flat texture, value 1 shifted by 3, so the
        // word becomes 0x109.
        EXPECT_EQ(shader_->keys[0].low, 0x101u | (1u << 3));
        EXPECT_EQ(shader_->keys[0].extra, mask);
        EXPECT_EQ(pixel->keys[0].low, 0x101u | (1u << 3));
        EXPECT_EQ(pixel->keys[0].extra, 2u);
    }
    // One EndDraw for each of the two passes; the first draw of this test had no pixel shader set.
    EXPECT_EQ(pixel->ended, 2);
    // The pixel shader painted the left half blue.
    ExpectHalves(0xFF0000FFu, kBlack);
    Tevra::IDirect3DPixelShader9* got = nullptr;
    ASSERT_EQ(device_->GetPixelShader(&got), D3D_OK);
    // The cast picks the interface part of the object, whose address may differ from that of the
    // object itself because the class has two bases.
    EXPECT_EQ(got, static_cast<Tevra::IDirect3DPixelShader9*>(pixel));
    if (got)
        got->Release();
    ASSERT_EQ(device_->SetPixelShader(nullptr), D3D_OK);
    pixel->Release();
}

TEST_P(ProgrammableDraw, SecondaryColourSumIsOffAfterTheDraw)
{
    SetUpLeftHalf();
    // The draw with the flag comes first, so the second draw also shows that nothing of it
    // lingers. GL_COLOR_SUM left on would add a secondary colour to later fixed-function draws.
    for (uint32_t flags : {Tevra::kTvrShaderOutputSecondaryColour, 0u}) {
        SCOPED_TRACE(flags);
        shader_->outputFlags = flags;
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM));
        ExpectHalves(kGreen, kBlack);
    }
}

TEST_P(ProgrammableDraw, ARefusedVariantDrawsNothing)
{
    SetUpLeftHalf();
    shader_->refuse = true;
    {
        d3dtest::GLCallRecorder recorder;
        // A refused variant is not an error for the caller: the draw reports success and paints
        // nothing.
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0);
        EXPECT_EQ(recorder.Count("VertexAttribPointerARB"), 0);
    }
    EXPECT_EQ(shader_->binds, 0);
    // EndDraw still runs once although UploadConstants never did, so it must cope with a program
    // that was not enabled.
    EXPECT_EQ(shader_->ended, 1);
    ExpectHalves(kBlack, kBlack);
}

TEST_P(ProgrammableDraw, ConstantStreamFeedsOneValueWithRedAndBlueExchanged)
{
    // Positions from stream 0, the colour from stream 1 with stride 0.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        kEnd,
    };
    SetUpLeftHalf(elements);
    // Alpha FF, red FF, green 40, blue 20. In memory on a little-endian machine the bytes run 20
    // 40 FF FF, blue first, whereas GL wants red first; a missed exchange would swap 1.0 and
    // 32/255 below.
    const uint32_t colour = 0xFFFF4020u;
    // Stride 0 gives every vertex the same four bytes. The device feeds them as the current value
    // of attribute 3, which is what is read back after the draw.
    ASSERT_EQ(device_->SetStreamSource(1, Buffer(&colour, 4), 0, 0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    GLfloat current[4] = {};
    GLCalls().GetVertexAttribfvARB(3, GL_CURRENT_VERTEX_ATTRIB_ARB, current);
    EXPECT_FLOAT_EQ(current[0], 1.0f);
    EXPECT_FLOAT_EQ(current[1], float(0x40) / 255.0f);
    EXPECT_FLOAT_EQ(current[2], float(0x20) / 255.0f);
    EXPECT_FLOAT_EQ(current[3], 1.0f);
    ExpectHalves(colour, kBlack);
}

TEST_P(ProgrammableDraw, OneBufferOnTwoStreamsIsUnlockedForEachLock)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        kEnd,
    };
    SetUpLeftHalf(elements);
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
    // Returns the buffer with an added reference, which the Release at the end of the test gives
    // back.
    ASSERT_EQ(device_->GetStreamSource(0, &buffer, &offset, &stride), D3D_OK);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(device_->SetStreamSource(1, buffer, 0, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    ExpectHalves(kGreen, kBlack);
    auto* object = dynamic_cast<Tevra::TvrDirect3DVertexBuffer9*>(buffer);
    ASSERT_NE(object, nullptr);
    // Lock counts exist only on mapped buffer objects; with another kind of storage the cast gives
    // null and the check is passed over. The draw reads the buffer for two streams, so a single
    // unlock would leave the count at 1.
    if (auto* mapped = dynamic_cast<COpenGLMappedBuffer*>(object->GetBufferObject())) {
        EXPECT_EQ(mapped->GetLockCount(), 0u);
    }
    buffer->Release();
}

TEST_P(ProgrammableDraw, ElementsThatReachPastTheirStreamDrawNothing)
{
    // The buffer holds six vertices, 96 bytes. A colour at offset 14 ends at byte 18 of a 16-byte
    // stride. Starting at vertex 1 needs seven vertices, 112 bytes. With stride 20 the sixth
    // vertex's colour ends at 5 * 20 + 16 = 116.
    struct Case {
        const char* name;
        WORD colourOffset;
        UINT start;
        UINT stride;
    } const cases[] = {
        {"colour past the stride", 14, 0, sizeof(Vertex)},
        {"vertices past the buffer", 12, 1, sizeof(Vertex)},
        {"stride past the buffer", 12, 0, sizeof(Vertex) + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, c.colourOffset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            kEnd,
        };
        SetUpLeftHalf(elements);
        // Replaces the stream just set by SetUpLeftHalf, this time with the stride of the case;
        // the declaration stays.
        ASSERT_EQ(device_->SetStreamSource(0, Buffer(kLeftHalf, sizeof(kLeftHalf)), 0, c.stride), D3D_OK);
        d3dtest::GLCallRecorder recorder;
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, c.start, 2), D3D_OK);
        EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0);
        // The position array set up before the failing element is not left on.
        EXPECT_FALSE(AttributeArrayEnabled(0));
    }
    // Every lock of the draws was undone.
    auto* buffer = dynamic_cast<Tevra::TvrDirect3DVertexBuffer9*>(objects_.back());
    // The last object kept is the stream 0 buffer of the last case, made after the one from
    // SetUpLeftHalf.
    ASSERT_NE(buffer, nullptr);
    if (auto* mapped = dynamic_cast<COpenGLMappedBuffer*>(buffer->GetBufferObject())) {
        EXPECT_EQ(mapped->GetLockCount(), 0u);
    }
    ExpectHalves(kBlack, kBlack);
}

TEST_P(ProgrammableDraw, InstancedStreamsDrawEachInstanceAtItsOffsetThroughBufferObjects)
{
    if (!GLCapsGet(45))
        GTEST_SKIP() << "the renderer has no instanced arrays";
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
        kEnd,
    };
    SetUpLeftHalf(elements);
    // The second instance moves right by one, onto the right half.
    const float offsets[2][3] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(device_->SetStreamSource(1, Buffer(offsets, sizeof(offsets)), 0, 12), D3D_OK);
    // Bit 30 marks stream 0 as the geometry to repeat, here for 2 instances. Bit 31 on stream 1
    // marks per-instance data that moves on after every 1 instance, which becomes the divisor 1 of
    // attribute 8.
    ASSERT_EQ(device_->SetStreamSourceFreq(0, (1u << 30) | 2), D3D_OK);
    ASSERT_EQ(device_->SetStreamSourceFreq(1, (1u << 31) | 1), D3D_OK);
    {
        d3dtest::GLCallRecorder recorder;
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        // The numbers are mode, first vertex, vertex count and instance count: two triangles give
        // 6 vertices, drawn twice.
        EXPECT_EQ(recorder.Count("DrawArraysInstancedARB 4 0 6 2"), UseVBO() ? 1 : 0);
    }
    // Client-memory draws are not instanced, so stream 1 would be read per
    // vertex, past its two entries: nothing is drawn.
    EXPECT_EQ(GLGetStateCache()->GetVertexAttribDivisor(8), UseVBO() ? 1u : 0u);
    EXPECT_EQ(GLGetStateCache()->GetVertexAttribDivisor(3), 0u);
    ExpectHalves(UseVBO() ? kGreen : kBlack, UseVBO() ? kGreen : kBlack);
    // TearDown leaves stream frequencies alone, so the test puts back the plain value 1 itself.
    ASSERT_EQ(device_->SetStreamSourceFreq(0, 1), D3D_OK);
    ASSERT_EQ(device_->SetStreamSourceFreq(1, 1), D3D_OK);
}

TEST_P(ProgrammableDraw, DestroyingTheSetShaderLeavesTheDeviceWithout)
{
    SetUpLeftHalf();
    auto* pixel = new TestPixelShader(Tevra::TvrDeviceFromInterface(device_));
    pixel->AddRef();
    ASSERT_EQ(device_->SetPixelShader(pixel), D3D_OK);
    // Gives up the last reference while the shader is still set. The device must then forget it,
    // or its getters and the next draw would use a dead object.
    pixel->Release();
    shader_->Release();
    // Keeps TearDown from releasing the shader a second time.
    shader_ = nullptr;
    // A non-null start value shows that the getter really writes null and does not just leave the
    // pointer untouched.
    Tevra::IDirect3DVertexShader9* vertex = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(1);
    ASSERT_EQ(device_->GetVertexShader(&vertex), D3D_OK);
    EXPECT_EQ(vertex, nullptr);
    Tevra::IDirect3DPixelShader9* got = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(1);
    ASSERT_EQ(device_->GetPixelShader(&got), D3D_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(TvrProgrammableDrawProbe::UsesProgrammablePath(device_));
    // The draw now takes the fixed-function path.
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
}

using ShaderDevice = d3dtest::DrawTest;

TEST_F(ShaderDevice, ConstantRegistersTakeWritesInsideTheirArrays)
{
    using Setter = HRESULT (Tevra::IDirect3DDevice9::*)(UINT, const float*, UINT);
    // Member function pointers let the same cases run against both register files.
    struct Kind {
        const char* name;
        Setter set;
    } const kinds[] = {
        {"vertex", &Tevra::IDirect3DDevice9::SetVertexShaderConstantF},
        {"pixel", &Tevra::IDirect3DDevice9::SetPixelShaderConstantF},
    };
    // There are 256 registers: 252 + 4 just fits and 253 + 4 is one too many. Start 0xFFFFFFFF
    // with count 2 wraps to 1 in 32 bits, so a check on the plain sum would accept it. A count of
    // 0 succeeds and writes nothing.
    struct Case {
        UINT start, count;
        bool data;
        HRESULT result;
    } const cases[] = {
        {252, 4, true, D3D_OK},           {253, 4, true, D3DERR_INVALIDCALL}, {0, 1, false, D3DERR_INVALIDCALL},
        {0xFFFFFFFFu, 2, true, D3DERR_INVALIDCALL}, {0, 0, true, D3D_OK},
    };
    std::vector<float> data(16 * 4, 2.5f);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const Case& c : cases)
            EXPECT_EQ((device_->*kind.set)(c.start, c.data ? data.data() : nullptr, c.count), c.result)
                << c.start << "+" << c.count;
    }
    auto* device = Tevra::TvrDeviceFromInterface(device_);
    EXPECT_EQ(device->GetVertexConstantRegisters(), 256u);
    // The high-water mark is one past the last register written, 252 + 4 = 256; refused writes
    // must not push it further.
    EXPECT_EQ(device->GetVertexConstantsHighWater(), 256u);
    EXPECT_EQ(device->GetPixelConstantsHighWater(), 256u);
    EXPECT_EQ(device->GetVertexConstants()[252 * 4], 2.5f);
    EXPECT_EQ(device->GetPixelConstants()[255 * 4 + 3], 2.5f);
    // The last float of register 251 is still zero, so the write began exactly at register 252.
    EXPECT_EQ(device->GetVertexConstants()[251 * 4 + 3], 0.0f);
}

TEST_F(ShaderDevice, TheProgrammablePathNeedsAShaderAndTransformedVertices)
{
    auto* shader = new TestVertexShader(Tevra::TvrDeviceFromInterface(device_));
    shader->AddRef();
    const D3DVERTEXELEMENT9 plain[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, kEnd};
    const D3DVERTEXELEMENT9 transformed[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, kEnd};
    IDirect3DVertexDeclaration9* declarations[2] = {};
    ASSERT_EQ(device_->CreateVertexDeclaration(plain, &declarations[0]), D3D_OK);
    ASSERT_EQ(device_->CreateVertexDeclaration(transformed, &declarations[1]), D3D_OK);
    // Pre-transformed vertices rule the path out whether the FVF or the declaration says so: in
    // the XYZRHW case the plain declaration set afterwards does not bring it back. A shader with
    // neither FVF nor declaration is enough.
    struct Case {
        const char* name;
        bool shader;
        DWORD fvf;
        int declaration;   // -1 none
        bool programmable;
    } const cases[] = {
        {"no shader", false, 0x142, 0, false},
        {"shader alone", true, 0, -1, true},
        {"shader, XYZ", true, 0x142, -1, true},
        {"shader, XYZRHW", true, 0x144, 0, false},
        {"shader, plain declaration", true, 0, 0, true},
        {"shader, pre-transformed declaration", true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device state for each case: no declaration, FVF 0, no shader.
        auto* device = Tevra::TvrDeviceFromInterface(device_);
        device->ForgetVertexDeclaration(declarations[0]);
        device->ForgetVertexDeclaration(declarations[1]);
        ASSERT_EQ(device_->SetFVF(c.fvf), D3D_OK);
        if (c.declaration >= 0) {
            ASSERT_EQ(device_->SetVertexDeclaration(declarations[c.declaration]), D3D_OK);
        }
        // Set last, so the device has to weigh the shader against vertex formats that were chosen
        // before it.
        ASSERT_EQ(device_->SetVertexShader(c.shader ? shader : nullptr), D3D_OK);
        EXPECT_EQ(TvrProgrammableDrawProbe::UsesProgrammablePath(device_), c.programmable);
    }
    Tevra::IDirect3DVertexShader9* got = nullptr;
    EXPECT_EQ(device_->GetVertexShader(nullptr), D3DERR_INVALIDCALL);
    // The last case leaves the shader set even though the path is off, so the getter must still
    // return it, with a reference of its own.
    ASSERT_EQ(device_->GetVertexShader(&got), D3D_OK);
    EXPECT_EQ(got, static_cast<Tevra::IDirect3DVertexShader9*>(shader));
    if (got)
        got->Release();
    // Unset before the last reference goes; the declarations are released by hand too, as nothing
    // in this test hands them to a fixture.
    ASSERT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
    shader->Release();
    declarations[0]->Release();
    declarations[1]->Release();
}

TEST_F(ShaderDevice, ShaderCreationRefusesMissingCodeOrOutPointer)
{
    const DWORD code[2] = {0xFFFE0101u, 0x0000FFFFu};
    // Starts non-null so that the check below proves a failed creation clears the pointer.
    Tevra::IDirect3DVertexShader9* vertex = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(1);
    EXPECT_EQ(device_->CreateVertexShader(nullptr, &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex, nullptr);
    // The code array is passed only together with a null out pointer, so this refusal cannot be
    // blamed on missing code.
    EXPECT_EQ(device_->CreateVertexShader(code, nullptr), D3DERR_INVALIDCALL);
    Tevra::IDirect3DPixelShader9* pixel = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(1);
    EXPECT_EQ(device_->CreatePixelShader(nullptr, &pixel), D3DERR_INVALIDCALL);
    EXPECT_EQ(pixel, nullptr);
    EXPECT_EQ(device_->CreatePixelShader(code, nullptr), D3DERR_INVALIDCALL);
}

} // namespace
