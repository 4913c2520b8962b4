/*
 * Times the processor side of mesh work: reading and converting vertex data, drawing many meshes,
 * blending shapes and writing particle batches. Next to most of these runs a floor, a memcpy or a
 * plain loop over the same data, while mesh drawing is compared with itself after its remembered
 * state is dropped. The benchmarks set engine globals such as the device, its caps and the frame
 * pools before they build their data, since the engine calls work on that shared state. Those that
 * draw from the frame pools also have to end frames, which they do with the timer paused.
 */
#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/ry3d/ryvtxstream.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rymesh/rypartdraw.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// At 28 bytes each this makes 2,800,000 bytes of vertex data a pass.
constexpr uint32_t kVertices = 100000;

// A file vertex buffer: half-float position, float normal, colour, half UVs (28 bytes a vertex).
std::vector<uint8_t> VertexFile()
{
    std::vector<uint8_t> out;
    // Writes the high byte first, as the file stores it: 100000 is 0x000186A0 and goes out as 00
    // 01 86 A0.
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    // The header is the flags word, the vertex count and sixteen 16-bit layout entries, 4 + 4 + 32
    // = 40 bytes, and the vertices follow directly.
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
    // The mask keeps each byte at or below 0x3F, so no half or float gets the all-ones exponent of
    // an infinity or NaN. The first bytes are 11, 48 and 21 (85 & 0x3F).
    for (uint32_t i = 0; i < kVertices * 28; ++i)
        out.push_back(uint8_t(i * 37 + 11) & 0x3F);
    return out;
}

// Bytes of file vertex data read per second, swapped and widened (halves the device lacks).
void BM_RyVertexBufferRead(benchmark::State& state)
{
    // With no optional declaration types in the caps, halves count as unsupported and the read has
    // to widen them.
    RyD3D.caps.DeclTypes = 0;
    ryDevice = nullptr;
    std::vector<uint8_t> file = VertexFile();
    for (auto _ : state) {
        // A pass reads the archive to its end, so each one opens the bytes anew; the open and
        // close are part of the time.
        uint32_t handle = RyFileMemOpen(file.data(), uint32_t(file.size()), 0);
        RyArchive archive{};
        RyArchiveInitFile(&archive, handle);
        RyVertexBuffer vb;
        benchmark::DoNotOptimize(RyVertexBufferRead(&vb, &archive));
        // Each pass makes a new vb, so its storage has to go here or it would pile up over the
        // iterations.
        RyVertexBufferReleaseStorage(&vb);
        RyFileClose(handle);
    }
    // Only the vertex data is counted, not the 40 header bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * 28);
}
BENCHMARK(BM_RyVertexBufferRead);

void BM_memcpy_SameBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(kVertices * 28, 1), to(kVertices * 28);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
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
    // The offsets add up the sizes before them: 8 for four halves, 12 for three floats, 4 for the
    // colour, then 4 for two halves, 28 in all.
    stored[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_HALF_4, 0);
    stored[RYMESH_NORMAL] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 8);
    stored[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 20);
    stored[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_HALF_2, 24);
    uint16_t device[16];
    // The device layout has to be worked out before dst is sized from its stride. Widened, a
    // vertex takes 16 + 12 + 4 + 8 = 40 bytes.
    RyVtxLayoutAdapt(device, stored);
    // Bytes of 0x3C make each half 0x3C3C, about 1.06, whichever byte comes first.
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
    // Both draw benchmarks start from an empty format cache and no remembered draw state, so
    // neither gains from the one run before it.
    RyVertexFormatCacheReset();
    RyMeshDrawStateReset();
    m_vbMaskBits = 0xFFFFFFFFu;
    constexpr int kLayouts = 50, kMeshes = 2000;
    // Two buffers a layout, at 2 * l and 2 * l + 1. The vector gets its full size at once, so the
    // addresses handed to the meshes do not move.
    std::vector<RyVertexBuffer> buffers(kLayouts * 2);
    std::vector<RyRenderMesh> meshes(kMeshes);
    for (int l = 0; l < kLayouts; ++l) {
        uint16_t a[16] = {}, b[16] = {};
        a[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
        // The two varying types come from l: l = 6 gives 1 + 6 % 4 = 3 here and 1 + 6 / 4 % 4 = 2
        // for the second UV. The pair repeats after 16 layouts, but each layout has its own
        // buffers.
        a[RYMESH_NORMAL] = RyVertexDescEntry(1 + l % 4, 12);
        b[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_2, 0);
        b[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 8);
        b[RYMESH_UV1] = RyVertexDescEntry(1 + l / 4 % 4, 12);
        RyVertexBufferCreate(&buffers[2 * l], RYVB_FRAME_POOL | RYVB_NO_RESERVE, 64, a);
        RyVertexBufferCreate(&buffers[2 * l + 1], RYVB_FRAME_POOL | RYVB_NO_RESERVE, 64, b);
    }
    for (int i = 0; i < kMeshes; ++i) {
        // Integer division puts 40 meshes in a row on each layout: 0 to 39 on layout 0, 40 to 79
        // on layout 1, up to 1999 on layout 49.
        const int l = i * kLayouts / kMeshes;
        RyRenderMeshConstruct(&meshes[i], &ryMeshNeverFreedArena, 0, 0, 0);
        // The stream array comes from new[] and is freed by delete[] below; its capacity has to
        // cover the two streams added next.
        meshes[i].buffers = new RyRenderMeshBufferEntry[2];
        meshes[i].bufferCapacity = 2;
        RyRenderMeshAddStream(&meshes[i], &buffers[2 * l]);
        RyRenderMeshAddStream(&meshes[i], &buffers[2 * l + 1]);
        // Comes after both streams are added, since the format has to describe the two together.
        RyRenderMeshUpdateVertexFormat(&meshes[i]);
    }
    // Taken after the set-up, so only calls made by the draws are counted.
    const uint64_t before = ryMeshDeviceCalls;
    for (auto _ : state)
        for (RyRenderMesh& m : meshes) {
            // Dropping the remembered state makes each draw set everything again; the gap between
            // the two benchmarks shows what remembering saves.
            if (forgetEachDraw)
                RyMeshDrawStateReset();
            RyRenderMeshDraw(&m, 0);
        }
    state.counters["device calls/frame"] =
        benchmark::Counter(double(ryMeshDeviceCalls - before) / double(state.iterations()));
    for (RyRenderMesh& m : meshes) {
        // Each mesh gives back its format before the cache is reset below, and the pointer is
        // cleared so that nothing keeps a released format.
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

// ---------------------------------------------------------------------------
// Processor blend shapes and particle batches

namespace {

constexpr uint32_t kBlendVertices = 5000;
constexpr uint32_t kBlendShapes = 20;

// A 5,000-vertex mesh with 20 blend shapes: dense and sparse records on a
// narrow-blend mesh, or wide records on a wide-blend one.
struct BlendMesh {
    RyVertexBuffer positions;
    RyRenderMesh mesh;
    std::vector<RyBlendShape> shapes;
    // The shapes only point into these arrays and the pairs, so the inner vectors must not be
    // resized once a shape refers to them.
    std::vector<std::vector<float>> items;
    std::vector<std::vector<uint16_t>> pairs;
    std::vector<uint32_t> weights; // the weight set: word, count, floats

    explicit BlendMesh(bool wide) : shapes(kBlendShapes), items(kBlendShapes), pairs(kBlendShapes)
    {
        // Comes before the first buffer is made, so a benchmark using this struct need not call
        // it.
        RyMemInit();
        uint16_t d[16] = {};
        d[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
        RyVertexBufferCreate(&positions, RYVB_SYSTEM, kBlendVertices, d);
        for (uint32_t i = 0; i < kBlendVertices * 3; ++i) {
            const float v = float(i % 997) * 0.01f;
            std::memcpy(positions.block.system + 4 * i, &v, 4);
        }
        RyRenderMeshConstruct(&mesh, &ryMeshDefaultArena, 0, 1, 0);
        RyRenderMeshAddStream(&mesh, &positions);
        RyRenderMeshUpdateVertexFormat(&mesh);
        // Word 0 stays zero, word 1 is the count and the weights follow as raw float bits, 22
        // words in all.
        weights.assign(2 + kBlendShapes, 0);
        weights[1] = kBlendShapes;
        for (uint32_t r = 0; r < kBlendShapes; ++r) {
            RyBlendShape& s = shapes[r];
            s.word = r;
            // Taking the address of a shape not yet filled in works because the vector already has
            // its full size.
            s.next = r + 1 < kBlendShapes ? &shapes[r + 1] : nullptr;
            // Weights run from 0.05 to 1.0, so no shape has a zero weight.
            const float w = 0.05f * float(r + 1);
            std::memcpy(&weights[2 + r], &w, 4);
            if (wide) {
                s.flagA = 1;
                // Wide records have four floats a vertex, 20,000 a shape.
                items[r].assign(4 * kBlendVertices, 0.001f * float(r + 1));
                s.wideItems.data = items[r].data();
                s.wideItems.count = kBlendVertices;
            } else if (r % 2 == 0) {
                // Even shapes are dense, with three floats for each vertex; odd ones are sparse,
                // which makes ten of each.
                items[r].assign(3 * kBlendVertices, 0.002f * float(r + 1));
                s.items.data = items[r].data();
                s.items.count = kBlendVertices;
            } else {
                // Ten runs of 50 vertices spread over the mesh.
                s.flagB = 1;
                for (uint16_t k = 0; k < 10; ++k) {
                    // Each pair is a first vertex and a length. Shape 3 has runs from 3, 503 and
                    // so on to 4503; the highest, from shape 19, ends at vertex 4568, inside the
                    // mesh.
                    pairs[r].push_back(uint16_t(k * 500 + r));
                    pairs[r].push_back(50);
                }
                // Deltas for the ten runs lie end to end, 10 * 50 = 500 records with no gaps for
                // the vertices skipped.
                items[r].assign(3 * 500, 0.003f);
                s.items.data = items[r].data();
                s.items.count = 500;
                s.pairs.data = pairs[r].data();
                // Counts pairs, not the 20 numbers stored.
                s.pairs.count = 10;
            }
        }
        mesh.blendShapes = &shapes[0];
    }
    ~BlendMesh()
    {
        // Blended copies live until two frames later, so two frame ends let them go before the
        // mesh they came from.
        RyMeshEndFrame();
        RyMeshEndFrame();
        // The shapes belong to the vector, so they are unhooked before the mesh is destroyed.
        mesh.blendShapes = nullptr;
        RyRenderMeshDestroy(&mesh);
        RyVertexBufferReleaseStorage(&positions);
    }
    // The cast relies on the set being laid out as word, count and floats, as the constructor
    // fills it.
    const RyBlendWeightSet* Weights() const { return reinterpret_cast<const RyBlendWeightSet*>(weights.data()); }
};

// Vertices blended per second: one cache miss a frame, the copy and its
// positions made in the frame pool.
void BM_RyBlendShapeApply(benchmark::State& state)
{
    // The blended copies come from the frame pools, so these have to exist before the first apply.
    RyFramePoolsInit();
    BlendMesh m(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyBlendShapeApply(&m.mesh, m.Weights()));
        state.PauseTiming();
        RyMeshEndFrame(); // empties the cache, the copies go two frames later
        state.ResumeTiming();
    }
    // A vertex counts once a pass, however many of the 20 shapes touch it.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlendVertices);
}
BENCHMARK(BM_RyBlendShapeApply)->Arg(0)->Arg(1)->ArgName("wide");

// The same deltas added by a plain loop over the same arrays.
void BM_BlendShapePlainLoop(benchmark::State& state)
{
    BlendMesh m(state.range(0) != 0);
    const bool wide = state.range(0) != 0;
    // Sized for the wide case; the narrow one uses the first 15,000 floats.
    std::vector<float> out(4 * kBlendVertices);
    const float* source = reinterpret_cast<const float*>(m.positions.block.system);
    for (auto _ : state) {
        // x, y and z start again from the source each pass, or the deltas would add up from one
        // pass to the next.
        for (uint32_t v = 0; v < kBlendVertices; ++v)
            for (uint32_t c = 0; c < 3; ++c)
                out[(wide ? 4 : 3) * v + c] = source[3 * v + c];
        for (uint32_t r = 0; r < kBlendShapes; ++r) {
            const RyBlendShape& s = m.shapes[r];
            float w;
            std::memcpy(&w, &m.weights[2 + r], 4);
            if (wide) {
                for (uint32_t i = 0; i < 4 * kBlendVertices; ++i)
                    out[i] += w * s.wideItems.data[i];
            } else if (!s.flagB) {
                for (uint32_t i = 0; i < 3 * kBlendVertices; ++i)
                    out[i] += w * s.items.data[i];
            } else {
                // k runs on across the runs while p picks the vertices: in shape 1, pair 2 starts
                // at vertex 1001 and takes deltas 100 to 149.
                uint32_t k = 0;
                for (uint32_t p = 0; p < s.pairs.count; ++p)
                    for (uint32_t j = 0; j < s.pairs.data[2 * p + 1]; ++j, ++k)
                        for (uint32_t c = 0; c < 3; ++c)
                            out[3 * (s.pairs.data[2 * p] + j) + c] += w * s.items.data[3 * k + c];
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlendVertices);
}
BENCHMARK(BM_BlendShapePlainLoop)->Arg(0)->Arg(1)->ArgName("wide");

constexpr uint32_t kPartBlocks = RY_PART_MAX_BLOCKS;

// 257 blocks of 32 live particles spread in front of the camera.
struct ParticleChain {
    std::vector<RyPartBlock> blocks;
    RyPartRenderDef def{};
    RYMTL material{};
    RYDLISTMTL record{};
    std::vector<uint8_t> frame;
    uint8_t* cursor = nullptr;

    ParticleChain() : blocks(kPartBlocks), frame(1u << 20)
    {
        for (uint32_t b = 0; b < kPartBlocks; ++b) {
            // The tag and the pointer have to agree: the last block is tagged as last and has a
            // null next.
            blocks[b].tag = b + 1 < kPartBlocks ? RY_PART_BLOCK_NEXT : RY_PART_BLOCK_LAST;
            blocks[b].next = b + 1 < kPartBlocks ? &blocks[b + 1] : nullptr;
            for (int i = 0; i < RY_PART_BLOCK_PARTICLES; ++i)
                blocks[b].particles[i] = RyPart{{float(i) * 0.1f, float(b) * 0.01f, 20.0f}, -float(i % 7), {0.1f, 0.2f, 0}, 5.0f};
        }
        def.uv[1] = def.uv[3] = 1.0f;
        for (int k = 0; k < RY_PART_KEYS; ++k) {
            RyPartKey& key = def.keys[k];
            key.a[0] = -1, key.a[1] = -1, key.c[0] = 1, key.c[1] = -1, key.b[0] = 1, key.b[1] = 1;
            key.colour[0] = key.colour[1] = key.colour[2] = 1.0f;
            key.colour[3] = 1.0f - float(k) / 64.0f;
        }
        material.dlistRecord = &record;
        material.stateA = 6u << 24;
        RYCAMERA& c = ryFrameState.currentCamera;
        // Entries 0, 5, 10 and 15 are the diagonal, so both matrices are identity.
        for (int i = 0; i < 16; ++i)
            c.world[i] = c.view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    // Rewinds the 1 MiB frame buffer and empties the record's list together, so nothing in the
    // list carries over into memory about to be used again.
    void StartFrame()
    {
        cursor = frame.data();
        RyFrameMemorySet(&cursor, frame.data() + frame.size());
        record.dyn_list.Reset();
    }
};

const float kBenchIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Particle vertices written per second into the frame vertex pool.
void BM_RyPartDraw(benchmark::State& state)
{
    // ParticleChain does not set up the memory manager itself, unlike BlendMesh, so it is done
    // here.
    RyMemInit();
    RyFramePoolsInit();
    ryShaderLevel = 6;
    ParticleChain chain;
    for (auto _ : state) {
        chain.StartFrame();
        RyPartDraw(&chain.blocks[0], &chain.def, &chain.material, 2.0f, kBenchIdentity, 0, 0, 0, 0, 1.0f);
        state.PauseTiming();
        RyMeshEndFrame();
        state.ResumeTiming();
    }
    RyMeshEndFrame();
    RyMeshEndFrame();
    // The cursor and the buffer belong to chain, which is gone when this function returns, so the
    // engine must let go of them first.
    RyFrameMemorySet(nullptr, nullptr);
    // Six vertices a particle: 257 * 32 * 6 = 49,344 a pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPartBlocks * RY_PART_BLOCK_PARTICLES * 6);
}
BENCHMARK(BM_RyPartDraw);

// A memcpy of as many bytes as the batch writes.
void BM_memcpy_ParticleBatchBytes(benchmark::State& state)
{
    const size_t bytes = size_t(kPartBlocks) * RY_PART_BLOCK_PARTICLES * 6 * RY_PART_VERTEX_BYTES;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPartBlocks * RY_PART_BLOCK_PARTICLES * 6);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_memcpy_ParticleBatchBytes);

} // namespace
