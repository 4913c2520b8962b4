// End to end on Mesa: a floor drawn by vertex and pixel programs, the way the
// mesh draw declares and binds them while the engine has its shader manager, then the view's post passes without
// enhanced graphics (the stencil shadow of a volume over the floor's left
// half, and the forward light pass), read back from the back buffer; and the
// same again as the next frame would draw it.

#include "ry2api/ry3d/ryrendercontext_gen.h"

#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrFixedFunctionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using ry::test::DeviceCreateTest;

constexpr uint32_t kProgramRed = 0xFF0000u;
constexpr uint32_t kVertexGreen = 0xFF00FF00u;
constexpr int kColourRegister = 90; // clear of the camera's and the world's registers

// The floor's colour comes from a constant through its programs; its
// vertices carry another colour, which only a draw without them shows. Its
// depth is placed as the engine's compiled programs place it: Direct3D's
// depth range on OpenGL's, z' = 2z - w.
const char kFloorVertexProgram[] = "!!ARBvp1.0\n"
                                   "PARAM c[91] = { program.local[0..90] };\n"
                                   "PARAM two = { 2, 2, 2, 2 };\n"
                                   "TEMP p;\n"
                                   "MOV p, vertex.position;\n"
                                   "MAD p.z, p.z, two.x, -p.w;\n"
                                   "MOV result.position, p;\n"
                                   "MOV result.color, c[90];\n"
                                   "END\n";
const char kFloorPixelProgram[] = "!!ARBfp1.0\n"
                                  "MOV result.color, fragment.color;\n"
                                  "END\n";

struct FloorVertex {
    float x, y, z;
    uint32_t colour;
};

// The whole screen at clip depth 0.5.
const FloorVertex kFloor[6] = {{-1, -1, 0.5f, kVertexGreen}, {-1, 1, 0.5f, kVertexGreen}, {1, 1, 0.5f, kVertexGreen},
                               {-1, -1, 0.5f, kVertexGreen}, {1, 1, 0.5f, kVertexGreen}, {1, -1, 0.5f, kVertexGreen}};

// The screen's top right quarter, nearer than the floor.
const FloorVertex kCorner[6] = {{0.5f, 0.5f, 0.4f, kVertexGreen}, {0.5f, 1, 0.4f, kVertexGreen},
                                {1, 1, 0.4f, kVertexGreen},       {0.5f, 0.5f, 0.4f, kVertexGreen},
                                {1, 1, 0.4f, kVertexGreen},       {1, 0.5f, 0.4f, kVertexGreen}};

// A closed box over the screen's left half but a quarter of it at the
// edges (pixels 8 to 31 across, 8 to 55 down), from clip depth 0.25 to
// 0.75, around the floor: its near face turned to the eye, its far face
// away (its other faces are edge-on and draw nothing). The context's view
// projection is the identity, so these are clip-space points.
void LeftHalfVolume(int32_t, RyShadowVolumes* v)
{
    const float near = 0.25f, far = 0.75f;
    const float corners[4][2] = {{-0.75f, -0.75f}, {-0.75f, 0.75f}, {0, 0.75f}, {0, -0.75f}};
    const int front[6] = {0, 1, 2, 0, 2, 3}, back[6] = {0, 2, 1, 0, 3, 2};
    uint32_t n = 0;
    for (int i : front) {
        v->vertices[n * 3] = corners[i][0], v->vertices[n * 3 + 1] = corners[i][1], v->vertices[n * 3 + 2] = near;
        ++n;
    }
    for (int i : back) {
        v->vertices[n * 3] = corners[i][0], v->vertices[n * 3 + 1] = corners[i][1], v->vertices[n * 3 + 2] = far;
        ++n;
    }
    v->vertexCount = n;
}

class StencilShadowFrame : public DeviceCreateTest {
protected:
    void TearDown() override
    {
        ryShadowVolumeBuilder = RyShadowCastersExtrude;
        ryRenderContexts[0] = RyRenderContext{};
        {
            RyGLContextSection section;
            if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device) {
                device->SetVertexShader(nullptr);
                device->SetPixelShader(nullptr);
                device->SetStreamSource(0, nullptr, 0, 0);
            }
            for (Pellum::IUnknown* object : objects_)
                object->Release();
        }
        objects_.clear();
        RyStateCacheReset();
        DeviceCreateTest::TearDown();
    }
    template <typename T> T* Keep(T* object)
    {
        if (object)
            objects_.push_back(dynamic_cast<Pellum::IUnknown*>(object));
        return object;
    }
    // The back buffer as 0xRRGGBB words, row by row.
    static std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> out;
        Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
        Tevra::IDirect3DSurface9* back = nullptr;
        if (device->GetBackBuffer(0, 0, 0, &back) != D3D_OK || !back)
            return out;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        Tevra::IDirect3DSurface9* memory = nullptr;
        D3DLOCKED_RECT locked{};
        if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                                nullptr) == D3D_OK &&
            device->GetRenderTargetData(back, memory) == D3D_OK && memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x) {
                    uint32_t p = 0;
                    std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + 4 * x, 4);
                    out.push_back(p & 0xFFFFFFu);
                }
            memory->UnlockRect();
        }
        if (memory)
            memory->Release();
        back->Release();
        return out;
    }

    std::vector<Pellum::IUnknown*> objects_;
};

TEST_F(StencilShadowFrame, AProgramDrawnFloorKeepsItsProgramsAfterTheShadowPassWhichShadesOnlyUnderTheVolume)
{
    ASSERT_TRUE(Create());
    // The device has the volumes' buffer from its creation on.
    ASSERT_NE(ryDisplayDevice.shadowVolumeBuffer, nullptr);
    RyGLContextSection section;
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    RyRenderTargetsBindDefault(&ryDeviceRecord);
    RyRenderStateDefaults();
    RyStateCacheReset();

    RyShaderPair programs{};
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(kFloorVertexProgram), &programs.vertexShader),
              D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(kFloorPixelProgram), &programs.pixelShader),
              D3D_OK);
    Keep(programs.vertexShader);
    Keep(programs.pixelShader);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Keep(declaration);
    // The floor's vertices, then the corner's, in a buffer of their own.
    Tevra::IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof kFloor + sizeof kCorner, 0, 0, 1 /* MANAGED */, &vertices, nullptr),
              D3D_OK);
    Keep(vertices);
    void* at = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &at, 0), D3D_OK);
    std::memcpy(at, kFloor, sizeof kFloor);
    std::memcpy(static_cast<uint8_t*>(at) + sizeof kFloor, kCorner, sizeof kCorner);
    vertices->Unlock();
    // Drawn as a mesh is: its programs, its declaration and its stream.
    auto draw = [&](const float colour[4], uint32_t first) {
        RySetShaderPair(&programs);
        RySetVertexDeclaration(declaration);
        RySetStreamSource(0, vertices, 0, sizeof(FloorVertex));
        device->SetVertexShaderConstantF(kColourRegister, colour, 1);
        return device->DrawPrimitive(4 /* TRIANGLELIST */, first, 2);
    };

    // The materials draw by their programs: the engine has its shader manager.
    RyShaderManagerPC manager;
    RyShaderManagerPC* const savedManager = ryShaderManager;
    ryShaderManager = &manager;
    struct PutBack {
        RyShaderManagerPC* manager;
        ~PutBack() { ryShaderManager = manager; }
    } putBack{savedManager};

    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.casterCount = 1;
    context.postPassStencilShadows = 1;
    for (int i = 0; i < 4; ++i)
        context.viewProjection[i * 5] = 1.0f;
    ryShadowVolumeBuilder = LeftHalfVolume;
    RyEngineSettings.useHires = 0;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 1;
    RyEngineSettings.dynamicLightQuality = 1; // the forward light pass, with no lights to draw
    ryAmbientLevel = 1.0f;

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        device->Clear(0, nullptr, 1 | 2 | 4, 0xFF000000u, 1.0f, 0);
        // The floor with its depth states, through the state cache.
        const float red[4] = {1, 0, 0, 1};
        for (const auto& s : std::initializer_list<std::pair<DWORD, DWORD>>{{D3DRS_ZENABLE, 1},
                                                                            {D3DRS_ZWRITEENABLE, 1},
                                                                            {D3DRS_ZFUNC, 4},
                                                                            {D3DRS_CULLMODE, 1},
                                                                            {D3DRS_STENCILENABLE, 0},
                                                                            {D3DRS_ALPHABLENDENABLE, 0},
                                                                            {D3DRS_COLORWRITEENABLE, 15}})
            RySetRenderState(s.first, s.second);
        ASSERT_EQ(draw(red, 0), D3D_OK);

        EXPECT_EQ(RyViewPostPasses(&context, 0, 1, 0), 1);
        // A layer after the passes draws by its programs too: a blue square
        // in front of the floor's top right quarter.
        const float blue[4] = {0, 0, 1, 1};
        ASSERT_EQ(draw(blue, 6), D3D_OK);

        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        // 40 % towards black under the volume, the programs' colours elsewhere.
        const uint32_t shaded = uint32_t(0xFF * 6 / 10) << 16;
        // Pixels on an edge may go either way.
        auto edge = [](int v, std::initializer_list<int> at) {
            for (int e : at)
                if (v == e - 1 || v == e)
                    return true;
            return false;
        };
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (edge(x, {8, 32, 48}) || edge(y, {8, 16, 56}))
                    continue;
                const bool under = x >= 8 && x < 32 && y >= 8 && y < 56;
                const uint32_t want = under ? shaded : x >= 48 && y < 16 ? 0x0000FFu : kProgramRed;
                const uint32_t got = pixels[size_t(y) * 64 + size_t(x)];
                if (!d3dtest::ColourNear(got, want) && wrong++ < 4)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
