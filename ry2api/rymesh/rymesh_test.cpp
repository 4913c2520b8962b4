/*
 * Tests mesh storage, vertex formats and drawing at three depths: with no device, where counters
 * and system memory are read; on a recording device; and on the emulated device, where pixels are
 * read back. Meshes built by hand for a draw take one path: create a buffer, add it as a stream,
 * update the vertex format, then draw, with the frame pool uploaded first when pixels are to be
 * read from a pooled mesh. The format cache, frame pools, binding cache and current material are
 * process-wide, so tests reset what they use and drop pointers to their locals before returning.
 */
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"

#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include "host/gl/GLContext.h"
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Layout builder: (slot, type) pairs, packed.
std::vector<uint16_t> Desc(std::initializer_list<std::pair<uint32_t, uint32_t>> slots)
{
    // A layout has 16 slots and a zero entry means the slot is absent. The offsets are passed as 0
    // because RyVertexDescPack works them out afterwards from the types present.
    std::vector<uint16_t> d(16, 0);
    for (auto [slot, type] : slots)
        d[slot] = RyVertexDescEntry(type, 0);
    RyVertexDescPack(d.data());
    return d;
}

// Runs the format cache without a device, looking at keys, reference counts and limits. The cache
// is emptied on both sides of a test, since entries left behind would count towards its limit of
// 256.
class MeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyVertexFormatCacheReset();
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
    }
    void TearDown() override { RyVertexFormatCacheReset(); }
};

TEST_F(MeshCacheTest, EqualLayoutsShareAnEntryAndStreamOrderMatters)
{
    const auto a = Desc({{RYMESH_POSITION, 3}, {RYMESH_UV0, 2}});
    const auto b = Desc({{RYMESH_COLOUR, 9}});
    const uint16_t* ab[2] = {a.data(), b.data()};
    const uint16_t* ba[2] = {b.data(), a.data()};
    // The same list asked for twice gives one entry with two references; the same streams in the
    // other order give a second entry.
    RyMeshVertexFormat* f1 = RyVertexFormatAcquire(ab, 2);
    RyMeshVertexFormat* f2 = RyVertexFormatAcquire(ab, 2);
    RyMeshVertexFormat* f3 = RyVertexFormatAcquire(ba, 2);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(f1->m_refCount, 2);
    EXPECT_NE(f3, f1);
    EXPECT_NE(f3->key, f1->key);
    // The key: sum of (s + 1) x djb2 of each stream's bytes.
    EXPECT_EQ(f1->key, RyVertexDescHash(a.data()) + 2 * RyVertexDescHash(b.data()));
}

TEST_F(MeshCacheTest, ReleasedEntryIsRevivedBeforeTwoSweepsAndFreedAfter)
{
    const auto a = Desc({{RYMESH_POSITION, 3}});
    const uint16_t* list[1] = {a.data()};
    RyMeshVertexFormat* f = RyVertexFormatAcquire(list, 1);
    // Dropping the last reference does not free the entry. It stays findable at count 0, so a
    // layout that is needed again shortly afterwards costs no rebuild.
    RyVertexFormatRelease(f);
    EXPECT_EQ(f->m_refCount, 0);
    RyVertexFormatSweep();
    EXPECT_EQ(RyVertexFormatAcquire(list, 1), f);
    EXPECT_EQ(f->m_refCount, 1);
    RyVertexFormatRelease(f);
    // The entry was already swept once before it was revived. That sweep must not count any more:
    // after the new release it again takes two sweeps, so this first one leaves the count at 0.
    RyVertexFormatSweep();
    EXPECT_EQ(f->m_refCount, 0);
    RyVertexFormatSweep();
    // A count of -1 marks an entry that has been freed, as opposed to 0 for one that is merely
    // unused.
    EXPECT_EQ(f->m_refCount, -1);
}

TEST_F(MeshCacheTest, FullCacheAndOversizedLayoutsGiveNoFormat)
{
    std::vector<std::vector<uint16_t>> descs;
    // Builds 257 layouts that all differ: slot 1 cycles through four types while slot 5's offset
    // rises every fourth time. Layout 0 has type 1 and offset 16, layout 255 has type 4 and offset
    // 79, layout 256 has type 1 and offset 80; the offsets stay well below the mask of 0xFF.
    for (uint32_t i = 0; i < 257; ++i) {
        std::vector<uint16_t> d(16, 0);
        d[0] = RyVertexDescEntry(3, 0);
        d[1] = RyVertexDescEntry(1 + i % 4, 12);
        d[5] = RyVertexDescEntry(2, uint32_t(16 + i / 4) & 0xFF);
        descs.push_back(d);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t* list[1] = {descs[i].data()};
        ASSERT_NE(RyVertexFormatAcquire(list, 1), nullptr) << i;
    }
    // The 256 entries are still referenced, so none can be given up for this one and the caller
    // gets null.
    const uint16_t* last[1] = {descs[256].data()};
    EXPECT_EQ(RyVertexFormatAcquire(last, 1), nullptr);

    // Empties the cache first, so that the next null can only come from the size of the layout and
    // not from a full table.
    RyVertexFormatCacheReset();
    std::vector<uint16_t> full(16, 0);
    for (uint32_t s = 0; s < 16; ++s)
        full[s] = RyVertexDescEntry(1, 0);
    RyVertexDescPack(full.data());
    // Of 16 filled slots two give no declaration element, which leaves 14 for each stream and 28
    // for both.
    const uint16_t* two[2] = {full.data(), full.data()}; // 28 elements: more than a declaration holds
    EXPECT_EQ(RyVertexFormatAcquire(two, 2), nullptr);
}

TEST_F(MeshCacheTest, DeclarationElementsFollowTheSlotTable)
{
    // Four slots are filled here, but slots 6 and 8 have no element assigned, so the position and
    // the second texture coordinates remain.
    const auto withUnassigned = Desc({{RYMESH_POSITION, 3}, {6, 2}, {8, 2}, {RYMESH_UV1, 2}});
    const auto second = Desc({{RYMESH_POSITION, 3}, {RYMESH_NORMAL, 3}});
    const uint16_t* list[2] = {withUnassigned.data(), second.data()};
    EXPECT_EQ(RyVertexFormatElementCount(list, 1, 0xFFFFFFFFu), 2u); // slots 6 and 8 yield nothing
    // The mask is tested per slot and applies to each stream in turn: both positions pass, while
    // the normal and the texture coordinates are dropped.
    EXPECT_EQ(RyVertexFormatElementCount(list, 2, 0x4001), 2u);      // one position per stream
    EXPECT_EQ(RyVertexFormatElementCount(list, 2, 0xFFFFFFFFu), 4u);
}

// Starts each test with fresh pools in system memory and an empty registry. The registry stores
// bare addresses of buffer records, so entries from an earlier test could point to records that no
// longer exist.
class FramePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryDevice = nullptr;
        RyFramePoolsInit();
        std::memset(ryDynamicBufferRegistry, 0, sizeof ryDynamicBufferRegistry);
    }
};

TEST_F(FramePoolTest, GrowthStepsKeepTheOldContents)
{
    RyDynamicVertexBuffer& pool = ryDynamicVertexBuffer;
    EXPECT_EQ(pool.capacity, 3145728u);
    pool.base[10] = 0x5A;
    // Leaves 4 bytes free, so a request for 10 cannot fit and has to grow the pool.
    pool.used = pool.capacity - 4;
    // The result is the offset at which the request starts, that is the fill level before the
    // call: 3145728 - 4. Growing must not move it.
    EXPECT_EQ(RyFramePoolReserve(&pool, 10), 3145724u);
    EXPECT_EQ(pool.capacity, 3145728u + 262144u);
    EXPECT_EQ(pool.base[10], 0x5A);
    EXPECT_EQ(pool.reallocated, 1);
    const uint32_t before = pool.capacity;
    pool.used = before;
    RyFramePoolReserve(&pool, 300 * 1024);
    // A request of 300 KB is larger than the 256 KB step and grows the pool by 300 + 256 = 556 KB;
    // the request for 10 bytes above grew it by a single step. The marker at byte 10 shows that
    // both reallocations carried the old contents over.
    EXPECT_EQ(pool.capacity, before + 556u * 1024u);
    EXPECT_EQ(pool.base[10], 0x5A);
}

TEST_F(FramePoolTest, StorageKindsAndTheRegistry)
{
    // An odd fill level shows the alignment: 13 is rounded up to 16 before the buffer gets its
    // offset.
    ryDynamicVertexBuffer.used = 13;
    RyVertexBufferData pooled;
    RyVertexBufferInitData(&pooled, 10, 28, RYVB_FRAME_POOL | RYVB_NO_RESERVE);
    EXPECT_EQ(pooled.offset, 16u);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 16u); // aligned, nothing reserved
    RyVertexBufferData reserved;
    RyVertexBufferInitData(&reserved, 10, 28, RYVB_FRAME_POOL);
    // Without the no-reserve flag the same buffer also takes its space, 10 vertices of 28 bytes.
    EXPECT_EQ(ryDynamicVertexBuffer.used, 16u + 280u);

    // One more than the registry holds. The 32nd buffer gets the last place; the 33rd is still
    // initialised but is not listed, and nothing is written past the end.
    std::vector<RyVertexBufferData> dynamic(33);
    for (RyVertexBufferData& d : dynamic)
        RyVertexBufferInitData(&d, 4, 16, RYVB_DYNAMIC);
    EXPECT_EQ(ryDynamicBufferRegistry[31], &dynamic[31]);
    for (RyVertexBufferData* r : ryDynamicBufferRegistry)
        EXPECT_NE(r, &dynamic[32]);
    // The registered records live in a local vector, so their addresses are removed before it goes
    // out of scope.
    std::memset(ryDynamicBufferRegistry, 0, sizeof ryDynamicBufferRegistry);
}

TEST_F(FramePoolTest, UploadWithNothingWrittenResetsBothCounts)
{
    // The two fill levels differ on purpose: the index pool has to be reset even when no vertex
    // was written, or the next frame would begin at byte 12.
    ryDynamicVertexBuffer.used = 0;
    ryDynamicIndexBuffer.used = 12;
    RyFramePoolsUpload();
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u);
    EXPECT_EQ(ryDynamicIndexBuffer.used, 0u);
}

TEST(GridWriters, ScreenMeshesAndResize)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    RyFramePoolsInit();
    // System-memory copies stand in for device storage here: the writers address them the same way.
    RyRenderMesh* grid = RyMeshCreateScreenGrid();
    ASSERT_NE(grid, nullptr);
    // 16 x 16 quads with 6 vertices each make 1536.
    EXPECT_EQ(grid->vertexCount, 1536u);
    RyVertexBuffer* vb = grid->buffers[0].buffer;
    EXPECT_EQ(vb->stride, 28u);
    RyRenderMeshDestroy(grid);

    // Rebuild in system memory to read the vertices back.
    RyRenderMesh mesh;
    // This copy stores its texture coordinates as four full floats starting at byte 20, so its
    // stride is 36 and not the 28 of the grid above.
    RyRenderMeshConstruct(&mesh, &ryMeshDefaultArena, 0, 1, 0);
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(3, 0);
    desc[RYMESH_NORMAL] = RyVertexDescEntry(8, 12);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(9, 16);
    desc[RYMESH_UV0] = RyVertexDescEntry(4, 20);
    auto* sys = static_cast<RyVertexBuffer*>(RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
    ASSERT_TRUE(RyVertexBufferCreate(sys, RYVB_SYSTEM, 1536, desc));
    RyRenderMeshAddStream(&mesh, sys);
    // The writer finds its target through the global, so the copy takes the grid's place until the
    // vertices have been read. The old pointer is put back before the copy is destroyed.
    RyRenderMesh* saved = ryJitterGrid;
    ryJitterGrid = &mesh;
    RyMeshWriteJitterGrid();
    std::vector<uint8_t> first(sys->block.system, sys->block.system + 1536 * 36);
    const uint32_t randBefore = 0;
    (void)randBefore;
    // Written a second time and compared byte for byte: the jitter of the inner points must
    // repeat, so that writing the grid again does not change it.
    RyMeshWriteJitterGrid();
    EXPECT_EQ(std::memcmp(first.data(), sys->block.system, first.size()), 0);
    // Returns seven floats: the position, then the four texture values. Bytes 12 to 19 hold the
    // normal and the colour and are skipped; they are checked separately below.
    auto vertex = [&](uint32_t v) {
        float f[9];
        std::memcpy(f, sys->block.system + v * 36, 12);
        std::memcpy(f + 3, sys->block.system + v * 36 + 20, 16);
        return std::vector<float>(f, f + 7);
    };
    // First quad: A, B, C, B, D, C, with the border points unjittered.
    const std::vector<float> A = vertex(0), B = vertex(1), C = vertex(2), D = vertex(4);
    // Neighbouring points are 2 / 16 = 0.125 apart in position and 1 / 16 = 0.0625 in texture
    // space. The second texture coordinate runs against y: at the bottom, y = -1, it is 1, and one
    // row up it is 0.9375.
    EXPECT_EQ(A, (std::vector<float>{-1, -1, 0.01f, 0, 1, 0, 0}));
    EXPECT_EQ(B, (std::vector<float>{-1, -0.875f, 0.01f, 0, 0.9375f, 0, 0}));
    EXPECT_EQ(C, (std::vector<float>{-0.875f, -1, 0.01f, 0.0625f, 1, 0, 0}));
    EXPECT_EQ(vertex(3), B);
    EXPECT_EQ(vertex(5), C);
    // The jitter of an inner point lies from -1 up to, but not including, 1. Points on the border
    // keep 0, as A, B and C show.
    EXPECT_NE(D[5], 0.0f); // point (1, 1) is interior
    EXPECT_LT(D[5], 1.0f);
    EXPECT_GE(D[5], -1.0f);
    uint32_t colour, normal;
    std::memcpy(&colour, sys->block.system + 16, 4);
    std::memcpy(&normal, sys->block.system + 12, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(normal, 0xFF000000u);
    ryJitterGrid = saved;
    RyRenderMeshDestroy(&mesh);

    RyD3D.caps.TextureCaps = 0;
    RyPostTargetsResize(1280, 720);
    EXPECT_EQ(ryReducedTargetWidth, 512);
    EXPECT_EQ(ryReducedTargetHeight, 512);
    // Bit value 2 is Direct3D's capability for textures limited to powers of two. With it set, 300
    // x 200 is rounded down side by side to 256 x 128.
    RyD3D.caps.TextureCaps = 0x2;
    RyPostTargetsResize(300, 200);
    EXPECT_EQ(ryReducedTargetWidth, 256);
    EXPECT_EQ(ryReducedTargetHeight, 128);
    // The capabilities are global, so the bit is cleared again for the tests that follow.
    RyD3D.caps.TextureCaps = 0;
}

TEST(MeshLifetime, SharedBufferAndDeferredDeletion)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    const auto d = Desc({{RYMESH_POSITION, 3}});
    auto* vb = static_cast<RyVertexBuffer*>(RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
    ASSERT_TRUE(RyVertexBufferCreate(vb, RYVB_SYSTEM, 3, d.data()));
    RyRenderMesh m1, m2;
    RyRenderMeshConstruct(&m1, &ryMeshNeverFreedArena, 0, 1, 0);
    RyRenderMeshConstruct(&m2, &ryMeshNeverFreedArena, 0, 1, 0);
    RyRenderMeshAddStream(&m1, vb);
    RyRenderMeshAddStream(&m2, vb);
    // Each mesh holds a reference of its own to the shared buffer.
    EXPECT_EQ(vb->refCount, 2);
    // Destroying the first mesh must leave the storage alone, since the second still draws from
    // it; the vertex count and the memory are checked for that reason.
    RyRenderMeshDestroy(&m1);
    EXPECT_EQ(vb->vertexCount, 3u);
    EXPECT_NE(vb->block.system, nullptr);
    // The last reference releases the storage. The record itself remains readable afterwards
    // because these meshes use the arena that does not free, which is why the test frees it by
    // hand further down.
    RyRenderMeshDestroy(&m2);
    EXPECT_EQ(vb->vertexCount, 0u);
    EXPECT_EQ(vb->block.system, nullptr);
    RyRenderMeshDestroy(nullptr);
    RyMemFree(0, vb);

    // Pushed in frame N: intact through frame N + 1's end-of-frame pass? No: gone after it.
    RyFramePoolsInit();
    // The mesh and its buffer record both come from the arena the mesh is constructed with, as the
    // end of a later frame disposes of them without help from the test.
    auto* mesh = static_cast<RyRenderMesh*>(RyMemArenaAlloc(&ryMeshTransientArena, sizeof(RyRenderMesh), 16, ""));
    RyRenderMeshConstruct(mesh, &ryMeshTransientArena, 0, 1, 0);
    auto* pooled = static_cast<RyVertexBuffer*>(RyMemArenaAlloc(&ryMeshTransientArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
    ASSERT_TRUE(RyVertexBufferCreate(pooled, RYVB_FRAME_POOL, 3, d.data()));
    RyRenderMeshAddStream(mesh, pooled);
    RyRenderMeshUpdateVertexFormat(mesh);
    RyRenderMeshPushFrame(mesh);
    RyMeshEndFrame(); // end of frame N
    EXPECT_EQ(mesh->bufferCount, 1u);
    // Ending a frame swaps the two lists, so the mesh pushed in the frame just ended is now in the
    // one that is not current.
    EXPECT_EQ(ryFramePrimMeshes[1 - ryFramePrimMeshIndex], mesh);
    RyMeshEndFrame(); // end of frame N + 1
    // The mesh has been destroyed by now, so the list heads are examined and the mesh itself is
    // not touched.
    EXPECT_EQ(ryFramePrimMeshes[0], nullptr);
    EXPECT_EQ(ryFramePrimMeshes[1], nullptr);
}

TEST(BlendModes, StatesThroughTheCache)
{
    ryDevice = nullptr;
    ryStateCacheEnabled = 1;
    RyStateCacheReset();
    // These are Direct3D's state numbers: 19 is the source blend, 27 turns blending on and 171 is
    // the blend operation. The cache stores states compactly, so each number is first turned into
    // its slot.
    const int src = RyRenderStateSlot(19), blend = RyRenderStateSlot(27), op = RyRenderStateSlot(171);
    ASSERT_GE(src, 0);
    ryCurrentPassKind = 5;
    // Blend mode 2 depends on the pass: in pass kind 5 its source factor is 1, zero. The mode
    // number alone is then compared, so asking for mode 2 again in pass 0 sends nothing and the
    // factor stays.
    RySetBlendMode(2, 0);
    EXPECT_EQ(ryDeviceCache.renderStates[src], 1u); // ZERO in the shadow pass
    ryCurrentPassKind = 0;
    RySetBlendMode(2, 0);
    EXPECT_EQ(ryDeviceCache.renderStates[src], 1u); // cached mode 2: nothing resent
    RySetBlendMode(3, 0);
    // Operation 3 is reverse subtract, destination minus source, and factor 5 is the source's
    // alpha.
    EXPECT_EQ(ryDeviceCache.renderStates[op], 3u);
    EXPECT_EQ(ryDeviceCache.renderStates[src], 5u);
    RySetBlendMode(4, 0);
    EXPECT_EQ(ryBlendPresetId, 4);
    // Changing the cached value by hand makes a skipped call visible: if mode 4 were sent a second
    // time, this slot would no longer be 0.
    ryDeviceCache.renderStates[blend] = 0;
    RySetBlendMode(4, 0);
    EXPECT_EQ(ryDeviceCache.renderStates[blend], 0u);
    EXPECT_EQ(ryBlendPresetId, 4);

    RYMTL material{};
    material.stateB = 64;
    ryCurrentMaterial = &material;
    const float white[4] = {1, 1, 1, 1};
    // A half-transparent draw blends source alpha (5) against its inverse (6) and stops writing
    // depth, so that what lies behind it is not hidden from later draws.
    RySetDrawAlphaState(0.5f, white);
    EXPECT_EQ(ryDeviceCache.renderStates[RyRenderStateSlot(14)], 0u); // depth writes off
    EXPECT_EQ(ryDeviceCache.renderStates[blend], 1u);                 // blend mode 1
    EXPECT_EQ(ryDeviceCache.renderStates[src], 5u);
    EXPECT_EQ(ryDeviceCache.renderStates[RyRenderStateSlot(20)], 6u);
    EXPECT_EQ(ryMeshDrawValues.constantAlpha, 0.5f);
    // In alpha mode 15 the call returns without taking the new value: the constant stays at 0.5
    // although 0 is passed.
    RyMtlSetAlphaMode(material, 15);
    RySetDrawAlphaState(0.0f, white);
    EXPECT_EQ(ryMeshDrawValues.constantAlpha, 0.5f);
    // The material is a local, so the global pointer to it is cleared before the test returns.
    ryCurrentMaterial = nullptr;
    ryStateCacheEnabled = 0;
    RyStateCacheReset();
}

// Meshes in real buffers of the emulated device, drawn into its 64 x 64 back buffer.
class MeshDrawTest : public ::testing::Test {
protected:
    // Order matters here: the emulation is reset before the device is created, and the caches are
    // reset after it, since what they remember belongs to an earlier device.
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        ry::test::EnsureMainThread();
        Reset();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        // The module list outlives a single test, so a module is added when none is current.
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(64, 64, &d3d_, &device_));
        // One section stays open for the whole test, so the device's context
        // stays current on this thread while the mesh code takes and gives
        // back its nested sections.
        RyGLContextAcquire();
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = device_;
        ryDevice = device_;
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        RyStateCacheReset();
        // States are set on the device directly below, past the cache, which therefore stays off
        // and cannot hold values that disagree with the device.
        ryStateCacheEnabled = 0;
        m_vbMaskBits = 0xFFFFFFFFu;
        // With lighting off, the vertex colour reaches the target unchanged; with culling and the
        // depth test off, neither the winding nor the depth of 0.5 can hide a triangle.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->Clear(0, nullptr, 1, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override
    {
        // Two sweeps free the formats the test has released, together with their declarations.
        // This and the release of the pools' buffers come before the device's own release, because
        // both kinds of object belong to it.
        RyVertexFormatSweep();
        RyVertexFormatSweep();
        RyFramePoolsReleaseDevice();
        if (device_)
            device_->Release();
        // Closes the section opened in SetUp, after the last device call that needs the context.
        RyGLContextRelease();
        device_ = nullptr;
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        if (d3d_)
            d3d_->Release();
        Reset();
        ry::test::DestroyDeviceTestWindow();
    }
    static void Reset()
    {
        ry::test::ResetEmulationForTesting();
    }
    // Reads one pixel of the back buffer by copying the target into a system-memory surface, which
    // can be locked. The value is 0xAARRGGBB, and 0 when one of the steps fails.
    uint32_t Pixel(UINT x, UINT y)
    {
        Tevra::IDirect3DSurface9* back = nullptr;
        Tevra::IDirect3DSurface9* memory = nullptr;
        uint32_t value = 0;
        RyGLContextAcquire();
        device_->GetBackBuffer(0, 0, 0, &back);
        device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr);
        if (back && memory && device_->GetRenderTargetData(back, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                // Rows are Pitch bytes apart, which may be more than 64 * 4, and a pixel takes 4
                // bytes.
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        // GetBackBuffer hands out a reference; keeping it would stop the device from being
        // destroyed in TearDown.
        if (back)
            back->Release();
        RyGLContextRelease();
        return value;
    }
    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
};

TEST_F(MeshDrawTest, PlainAndFramePoolMeshesReachTheScreen)
{
    RyFramePoolsInit();
    RyFramePoolsCreateDevice();
    // Clip-space positions (the transforms are the identity) with a colour:
    // a full-screen pair of triangles.
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    const float quad[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // The first pass draws red from a static buffer, the second green from the frame pool.
    // Different colours make sure that the second result does not come from the first buffer.
    for (int pass = 0; pass < 2; ++pass) {
        RyVertexBuffer vb;
        ASSERT_TRUE(RyVertexBufferCreate(&vb, pass == 0 ? RYVB_STATIC : RYVB_FRAME_POOL, 6, desc));
        uint8_t* at = RyVertexBufferLock(&vb);
        ASSERT_NE(at, nullptr);
        const uint32_t colour = pass == 0 ? 0xFFFF0000u : 0xFF00FF00u;
        for (int v = 0; v < 6; ++v) {
            const float p[3] = {quad[v][0], quad[v][1], 0.5f};
            std::memcpy(at + v * 16, p, 12);
            std::memcpy(at + v * 16 + 12, &colour, 4);
        }
        RyVertexBufferUnlock(&vb);
        RyRenderMesh mesh;
        RyRenderMeshConstruct(&mesh, &ryMeshNeverFreedArena, 0, 1, 0);
        // The buffer and the mesh are both locals, hence the arena that does not free: destroying
        // the mesh gives up the storage but leaves the records alone.
        RyRenderMeshAddStream(&mesh, &vb);
        RyRenderMeshUpdateVertexFormat(&mesh);
        ASSERT_NE(mesh.m_vformat, nullptr);
        if (pass == 1)
            RyFramePoolsUpload(); // the frame's pool reaches the device at its end
        RyGLContextAcquire();
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        RyRenderMeshDraw(&mesh, 0);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        RyGLContextRelease();
        // The alpha byte is masked off, as the check concerns the colour alone.
        EXPECT_EQ(Pixel(32, 32) & 0xFFFFFF, colour & 0xFFFFFF) << pass;
        RyRenderMeshDestroy(&mesh);
        RyGLContextAcquire();
        // Back to black, so that the next pass cannot succeed on pixels left by this one.
        device_->Clear(0, nullptr, 1, 0xFF000000, 1.0f, 0);
        RyGLContextRelease();
        // The binding cache still remembers this pass's buffer. The next one may lie at the same
        // address on the stack and would then be taken for already bound.
        RyMeshDrawStateReset();
    }
}


TEST_F(MeshDrawTest, MeshBlockReadIntoDeviceBuffersDraws)
{
    RyFramePoolsInit();
    RyFramePoolsCreateDevice();
    std::vector<uint8_t> w;
    // The archive stores numbers with the high byte first, whatever the order of the host; 5
    // becomes 00 00 00 05.
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            w.push_back(uint8_t(v >> s));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v >> 8));
        w.push_back(uint8_t(v));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(0x4D455348);
    u32(5);
    u32(1);          // one mesh
    u32(1);          // one stream
    u32(1);          // inline vertex buffer: device storage, four vertices
    u32(0);
    u32(4);
    // All 16 slots are written, absent ones as 0. Both offsets are 0 in the archive although a
    // vertex has its colour after the 12 bytes of position, so the reader has to lay the slots out
    // itself.
    for (int slot = 0; slot < 16; ++slot)
        u16(slot == RYMESH_POSITION ? uint16_t(RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0))
            : slot == RYMESH_COLOUR ? uint16_t(RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0))
                                    : 0);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& c : corners) {
        f32(c[0]);
        f32(c[1]);
        f32(0.5f);
        for (uint8_t b : {0xFF, 0x00, 0xFF, 0xFF}) // red, green, blue, alpha
            w.push_back(b);
    }
    u32(0);          // stream offset
    u32(0);          // no morph streams
    u32(1);          // inline index buffer: device storage, six 16-bit indices
    u32(0);
    u32(6);
    u32(2);
    for (uint16_t i : {0, 1, 2, 1, 3, 2})
        u16(i);
    u32(0);          // first index
    // Three of the six indices, so just the first triangle of the quad is drawn. The pixel checks
    // at the end rely on this.
    u32(3);          // index count
    u32(0);          // base vertex
    u16(0);          // triangle list
    u32(4);          // vertex count
    u32(0);          // per-frame mask
    u32(0);          // joint palette
    u32(0);          // blend shapes
    // The bytes are opened as a file in memory, so the vector must stay alive and unchanged until
    // the handle is closed.
    const uint32_t handle = RyFileMemOpen(w.data(), uint32_t(w.size()), 0);
    RyArchive archive{};
    RyArchiveInitFile(&archive, handle);
    RyMeshSceneBlock block;
    ASSERT_TRUE(RyMeshSceneBlockRead(&block, &archive)) << ryMeshReadError;
    // The block keeps its data in buffers of its own, so the archive and then the file can go
    // before the mesh is drawn. The archive goes first because it reads through the handle.
    RyArchiveRegistryFree(&archive);
    RyFileClose(handle);
    ASSERT_EQ(block.count, 1u);
    RyRenderMesh& mesh = block.data[0];
    ASSERT_NE(mesh.buffers[0].buffer->block.device, nullptr);
    ASSERT_NE(mesh.indexBuffer->device, nullptr);
    // The indices reached the device buffer in host order.
    RyGLContextAcquire();
    void* q = nullptr;
    // Locks 12 bytes, six indices of 2 bytes, for reading (0x10 is the read-only flag).
    ASSERT_EQ(mesh.indexBuffer->device->Lock(0, 12, &q, 0x10), D3D_OK);
    uint16_t indices[6];
    std::memcpy(indices, q, 12);
    mesh.indexBuffer->device->Unlock();
    RyGLContextRelease();
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // The first three indices: triangle (-1,-1), (-1,1), (1,-1), the
    // lower-left half of the target, in the vertices' colour.
    RyGLContextAcquire();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    RyRenderMeshDraw(&mesh, 0);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    RyGLContextRelease();
    // The triangle's long edge runs from the top left to the bottom right of the target. (8, 56)
    // lies below it and is filled; (56, 8) lies above, where the undrawn second triangle would be,
    // and stays black.
    EXPECT_EQ(Pixel(8, 56) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(Pixel(56, 8) & 0xFFFFFF, 0u);
    RyRenderMeshDestroy(&mesh);
}
// Meshes drawn into a 64 x 64 render-target texture (a framebuffer object on
// the device) and read back from it: indexed and plain draws, a per-frame
// stream at frame 1 and a frame-pool mesh uploaded at the end of its frame.
// Each covers the left half of the target.
TEST_F(MeshDrawTest, MeshesDrawIntoAFramebufferObjectTarget)
{
    RyFramePoolsInit();
    RyFramePoolsCreateDevice();
    RyGLContextAcquire();
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(64, 64, 1, 1 /* RENDERTARGET */, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    Tevra::IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    Tevra::IDirect3DSurface9* back = nullptr;
    // Keeps the back buffer with a reference, so that it can be bound again when the texture is
    // released.
    ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    RyGLContextRelease();
    auto pixel = [&](UINT x, UINT y) {
        Tevra::IDirect3DSurface9* memory = nullptr;
        // A failed read-back returns a value that is neither black nor one of the case colours, so
        // the checks for drawn and for untouched pixels both fail.
        uint32_t value = 0xDEADBEEFu;
        RyGLContextAcquire();
        device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr);
        if (memory && device_->GetRenderTargetData(target, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        RyGLContextRelease();
        return value & 0xFFFFFFu;
    };

    uint16_t interleaved[16] = {};
    interleaved[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    interleaved[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    // Corners of the left half; the six-vertex draws list them in this order.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    // Two triangles that share the edge between corners 1 and 2. The indexed case uses this list
    // as its index buffer; the others have their vertices expanded in the same order, so all cases
    // cover the same area.
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};

    enum Kind { kIndexed, kPlain, kPerFrame, kFramePool };
    struct Case {
        const char* name;
        Kind kind;
        uint32_t colour; // 0xAARRGGBB
    } const cases[] = {
        {"indexed", kIndexed, 0xFFFF0000u},      {"plain", kPlain, 0xFF00FF00u},
        {"per-frame stream at frame 1", kPerFrame, 0xFF0000FFu}, {"frame pool", kFramePool, 0xFF00FFFFu},
    };
    // Writes count vertices from vertex number start on. A count of 4 takes the corners as they
    // are, for use with indices; any other count follows the draw order, repeating after six. The
    // optional parts are packed, so a colour without a position begins at byte 0.
    auto fill = [&](RyVertexBuffer* vb, int count, int stride, bool position, bool colour, uint32_t value,
                    int start = 0) {
        uint8_t* at = RyVertexBufferLock(vb);
        ASSERT_NE(at, nullptr);
        for (int v = 0; v < count; ++v) {
            const float* c = corners[count == 4 ? v : order[v % 6]];
            const float p[3] = {c[0], c[1], 0.5f};
            uint8_t* vertex = at + (start + v) * stride;
            if (position)
                std::memcpy(vertex, p, 12);
            if (colour)
                std::memcpy(vertex + (position ? 12 : 0), &value, 4);
        }
        RyVertexBufferUnlock(vb);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RyGLContextAcquire();
        // Set again each time: the device's read-back of a target keeps a copy
        // that only a new SetRenderTarget refreshes.
        ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
        // Black before each case, so the pixels checked below come from this draw.
        ASSERT_EQ(device_->Clear(0, nullptr, 1, 0xFF000000, 1.0f, 0), D3D_OK);
        RyGLContextRelease();
        RyVertexBuffer first;
        RyIndexBuffer indices;
        RyRenderMesh mesh;
        RyRenderMeshConstruct(&mesh, &ryMeshNeverFreedArena, 0, 1, 0);
        uint32_t frame = 0;
        switch (c.kind) {
        case kIndexed: {
            ASSERT_TRUE(RyVertexBufferCreate(&first, RYVB_STATIC, 4, interleaved));
            fill(&first, 4, 16, true, true, c.colour);
            ASSERT_TRUE(RyIndexBufferCreate(&indices, 6, 2, 0));
            uint8_t* at = RyIndexBufferLock(&indices);
            ASSERT_NE(at, nullptr);
            std::memcpy(at, order, sizeof order);
            RyIndexBufferUnlock(&indices);
            // The index buffer is attached by assignment and not through a function that counts,
            // so the mesh's reference is entered by hand; destroying the mesh takes it off again.
            indices.refCount = 1;
            mesh.indexBuffer = &indices;
            mesh.indexCount = 6;
            ASSERT_TRUE(RyRenderMeshAddStream(&mesh, &first));
            break;
        }
        case kPlain:
        case kFramePool:
            ASSERT_TRUE(RyVertexBufferCreate(&first, c.kind == kPlain ? RYVB_STATIC : RYVB_FRAME_POOL, 6, interleaved));
            fill(&first, 6, 16, true, true, c.colour);
            ASSERT_TRUE(RyRenderMeshAddStream(&mesh, &first));
            break;
        case kPerFrame:
            // Frame 0 in white, frame 1 in the case's colour, one after the other.
            ASSERT_TRUE(RyVertexBufferCreate(&first, RYVB_STATIC, 12, interleaved));
            fill(&first, 6, 16, true, true, 0xFFFFFFFFu);
            fill(&first, 6, 16, true, true, c.colour, 6);
            ASSERT_TRUE(RyRenderMeshAddStream(&mesh, &first));
            // The buffer holds 12 vertices but one frame has 6. The step from frame to frame is
            // the mesh's vertex count times the stride, so frame 1 begins at 6 * 16 = 96 bytes;
            // with a count of 12 it would begin past the end.
            mesh.vertexCount = 6;
            // One per-frame slot makes its whole stream per-frame. Position and colour share a
            // buffer here, so both are taken from the second set of six.
            mesh.perFrameMask = 1u << RYMESH_COLOUR;
            frame = 1;
            break;
        }
        RyRenderMeshUpdateVertexFormat(&mesh);
        ASSERT_NE(mesh.m_vformat, nullptr);
        if (c.kind == kFramePool)
            RyFramePoolsUpload(); // the frame's pool reaches the device at its end
        RyGLContextAcquire();
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        RyRenderMeshDraw(&mesh, frame);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        RyGLContextRelease();
        // One point in each triangle: at y = 32 the shared edge is at x = 16, so (8, 32) is in the
        // first, and (28, 4) near the top right of the half is in the second. (40, 32) is outside
        // and has to stay black.
        EXPECT_EQ(pixel(8, 32), c.colour & 0xFFFFFFu);
        EXPECT_EQ(pixel(28, 4), c.colour & 0xFFFFFFu);
        EXPECT_EQ(pixel(40, 32), 0u);
        RyRenderMeshDestroy(&mesh);
        RyMeshDrawStateReset();
    }
    RyGLContextAcquire();
    // The back buffer is bound again before the texture's surface is released, so the device is
    // not left drawing into a target that is going away.
    device_->SetRenderTarget(0, back);
    back->Release();
    target->Release();
    texture->Release();
    RyGLContextRelease();
}

} // namespace

namespace {

TEST(ViewPolygons, FansPerBlockAndTheActiveFlag)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_2, 12);
    uint16_t posOnly[16] = {};
    posOnly[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    // Six slots used in turn, each with two meshes: one with positions and texture coordinates,
    // one with positions alone.
    RyRenderMesh meshes[6][2];
    RyVertexBuffer buffers[6][2];
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 2; ++k) {
            RyRenderMeshConstruct(&meshes[s][k], &ryMeshNeverFreedArena, 0, 0, 0);
            // The meshes are constructed without room for streams and get an array from the test.
            // It is therefore deleted and cleared by the test before the mesh is released.
            meshes[s][k].buffers = new RyRenderMeshBufferEntry[1];
            meshes[s][k].bufferCapacity = 1;
            // 117 vertices are 13 blocks of 9, and 9 is what a five-sided polygon needs as a fan.
            ASSERT_TRUE(RyVertexBufferCreate(&buffers[s][k], RYVB_SYSTEM, k == 0 ? 117 : 9, k == 0 ? desc : posOnly));
            RyRenderMeshAddStream(&meshes[s][k], &buffers[s][k]);
            ryViewPolygonMeshes[s][k] = &meshes[s][k];
        }
    ryScreenWidth = 100;
    ryScreenHeight = 100;
    const float square[5][4] = {{-1, -1, 0.5f, 1}, {1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, 1, 0.5f, 1}, {0, 1.5f, 0.5f, 1}};
    struct Case {
        uint32_t points;
        // A fan of n points has n - 2 triangles and so 3 * (n - 2) vertices: 3, 6 and 9 for the
        // three cases.
        uint32_t fanVertices;
    } cases[] = {{3, 3}, {4, 6}, {5, 9}};
    for (const Case& c : cases) {
        const int32_t before = ryViewPolygonSlot;
        RyViewPolygonMeshesWrite(&square[0][0], c.points);
        EXPECT_EQ(ryViewPolygonActive, 1);
        EXPECT_EQ(ryViewPolygonSlot, (before + 1) % 6);
        // The slot is advanced before the vertices are written, so after the call it names the
        // meshes just filled.
        const RyVertexBuffer& full = buffers[ryViewPolygonSlot][0];
        // The first and the last of the 13 blocks. A writer that stopped early would leave the
        // last one without its polygon.
        for (uint32_t block : {0u, 12u})
            for (uint32_t v = 0; v < 9; ++v) {
                float pos[3];
                std::memcpy(pos, full.block.system + (9 * block + v) * 20, 12);
                // Each input point has depth 0.5, so a depth of 0 identifies the unused rest of a
                // block. It has to be zeroed each time, or a triangle after a pentagon would still
                // show the pentagon's other triangles.
                EXPECT_EQ(pos[2], v < c.fanVertices ? 0.5f : 0.0f) << c.points << " " << v;
            }
    }
    // The square shrunk halfway covers a quarter of the 100 x 100 screen when
    // its points turn one way; the other way sums below 0 and counts nothing.
    RyViewPolygonMeshesWrite(&square[0][0], 4);
    EXPECT_EQ(ryViewPolygonPixelArea, 0u);
    const float turned[4][4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
    RyViewPolygonMeshesWrite(&turned[0][0], 4);
    // Half the width times half the height: 50 * 50 pixels.
    EXPECT_EQ(ryViewPolygonPixelArea, 2500u);
    EXPECT_EQ(ryViewPolygonBounds[2], 1.0f);
    const int32_t slot = ryViewPolygonSlot;
    // Two points do not make a polygon. The active flag is cleared and the slot stays, so no set
    // of meshes is used up.
    RyViewPolygonMeshesWrite(&square[0][0], 2);
    EXPECT_EQ(ryViewPolygonActive, 0);
    EXPECT_EQ(ryViewPolygonSlot, slot);
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 2; ++k) {
            RyVertexBufferReleaseStorage(&buffers[s][k]);
            delete[] meshes[s][k].buffers;
            meshes[s][k].buffers = nullptr;
            meshes[s][k].bufferCount = 0;
            RyRenderMeshRelease(&meshes[s][k], &ryMeshNeverFreedArena);
            ryViewPolygonMeshes[s][k] = nullptr;
        }
}

} // namespace

namespace {

// Stream binding decisions, read from the binding cache and the call counter.
TEST(MeshBinding, CacheSkipsRepeatsAndUnbindsLeftovers)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    RyMeshDrawStateReset();
    RyFramePoolsInit();
    m_vbMaskBits = 0xFFFFFFFFu;
    uint16_t pos[16] = {}, col[16] = {}, uv[16] = {};
    pos[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    col[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0);
    uv[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_4, 0); // stride 16
    RyVertexBuffer p, c, u;
    ASSERT_TRUE(RyVertexBufferCreate(&p, RYVB_FRAME_POOL, 100, pos));
    ASSERT_TRUE(RyVertexBufferCreate(&c, RYVB_FRAME_POOL, 100, col));
    // 300 vertices are three frames of 100, so frame 2 is the last one that fits.
    ASSERT_TRUE(RyVertexBufferCreate(&u, RYVB_FRAME_POOL, 300, uv));
    RyRenderMesh three, one;
    RyRenderMeshConstruct(&three, &ryMeshDefaultArena, 0, 3, 0);
    RyRenderMeshConstruct(&one, &ryMeshDefaultArena, 0, 1, 0);
    // The order of adding decides the stream numbers: positions 0, colours 1, texture coordinates
    // 2.
    RyRenderMeshAddStream(&three, &p);
    RyRenderMeshAddStream(&three, &c);
    RyRenderMeshAddStream(&three, &u);
    three.perFrameMask = 1u << RYMESH_UV0;
    RyRenderMeshUpdateVertexFormat(&three);
    RyRenderMeshAddStream(&one, &p);
    RyRenderMeshUpdateVertexFormat(&one);

    // The counter runs on across tests, so each check uses the difference from a value taken just
    // before the draw.
    uint64_t before = ryMeshDeviceCalls;
    RyRenderMeshDraw(&three, 2);
    EXPECT_EQ(ryMeshDeviceCalls - before, 5u); // declaration, three streams, draw
    EXPECT_EQ(ryMeshStreamBindings[2].offset, 16u * 100u * 2u); // frame 2 of the per-frame stream
    before = ryMeshDeviceCalls;
    RyRenderMeshDraw(&three, 2);
    EXPECT_EQ(ryMeshDeviceCalls - before, 1u); // the draw alone
    before = ryMeshDeviceCalls;
    // Stream 0 is bound anew although the buffer is the same: the mesh before it shared that
    // buffer, but the declaration changed. Streams 1 and 2 are cleared, since this mesh would
    // otherwise draw with the other mesh's buffers still attached.
    RyRenderMeshDraw(&one, 0);
    EXPECT_EQ(ryMeshDeviceCalls - before, 5u); // declaration, stream 0, unbind 1 and 2, draw
    EXPECT_EQ(ryMeshStreamBindings[1].buffer, nullptr);
    EXPECT_EQ(ryMeshStreamBindings[2].buffer, nullptr);

    // A position-only pass skips the colour stream without using up a stream
    // number and takes the position declaration.
    m_vbMaskBits = 1;
    RyRenderMeshDraw(&three, 0);
    EXPECT_EQ(ryMeshStreamBindings[0].buffer, &p);
    EXPECT_EQ(ryMeshStreamBindings[1].buffer, nullptr);
    EXPECT_EQ(ryMeshCurrentFormatMask, 1u);
    m_vbMaskBits = 0xFFFFFFFFu;
    // Drawing with all slots again has to bring back both the full declaration and the colour
    // stream; a format remembered without its mask would keep the positions-only one.
    RyRenderMeshDraw(&three, 0);
    EXPECT_EQ(ryMeshCurrentFormatMask, 0xFFFFFFFFu);
    EXPECT_EQ(ryMeshStreamBindings[1].buffer, &c);

    // The bindings point to buffers on the stack, so they are forgotten before the test ends.
    RyMeshDrawStateReset();
    // The buffers are locals and p is shared by both meshes. Detaching them first lets the meshes
    // release their own memory without touching the buffers.
    three.buffers[0].buffer = three.buffers[1].buffer = three.buffers[2].buffer = nullptr;
    three.bufferCount = 0;
    RyRenderMeshRelease(&three, &ryMeshDefaultArena);
    one.bufferCount = 0;
    RyRenderMeshRelease(&one, &ryMeshDefaultArena);
}

} // namespace

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryrenderevents.h"

namespace {

// The shadow-map pass's material command: the pair by textured, pass flag
// and colour variant, constant 65 for textured materials, positions only
// for plain untextured ones, colour writes only in the colour variant,
// stencil off and the material's cull mode.
TEST(ShadowPassMaterial, PairMaskAndStatesFollowTheMaterialAndTheShadowMaps)
{
    rytest::RecordingDevice device;
    ryDevice = &device;
    // With the state cache off and the last shader pair forgotten, each case sends its states and
    // shaders to the device, where they can be read.
    ryStateCacheEnabled = 0;
    RyStateCacheReset();
    RyShaderPairForget();
    Tevra::IDirect3DVertexShader9* vs[8];
    Tevra::IDirect3DPixelShader9* ps[8];
    for (int i = 0; i < 8; ++i) {
        // Made-up addresses that serve as identities. The two ranges do not overlap, so a vertex
        // shader can be told from a pixel shader, and the low digits give the pair's number.
        vs[i] = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(uintptr_t(0x1000 + 16 * i));
        ps[i] = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(uintptr_t(0x2000 + 16 * i));
        ryShadowPassShaders[i] = RyShaderPair{vs[i], ps[i]};
    }
    // A light of kind 3 asks for the colour variant by itself, as the third case shows: colour
    // mode 0, yet pair 2 and colour writes on.
    RyDynamicLight cube;
    cube.shadowKind = 3;
    ryDeviceRecord.activeTargetCount = 2;
    // The pair number is a sum: 4 without a texture, 2 without pass flag 2, 1 without the colour
    // variant. A textured material with neither flag nor colour gives 0 + 2 + 1 = 3. The mask
    // drops to positions alone for pairs 6 and 7, which have no texture and no pass flag.
    struct Case {
        uint8_t textured, passFlags;
        uint32_t colourMode;
        const RyDynamicLight* light;
        int pair;
        uint32_t mask;
        uint64_t writes;
    } cases[] = {
        {1, 2, 1, nullptr, 0, 0xFFFFFFFFu, 15}, {1, 2, 0, nullptr, 1, 0xFFFFFFFFu, 0},
        {1, 0, 0, &cube, 2, 0xFFFFFFFFu, 15},   {1, 0, 0, nullptr, 3, 0xFFFFFFFFu, 0},
        {0, 2, 0, nullptr, 5, 0xFFFFFFFFu, 0},  {0, 0, 1, nullptr, 6, 1u, 15},
        {0, 0, 0, nullptr, 7, 1u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        RYMTL material{};
        material.desc.textured = c.textured;
        material.passFlags = c.passFlags;
        // The cull mode is a field starting at bit 20; its value 1 has to arrive as Direct3D's
        // mode 3.
        material.stateA = 1u << 20; // counter-clockwise
        material.shadowPassColour[0] = 0.25f;
        ryColourShadowMapMode = c.colourMode;
        ryShadowPassLight = c.light;
        // Reset for each case, so that a mask narrowed by one material cannot carry over. The
        // suppress value starts at 1 to show that the command clears it.
        m_vbMaskBits = 0xFFFFFFFFu;
        ryMeshDrawValues.suppress[0] = 1;
        device.Clear();
        RyShadowPassSetMaterial(&material);
        EXPECT_EQ(ryCurrentVertexShader, vs[c.pair]);
        EXPECT_EQ(ryCurrentPixelShader, ps[c.pair]);
        EXPECT_EQ(ryCurrentMaterial, &material);
        EXPECT_EQ(m_vbMaskBits, c.mask);
        EXPECT_EQ(ryMeshDrawValues.suppress[0], 0);
        EXPECT_EQ(device.LastRenderState(D3DRS_COLORWRITEENABLE), c.writes);
        EXPECT_EQ(device.LastRenderState(D3DRS_COLORWRITEENABLE1), 0u);
        EXPECT_EQ(device.LastRenderState(D3DRS_STENCILENABLE), 0u);
        EXPECT_EQ(device.LastRenderState(D3DRS_CULLMODE), 3u);
        EXPECT_EQ(device.LastRenderState(D3DRS_ALPHABLENDENABLE), 0u);
        const auto constants = device.Named("SetPixelShaderConstantF");
        // The count must be right before the first entry is read. An untextured material uploads
        // no constant at all.
        ASSERT_EQ(constants.size(), c.textured ? 1u : 0u);
        if (c.textured) {
            EXPECT_EQ(constants[0].args[0].u, 65u);
            EXPECT_EQ(constants[0].floats[0], 0.25f);
        }
    }
    // Cull mode 3 leaves the cull state alone.
    RYMTL keep{};
    keep.stateA = 3u << 20;
    device.Clear();
    RyShadowPassSetMaterial(&keep);
    // All bits set is what the recorder reports for a state that was not sent, so the previous
    // cull mode stays in force.
    EXPECT_EQ(device.LastRenderState(D3DRS_CULLMODE), ~0ull);

    // The shader addresses are made up and the light, the materials and the device are locals, so
    // every global that refers to them is cleared.
    for (auto& pair : ryShadowPassShaders)
        pair = RyShaderPair{};
    ryColourShadowMapMode = 0;
    ryShadowPassLight = nullptr;
    ryDeviceRecord.activeTargetCount = 0;
    m_vbMaskBits = 0xFFFFFFFFu;
    ryCurrentMaterial = nullptr;
    ryCurrentVertexShader = nullptr;
    ryCurrentPixelShader = nullptr;
    RyShaderPairForget();
    ryDevice = nullptr;
}

// The handler is a plain function pointer and cannot capture anything, so it leaves its record in
// this global; each case clears it first.
std::vector<const RYMTL*> g_materialCommands;
// The operand is the 64-bit form in which a display-list command carries its argument, turned back
// into the material's address.
void RecordMaterialCommand(uint64_t operand) { g_materialCommands.push_back(RyDListOperandPtr<const RYMTL>(operand)); }

// A material whose draw flags have bit value 4 runs the set-material handler
// in force again before each of its draws; others do not.
TEST(MeshDrawRefresh, MaterialsAskingForItAreSetAgainBeforeEachDraw)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    RyMeshDrawStateReset();
    RyFramePoolsInit();
    uint16_t pos[16] = {};
    pos[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    RyVertexBuffer p;
    ASSERT_TRUE(RyVertexBufferCreate(&p, RYVB_FRAME_POOL, 3, pos));
    RyRenderMesh mesh;
    RyRenderMeshConstruct(&mesh, &ryMeshDefaultArena, 0, 1, 0);
    RyRenderMeshAddStream(&mesh, &p);
    RyRenderMeshUpdateVertexFormat(&mesh);

    RyRenderOpTable table{};
    // Handler 0 is the one that sets a material. Replacing the table puts the recorder in force
    // for the draws below.
    table.handlers[0] = RecordMaterialCommand;
    RyRenderOpTable* const saved = ryCurrentRenderOps;
    ryCurrentRenderOps = &table;
    // Bit value 4 decides, not whether the flags are nonzero: 3 lacks the bit and gives no
    // command, 0xFF has it. Two draws follow, so a refresh before each gives 2.
    struct Case {
        uint8_t drawFlags;
        size_t commands;
    } cases[] = {{4, 2}, {0, 0}, {3, 0}, {0xFF, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.drawFlags));
        RYMTL material{};
        material.drawFlags = c.drawFlags;
        ryCurrentMaterial = &material;
        g_materialCommands.clear();
        RyDListDrawRenderMesh(&mesh);
        RyDListDrawRenderMeshOpaque(&mesh);
        ASSERT_EQ(g_materialCommands.size(), c.commands);
        // The refresh has to pass on the current material, not a copy or null.
        for (const RYMTL* m : g_materialCommands)
            EXPECT_EQ(m, &material);
    }
    // The table is a local, so the saved one goes back before the test returns.
    ryCurrentRenderOps = saved;
    ryCurrentMaterial = nullptr;
    RyMeshDrawStateReset();
    mesh.buffers[0].buffer = nullptr;
    mesh.bufferCount = 0;
    RyRenderMeshRelease(&mesh, &ryMeshDefaultArena);
}

} // namespace

#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/rycore/rysettings.h"

namespace {

// A loader thread making a new layout's declarations while the frame's end
// holds the render lock and sweeps the cache: the loader waits for the render
// lock without holding the cache's, so the sweep goes through and both finish.
TEST_F(MeshDrawTest, NewLayoutMadeOffTheFrameWhileTheFrameSweepsTheCache)
{
    // Saves the two lock ids and replaces them with fresh locks, so that the test can watch the
    // lock words and knows that nobody else holds them.
    const int renderLock = ryRenderLockId, formatLock = ryVertexFormatLockId;
    ryRenderLockId = RyCriticalSectionCreate();
    ryVertexFormatLockId = RyCriticalSectionCreate();
    const auto layout = Desc({{RYMESH_POSITION, 3}, {RYMESH_UV0, 2}});
    const uint16_t* list[1] = {layout.data()};

    RyRenderLock(); // the frame's end
    RyMeshVertexFormat* made = nullptr;
    std::thread loader([&] { made = RyVertexFormatAcquire(list, 1); });
    // Until the loader sleeps on the render lock.
    while (RyCriticalSectionTable[ryRenderLockId - 1].word.load() != 2)
        std::this_thread::yield();
    // The loader is now waiting on the render lock, so whether the cache's lock is taken at this
    // moment tells if it kept that lock while waiting.
    const bool cacheHeld = RyCriticalSectionHeld(ryVertexFormatLockId);
    EXPECT_FALSE(cacheHeld) << "the loader waits for the render lock holding the cache's lock";
    // If the loader did hold the cache's lock, sweeping here would wait for it while it waits for
    // the render lock, and the test would hang. Skipping the sweep turns that into a failed
    // expectation.
    if (!cacheHeld)
        RyVertexFormatSweep();
    RyRenderUnlock();
    // A GL context can be current on one thread at a time. The fixture holds it, so it is handed
    // over before the join and taken back afterwards.
    RyGLContextRelease(); // the fixture's section: the loader makes the context current
    loader.join();
    RyGLContextAcquire();

    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_refCount, 1);
    EXPECT_NE(made->positionDecl, nullptr);
    EXPECT_NE(made->fullDecl, nullptr);
    EXPECT_EQ(RyVertexFormatAcquire(list, 1), made) << "the second asker shares the entry";
    // Two releases for two acquires, the loader's and the one just above.
    RyVertexFormatRelease(made);
    RyVertexFormatRelease(made);
    RyVertexFormatSweep();
    RyVertexFormatSweep();
    EXPECT_EQ(made->m_refCount, -1);
    EXPECT_EQ(made->fullDecl, nullptr);
    // The loader has been joined, so nobody can be waiting on the locks any more; the old ids are
    // put back afterwards.
    RyCriticalSectionDestroy(ryVertexFormatLockId);
    RyCriticalSectionDestroy(ryRenderLockId);
    ryRenderLockId = renderLock;
    ryVertexFormatLockId = formatLock;
}

// A mesh whose positions and colours are two device buffers is merged into
// one interleaved buffer, which the device draws as one stream.
TEST_F(MeshDrawTest, MergedTwoStreamMeshDrawsFromTheJoinedBuffer)
{
    RyFramePoolsInit();
    RyFramePoolsCreateDevice();
    uint16_t positions[16] = {}, colours[16] = {};
    positions[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    colours[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0);
    // Takes the record from the same arena as the mesh below, because the test hands the buffers
    // over and does not release them itself. A failure at either step gives null.
    auto make = [](const uint16_t* desc) {
        auto* vb = static_cast<RyVertexBuffer*>(
            RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
        return vb && RyVertexBufferCreate(vb, RYVB_STATIC, 6, desc) ? vb : nullptr;
    };
    RyVertexBuffer* A = make(positions);
    RyVertexBuffer* B = make(colours);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    // The left half of the target in blue.
    const float quad[6][2] = {{-1, -1}, {-1, 1}, {0, -1}, {-1, 1}, {0, 1}, {0, -1}};
    uint8_t* p = RyVertexBufferLock(A);
    ASSERT_NE(p, nullptr);
    for (int v = 0; v < 6; ++v) {
        const float xyz[3] = {quad[v][0], quad[v][1], 0.5f};
        // Each buffer holds one attribute packed tightly: 12 bytes a vertex here, 4 in the colour
        // buffer.
        std::memcpy(p + 12 * v, xyz, 12);
    }
    RyVertexBufferUnlock(A);
    uint8_t* c = RyVertexBufferLock(B);
    ASSERT_NE(c, nullptr);
    for (int v = 0; v < 6; ++v) {
        const uint32_t blue = 0xFF0000FFu;
        std::memcpy(c + 4 * v, &blue, 4);
    }
    RyVertexBufferUnlock(B);

    RyRenderMesh mesh;
    RyRenderMeshConstruct(&mesh, &ryMeshDefaultArena, 0, 2, 0);
    RyRenderMeshAddStream(&mesh, A);
    RyRenderMeshAddStream(&mesh, B);
    mesh.vertexCount = 6;
    // The two-stream format is set up first, so the merge has a real format to replace with that
    // of the joined buffer.
    RyRenderMeshUpdateVertexFormat(&mesh);
    RyMeshSceneBlock block;
    // The block borrows the mesh on the stack and is merely the form in which the merge takes its
    // meshes.
    block.data = &mesh;
    block.count = 1;
    // The setting is global: it is switched off for the merge alone and restored before the first
    // check that could end the test.
    const uint8_t savedHires = RyEngineSettings.useHires;
    RyEngineSettings.useHires = 0;
    RyMeshSceneBlockMergeStreams(&block, &ryMeshNeverFreedArena);
    RyEngineSettings.useHires = savedHires;
    ASSERT_EQ(mesh.bufferCount, 1u);
    RyVertexBuffer* J = mesh.buffers[0].buffer;
    ASSERT_NE(J, nullptr);
    // 12 bytes of position plus 4 of colour.
    EXPECT_EQ(J->stride, 16u);
    ASSERT_NE(J->block.device, nullptr);
    ASSERT_NE(mesh.m_vformat, nullptr);

    RyGLContextAcquire();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    RyRenderMeshDraw(&mesh, 0);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    RyGLContextRelease();
    // The quad ends at x = 32, so (16, 32) shows the blue that came from the second buffer and
    // (48, 32) the cleared background. Wrongly joined vertices would shift one or the other.
    EXPECT_EQ(Pixel(16, 32) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Pixel(48, 32) & 0xFFFFFF, 0u);
    // The binding cache refers to the joined buffer, so it is reset before the mesh gives that
    // buffer up.
    RyMeshDrawStateReset();
    RyRenderMeshRelease(&mesh, &ryMeshDefaultArena);
}

} // namespace
