// A particle batch and a blend-shaped skinned mesh recorded into display
// lists, run by the render core's command handlers and drawn through the
// emulated device into its 64 x 64 back buffer.

#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rymesh/rymeshitems.h"
#include "ry2api/rymesh/rypartdraw.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryspriteset.h"

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryd3dstate.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The fixture builds a 64 x 64 emulated device plus the render core's global state, and each test
// then records display lists, passes them to Execute and samples the result with Pixel. The core
// is reached through process-wide globals, so what SetUp points at fixture members has to be
// detached again in TearDown, before those members are destroyed.
class MeshEffectsDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        ry::test::EnsureMainThread();
        ry::test::ResetEmulationForTesting();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        // The display module outlives one test, so it is added only when there is no current one;
        // a second test in the same process finds the first test's module.
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(64, 64, &d3d_, &device_));
        // One section stays open, so the device's context stays current on this thread.
        RyGLContextAcquire();
        // The core finds the device through these two globals, so both are set before the format,
        // state and pool calls below, and TearDown clears both.
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = device_;
        ryDevice = device_;
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        RyStateCacheReset();
        ryStateCacheEnabled = 0;
        m_vbMaskBits = 0xFFFFFFFFu;
        RyFramePoolsInit();
        RyFramePoolsCreateDevice();
        memory_.assign(1u << 20, 0);
        // The address of cursor_ is handed over, not its value, so it has to be a member that
        // outlives SetUp. The frame memory is 1 MiB (1 << 20 bytes) and ends at data() + size().
        cursor_ = memory_.data();
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
        RyBlendShapeCacheReset();
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        // With world and view both identity, and a vertex program that applies no matrix, the
        // coordinates in the tests are clip-space positions: x = -0.5 lands at (-0.5 + 1) * 32 =
        // pixel 16.
        std::memcpy(c.world, kIdentity, sizeof kIdentity);
        std::memcpy(c.view, kIdentity, sizeof kIdentity);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The value 1 is D3DCULL_NONE, so the winding of the test quads does not decide whether
        // they show.
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        // The target is cleared to opaque black, which Pixel reports as 0; the tests take 0 to
        // mean that nothing was drawn there.
        device_->Clear(0, nullptr, 1, 0xFF000000, 1.0f, 0);
        // Programs that pass clip-space positions and vertex colours through
        // (a colour array arrives as red, green, blue, alpha).
        static const char vs[] = "!!ARBvp1.0\n# dcl_position v0\n# dcl_color v2\n"
                                 "MOV result.position, vertex.attrib[0];\nMOV result.color, vertex.attrib[2];\nEND\n";
        static const char ps[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
        // CreateVertexShader and CreatePixelShader take DWORD pointers, while a char array has no
        // such alignment by itself, hence the aligned copies. sizeof also counts the terminating
        // zero, so the text stays terminated.
        alignas(4) static char vsCode[sizeof vs], psCode[sizeof ps];
        std::memcpy(vsCode, vs, sizeof vs);
        std::memcpy(psCode, ps, sizeof ps);
        ASSERT_EQ(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(vsCode), &vertexShader_), D3D_OK);
        ASSERT_EQ(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(psCode), &pixelShader_), D3D_OK);
        device_->SetVertexShader(vertexShader_);
        device_->SetPixelShader(pixelShader_);
        // The material the lists draw under: opaque, no depth test.
        drawMaterial_ = std::make_unique<RYMTL>();
        drawMaterial_->stateA = 3u << 22;
        savedMaterial_ = ryCurrentMaterial;
        ryCurrentMaterial = drawMaterial_.get();
    }
    void TearDown() override
    {
        // The globals go back first: drawMaterial_ is freed with the fixture, and
        // ryCurrentMaterial would otherwise point at freed memory in the next test.
        ryCurrentMaterial = savedMaterial_;
        RyPartSetFacingMatrix(nullptr);
        ryFrameState.currentCamera = savedCamera_;
        // Streams, declaration and shaders are unbound before their owners let go of them, so the
        // device does not keep the test's objects bound.
        for (UINT s = 0; s < 4; ++s)
            device_->SetStreamSource(s, nullptr, 0, 0);
        device_->SetVertexDeclaration(nullptr);
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
        if (vertexShader_)
            vertexShader_->Release();
        if (pixelShader_)
            pixelShader_->Release();
        // The mesh frames end while the device and the frame memory still exist, because the
        // deferred copies they give back hold vertex buffers.
        RyMeshEndFrame();
        RyMeshEndFrame();
        RyFrameMemorySet(nullptr, nullptr);
        RyVertexFormatSweep();
        RyVertexFormatSweep();
        RyFramePoolsReleaseDevice();
        // The device is released while the context section opened in SetUp is still held;
        // RyGLContextRelease closes that section afterwards.
        if (device_)
            device_->Release();
        RyGLContextRelease();
        device_ = nullptr;
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        if (d3d_)
            d3d_->Release();
        ry::test::ResetEmulationForTesting();
        ry::test::DestroyDeviceTestWindow();
    }
    // Runs the lists with the render core's default handlers.
    void Execute(std::initializer_list<RYDLIST*> lists)
    {
        RyFramePoolsUpload(); // the frame's pool reaches the device before the lists run
        // A failed ASSERT in this helper returns from Execute only. The calling test goes on to
        // its pixel checks, with the failure already recorded.
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        for (RYDLIST* list : lists) {
            // The end command is appended here, so tests pass lists without one and pass each list
            // once. Lists run in argument order, which puts later ones on top where they overlap.
            RyDListAppend(list, RY_DL_END, 4, 0);
            RyRenderDispatchList(list->head);
        }
        ASSERT_EQ(device_->EndScene(), D3D_OK);
    }
    // Copies the back buffer into a system-memory surface and reads one texel from it. A failed
    // step leaves value at 0, the same as the black background, so an expected 0 means something
    // only beside a coloured pixel read in the same test.
    uint32_t Pixel(UINT x, UINT y)
    {
        Tevra::IDirect3DSurface9* back = nullptr;
        Tevra::IDirect3DSurface9* memory = nullptr;
        uint32_t value = 0;
        device_->GetBackBuffer(0, 0, 0, &back);
        device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr);
        if (back && memory && device_->GetRenderTargetData(back, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                // Rows are Pitch bytes apart, which need not be 64 * 4. Pixel(52, 12) reads at 12
                // * Pitch + 208.
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        if (back)
            back->Release();
        // Alpha is dropped, so opaque red 0xFFFF0000 compares as 0xFF0000.
        return value & 0xFFFFFFu;
    }

    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    RYCAMERA savedCamera_;
    std::unique_ptr<RYMTL> drawMaterial_;
    Tevra::IDirect3DVertexShader9* vertexShader_ = nullptr;
    Tevra::IDirect3DPixelShader9* pixelShader_ = nullptr;
    const RYMTL* savedMaterial_ = nullptr;
};

TEST_F(MeshEffectsDrawTest, ParticleBatchAndBlendedMeshReachTheScreen)
{
    // A particle type whose quad spans the middle half of the screen, red.
    auto def = std::make_unique<RyPartRenderDef>();
    def->uv[1] = def->uv[3] = 1.0f;
    // All keys get the same corners and colour, so the quad does not depend on which key the draw
    // uses.
    for (RyPartKey& k : def->keys) {
        const float a[4] = {-0.5f, -0.5f, 0, 0}, c[4] = {0.5f, -0.5f, 0, 0}, b[4] = {0.5f, 0.5f, 0, 0};
        const float colour[4] = {1, 0, 0, 1};
        std::memcpy(k.a, a, sizeof a);
        std::memcpy(k.c, c, sizeof c);
        std::memcpy(k.b, b, sizeof b);
        std::memcpy(k.colour, colour, sizeof colour);
    }
    auto block = std::make_unique<RyPartBlock>();
    block->tag = RY_PART_BLOCK_LAST;
    for (RyPart& p : block->particles)
        p = RyPart{{0, 0, 0.5f}, -1000.0f, {0, 0, 0}, 1.0f};
    block->particles[0] = RyPart{{0, 0, 0.5f}, 0.0f, {0, 0, 0}, 1.0f};
    auto material = std::make_unique<RYMTL>();
    RYDLISTMTL record{};
    // The particle draw records into the list of the material's record, here a local; the
    // assertion after RyPartDraw separates "nothing recorded" from "recorded but not visible".
    material->dlistRecord = &record;
    material->stateA = 6u << 24;
    RyPartSetFacingMatrix(kIdentity);
    RyPartDraw(block.get(), def.get(), material.get(), 1.0f, kIdentity, 0, 0, 0, 0, -1.0f);
    ASSERT_FALSE(record.dyn_list.IsEmpty());

    // A green quad in the lower-left corner whose blend shape moves it to the upper right.
    uint16_t p[16] = {}, c[16] = {};
    // Positions and colours sit in separate buffers because a blend replaces the whole position
    // stream, and RyBlendShapeCheck accepts only a stride of 12 there. The colour stream is shared
    // with the blended copy.
    p[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    c[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0);
    RyVertexBuffer positions, colours;
    ASSERT_TRUE(RyVertexBufferCreate(&positions, RYVB_STATIC, 6, p));
    ASSERT_TRUE(RyVertexBufferCreate(&colours, RYVB_STATIC, 6, c));
    // Two triangles covering clip -1 to -0.75 on both axes, which is x 0-8 and y 56-64 on screen;
    // Pixel(4, 60) below samples inside that square.
    const float quad[6][3] = {{-1, -1, 0.5f}, {-1, -0.75f, 0.5f}, {-0.75f, -1, 0.5f},
                              {-1, -0.75f, 0.5f}, {-0.75f, -0.75f, 0.5f}, {-0.75f, -1, 0.5f}};
    uint8_t* at = RyVertexBufferLock(&positions);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, quad, sizeof quad);
    RyVertexBufferUnlock(&positions);
    at = RyVertexBufferLock(&colours);
    ASSERT_NE(at, nullptr);
    for (int v = 0; v < 6; ++v) {
        const uint32_t green = 0xFF00FF00u;
        std::memcpy(at + 4 * v, &green, 4);
    }
    RyVertexBufferUnlock(&colours);
    RyRenderMesh mesh;
    RyRenderMeshConstruct(&mesh, &ryMeshNeverFreedArena, 0, 2, 0);
    RyRenderMeshAddStream(&mesh, &positions);
    RyRenderMeshAddStream(&mesh, &colours);
    RyRenderMeshUpdateVertexFormat(&mesh);
    // Three floats for each of the 6 vertices. Adding 1.5 to x and y moves -1 to 0.5 and -0.75 to
    // 0.75, while z keeps its zero delta.
    std::vector<float> delta(18);
    for (int v = 0; v < 6; ++v)
        delta[3 * v] = delta[3 * v + 1] = 1.5f;
    // Zeroed flags choose the dense three-float path, a zero word picks weight 0 and a null next
    // ends the chain. The item count is in vectors, so 6 rather than 18.
    RyBlendShape shape{};
    shape.items.data = delta.data();
    shape.items.count = 6;
    mesh.blendShapes = &shape;
    // These words follow the RyBlendWeightSet layout: the unread word, the count, then the float's
    // bits.
    const uint32_t weightSet[3] = {0, 1, 0x3F800000u}; // one weight of 1.0
    const float joint[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const RyDListCmd item{179, 3, 0, 0, RyDListOperand(&mesh)};
    RYDLIST skinned;
    RyDListAddSkinnedMesh(&item, &skinned, kIdentity, joint, reinterpret_cast<const float*>(weightSet), nullptr,
                          nullptr);

    Execute({&record.dyn_list, &skinned});
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u); // the particle
    // This point lies outside both quads: the particle covers 16-48 and the blended mesh starts at
    // x 48.
    EXPECT_EQ(Pixel(4, 4), 0u);
    // Screen rows run downwards: clip (0.5 .. 0.75, 0.5 .. 0.75) is x 48-56, y 8-16.
    EXPECT_EQ(Pixel(52, 12), 0x00FF00u); // the blended mesh
    EXPECT_EQ(Pixel(4, 60), 0u);         // not where the source's positions are

    // The blended copy holds a reference to the shared colour buffer, so the frames end before the
    // mesh and its buffers are torn down. The shape is a local the mesh does not own and is
    // detached first.
    RyMeshEndFrame();
    RyMeshEndFrame();
    mesh.blendShapes = nullptr;
    RyRenderMeshDestroy(&mesh);
    RyVertexBufferReleaseStorage(&positions);
    RyVertexBufferReleaseStorage(&colours);
}

TEST_F(MeshEffectsDrawTest, SpriteQuadsReachTheScreen)
{
    // One blue sprite at the origin of half-extent 0.25 facing the identity camera.
    std::vector<RySprite> sprites{{{0, 0, 0.5f}, 0.25f, 0.25f, 0xFF0000FFu}};
    RySpriteSet set{};
    set.sprites.data = sprites.data();
    set.sprites.count = 1;
    const RyDListCmd item{181, 3, 0, 0, RyDListOperand(&set)};
    RYDLIST list;
    RyDListAddFaceOnItem(&item, &list, kIdentity, nullptr, 1.0f);
    Execute({&list});
    EXPECT_EQ(Pixel(32, 32), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 32), 0u);
}

} // namespace
