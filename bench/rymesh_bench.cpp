#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/ry3d/ryvtxstream.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kVertices = 100000;

// A file vertex buffer: half-float position, float normal, colour, half UVs (28 bytes a vertex).
std::vector<uint8_t> VertexFile()
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    u32(RYVB_SYSTEM);
    u32(kVertices);
    uint16_t d[16] = {};
    d[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_HALF_4, 0);
    d[RYMESH_NORMAL] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    d[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0);
    d[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_HALF_2, 0);
    for (uint16_t e : d) {
        out.push_back(uint8_t(e >> 8));
        out.push_back(uint8_t(e));
    }
    for (uint32_t i = 0; i < kVertices * 28; ++i)
        out.push_back(uint8_t(i * 37 + 11) & 0x3F);
    return out;
}

// Bytes of file vertex data read per second, swapped and widened (halves the device lacks).
void BM_RyVertexBufferRead(benchmark::State& state)
{
    RyD3D.caps.DeclTypes = 0;
    ryDevice = nullptr;
    std::vector<uint8_t> file = VertexFile();
    for (auto _ : state) {
        uint32_t handle = RyFileMemOpen(file.data(), uint32_t(file.size()), 0);
        RyArchive archive{};
        RyArchiveInitFile(&archive, handle);
        RyVertexBuffer vb;
        benchmark::DoNotOptimize(RyVertexBufferRead(&vb, &archive));
        RyVertexBufferReleaseStorage(&vb);
        RyFileClose(handle);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * 28);
}
BENCHMARK(BM_RyVertexBufferRead);

void BM_memcpy_SameBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(kVertices * 28, 1), to(kVertices * 28);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_memcpy_SameBytes);

// The stream conversion alone, halves widened to f32 (28 file bytes a vertex
// to 40), beside the memcpy of the same file bytes above.
void BM_RyVtxStreamConvert_Halves(benchmark::State& state)
{
    RyD3D.caps.DeclTypes = 0;
    uint16_t stored[16] = {};
    stored[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_HALF_4, 0);
    stored[RYMESH_NORMAL] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 8);
    stored[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 20);
    stored[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_HALF_2, 24);
    uint16_t device[16];
    RyVtxLayoutAdapt(device, stored);
    std::vector<uint8_t> src(kVertices * 28, 0x3C), dst(size_t(kVertices) * RyVertexDescStride(device));
    RyVertexBuffer mesh;
    mesh.vertexCount = kVertices;
    mesh.block.byteSize = uint32_t(dst.size());
    for (auto _ : state) {
        RyVtxStreamConvert(&mesh, src.data(), stored, dst.data(), device, src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_RyVtxStreamConvert_Halves);

// 2,000 meshes over 50 layouts a frame, drawn in layout order; "device calls"
// counts the declarations, stream bindings and draws asked of the device.
void MeshDraws(benchmark::State& state, bool forgetEachDraw)
{
    ryDevice = nullptr;
    RyVertexFormatCacheReset();
    RyMeshDrawStateReset();
    m_vbMaskBits = 0xFFFFFFFFu;
    constexpr int kLayouts = 50, kMeshes = 2000;
    std::vector<RyVertexBuffer> buffers(kLayouts * 2);
    std::vector<RyRenderMesh> meshes(kMeshes);
    for (int l = 0; l < kLayouts; ++l) {
        uint16_t a[16] = {}, b[16] = {};
        a[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
        a[RYMESH_NORMAL] = RyVertexDescEntry(1 + l % 4, 12);
        b[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_2, 0);
        b[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 8);
        b[RYMESH_UV1] = RyVertexDescEntry(1 + l / 4 % 4, 12);
        RyVertexBufferCreate(&buffers[2 * l], RYVB_FRAME_POOL | RYVB_NO_RESERVE, 64, a);
        RyVertexBufferCreate(&buffers[2 * l + 1], RYVB_FRAME_POOL | RYVB_NO_RESERVE, 64, b);
    }
    for (int i = 0; i < kMeshes; ++i) {
        const int l = i * kLayouts / kMeshes;
        RyRenderMeshConstruct(&meshes[i], &ryMeshNeverFreedArena, 0, 0, 0);
        meshes[i].buffers = new RyRenderMeshBufferEntry[2];
        meshes[i].bufferCapacity = 2;
        RyRenderMeshAddStream(&meshes[i], &buffers[2 * l]);
        RyRenderMeshAddStream(&meshes[i], &buffers[2 * l + 1]);
        RyRenderMeshUpdateVertexFormat(&meshes[i]);
    }
    const uint64_t before = ryMeshDeviceCalls;
    for (auto _ : state)
        for (RyRenderMesh& m : meshes) {
            if (forgetEachDraw)
                RyMeshDrawStateReset();
            RyRenderMeshDraw(&m, 0);
        }
    state.counters["device calls/frame"] =
        benchmark::Counter(double(ryMeshDeviceCalls - before) / double(state.iterations()));
    for (RyRenderMesh& m : meshes) {
        if (m.m_vformat)
            RyVertexFormatRelease(m.m_vformat);
        m.m_vformat = nullptr;
        delete[] m.buffers;
    }
    RyVertexFormatCacheReset();
}

void BM_RyRenderMeshDraw(benchmark::State& state) { MeshDraws(state, false); }
void BM_RyRenderMeshDraw_EverythingSetEachTime(benchmark::State& state) { MeshDraws(state, true); }
BENCHMARK(BM_RyRenderMeshDraw);
BENCHMARK(BM_RyRenderMeshDraw_EverythingSetEachTime);

} // namespace
