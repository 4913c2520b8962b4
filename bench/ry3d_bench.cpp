/*
 * Times engine routines with Google Benchmark, and sets many of them beside a plain floor such as
 * a memcpy of the same bytes, a library call or a run of matrix products, so that the pair can be
 * read as a ratio. A fixture builds the input and lends its memory to the engine through global
 * pointers: the frame memory cursor, the material pool, the current camera, the device. The
 * framework may enter a benchmark function several times to settle its iteration count, so costly
 * fixtures are function-local statics, and work placed before the state loop is not timed. Because
 * the rows run in one process and share those globals, a row that sets one to its own storage must
 * set it back or leave a fixture alive behind it. The frame, shadow, post-filter and deferred rows
 * all draw on the one device made by Bench().
 */
#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/rysaverequests.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryshadowsets.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rymesh/rymeshinit.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> SaveData(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    // The cast keeps the low eight bits: index 0 gives 7, index 1 gives 138, and index 2 gives 269
    // - 256 = 13. Since 131 is odd, 256 neighbouring indices give 256 different bytes before the
    // pattern repeats.
    for (size_t i = 0; i < bytes; ++i) data[i] = (uint8_t)(i * 131 + 7);
    return data;
}

// The loaded-save checksum, in bytes per second.
void BM_RySaveChecksum(benchmark::State& state)
{
    const std::vector<uint8_t> data = SaveData((size_t)state.range(0));
    // DoNotOptimize counts as a use of the checksum; without it the compiler could drop a call
    // whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(RySaveChecksum(data.data(), (int32_t)data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Sizes are 65,536 and 1,048,576 bytes. The zlib row registers the same two, so the rows pair up
// size by size.
BENCHMARK(BM_RySaveChecksum)->Arg(64 << 10)->Arg(1 << 20);

// The yardstick for the checksum: a table-driven library CRC over identical bytes from SaveData,
// reported in the same unit.
void BM_zlib_crc32(benchmark::State& state)
{
    const std::vector<uint8_t> data = SaveData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), (uInt)data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zlib_crc32)->Arg(64 << 10)->Arg(1 << 20);

// Returns 1024 inputs from 0.001 up to about 38,106.75 (1023 * 37.25). The small offset keeps the
// first one above zero, where a logarithm has no finite value. The length has to stay a power of
// two, because both callers wrap their index with a mask of 1023.
std::vector<float> LogInputs()
{
    std::vector<float> in(1024);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.001f + (float)i * 37.25f;
    return in;
}

void BM_RyLog10(benchmark::State& state)
{
    const std::vector<float> in = LogInputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyLog10(in[i]));
        // Wraps without a division: 1022 goes to 1023, then 1024 & 1023 gives 0. The changing
        // input also stops the compiler from computing one logarithm and reusing it.
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyLog10);

// Walks the same inputs in the same order as BM_RyLog10, with the same loop overhead, so a
// difference between the rows comes from the function called.
void BM_log10f(benchmark::State& state)
{
    const std::vector<float> in = LogInputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(log10f(in[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_log10f);

} // namespace

namespace {

// 10,000 draws, each with a render state of its own whose lights and view
// changed: two commands a draw into a list growing in frame memory.
constexpr int kEmitDraws = 10000;

// Owns the 16 MiB that the emitter writes into and the render states it reads. The states are
// built once and reused; Rewind starts a new frame over the same memory.
struct EmitFixture {
    std::vector<uint8_t> memory = std::vector<uint8_t>(16 << 20);
    std::vector<RyRenderState> states = std::vector<RyRenderState>(kEmitDraws);
    // The engine holds the address of this member after Rewind and moves it forward as it
    // allocates. The distance from memory.data() is therefore the number of bytes used, and the
    // fixture has to stay in place while it is registered.
    uint8_t* cursor = nullptr;

    EmitFixture()
    {
        for (int i = 0; i < kEmitDraws; ++i) {
            // Clears the whole object, padding included, before the fields below are set. The cast
            // to void* tells the compiler that overwriting a class type with raw bytes is meant.
            std::memset(static_cast<void*>(&states[i]), 0, sizeof(RyRenderState));
            // Serials run from 1 to 10,000, so no two states share one and none has zero.
            states[i].serial = uint32_t(i + 1);
            for (uint16_t& c : states[i].counters)
                c = 1;
            // The lights and camera counters differ between neighbours while the others stay at 1:
            // state 0 has 2, state 1 has 3, and the last has 10,001, which still fits in 16 bits.
            // Consecutive draws thus differ in exactly these two counters, which is what yields
            // the two commands a draw.
            states[i].counters[RY_RS_LIGHTS] = uint16_t(i + 2);
            states[i].counters[RY_RS_CAMERA] = uint16_t(i + 2);
            states[i].lightColours[0][0] = float(i % 7) / 7.0f;
        }
    }
    // Starts a frame: the cursor goes back to the first byte, the range is registered with its
    // end, and the emitter's own state is reset. Callers run it before emitting, since otherwise a
    // second pass would go on from where the first one stopped and use up the 16 MiB.
    void Rewind()
    {
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        RyRenderStateEmitReset();
    }
};

void BM_RyRenderStateEmit(benchmark::State& state)
{
    // Static, so the 10,000 states are built on the first entry only and not again for the
    // framework's further calls.
    static EmitFixture fixture;
    size_t bytes = 0;
    for (auto _ : state) {
        fixture.Rewind();
        // The snapshot and the list are new in each iteration, so a pass begins with nothing
        // recorded from the pass before. Their setup and the rewind are inside the timed region,
        // but are spread over 10,000 draws.
        RyDListSnapshot local;
        RyDListSnapshotReset(&local);
        RYDLIST list;
        for (RyRenderState& s : fixture.states)
            RyRenderStateEmit(nullptr, &local, &s, &list);
        benchmark::DoNotOptimize(list.head);
        // Overwritten rather than summed: each pass starts from a rewound cursor, so the last
        // value is the size of one frame.
        bytes = size_t(fixture.cursor - fixture.memory.data());
    }
    state.counters["frame_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kEmitDraws);
    // Detaches the engine from the fixture's cursor. The fixture itself lives on, but later rows
    // have to register memory of their own.
    RyFrameMemorySet(nullptr, nullptr);
}
BENCHMARK(BM_RyRenderStateEmit);

// The same command and block bytes copied with memcpy: the floor for writing them.
void BM_memcpy_emit_bytes(benchmark::State& state)
{
    // A second fixture, separate from the one in BM_RyRenderStateEmit. It emits one frame before
    // the timed loop, to learn the byte count and to fill the source with the real commands.
    static EmitFixture fixture;
    fixture.Rewind();
    RyDListSnapshot local;
    RyDListSnapshotReset(&local);
    RYDLIST list;
    for (RyRenderState& s : fixture.states)
        RyRenderStateEmit(nullptr, &local, &s, &list);
    const size_t bytes = size_t(fixture.cursor - fixture.memory.data());
    // Only the registration ends here. The emitted bytes remain in fixture.memory, and the loop
    // below copies them from there.
    RyFrameMemorySet(nullptr, nullptr);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), fixture.memory.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read by someone. Together with
        // DoNotOptimize on the pointer it keeps repeated copies of unchanged data from being
        // merged or dropped.
        benchmark::ClobberMemory();
    }
    state.counters["frame_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kEmitDraws);
}
BENCHMARK(BM_memcpy_emit_bytes);

} // namespace

namespace {

// Draw recording into frame memory: one matrix block and two commands a draw.
constexpr int kRecordDraws = 10000;

// Holds what one recording pass needs: 32 MiB of frame memory, a material, its record and the
// snapshot the record refers to. The record points at a member of the same object, so a copy of
// the fixture would still refer to the first one.
struct RecordFixture {
    std::vector<uint8_t> memory = std::vector<uint8_t>(32 << 20);
    uint8_t* cursor = nullptr;
    RYMTL material{};
    RYDLISTMTL record{};
    RyDListSnapshot snapshot{};
    // Identity rotation with the translation 5, 6, 7 in the last row, the row-vector layout that
    // Direct3D's matrix helpers use.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    int geometry = 1;

    void Rewind()
    {
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        // Assigning an empty record clears its snapshot pointer along with its lists, so the
        // snapshot must be attached again after this line. In the other order the record would be
        // left with none.
        record = RYDLISTMTL{};
        RyDListSnapshotReset(&snapshot);
        record.snapshot = &snapshot;
    }
};

void BM_RyDListRecordDraw(benchmark::State& state)
{
    static RecordFixture f;
    const RyDListDrawItem item = {179, &f.geometry};
    size_t bytes = 0;
    for (auto _ : state) {
        f.Rewind();
        // The same item and matrix are recorded 10,000 times, so the loop measures recording
        // itself and not any change of input. The count matches the memcpy row below.
        for (int i = 0; i < kRecordDraws; ++i) RyDListRecordDraw(&f.material, &f.record, &item, f.world, 0, nullptr, 0.5f);
        benchmark::DoNotOptimize(f.record.dyn_list.head);
        bytes = size_t(f.cursor - f.memory.data());
    }
    RyFrameMemorySet(nullptr, nullptr);
    state.counters["frame_bytes"] = double(bytes);
    // Counts commands and not draws: two commands for each of 10,000 draws make 20,000 items an
    // iteration.
    state.SetItemsProcessed(state.iterations() * kRecordDraws * 2);
}
BENCHMARK(BM_RyDListRecordDraw);

// The same bytes copied with memcpy.
void BM_memcpy_record_bytes(benchmark::State& state)
{
    static RecordFixture f;
    const RyDListDrawItem item = {179, &f.geometry};
    f.Rewind();
    // Runs the recording once, untimed, so that the copy below moves exactly the bytes that
    // BM_RyDListRecordDraw wrote in a pass.
    for (int i = 0; i < kRecordDraws; ++i) RyDListRecordDraw(&f.material, &f.record, &item, f.world, 0, nullptr, 0.5f);
    const size_t bytes = size_t(f.cursor - f.memory.data());
    RyFrameMemorySet(nullptr, nullptr);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), f.memory.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["frame_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kRecordDraws * 2);
}
BENCHMARK(BM_memcpy_record_bytes);

// A scene of 2000 drawn materials, each with one draw: the registered table
// (at most 1199) and a loaded scene's set for the rest.
void BM_RyDListBuildScene(benchmark::State& state)
{
    constexpr int kMaterials = 2000;
    // What does not fit in the registered table goes to the scene's set. With a capacity of 1199
    // that leaves 2000 - 1199 = 801 materials.
    constexpr int kScene = kMaterials - RY_DLIST_CAPACITY_MAX;
    // The containers are static because the engine keeps pointers into them through the pool and
    // the registered set. Their contents are written afresh on each entry to the function, so a
    // later run does not depend on an earlier one.
    static std::vector<RYMTL> pool(kMaterials);
    static std::vector<uint8_t> memory(64 << 20);
    static std::vector<RYDLISTMTL> sceneRecords(kScene);
    static std::vector<RYDLISTMTL*> sceneRecordPtrs(kScene);
    static std::vector<RyDListSnapshot> sceneSnapshots(kScene);
    static std::vector<RYMTL*> sceneMaterials(kScene);
    // One bit for each scene record, rounded up to whole 32-bit words: (801 + 31) / 32 = 26 words
    // for 801 records.
    static std::vector<uint32_t> sceneDrawn((kScene + 31) / 32);
    static RySortEntry sceneSort{};
    static RYDLISTSET scene{};
    static int geometry = 1;
    uint8_t* cursor = nullptr;
    // The pool and the table are set up before a material is created, because the materials made
    // by RyMtlCreate below are expected to carry a dlistRecord when the loop draws them.
    RyMtlPoolSet(pool.data(), kMaterials);
    RyDListGlobalInit(RY_DLIST_CAPACITY_MAX);
    std::vector<RYMTL*> mats;
    for (int i = 0; i < RY_DLIST_CAPACITY_MAX; ++i) mats.push_back(RyMtlCreate(1, uint8_t(i % 7), 1, uint16_t(i)));
    for (int i = 0; i < kScene; ++i) {
        sceneMaterials[size_t(i)] = RyMtlCreatePlain(1, 3);
        // Scene materials get their records by hand in place of the registered table. The record
        // is emptied first, then given its index in the set, a snapshot of its own and a link back
        // to the set; the pointer array then lets the set find it by that index.
        RYDLISTMTL& r = sceneRecords[size_t(i)];
        r = RYDLISTMTL{};
        r.slot = i;
        r.snapshot = &sceneSnapshots[size_t(i)];
        r.set = &scene;
        sceneRecordPtrs[size_t(i)] = &r;
    }
    sceneSort = RySortEntry{};
    sceneSort.key = 3u << 17;
    // A single sort entry covers the whole scene set, so its count has to equal materialCount and
    // has to fit in 16 bits.
    sceneSort.count = uint16_t(kScene);
    scene = RYDLISTSET{};
    scene.materialCount = kScene;
    scene.materials = sceneMaterials.data();
    scene.records = sceneRecordPtrs.data();
    scene.drawn = sceneDrawn.data();
    scene.sortCount = 1;
    scene.sorts = &sceneSort;
    // Registered only after the counts and arrays are filled in. The engine is given the address
    // of the static object, so it stays valid after this function returns.
    RyDListRegisterSet(&scene);
    const RyDListDrawItem item = {179, &geometry};
    for (auto _ : state) {
        // Timing stops while a new frame is recorded, so that only RyDListBuildScene is measured.
        // Recording is repeated for each build, because RyDListFrameReset and the rewound cursor
        // discard what the last frame held.
        state.PauseTiming();
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        RyDListFrameReset();
        for (RYMTL* m : mats) {
            // Each record is marked as drawn before its draw is recorded, in the same way for the
            // registered materials and for the scene's, so that the build finds 2000 drawn
            // materials.
            RyDListMarkDrawn(m->dlistRecord);
            RyDListRecordDraw(m, m->dlistRecord, &item, nullptr, 0, nullptr, 1.0f);
        }
        for (int i = 0; i < kScene; ++i) {
            RyDListMarkDrawn(&sceneRecords[size_t(i)]);
            RyDListRecordDraw(sceneMaterials[size_t(i)], &sceneRecords[size_t(i)], &item, nullptr, 0, nullptr, 1.0f);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(RyDListBuildScene());
    }
    RyFrameMemorySet(nullptr, nullptr);
    // Takes the setup down in the opposite order: first the frame memory, then the display lists,
    // then the pool whose materials those lists used.
    RyDListGlobalInit(0);
    RyMtlPoolSet(nullptr, 0);
    state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_RyDListBuildScene);

// Sets up a camera and 1024 test points for the two cull rows. Building it has an effect on the
// whole engine, because the camera it fills is the current one in ryFrameState.
struct CullFixture {
    RYCAMERA& cam = ryFrameState.currentCamera;
    std::vector<float> points;
    CullFixture()
    {
        cam = RYCAMERA{};
        // Indices 0, 5, 10 and 15 are the multiples of five below 16, which are the diagonal of a
        // 4 x 4 matrix, so this writes the identity: a camera at the origin.
        for (int i = 0; i < 16; ++i) cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        cam.fov = 1.2f;
        cam.aspect = 0.75f;
        cam.nearDist = 0.5f;
        cam.farDist = 500.0f;
        // Runs after the position, the field of view and the clip distances are set, since the
        // derived camera data comes from them. Changing one of those fields later would need
        // another update.
        RyCameraUpdate(&cam, 0);
        RyViewInit();
        // Multiplying by a constant and taking the remainder spreads the points without a random
        // source, so runs are repeatable. Point 1 is (37 - 100, 53 - 60, 11 - 50) = (-63, -7,
        // -39). With x in -100..99, y in -60..59 and z in -50..349, some points fall outside the
        // view and others inside, so the tests do not all take one path.
        for (int i = 0; i < 1024; ++i) {
            points.push_back(float((i * 37) % 200) - 100.0f);
            points.push_back(float((i * 53) % 120) - 60.0f);
            points.push_back(float((i * 11) % 400) - 50.0f);
        }
    }
};

void BM_RyViewCullSphere(benchmark::State& state)
{
    static CullFixture f;
    size_t i = 0;
    for (auto _ : state) {
        // Three floats make a point, so the wrapped index reaches at most 3 * 1023 + 2 = 3071, the
        // last element of the array.
        benchmark::DoNotOptimize(RyViewCullSphere(&f.cam, &f.points[3 * i], 2.0f, nullptr));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyViewCullSphere);

void BM_RyViewCullBox(benchmark::State& state)
{
    // The box test below is not handed f.cam. Constructing the fixture matters here for the points
    // and also because it sets the current camera.
    static CullFixture f;
    size_t i = 0;
    for (auto _ : state) {
        const float* c = &f.points[3 * i];
        // Builds a box two units wide around the point. This happens inside the timed loop, so the
        // row includes the cost of a few additions besides the test.
        const float lo[4] = {c[0] - 1, c[1] - 1, c[2] - 1, 0}, hi[4] = {c[0] + 1, c[1] + 1, c[2] + 1, 0};
        benchmark::DoNotOptimize(RyViewCullBox(lo, hi, nullptr, 0.0f));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyViewCullBox);

} // namespace

// Scene loading from a memory file: n display commands, specials and
// materials, per byte of stream, beside a plain copy of the same bytes.
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"

namespace {

// Builds a scene file in memory with n display commands, n specials and n materials. The stream is
// positional: a count is followed by that many elements, then by the fields after them, so a loop
// that wrote another number than its count would shift whatever the loader reads next.
std::string BenchScene(uint32_t n)
{
    using ry::test::StreamBytes;
    ry::test::SceneFile f;
    StreamBytes d;
    d.chunk("DISP", 5).null().count(n);
    // Six bytes a command, two single bytes and a 32-bit operand. The operand is the index, so the
    // commands differ from one another.
    for (uint32_t i = 0; i < n; ++i) d.u8(0x82).u8(6).u32(i);
    d.null().null().null().null().null().null().null();
    d.count(n);
    // A special is mostly zeros: a 128-byte block and a 52-byte block, with small fields around
    // them. Zero counts and null markers keep it free of nested data, so the load time grows with
    // n alone.
    for (uint32_t i = 0; i < n; ++i) d.u32(0).zeros(32 * 4 + 13 * 4).u32(0x202).null().u32(0).u32(0).u16(0).u16(0);
    d.u8(0).u32(0).null().null().null().null().null().null();
    f.display = d.s;
    // A stored material of the current version: 714 bytes of words and flag bytes.
    StreamBytes m;
    m.newObject().chunk("UMTL", 20).u32(n).count(n);
    // The materials make up most of the stream: for n = 1000 they take 714,000 bytes, against
    // 6,000 for the commands.
    for (uint32_t i = 0; i < n; ++i) m.zeros(714);
    m.u32(0).null().u32(0).null().u32(0);
    f.materials = m.s;
    return f.Bytes();
}

void BM_RySceneLoad(benchmark::State& state)
{
    std::string bytes = BenchScene(static_cast<uint32_t>(state.range(0)));
    // The loader unpacks into this region and is told where it ends. Three times the file size
    // allows for structures larger in memory than on disk, and the fixed 16 MiB covers what does
    // not shrink with a small n.
    std::vector<uint8_t> region(bytes.size() * 3 + (16 << 20));
    for (auto _ : state) {
        uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
        // Returned to the region's start for each load, so iterations overwrite one another and do
        // not pile up. A scene pointer is therefore good only until the next iteration.
        uint8_t* position = region.data();
        RyGScene* scene = RySceneLoadFile(&position, region.data() + region.size(), handle);
        if (!scene) {
            // Marks the row as failed with a message in the report. SkipWithError does not leave
            // the loop by itself, hence the break, which also keeps the null scene from being used
            // below.
            state.SkipWithError("the scene did not load");
            break;
        }
        // Gives back the slot this load took, so that a long run does not hold one for each
        // iteration. It is read from the scene before the region is reused.
        RySceneArenaSlotRelease(scene->arenaSlot);
        benchmark::DoNotOptimize(scene);
    }
    // Counts bytes of the stored stream, not of the unpacked scene, so that the figure compares
    // directly with the memcpy row.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_RySceneLoad)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The floor for BM_RySceneLoad: the file image is copied once an iteration. The target is
// allocated before the loop, so allocation is not part of the figure.
void BM_RySceneLoadMemcpy(benchmark::State& state)
{
    std::string bytes = BenchScene(static_cast<uint32_t>(state.range(0)));
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_RySceneLoadMemcpy)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

// Scene textures: a texture section of 200 DXT1 textures of 256 x 256 with
// their mip chains read into device textures on the emulated device, beside
// reading the same bytes with RyFileRead alone; lightmap combination per
// megapixel beside libsquish's own decompress and compress of the blocks.
#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryscenetextures.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rytimer.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <squish.h>

namespace {

// Creates one small device for the process and returns the remembered result on later calls. The
// flag is set before the attempt, so a failure is kept as well, and each row that needs the device
// reports it without trying again.
bool BenchDevice()
{
    static bool made = false, ok = false;
    if (made) return ok;
    made = true;
    // The last argument, 0, leaves a driver already chosen in the environment untouched. It has to
    // come before the display module and the window, which start the video system.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RyTimerInit();
    if (!CDisplayManager::GetCurrentModule()) CDisplayManager::AddModule(2, new CDMModuleCG());
    Tevra::IDirect3D9* d3d = nullptr;
    Tevra::IDirect3DDevice9* device = nullptr;
    ok = ry::test::CreateDeviceOnTestWindow(64, 64, &d3d, &device);
    if (ok) {
        // Published only on success. The texture calls in the rows below take no device argument,
        // so these globals are how they reach it.
        ryDeviceRecord.device = device;
        ryDevice = device;
    }
    return ok;
}

constexpr uint32_t kSceneTextures = 200;

// Descriptions and stored blocks of n DXT1 textures of 256 x 256 with 9 levels.
struct BenchTextures {
    std::vector<RyTexDesc> descs;
    std::vector<uint32_t> table;
    std::string section;
    RyTexHeaderSet headers;
    RyGScene scene;
    explicit BenchTextures(uint32_t n)
    {
        descs.resize(n);
        table.assign(n, 0);
        for (uint32_t i = 0; i < n; ++i) {
            RyTexDesc& d = descs[i];
            d = RyTexDesc{};
            // Stores i + 1 as two bytes, low byte first: texture 0 gets 1, 0 and texture 199 gets
            // 200, 0. The second byte comes into use from i = 255, as 0, 1. The added one keeps
            // the first identity from being zero throughout.
            d.identity[0] = uint8_t(i + 1);
            d.identity[1] = uint8_t((i + 1) >> 8);
            d.width = d.height = 256;
            d.type = 1;
            // Nine levels are the full chain for 256 texels: 256, 128, 64, 32, 16, 8, 4, 2 and 1.
            // The two loops that write and read levels use the same nine.
            d.levels = 9;
            d.descVersion = 6;
            section.append(RY_TEX_BLOCK_HEADER, 0);
            // DXT1 stores 8 bytes for a 4 x 4 block, and a level smaller than a block still takes
            // one. The levels are 32768, 8192, 2048, 512, 128, 32, 8, 8 and 8 bytes, 43,704 in
            // all, with a header before them. The fill byte varies with texture and level.
            for (uint32_t l = 0; l < 9; ++l) section.append(size_t(RyTexLevelSize(1, 256, 256, l)), char(i + l));
        }
        // The header set and the scene point into the vectors of this same object. The vectors
        // must not be resized after this, and the object must not be copied, or the pointers would
        // refer to the old storage.
        headers.descs.data = descs.data();
        headers.descs.count = n;
        scene.texHeaders = &headers;
        scene.texHandles = table.data();
        scene.texCount = n;
    }
};

void BM_RySceneTexturesCreate(benchmark::State& state)
{
    if (!BenchDevice()) {
        state.SkipWithError("no device");
        return;
    }
    BenchTextures t(kSceneTextures);
    // Asks for 16 more than the 200 textures of the section, which leaves a margin over what one
    // iteration has alive at a time.
    RyTexInit(kSceneTextures + 16);
    for (auto _ : state) {
        const uint32_t file = RyFileMemOpen(t.section.data(), uint32_t(t.section.size()), 0);
        RySceneTexturesCreate(file, &t.scene, 0);
        RyFileClose(file);
        state.PauseTiming();
        // The handles that the creation wrote into the table are turned back into textures and
        // destroyed. It is done in each iteration because a second set of 200 would not fit beside
        // the first, and with timing paused so that only reading and creating are measured.
        for (uint32_t h : t.table) RyTexDestroy(RyTexFromHandle(int32_t(h)));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.section.size()));
}
BENCHMARK(BM_RySceneTexturesCreate)->Unit(benchmark::kMillisecond);

// Measures what the reads alone cost, with no device and no textures. The gap to
// BM_RySceneTexturesCreate is the work of creating and filling textures.
void BM_RySceneTexturesFileReadFloor(benchmark::State& state)
{
    BenchTextures t(kSceneTextures);
    std::vector<uint8_t> into(t.section.size());
    for (auto _ : state) {
        const uint32_t file = RyFileMemOpen(t.section.data(), uint32_t(t.section.size()), 0);
        // The same reads the section makes: header, then each level.
        size_t at = 0;
        // Header and level sizes are taken in the order in which BenchTextures appended them, so
        // the offset ends at exactly the section's size, which is also the size of the target
        // buffer.
        for (uint32_t i = 0; i < kSceneTextures; ++i) {
            RyFileRead(file, into.data() + at, int32_t(RY_TEX_BLOCK_HEADER));
            at += RY_TEX_BLOCK_HEADER;
            for (uint32_t l = 0; l < 9; ++l) {
                const int32_t size = int32_t(RyTexLevelSize(1, 256, 256, l));
                RyFileRead(file, into.data() + at, size);
                at += size_t(size);
            }
        }
        RyFileClose(file);
        benchmark::DoNotOptimize(into.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.section.size()));
}
BENCHMARK(BM_RySceneTexturesFileReadFloor)->Unit(benchmark::kMillisecond);

// One lightmap triple of side x side texels, combined per iteration.
void BM_RySceneLightmapsCombine(benchmark::State& state)
{
    if (!BenchDevice()) {
        state.SkipWithError("no device");
        return;
    }
    const int32_t side = int32_t(state.range(0));
    RyTexInit(16);
    RyEngineSettings.useHires = 0;
    std::vector<RyLightmapRecord> records(1);
    RyArenaArray<RyLightmapRecord> array;
    uint32_t table[3];
    RyGScene scene;
    scene.texHandles = table;
    scene.texCount = 3;
    // The stored blocks for level 0 of one source, all of the same byte. A side of 256 gives 64 *
    // 64 blocks of 8 bytes, 32,768 in total.
    const std::string level(size_t(RyTexLevelSize(1, uint32_t(side), uint32_t(side), 0)), char(0x5A));
    for (auto _ : state) {
        // Three new sources are created and filled for each iteration, outside the timed part.
        // Only the call to RySceneLightmapsCombine between ResumeTiming and the next PauseTiming
        // is measured.
        state.PauseTiming();
        for (int k = 0; k < 3; ++k) {
            // A texture that could not be created leaves 0 in the table, and a level that could
            // not be locked is simply not filled, so neither case writes through a null pointer.
            RyTexture* t = RyTexCreate(1, side, side, 0, 1, false, false, 0, nullptr, nullptr);
            void* bits = t ? RyTexLockLevel(t, 0, 0) : nullptr;
            if (bits) std::memcpy(bits, level.data(), level.size());
            if (t) RyTexUnlockLevels(t);
            table[k] = t ? uint32_t(t->id) : 0;
        }
        // The record is rebuilt from empty each time, because combining writes its result into it:
        // oneId is read back below. The three ids must be the ones just created.
        records[0] = RyLightmapRecord{};
        records[0].type = 6;
        for (int k = 0; k < 3; ++k) records[0].threeIds[k] = int32_t(table[k]);
        array.data = records.data();
        array.count = 1;
        scene.lightmaps = &array;
        state.ResumeTiming();
        RySceneLightmapsCombine(&scene, &scene);
        state.PauseTiming();
        // Destroys the combined texture, found through the handle left in the record, so that
        // results do not build up over the iterations. The next round creates its sources anew.
        RyTexDestroy(RyTexFromHandle(records[0].oneId));
        state.ResumeTiming();
    }
    // Texels of the result for one iteration, in millions, times the iterations; kIsRate makes the
    // framework divide by the elapsed time. A side of 256 adds 0.065536 an iteration.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(side) * side / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RySceneLightmapsCombine)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Does the same arithmetic with libsquish alone, with no textures, locks or engine records: three
// blocks are decompressed, averaged and compressed into one.
void BM_squishDecompressCompress(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    // Whole 4 x 4 blocks, so the side has to be a multiple of four: 256 gives 64 * 64 = 4096
    // blocks of 8 bytes.
    const size_t blocks = size_t(side / 4) * size_t(side / 4);
    std::vector<uint8_t> in(blocks * 8, 0x5A), out(blocks * 8);
    for (auto _ : state) {
        for (size_t b = 0; b < blocks; ++b) {
            // Sixteen texels of four bytes make the 64 bytes of an unpacked block. The three
            // sources are the same input block; the cost is that of three sources even though the
            // values agree.
            uint8_t ta[64], tb[64], tc[64], avg[64];
            squish::Decompress(ta, &in[b * 8], squish::kDxt1);
            squish::Decompress(tb, &in[b * 8], squish::kDxt1);
            squish::Decompress(tc, &in[b * 8], squish::kDxt1);
            // The sum is formed in int, at most 3 * 255 = 765, so it cannot wrap before the
            // division brings it back into a byte.
            for (int k = 0; k < 64; ++k) avg[k] = uint8_t((ta[k] + tb[k] + tc[k]) / 3);
            squish::Compress(avg, &out[b * 8], squish::kDxt1);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(side) * side / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_squishDecompressCompress)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rymesh/ryrendermesh.h"

namespace {

// 2-D rectangles through the primitive batches into the frame's vertex pool
// (the shared dynamic buffer), in vertex bytes per second.
struct RectBench {
    // The frame's commands go into 4 MiB and its meshes into a 16 MiB arena. The engine's globals
    // are pointed at both for the life of the object, so it must not be moved or copied.
    std::vector<uint8_t> frame = std::vector<uint8_t>(1 << 22);
    uint8_t* frameCursor = nullptr;
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 24);
    uint8_t* arenaCursor = nullptr;
    RyMemArena meshArena{};
    RYMTL material{};
    RectBench()
    {
        RyPrimInitFormats();
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr; // another bench's, not to be walked
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        // Ordinary heap memory stands behind the dynamic vertex buffer here, so the row measures
        // the writing of vertices without an upload. The destructor frees it through the same
        // global.
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 24, 1));
        ryDynamicVertexBuffer.capacity = 1 << 24;
        // The coordinate modes are cleared before the push, so the pushed mode is the first entry
        // and does not land on top of another row's modes.
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        RyPrim2DModePush(1, 0);
        ryPrimDefaultMaterial2D = &material;
    }
    ~RectBench()
    {
        // From here on the globals must no longer refer to this object. The buffer is freed and
        // its record emptied, so that a later user finds a null base in place of a dangling one.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = nullptr;
        // The frame's meshes live in this bench's arena: a later frame end must not walk them,
        // and the vertex formats they hold are handed back, so their declarations are freed.
        ReleaseMeshes();
        // Comes after the meshes are released: a format still held by a mesh is in use and could
        // not be freed by a sweep.
        for (int sweep = 0; sweep < 3; ++sweep)
            RyVertexFormatSweep();
        ryFrameMeshArena = nullptr;
        RyFrameMemorySet(nullptr, nullptr);
    }
    // A frame's worth of rectangles from empty pools; the vertex bytes written.
    // What the frame's end does to the last frame's meshes, short of the upload.
    void ReleaseMeshes()
    {
        // A reference to the list head, so that setting it to null below changes the engine's own
        // array and not a local copy.
        for (RyRenderMesh*& list : ryFramePrimMeshes) {
            for (RyRenderMesh* mesh = list; mesh;) {
                // The link is read before the mesh is released, because the mesh's contents cannot
                // be relied on afterwards.
                RyRenderMesh* next = mesh->link;
                RyRenderMeshRelease(mesh, &meshArena);
                mesh = next;
            }
            list = nullptr;
        }
    }
    uint32_t Frame(int rects)
    {
        // Must run before the arena cursor is rewound. The last frame's meshes live in that arena,
        // and new ones would overwrite them while the lists still point there.
        ReleaseMeshes();
        frameCursor = frame.data();
        RyFrameMemorySet(&frameCursor, frame.data() + frame.size());
        arenaCursor = arena.data();
        meshArena = RyMemArena{&arenaCursor, arena.data() + arena.size()};
        ryFrameMeshArena = &meshArena;
        // Starts the fill count at zero, so the value returned at the end is the number of bytes
        // this frame wrote.
        ryDynamicVertexBuffer.used = 0;
        ryDListImmediate.Reset();
        // Places rectangles on a 64 x 64 grid with steps of 16: the low six bits of i give the
        // column and the next six the row, so i = 65 lies at (16, 16). 4096 rectangles fill the
        // grid once; a larger count would start over at the origin.
        for (int i = 0; i < rects; ++i)
            RyDrawRect(16 * (i & 63), 16 * ((i >> 6) & 63), 160, 160, 0xFF808080u, nullptr);
        return ryDynamicVertexBuffer.used;
    }
};

void BM_RyDrawRect(benchmark::State& state)
{
    // A local and not a static object: its destructor returns the globals after each entry, so
    // nothing of it is left for the rows that follow.
    RectBench bench;
    uint64_t bytes = 0;
    // Sums the bytes reported by Frame. The releasing and rewinding at the top of Frame is part of
    // the measured time, as it is in a real frame loop.
    for (auto _ : state)
        bytes += bench.Frame(int(state.range(0)));
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6); // vertices
}
BENCHMARK(BM_RyDrawRect)->Arg(256)->Arg(4096);

// The same vertex bytes copied.
void BM_memcpy_rect_vertices(benchmark::State& state)
{
    // Gets its value in the block below. The extra scope ends the fixture's life before the
    // copying starts; only the byte count is carried over, and the copied contents are a plain
    // fill.
    uint32_t bytes;
    {
        RectBench bench;
        bytes = bench.Frame(int(state.range(0)));
    }
    std::vector<uint8_t> source(bytes, 0x5A), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
}
BENCHMARK(BM_memcpy_rect_vertices)->Arg(256)->Arg(4096);

} // namespace

// ---------------------------------------------------------------------------
// Skeletal animation: compressed records decoded, blended and turned into
// joint matrices, beside the same number of plain 4 x 4 matrix products.

#include "sample/writers/RyAnimWriter.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/rycore/d3dxmatrix.h"

#include <chrono>
#include <memory>

namespace {

// An animation of 60 keys over a chain of joints, written by the test writer and opened in place.
// The skeleton points into defs and the data comes from the writer's block, which is why both are
// kept as members beside it.
struct AnimBenchData {
    explicit AnimBenchData(int joints, uint8_t version = '7')
    {
        TestAnimSpec s;
        s.version = version;
        s.keyCount = 60;
        s.frameCount = 60;
        for (int j = 0; j < joints; ++j) {
            TestAnimJoint joint;
            joint.mask = RY_ANIM_MASK_TRANSLATION | RY_ANIM_MASK_ROTATION;
            std::vector<float> a, b;
            for (int k = 0; k < 60; ++k) {
                // Series a depends on the joint, so joints do not share their values: 0 to 0.59
                // for joint 0 and 0.01 more throughout for the next one. Series b is the same for
                // the joints and runs from -0.5 to 0.68.
                a.push_back(0.01f * static_cast<float>(k + j));
                b.push_back(0.02f * static_cast<float>(k) - 0.5f);
            }
            // The six channels of a joint are stored with different leading numbers, so decoding a
            // joint does not go through one case six times. Channels 2 and 5 give fewer values and
            // leave the remaining members at their defaults.
            joint.c[0] = {7, a, 0.0001f, 0.0f};
            joint.c[1] = {6, a, 0.01f, 0.0f};
            joint.c[2] = {14};
            joint.c[3] = {6, b, 0.01f, -1.0f};
            joint.c[4] = {7, b, 0.0001f, -1.0f};
            joint.c[5] = {11, a};
            s.joints.push_back(joint);
            defs.push_back(RyJointDef{});
            // Each joint hangs from the one before it and the first has 255 for no parent, the
            // deepest chain the count allows. The index has to fit in eight bits beside that
            // marker, which limits a skeleton to 255 joints.
            defs.back().parent = j ? static_cast<uint8_t>(j - 1) : 255;
        }
        writer = std::make_unique<TestAnimWriter>(s);
        RyAnimDataFromBlock(writer->Block(), 0, &anim);
        // Taken after the loop, because growing the vector may move its elements and would leave
        // an earlier pointer behind.
        skeleton = {joints, defs.data(), 0, nullptr};
    }
    std::unique_ptr<TestAnimWriter> writer;
    RyAnimData anim;
    std::vector<RyJointDef> defs;
    RySkeleton skeleton;
};

// Samples 64 skeletons, each blending two times of the same animation. The times are 0.1 apart so
// that neighbours do not decode identical keys. A skeleton writes at 16 * 60 = 960 floats after
// the last, so the output needs 64 * 960 = 61,440 floats and the data at most 60 joints.
void SampleSkeletons(AnimBenchData& d, std::vector<float>& out, float t)
{
    for (int s = 0; s < 64; ++s)
        RyAnimSampleBlend2(&d.skeleton, &d.anim, t + static_cast<float>(s) * 0.1f, &d.anim, t * 0.5f, 0.3f, 0, nullptr,
                           out.data() + 16 * 60 * static_cast<size_t>(s), nullptr);
}

// A chain of products: matrix i is m times matrix i - 1, so one product has to finish before the
// next begins, like joints that wait for their parent. The caller fills matrix 0. For 64 * 60
// matrices that makes 3839 products.
void MatrixProducts(std::vector<float>& out, const float* m)
{
    for (size_t i = 1; i < out.size() / 16; ++i) D3DXMatrixMultiply(&out[16 * i], m, &out[16 * (i - 1)]);
}

void BM_RyAnimSample64Skeletons(benchmark::State& state)
{
    // A switch for the whole engine; the function turns it back to 0 at the end so that later rows
    // see the usual setting.
    RyAnimSetFullDecode(1);
    AnimBenchData d(60);
    std::vector<float> out(64 * 60 * 16, 0.0f), anchor(64 * 60 * 16, 0.0f);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0.3f, 1};
    for (int i = 0; i < 16; ++i) anchor[static_cast<size_t>(i)] = m[i];
    // The anchor's time per frame, measured here so the ratio comes out in one report.
    const auto a0 = std::chrono::steady_clock::now();
    // Two hundred passes are averaged to smooth out timer noise. They give the same results each
    // time, since matrix 0 is never rewritten.
    for (int i = 0; i < 200; ++i) MatrixProducts(anchor, m);
    const double anchorNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - a0).count() / 200.0;
    benchmark::DoNotOptimize(anchor.data());
    float t = 1.0f;
    const auto s0 = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        SampleSkeletons(d, out, t);
        // Time moves in uneven steps so that successive frames fall between different keys. The
        // largest value used is 50.37; with the last skeleton's offset of 6.3 it stays at 56.67,
        // inside the 60 frames.
        t = t > 50.0f ? 1.0f : t + 0.37f;
        benchmark::DoNotOptimize(out.data());
        ++frames;
    }
    // Taken with a clock of its own around the whole loop, because the framework's time is not
    // available inside the function and the ratio needs it.
    const double sampleNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - s0).count() / double(frames);
    state.SetItemsProcessed(state.iterations() * 64 * 60);
    // Sampling time for 64 * 60 joints over the time for the matching chain of products: 2.0 would
    // mean that a joint costs about two matrix products.
    state.counters["ratio_to_products"] = sampleNs / anchorNs;
    RyAnimSetFullDecode(0);
}
BENCHMARK(BM_RyAnimSample64Skeletons);

// The anchor as a row of its own, so that the ratio in the row above can be checked against
// separately reported times.
void BM_matrix_products_64x60(benchmark::State& state)
{
    std::vector<float> out(64 * 60 * 16, 0.0f);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0.3f, 1};
    for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i)] = m[i];
    for (auto _ : state) {
        MatrixProducts(out, m);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 64 * 60);
}
BENCHMARK(BM_matrix_products_64x60);

// Joints per second through the full decoder, SSE2 sine (1) or scalar (0).
void BM_RyAnimSampleVector64Joints(benchmark::State& state)
{
    AnimBenchData d(64);
    // Twelve floats a joint, 768 in total, with one mask byte a joint beside them. The pose only
    // points at these vectors, so they must outlive it.
    std::vector<float> channels(64 * 12);
    std::vector<uint8_t> masks(64);
    RyAnimPose pose{64, 64, 0, 0, channels.data(), masks.data()};
    // The detected processor flag is overridden to choose the path and then restored. Other rows
    // depend on the real value.
    const uint8_t saved = RyCpuHasSSE2;
    RyCpuHasSSE2 = static_cast<uint8_t>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        RyAnimSampleVector(&d.anim, t, &pose, 64, 0, nullptr, nullptr);
        // Wraps after 58, so the largest time sampled is 58.61, still before the end of the 60
        // frames.
        t = t > 58.0f ? 0.0f : t + 0.61f;
        benchmark::DoNotOptimize(channels.data());
    }
    RyCpuHasSSE2 = saved;
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RyAnimSampleVector64Joints)->Arg(1)->Arg(0);

} // namespace

// Object submission: a four-item special into its materials' lists beside a
// copy of the command bytes it appends; portal walks over 200 zones; joint
// matrices of a 64-joint model beside 64 plain matrix products.
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/ryframestate.h"

namespace {

// A small scene block with one special of four materials, ready to submit. It is made of members
// that point at one another and is registered in engine globals, so it has to stay where it was
// constructed.
struct SubmitBench {
    std::vector<uint8_t> memory = std::vector<uint8_t>(8 << 20);
    uint8_t* cursor = nullptr;
    std::vector<RYMTL> pool = std::vector<RYMTL>(16);
    RYMTL* materials[4] = {};
    RyDListCmd items[8] = {};
    uint8_t geometry[4][16] = {};
    // The level pairs a material index with an item index: material 0 with item 1, material 1 with
    // item 3, and so on. The odd numbers are the geometry items; the even ones hold the matrix
    // commands before them.
    uint32_t mi[4] = {0, 1, 2, 3}, ii[4] = {1, 3, 5, 7};
    RySceneLevel level = {4, 0, mi, ii};
    uint8_t flags[1] = {RY_INST_PRESENT};
    float thresholds[2] = {0, 0};
    RySceneGeometry block = {};
    RySpecial special = {};

    SubmitBench()
    {
        RyMtlPoolSet(pool.data(), int32_t(pool.size()));
        RyDListGlobalInit(64);
        // Frame memory has to be registered before materials are created and updated. The material
        // pointers are still null at this point, which is the reason for the null test in Reset.
        Reset();
        for (int i = 0; i < 4; ++i) {
            materials[i] = RyMtlCreate(1, 0, 1, uint16_t(i));
            RyMtlUpdate(materials[i]);
        }
        // Runs once the four materials exist and have been updated, and before the first
        // submission uses their records.
        RyDListProcessQueues();
        for (int i = 0; i < 4; ++i) {
            // Items come in pairs, a matrix command at 2 * i and the geometry at 2 * i + 1, giving
            // eight items. This layout must agree with the item indices 1, 3, 5 and 7 of the
            // level.
            items[2 * i] = {RY_DL_MATRIX, 3, 0, 0, 0};
            items[2 * i + 1] = {179, 3, 0, 0, RyDListOperand(geometry[i])};
        }
        block.items = items;
        block.itemCount = 8;
        block.levels = &level;
        block.levelCount = 1;
        block.instanceFlags = flags;
        block.instanceCount = 1;
        block.materials = materials;
        block.materialCount = 4;
        std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
        special.levelPtr = &level;
        special.levelDistances.data = thresholds;
        special.levelDistances.count = 1;
        special.levelDistances.capacity = 2;
        ryRndrSubmit.clipOverride = 1;
        RyEngineSettings.shadowsEnabled = 0;
    }
    // The pool, the cursor and the submit state refer to members of this object, so they are
    // cleared before the storage goes away.
    ~SubmitBench()
    {
        ryRndrSubmit = RyRndrSubmitState{};
        RyFrameMemorySet(nullptr, nullptr);
        RyMtlPoolSet(nullptr, 0);
    }
    // Rewinds the frame memory and empties the materials' lists together. The lists hold commands
    // that live in that memory, so doing one without the other would leave them pointing at bytes
    // that are about to be overwritten.
    void Reset()
    {
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        for (RYMTL* m : materials)
            if (m && m->dlistRecord) m->dlistRecord->dyn_list.Reset();
    }
};

void BM_RySpecialSubmit(benchmark::State& state)
{
    SubmitBench b;
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RySpecialSubmitIn(&b.block, &b.special, nullptr, nullptr, nullptr, nullptr, nullptr));
        // Submissions accumulate, so the frame is restarted after 4096 of them. With 8 MiB
        // available, that allows 2048 bytes for a submission. The reset is timed, but its cost is
        // spread over 4096 iterations.
        if (++n % 4096 == 0) b.Reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RySpecialSubmit);

// Per special: four matrix commands, four items and four 128-byte matrix records.
void BM_memcpy_submit_bytes(benchmark::State& state)
{
    // For a command of c bytes this is 8 * c + 512: eight commands and four matrix records of 128
    // bytes.
    const size_t bytes = 4 * (2 * sizeof(RyDListCmd) + 128);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_memcpy_submit_bytes);

// 200 zones in a row along +z, each joined to the next by a portal in view.
void BM_RyPortalWalk200(benchmark::State& state)
{
    constexpr int kZones = 200;
    std::vector<float> planes(kZones * 24);
    std::vector<int16_t> portalLists(kZones * 2), instances(kZones);
    std::vector<float> quads((kZones - 1) * 12);
    std::vector<RySceneZone> zones(kZones);
    std::vector<RyScenePortal> portals(kZones - 1);
    std::vector<uint8_t> flags(kZones, RY_INST_PRESENT);
    std::vector<float> boxes(kZones * 8);
    for (int z = 0; z < kZones; ++z) {
        // Zone z reaches five units to either side of z * 10: zone 0 spans -5 to 5 and zone 1
        // spans 5 to 15, so neighbours touch without a gap.
        const float lo = float(z) * 10.0f - 5.0f, hi = lo + 10.0f;
        // Six planes of four floats with the normals pointing inward, so a point is inside when
        // all six values are at least zero. For zone 0 the last two read z + 5 and 5 - z. Sideways
        // the zones reach 50 units each way.
        const float p[24] = {1, 0, 0, 50, -1, 0, 0, 50, 0, 1, 0, 50, 0, -1, 0, 50, 0, 0, 1, -lo, 0, 0, -1, hi};
        std::memcpy(&planes[size_t(z) * 24], p, sizeof p);
        instances[size_t(z)] = int16_t(z);
        const float box[8] = {0, 0, float(z) * 10.0f, 0, 1, 1, 1, 0};
        std::memcpy(&boxes[size_t(z) * 8], box, sizeof box);
        RySceneZone& zone = zones[size_t(z)];
        zone.planes = reinterpret_cast<const float(*)[4]>(&planes[size_t(z) * 24]);
        zone.planeCount = 6;
        zone.instances = &instances[size_t(z)];
        zone.instanceCount = 1;
        int k = 0;
        // A zone lists the portal behind it and the one ahead, as far as they exist: zone 0 lists
        // {0}, zone 1 lists {0, 1} and zone 199 lists {198}. Each zone has two places reserved in
        // the shared array, so its list starts at z * 2 even when one stays unused.
        if (z > 0) portalLists[size_t(z) * 2 + k++] = int16_t(z - 1);
        if (z + 1 < kZones) portalLists[size_t(z) * 2 + k++] = int16_t(z);
        zone.portals = &portalLists[size_t(z) * 2];
        zone.portalCount = uint8_t(k);
    }
    for (int i = 0; i + 1 < kZones; ++i) {
        // Portal i lies in the face shared by zones i and i + 1, at 10 * i + 5. Its quad is 8 x 8
        // units, much smaller than the 100 x 100 zone, so it narrows the view at each step.
        const float zc = float(i) * 10.0f + 5.0f;
        const float q[12] = {-4, -4, zc, 4, -4, zc, 4, 4, zc, -4, 4, zc};
        std::memcpy(&quads[size_t(i) * 12], q, sizeof q);
        RyScenePortal& p = portals[size_t(i)];
        p.vertices = reinterpret_cast<const float(*)[3]>(&quads[size_t(i) * 12]);
        p.vertexCount = 4;
        // The plane z - zc = 0, facing +z from the first zone to the second. The first two
        // components stay at the zero given by the vector.
        p.plane[2] = 1.0f, p.plane[3] = -zc;
        p.firstZone = int16_t(i), p.secondZone = int16_t(i + 1);
        p.flags = 1;
    }
    RySceneGeometry geometry = {};
    geometry.instanceFlags = flags.data();
    geometry.instanceCount = kZones;
    geometry.boxes = reinterpret_cast<const float(*)[8]>(boxes.data());
    RySceneRecord record;
    RySceneRecordInit(&record);
    record.geometry = &geometry;
    record.portals = portals.data();
    record.portalCount = int32_t(portals.size());
    record.zones = zones.data();
    record.zoneCount = kZones;
    record.visWord = 1;
    record.maxDepth = 100;
    RYCAMERA& c = ryFrameState.currentCamera;
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.world, RyMtxIdentity, sizeof c.world);
    // A right angle, so the half width of the view equals the distance. The first portal, at z = 5
    // with a half width of 4, lies fully in view. The camera stands at the origin in zone 0, and
    // the far distance of 5000 is beyond the end of the row at 1995.
    c.fov = 1.5707964f;
    c.aspect = 1.0f;
    c.nearDist = 0.1f;
    c.farDist = 5000.0f;
    RyCameraUpdate(&c, 0);
    for (auto _ : state) {
        // Empties the region pool before each walk, so that iterations start alike and do not add
        // up.
        RyPortalRegionPoolReset();
        benchmark::DoNotOptimize(RySceneVisibilityUpdate(&record));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyPortalWalk200);

// A model of 64 joints in a single chain, with storage for its results. The model points at the
// block and the joints inside the same object, so a copy would still use the first one's data.
struct JointBench {
    static constexpr int kJoints = 64;
    std::vector<float> local = std::vector<float>(kJoints * 16);
    RyModelJoint joints[kJoints] = {};
    RyModelBlock block = {};
    RyModel model = {};
    float out[kJoints][16];
    JointBench()
    {
        for (int j = 0; j < kJoints; ++j) {
            std::memcpy(&local[size_t(j) * 16], RyMtxIdentity, 64);
            // Element 13 is the y translation in the last row, so each joint sits half a unit
            // above its parent. Under an identity root, joint j ends up at (j + 1) * 0.5, which is
            // 32 for the last one.
            local[size_t(j) * 16 + 13] = 0.5f;
            joints[j].parent = j == 0 ? RY_JOINT_ROOT : uint8_t(j - 1);
        }
        block.local = reinterpret_cast<const float(*)[16]>(local.data());
        model.block = &block;
        model.jointCount = kJoints;
        model.joints = joints;
    }
};

void BM_RyModelComputeJoints64(benchmark::State& state)
{
    JointBench b;
    for (auto _ : state) {
        RyModelComputeJoints(&b.model, 0, nullptr, b.out);
        benchmark::DoNotOptimize(b.out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyModelComputeJoints64);

// Sixty-three products in the loop and one for the root make 64, as many as the model has joints.
// It is the least work by which that many joint matrices could be chained.
void BM_D3DXMatrixMultiply64(benchmark::State& state)
{
    JointBench b;
    for (auto _ : state) {
        for (int j = 1; j < JointBench::kJoints; ++j) D3DXMatrixMultiply(b.out[j], &b.local[size_t(j) * 16], b.out[j - 1]);
        D3DXMatrixMultiply(b.out[0], &b.local[0], RyMtxIdentity);
        benchmark::DoNotOptimize(b.out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_D3DXMatrixMultiply64);

} // namespace

#include "ry2api/ry3d/ryoccluder.h"

namespace {

// Box tests per second against 64 prepared occluders: quads spread over the
// screen at depths 5 to 68, boxes behind them at depth 100.
void BM_RyOccluderTestBox64(benchmark::State& state)
{
    // With row vectors the single 1 in the last column copies z into w, so a projected point is
    // simply (x / z, y / z). That makes the screen positions below easy to follow.
    static const float kPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<RyOccluder> occluders(64);
    std::vector<int32_t> order(64);
    for (int i = 0; i < 64; ++i) {
        // Depth grows by one with each occluder, while the centres form an 8 x 8 grid from -3.5 to
        // 3.5 in both directions.
        const float z = 5.0f + float(i), cx = float(i % 8) - 3.5f, cy = float(i / 8) - 3.5f;
        const float outline[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            // Scaling by the depth cancels the perspective division, so the quads appear equally
            // large at any depth. For occluder 0 with z = 5, x runs from -4.5 * 5 / 8 = -2.8125 to
            // -1.5625, which projects to -0.5625 and -0.3125. The quads overlap their neighbours
            // and together cover -0.5625 to 0.5625.
            occluders[i].corners[k][0] = (cx + outline[k][0]) * z * 0.125f;
            occluders[i].corners[k][1] = (cy + outline[k][1]) * z * 0.125f;
            occluders[i].corners[k][2] = z;
        }
    }
    RyOccluderSet set{occluders.data(), order.data(), 64, 64, 0, 0, {}, {}};
    // Preparation comes once, before the tests, with an identity view, so the corners above are
    // already in view space. It is not timed.
    RyOccluderPrepare(&set, kIdentity, kPerspective);
    uint32_t hidden = 0;
    int i = 0;
    for (auto _ : state) {
        // Moves the box over a 16 x 16 grid that repeats after 256 iterations. At depth 100 the
        // values from -40 to 36 project to -0.4 to 0.36, within the area covered by the occluders.
        const float x = float(i % 16) * 5.0f - 40.0f, y = float((i / 16) % 16) * 5.0f - 40.0f;
        const float min[3] = {x, y, 100.0f}, max[3] = {x + 1.0f, y + 1.0f, 101.0f};
        // Adding the answers up gives the calls a result that is used after the loop, without a
        // DoNotOptimize on each one.
        hidden += RyOccluderTestBox(&set, min, max, nullptr);
        ++i;
    }
    benchmark::DoNotOptimize(hidden);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyOccluderTestBox64);

} // namespace

// ---------------------------------------------------------------------------
// Frame time: a frame cleared to black with one line of text in the built-in
// font, handed over, drawn and presented at 1280 x 720 on the emulated device
// (llvmpipe), with the render thread (1) and inline (0), beside the device's
// own clear and present at the same size.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/rytimer.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

namespace {

constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;

// The engine's drawing state on a 1280 x 720 device, made once.
struct FrameBench {
    Tevra::IDirect3D9* d3d = nullptr;
    Tevra::IDirect3DDevice9* device = nullptr;
    std::vector<RYMTL> materials = std::vector<RYMTL>(32);
    std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 20);
    uint8_t* cursor = nullptr;
    RyQFnt* font = nullptr;

    // Brings the engine up in dependency order: display module, thread and timer, device, then
    // textures, materials and display lists, then the device pools, and last the font and the 2-D
    // state. A failed step returns early and leaves device or font null, which Ready checks.
    FrameBench()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // Skipped when BenchDevice has already added a module to this process.
        if (!CDisplayManager::GetCurrentModule()) {
            CDisplayManager::AddModule(2, new CDMModuleCG());
            const int16_t indices[7] = {};
            CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 0, indices);
        }
        RyThreadInitMain();
        RyTimerInit();
        if (!ry::test::CreateDeviceOnTestWindow(kFrameWidth, kFrameHeight, &d3d, &device))
            return;
        // The record is emptied first and then filled, so nothing remains from the small device of
        // BenchDevice. The global ryDevice has to be changed along with it, since both are used to
        // reach the device.
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.direct3d = d3d;
        ryDeviceRecord.device = device;
        ryDeviceRecord.backBufferWidth = kFrameWidth;
        ryDeviceRecord.backBufferHeight = kFrameHeight;
        ryDevice = device;
        RyTexInit(64);
        RyMtlPoolSet(materials.data(), int32_t(materials.size()));
        RyDListGlobalInit(64);
        ryShaderLevel = 3;
        {
            // The section covers the device calls of this block and ends at its closing brace,
            // before the state cache is reset and the font is loaded.
            RyGLContextSection section;
            device->GetBackBuffer(0, 0, 0, &ryDeviceRecord.backBuffer);
            device->GetDepthStencilSurface(&ryDeviceRecord.depthStencilSurface);
            RyRenderTargetsBindDefault(&ryDeviceRecord);
            RyRenderStateDefaults();
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
            RyFramePoolsInit();
            RyFramePoolsCreateDevice();
        }
        RyStateCacheReset();
        ryStateCacheEnabled = 1;
        font = RyBuiltInFontLoad();
        if (!font || !font->textState || !font->scale)
            return;
        font->textState->colour = 0xFFFFFFFFu;
        RyPrimInitFormats();
        // Recording text needs a mesh arena, and RectBench leaves this pointer null when it is
        // destroyed, so it is set here.
        ryFrameMeshArena = &ryMeshTransientArena;
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        RyPrim2DModePush(0, 0);
        RYMTL* material2D = RyMtlCreate(1, 1, 1, 0);
        RyMtlUpdate(material2D);
        ryPrimDefaultMaterial2D = material2D;
        // An id above zero means that the lock exists, so it is created only once. Frame applies
        // the same test before entering and leaving it.
        if (ryRenderLockId <= 0)
            ryRenderLockId = RyCriticalSectionCreate();
        RyRenderContext& context = ryRenderContexts[0];
        context = RyRenderContext{};
        context.active = 1;
        context.clearFlags = 0x100 | 0x200;
        context.clearColour = 0xFF000000u;
        RyEngineSettings.useHires = 1; // no post passes
        ryOverlays.overlayLayer = 1;
        // The callback captures nothing, so it keeps no reference to the fixture. It runs each
        // time Frame calls RyDrawScreenOverlays, which means that recording the text is part of
        // the measured frame.
        ryOverlays.callback = [] { RyQFontPrintfAt(nullptr, 120.0f, 60.0f, 0, "%s", "Frame time 1280 x 720"); };
        RyQFntSetDefault(font);
    }
    // Tells whether the constructor reached the font. Rows call it before the first Frame and
    // report an error instead of drawing without a device.
    bool Ready() const { return device && font; }

    // One frame as the frame step runs it: the overlays recorded, the frame's
    // pool uploaded, the hand-over, the kick and the wait for the frame.
    void Frame()
    {
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        // The emitter is reset together with the frame memory, as in EmitFixture::Rewind: what it
        // emitted for the last frame lay in memory that is now being reused.
        RyRenderStateEmitReset();
        RyDrawScreenOverlays();
        {
            // The upload follows the recording, since the vertices have to be in the pool first,
            // and it comes before the hand-over, so the renderer finds them on the device.
            RyGLContextSection section;
            RyFramePoolsUpload();
        }
        if (ryRenderLockId > 0)
            RyCriticalSectionEnter(ryRenderLockId, 1);
        // The context is taken inside the render lock and released before the lock is left. The
        // sync in between hands the recorded frame over.
        RyGLContextAcquire();
        RyRenderThreadSync();
        RyGLContextRelease();
        if (ryRenderLockId > 0)
            RyCriticalSectionLeave(ryRenderLockId);
        RyRenderKick();
        // Waits for the frame to be finished. Only then may the next call rewind the memory that
        // the drawn commands lie in, and only then does the mesh frame end.
        RyWaitRenderHandle();
        RyMeshEndFrame();
    }
};

FrameBench& Bench()
{
    // Built at the first call and kept until the process ends, so the device is created once and
    // shared. Settings that one row changes on it are therefore seen by the rows that come later,
    // unless that row restores them.
    static FrameBench bench;
    return bench;
}

// The frame bench made the device's frame pools already; the mesh init makes them again,
// so the ones it replaces are released first.
void MeshInitAgain()
{
    // Both callers run this inside a RyGLContextSection, because releasing and making pools are
    // device work.
    RyFramePoolsReleaseDevice();
    RyMeshInit();
}

void BM_RyFrameTextPresent(benchmark::State& state)
{
    FrameBench& bench = Bench();
    if (!bench.Ready()) {
        state.SkipWithError("no device or no built-in font");
        return;
    }
    const bool threaded = state.range(0) != 0;
    // The mode is set before the thread starts, so the thread and Frame agree from the first frame
    // on how it is handed over.
    ryThreadedRender = threaded ? 1 : 0;
    if (threaded)
        RyRenderThreadStart();
    for (auto _ : state) {
        bench.Frame();
        // Opened after Frame has returned, because Frame takes and releases the context itself.
        // The wait for the renderer is thus inside the measured iteration.
        RyGLContextSection section;
        GLCalls().Finish(); // the software renderer defers its work
    }
    RyRenderThreadStop();
    // The handle is closed and cleared so that the next run, which may be the inline one, starts
    // without a wakeup object from this one.
    if (ryRenderThreadWakeup)
        CloseHandle(ryRenderThreadWakeup);
    ryRenderThreadWakeup = nullptr;
}
BENCHMARK(BM_RyFrameTextPresent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The device alone: clear and present at the same size.
void BM_DeviceClearPresent1280x720(benchmark::State& state)
{
    FrameBench& bench = Bench();
    if (!bench.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        RyGLContextSection section;
        bench.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        bench.device->Present(nullptr, nullptr, nullptr, nullptr);
        // Waits for the drawing to complete, as the frame rows do. Otherwise this row would time
        // only the queuing of the commands.
        GLCalls().Finish();
    }
}
BENCHMARK(BM_DeviceClearPresent1280x720)->Unit(benchmark::kMillisecond);

// The colour table (32,768 texels) beside a copy of its 128 KiB, the
// memory-bound floor; reported as the ratio of the two.
void BM_ColourTableBuild(benchmark::State& state)
{
    RYPROCESSCOLOURPARAMETERS c;
    c.saturation = 0.8f;
    c.cyanRed = 0.6f;
    c.gamma = 1.2f;
    std::vector<uint32_t> table(64 * 32 * 16);
    for (auto _ : state) {
        RyColourTableFill(c, table.data());
        // The table is handed over as used in each iteration, so filling it again with equal
        // values cannot be skipped.
        benchmark::DoNotOptimize(table.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(table.size() * 4));
}
BENCHMARK(BM_ColourTableBuild)->Unit(benchmark::kMicrosecond);

void BM_ColourTableMemcpyFloor(benchmark::State& state)
{
    std::vector<uint32_t> from(64 * 32 * 16, 0xFF808080u), to(64 * 32 * 16);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * 4));
}
BENCHMARK(BM_ColourTableMemcpyFloor)->Unit(benchmark::kMicrosecond);

// The post-filter pass of a 1280 x 720 view with every main-filter component
// on, beside one full-screen draw of the same size through a composite
// program (the memory-bound floor); compare the two as a ratio.
struct PostBench {
    bool ready = false;
    RyTexture* scene = nullptr;
    PostBench()
    {
        FrameBench& frame = Bench();
        // Only the device is needed here, so a missing font does not stop the filter rows.
        if (!frame.device)
            return;
        RyGLContextSection section;
        // Raised from the 3 set by FrameBench before the meshes and filters are created below. It
        // stays at 6 for the rows after this one.
        ryShaderLevel = 6;
        ryPostRenderState.advancedEffects = 1;
        MeshInitAgain();
        scene = RyTexCreate(103, 1280, 720, 0, 1, false, false, 1, nullptr, nullptr);
        ryDeviceRecord.targetTextures[0] = scene;
        // Offset 0, 0 and size 1, 1: the view covers the whole 1280 x 720 target.
        // DeferredBench::QuarterView changes the same four values.
        ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
        ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
        RyPostFiltersCreate(RY_POSTMASK_MAIN);
        // Tested after RyPostFiltersCreate, which is the call that is to leave a main filter
        // behind. Both rows dereference it or depend on it only when this is true.
        ready = scene && ryMainFilter;
    }
    // Marks every component of the main filter and writes its inputs. It is called before each
    // run, so the filter has the same full set of work in every iteration.
    void Activate()
    {
        for (int c = 0; c < RY_MAIN_SUB_EFFECTS; ++c)
            RyMainFilterMark(RyMainSubEffect(c));
        RyPostFilterInputs& in = ryPostFilterInputs;
        const float dof[5] = {0, 5.3f, 35.0f, 10.0f, 0};
        // The size copied is that of the local array, so the destination has to hold at least as
        // many floats: five here, six for the exposure and twelve for the colour.
        std::memcpy(in.dof, dof, sizeof dof);
        const float exposure[6] = {2.0f, 0.5f, 0.375f, 60.0f, 30.0f, 2.0f};
        std::memcpy(in.exposure, exposure, sizeof exposure);
        const float colour[12] = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.2f, 0, 1.5f, 0, 1};
        std::memcpy(in.colour, colour, sizeof colour);
        in.bloomWords[4] = 1.0f;
    }
};

void BM_PostFiltersRunMainFilter(benchmark::State& state)
{
    static PostBench bench;
    if (!bench.ready) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        RyGLContextSection section;
        bench.Activate();
        RyPostFiltersRun(true);
        GLCalls().Finish();
    }
}
BENCHMARK(BM_PostFiltersRunMainFilter)->Unit(benchmark::kMillisecond);

void BM_PostFullScreenCopyFloor(benchmark::State& state)
{
    // This function has a PostBench of its own, so the constructor runs a second time and replaces
    // the scene texture in the device record. MeshInitAgain releases the earlier pools for exactly
    // such a repeat.
    static PostBench bench;
    if (!bench.ready) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        RyGLContextSection section;
        RyRenderTargetModeSet(4);
        const RyShaderProgram* p = RyShaderProgramGet(ryMainFilter->compositePrograms[1]);
        // A program that is not there gives a pair of null shaders, so the pointer is not followed
        // when it is null.
        RyShaderPair pair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
        RySetShaderPair(&pair);
        RyTexBindStage(0, bench.scene);
        RyScreenQuadDraw();
        GLCalls().Finish();
    }
}
BENCHMARK(BM_PostFullScreenCopyFloor)->Unit(benchmark::kMillisecond);

// The 1280 x 720 frame with the stencil-shadow pass on beside the same frame
// without it: one caster whose volume (a box extruded down through the
// middle of the view) is counted by depth fail and shaded, against a frame
// whose context has no casters; compare the two as a ratio.
void ShadowBoxVolume(int32_t, RyShadowVolumes* v)
{
    // A box in clip space from z 0.2 to 0.8, each face two triangles.
    const float lo[3] = {-0.5f, -0.5f, 0.2f}, hi[3] = {0.5f, 0.5f, 0.8f};
    // Corner numbers are three bits, for x, y and z: bit set means the high side. Corner 5 is
    // binary 101, so it is (0.5, -0.5, 0.8). Each row lists the four corners of a face in order
    // around its edge.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    auto corner = [&](int i, float* out) {
        out[0] = i & 1 ? hi[0] : lo[0];
        out[1] = i & 2 ? hi[1] : lo[1];
        out[2] = i & 4 ? hi[2] : lo[2];
    };
    // Counts vertices, while the buffer counts floats, hence the factor 3. Six faces of two
    // triangles give 36 vertices or 108 floats, which the caller's buffer must have room for.
    uint32_t n = 0;
    for (const auto& f : faces)
        for (int t : {0, 1, 2, 0, 2, 3})
            corner(f[t], &v->vertices[3 * n++]);
    v->vertexCount = n;
}

void BM_RyFrameStencilShadow(benchmark::State& state)
{
    FrameBench& bench = Bench();
    if (!bench.Ready()) {
        state.SkipWithError("no device or no built-in font");
        return;
    }
    const bool shadowed = state.range(0) != 0;
    // The whole settings object is copied and put back at the end, so new changes below need no
    // restoring of their own.
    const RySettings saved = RyEngineSettings;
    // FrameBench sets this to 1 to leave the post passes out; the stencil-shadow pass is one of
    // them, so it has to be 0 here.
    RyEngineSettings.useHires = 0;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 1;
    RyEngineSettings.dynamicLightQuality = 0;
    // Created once and left in place, so the second argument's run uses the buffer made by the
    // first.
    if (!ryDisplayDevice.shadowVolumeBuffer) {
        RyGLContextSection section;
        bench.device->CreateVertexBuffer(RY_SHADOW_VOLUME_VB_BYTES, 0x208 /* DYNAMIC | WRITEONLY */, 0, 0,
                                         &ryDisplayDevice.shadowVolumeBuffer, nullptr);
    }
    // Replaces the engine's builder with the fixed box, so that the volume does not depend on a
    // model. The usual builder, RyShadowCastersExtrude, is put back after the loop.
    ryShadowVolumeBuilder = ShadowBoxVolume;
    RyRenderContext& context = ryRenderContexts[0];
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With an identity matrix the box, which is given in clip space, passes through unchanged.
    std::memcpy(context.viewProjection, identity, sizeof identity);
    context.postPassStencilShadows = 1;
    // The only difference between the two runs. The pass flag is on in both, so the row without a
    // caster still includes the cost of deciding that there is nothing to draw.
    context.casterCount = shadowed ? 1 : 0;
    ryThreadedRender = 0;
    for (auto _ : state) {
        bench.Frame();
        RyGLContextSection section;
        GLCalls().Finish();
    }
    context.casterCount = 0;
    context.postPassStencilShadows = 0;
    ryShadowVolumeBuilder = RyShadowCastersExtrude;
    RyEngineSettings = saved;
}
BENCHMARK(BM_RyFrameStencilShadow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The dynamic-light view pass of one frame: 32 listed lights (4 cascaded
// directional, 8 spot, 20 point), then 200 caster boxes sorted into each point
// light's cube; the same number of plain box culls is timed beside it and the
// counter "vs_cull" gives the ratio.
void BM_LightViewPass32(benchmark::State& state)
{
    std::vector<uint8_t> memory(8 << 20);
    uint8_t* cursor = memory.data();
    // The arena holds the address of the local cursor, so setting cursor back to the start, as
    // each iteration does, empties it.
    RyMemArena arena{&cursor, memory.data() + memory.size()};
    ryRenderFrameArena = &arena;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 2;
    ryCurrentView = 0;
    RYCAMERA& camera = ryFrameState.currentCamera;
    camera = RYCAMERA{};
    // A camera without rotation, two units above the origin and looking along +z, where the lights
    // and boxes are placed.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    std::memcpy(camera.world, world, sizeof world);
    camera.fov = 1.2f;
    camera.aspect = 0.75f;
    camera.nearDist = 0.5f;
    camera.farDist = 500.0f;
    // The frustum is computed after the matrices it is derived from.
    RyCameraUpdateMatrices(&camera);
    RyCameraUpdateFrustum(&camera);

    std::vector<RyDynamicLight> lights(32);
    for (int i = 0; i < 32; ++i) {
        RyDynamicLight& l = lights[i];
        l.shadowMode = 1;
        // The index decides the kind: 0 to 3 are directional, 4 to 11 spot and 12 to 31 point
        // lights. The caster loop below relies on the point lights starting at 12.
        if (i < 4) {
            l.type = 0;
            l.shadowKind = 1;
            l.direction[0] = 0.3f;
            l.direction[1] = -0.9f;
            l.direction[2] = 0.3f;
            // Each split is three times the one before, and the zero fills the unused fifth place.
            const float splits[5] = {8, 24, 72, 216, 0};
            std::memcpy(l.splitSizes, splits, sizeof splits);
            l.renderSetCounts[0] = 4;
        } else if (i < 12) {
            l.type = 2;
            l.range = 30.0f;
            l.position[0] = float(i - 8) * 6.0f;
            l.position[1] = 8.0f;
            l.position[2] = 20.0f;
            l.direction[1] = -1.0f;
            // This light points straight down, so an up vector along y would be parallel to it and
            // could not define an orientation. It is turned to +z.
            l.up[1] = 0.0f;
            l.up[2] = 1.0f;
        } else {
            l.type = 1;
            l.shadowKind = 3;
            l.range = 15.0f;
            l.position[0] = float(i - 22) * 4.0f;
            l.position[1] = 2.0f;
            l.position[2] = 25.0f;
        }
    }
    std::vector<float> boxes(200 * 8);
    for (int b = 0; b < 200; ++b) {
        // Ten rows of twenty boxes, four units apart: box 25 is at x = -20, z = 14. They span x
        // from -40 and z from 10 to 46, around the point lights at z = 25, so some lie within a
        // light's range of 15 and others do not.
        const float x = float(b % 20) * 4.0f - 40.0f, z = 10.0f + float(b / 20) * 4.0f;
        const float box[8] = {x, 0, z, 0, x + 1.5f, 2.5f, z + 1.5f, 0};
        std::memcpy(&boxes[b * 8], box, sizeof box);
    }
    double passSeconds = 0.0, cullSeconds = 0.0;
    uint32_t sink = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        cursor = memory.data();
        RYVIEW& view = ryViewTable[0];
        // Cleared, and the light list rewritten, so that the pass finds a view still to be done
        // and repeats its full work in each iteration.
        view.updated = 0;
        view.lightCount = 32;
        for (int i = 0; i < 32; ++i) view.lights[i] = &lights[i];
        RyLightViewPass(&view, &camera);
        for (int i = 12; i < 32; ++i)
            for (int b = 0; b < 200; ++b) {
                // The mask is set to zero for each pair, so no bits carry over from another light
                // or box.
                uint32_t mask = 0;
                sink += RyPointShadowCaster(&mask, &lights[i], &boxes[b * 8], &boxes[b * 8 + 4]);
            }
        auto t1 = std::chrono::steady_clock::now();
        // 32 + 20 * 200 = 4032 culls, one for each light and one for each caster test of the timed
        // pass. The boxes are taken in turn.
        for (int n = 0; n < 32 + 20 * 200; ++n) {
            const int b = n % 200;
            sink += RyViewCullBox(&boxes[b * 8], &boxes[b * 8 + 4], nullptr, 0.0f);
        }
        auto t2 = std::chrono::steady_clock::now();
        // The row's own time includes both the pass and the culls. The separate sums are what give
        // the pass alone, and the counter is their ratio.
        passSeconds += std::chrono::duration<double>(t1 - t0).count();
        cullSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["vs_cull"] = cullSeconds > 0.0 ? passSeconds / cullSeconds : 0.0;
    // The arena and the lights are locals of this function, while the globals would keep their
    // addresses. They are cleared here, in every view and not only in view 0.
    ryRenderFrameArena = nullptr;
    for (RYVIEW& v : ryViewTable) {
        v.lightCount = 0;
        std::memset(v.lights, 0, sizeof v.lights);
        v.updated = 0;
    }
}
BENCHMARK(BM_LightViewPass32)->Unit(benchmark::kMicrosecond);

} // namespace

// The deferred lighting pass of a 640 x 360 view (a quarter of the device):
// 8 unshadowed lights (4 point, 2 spot, 2 directional) and 2 shadowed
// cascaded directional lights whose shadow maps hold no casters, beside one
// full-screen copy draw of the view; the counter "vs_copy" is the ratio.
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/rymesh/ryscreenprograms.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include <chrono>

namespace {

// The scene targets and ten light records for the deferred rows. The list points at the records in
// the same object, which is why the fixture is used as a static and never copied.
struct DeferredBench {
    bool ready = false;
    RyTexture* targets[4] = {};
    RyLightRenderRecord lights[10] = {};
    RyLightRenderRecord* list[10] = {};

    DeferredBench()
    {
        FrameBench& frame = Bench();
        if (!frame.device)
            return;
        RyGLContextSection section;
        ryShaderLevel = 6;
        RyEngineSettings.shadowMethod = 2;
        // The shader inputs and the shadow method are set before MeshInitAgain and
        // RyPostFiltersCreate, so that what those calls make can take them into account.
        ryShaderPreambleInputs.sceneDepthFormat = 1;
        ryShaderPreambleInputs.shadowDepthFormat = 1;
        MeshInitAgain();
        for (RyTexture*& t : targets)
            t = RyTexCreate(103, kFrameWidth, kFrameHeight, 0, 1, false, false, 1, nullptr, nullptr);
        // Three of the textures serve as the scene's targets and the fourth as its depth. They
        // have the full device size; only the viewport is reduced.
        ryDeviceRecord.targetTextures[0] = targets[0];
        ryDeviceRecord.targetTextures[1] = targets[1];
        ryDeviceRecord.targetTextures[2] = targets[2];
        ryDeviceRecord.depthTexture = targets[3];
        RyPostFiltersCreate(RY_POSTMASK_DEFERRED);
        if (!ryScreenPrograms.copy)
            return;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Depth is 1.001 * z - 0.1 divided by z: about 0 at z = 0.1 and 1 at z = 100. The 1.78
        // stretches y for a 16 to 9 view.
        const float projection[16] = {1, 0, 0, 0, 0, 1.78f, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1f, 0};
        for (int i = 0; i < 10; ++i) {
            RyLightRenderRecord& l = lights[i];
            // Lights 0 to 3 are point, 4 and 5 spot, and 6 to 9 directional. The last two, from 8
            // on, are the shadowed ones.
            l.type = i < 4 ? 1 : i < 6 ? 2 : 0;
            l.lightsScene = 1;
            l.shadow = i >= 8;
            l.shadowKind = i >= 8 ? 1 : 0;
            l.intensities[1] = 1.0f;
            l.intensities[2] = 0.5f;
            l.shaderIntensities[0] = 0.5f;
            l.shaderIntensities[2] = 1.0f;
            l.shadingColour[0] = l.shadingColour[1] = l.shadingColour[2] = 0.2f;
            l.position[0] = float(i) - 4.0f;
            l.position[2] = 8.0f;
            l.lightingVector[2] = 1.0f;
            l.attenuationEnd = 4.0f;
            l.spotConeAngle = 60.0f;
            l.spotAspect = 1.0f;
            l.spotReferenceDistance = 0.5f;
            std::memcpy(l.cameraView, identity, sizeof identity);
            std::memcpy(l.cameraProjection, projection, sizeof projection);
            std::memcpy(l.lightSpaceMatrix, identity, sizeof identity);
            // Moves the space back by eight units, which cancels the z = 8 given to the light's
            // position.
            l.lightSpaceMatrix[14] = -8.0f;
            list[i] = &l;
        }
        RyDeferredFilter* filter = RyDeferredFilterGet();
        ready = filter && RyDeferredLightPrograms[3];
    }
    // Half the width and half the height from the corner, 640 x 360 of 1280 x 720. PostBench sets
    // the same globals to the full view, so the row sets them again in each iteration.
    static void QuarterView()
    {
        ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
        ryViewportFractions[2] = ryViewportFractions[3] = 0.5f;
    }
};

void BM_DeferredRender8Plus2(benchmark::State& state)
{
    static DeferredBench bench;
    if (!bench.ready) {
        state.SkipWithError("no device or no deferred programs");
        return;
    }
    RyDeferredFilter* filter = RyDeferredFilterGet();
    double passSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state) {
        RyGLContextSection section;
        DeferredBench::QuarterView();
        RyRenderTargetModeSet(4);
        // The filter borrows the list and does not own it. Both fields are cleared after the loop
        // so that it keeps no lights from this row.
        filter->lights = bench.list;
        filter->lightCount = 10;
        auto t0 = std::chrono::steady_clock::now();
        filter->Render();
        // Completes the lighting before the clock is read; work still queued would otherwise be
        // charged to the copy that follows.
        GLCalls().Finish();
        auto t1 = std::chrono::steady_clock::now();
        // The floor: one copy of the view through the render core's copy program.
        RyDeferredProgramBind(RyShaderProgramGet(ryScreenPrograms.copy));
        RyTexBindStage(0, bench.targets[0]);
        RyViewScreenQuadDraw();
        GLCalls().Finish();
        auto t2 = std::chrono::steady_clock::now();
        passSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    filter->lights = nullptr;
    filter->lightCount = 0;
    // Both parts draw the same view, so the ratio says how many full-view copies the lighting
    // costs. The guard gives 0 when no copy time was measured.
    state.counters["vs_copy"] = copySeconds > 0.0 ? passSeconds / copySeconds : 0.0;
}
BENCHMARK(BM_DeferredRender8Plus2)->Unit(benchmark::kMillisecond);

} // namespace
