/*
 * Measures the engine's core library with Google Benchmark and sets baselines beside much of it:
 * the C and C++ standard libraries, tcmalloc, zlib, libdeflate, POSIX mutexes and plain copies.
 * The usual pattern is to prepare input before the loop over state, run only the measured call
 * inside it, and then report items or bytes. Random input comes from fixed seeds, so an engine row
 * and its baseline see the same data. File, parser and archive rows share a temporary data root
 * made on first use. Rows that change engine globals put them back before returning, because
 * everything runs in one process.
 */
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times the engine's sine on 16-bit angles. The results are summed and the sum is handed to
// DoNotOptimize, so the compiler cannot drop the calls as unused.
void BM_RySinAngle(benchmark::State& state)
{
    uint32_t angle = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += RySinAngle(static_cast<int32_t>(angle & 0xFFFF));
        // The step is 291, an odd number, so the masked angle visits all 65,536 values before it
        // repeats: 0, 291, 582 and so on, until step 226 gives 65,766, which the mask turns into
        // 230. Overflow of the 32-bit counter does no harm, because 2^32 is a multiple of 65,536.
        angle += 0x123;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RySinAngle);

void BM_sinf(benchmark::State& state)
{
    uint32_t angle = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        // The factor is 2*pi/65536, which turns the 16-bit angle into radians: 0x4000 is 16,384,
        // and times 9.58738e-05 that gives about 1.5708, a quarter turn. The float argument
        // selects the float overload, so the baseline works in single precision too.
        sum += std::sin(static_cast<float>(angle & 0xFFFF) * 9.58738e-05f);
        angle += 0x123;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_sinf);

void BM_RyMtxMul(benchmark::State& state)
{
    float a[16], b[16], out[16];
    RyMtxSetRotationY(a, 0x1234);
    RyMtxSetRotateX(b, 0x2345);
    for (auto _ : state) {
        RyMtxMul(out, a, b);
        benchmark::DoNotOptimize(out);
        // Makes the compiler assume that out is read here, so the sixteen stores have to happen in
        // each pass even though nothing uses the product.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RyMtxMul);

void BM_RyMtxMulAliased(benchmark::State& state)
{
    float a[16], b[16];
    RyMtxSetRotationY(a, 0x1234);
    RyMtxSetRotateX(b, 0x2345);
    for (auto _ : state) {
        // The destination is also the left operand, so the multiply has to cope with overwriting
        // its own input. Each pass starts from the previous result, which makes the passes depend
        // on one another, unlike those of BM_RyMtxMul.
        RyMtxMul(a, a, b);
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RyMtxMulAliased);

// Points transformed per second through one matrix.
void BM_RyVecMtxMulBatch(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    // Points are packed as three floats, so point i starts at index i * 3. With 1,024 points each
    // array takes 12,288 bytes, with 65,536 points 786,432 bytes, so the two rows show the cost on
    // a small and on a large data set.
    std::vector<float> in(n * 3), out(n * 3);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i % 97) * 0.25f;
    float m[16];
    RyMtxSetRotationY(m, 0x1234);
    m[12] = 1.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            RyVecMtxMul(&out[i * 3], &in[i * 3], m);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // An item is one point, not one pass: 10 iterations over 1,024 points count as 10,240 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_RyVecMtxMulBatch)->Arg(1024)->Arg(65536);

} // namespace

// ---------------------------------------------------------------------------
// Memory heaps, block pools and thread queues.

#include "bench/LockPeers.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <random>
#include <thread>

namespace {

// One allocation trace: 90% of sizes 16 B-1 KiB, 9% 1-64 KiB, 1% 1-4 MiB, with
// a working set of about 1000 blocks. Step i allocates sizes[i] into slot[i]
// after freeing what that slot held.
struct Trace {
    // Parallel to slots: entry i of both vectors together describes step i, so they must keep the
    // same length.
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> slots;
    // Upper bound for the values in slots. Replay sizes its table of live blocks by it, so a slot
    // number can index that table without a check.
    static constexpr uint32_t kSlots = 1024;

    explicit Trace(uint32_t seed, size_t steps = 20000)
    {
        std::mt19937 random(seed);
        for (size_t i = 0; i < steps; ++i) {
            uint32_t roll = random() % 100;
            // The roll picks the class and a second draw picks the size within it. Rolls 0-89 give
            // 16 to 1,023 bytes, 90-98 give 1,024 to 65,535, and 99 gives 1 MiB up to one byte
            // short of 4 MiB. The upper limits are exclusive because of the remainder.
            uint32_t size = roll < 90 ? 16 + random() % (1024 - 16)
                                      : roll < 99 ? 1024 + random() % (63 * 1024) : (1u << 20) + random() % (3u << 20);
            sizes.push_back(size);
            slots.push_back(random() % kSlots);
        }
    }
    // Sizes evenly spread over [smallest, largest].
    Trace(uint32_t seed, size_t steps, uint32_t smallest, uint32_t largest)
    {
        std::mt19937 random(seed);
        for (size_t i = 0; i < steps; ++i) {
            // Here the upper limit is included: for 16 and 256 the remainder is taken by 241,
            // giving 0 to 240 and so sizes 16 to 256. The caller must pass smallest no greater
            // than largest, or the unsigned difference wraps.
            sizes.push_back(smallest + random() % (largest - smallest + 1));
            slots.push_back(random() % kSlots);
        }
    }
};

// Runs a whole trace in each benchmark iteration with the given pair of functions. The allocator
// is a template parameter, not a function pointer, so its call can be inlined and the harness adds
// little of its own cost.
template <typename Alloc, typename Free>
void Replay(benchmark::State& state, const Trace& trace, Alloc alloc, Free free)
{
    std::vector<void*> live(Trace::kSlots, nullptr);
    for (auto _ : state) {
        for (size_t i = 0; i < trace.sizes.size(); ++i) {
            void*& slot = live[trace.slots[i]];
            // A slot is null until its first use in the pass, so the free passed in gets null
            // pointers and has to accept them or filter them out.
            free(slot);
            slot = alloc(trace.sizes[i]);
            benchmark::DoNotOptimize(slot);
        }
        // Emptying the table is part of the timed work. It returns each pass to the same starting
        // state, with no live blocks, so the next one replays the trace under the same conditions.
        // Slots must be set to null here, or the next pass would free the same blocks again.
        for (void*& slot : live) {
            free(slot);
            slot = nullptr;
        }
    }
    // Counts trace steps. The final sweep costs time but adds no items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(trace.sizes.size()));
}

// tcmalloc's own entry points, loaded privately so that the process allocator
// stays as it is (the sanitizer builds have no tcmalloc at all).
struct TcMalloc {
    void* (*malloc)(size_t) = nullptr;
    void* (*calloc)(size_t, size_t) = nullptr;
    void (*free)(void*) = nullptr;
    TcMalloc()
    {
#ifndef RY_SANITIZED
        // RTLD_LOCAL keeps the library's symbols out of the lookup of other modules, so malloc
        // elsewhere in the process is not redirected. The handle is never closed, which keeps the
        // function pointers valid until exit. If the library cannot be loaded, all three stay
        // null.
        if (void* library = dlopen("libtcmalloc_minimal.so.4", RTLD_NOW | RTLD_LOCAL)) {
            malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "tc_malloc"));
            calloc = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "tc_calloc"));
            free = reinterpret_cast<void (*)(void*)>(dlsym(library, "tc_free"));
        }
#endif
    }
    // All three entry points are needed, so a library that lacks one of them counts as absent and
    // its rows are skipped.
    bool Ready() const { return malloc && calloc && free; }
};

const TcMalloc& Tc()
{
    // The library is loaded on first use. Initialisation of a local static runs once even when
    // several benchmark threads arrive together, and the others wait for it.
    static TcMalloc tc;
    return tc;
}

// The allocators measured side by side on the same traces.
enum HeapKind : int64_t {
    kEngineHeap,      // RyMemHeapAllocNoClear / RyMemHeapFree on the global heap
    kEngineZeroed,    // RyMemAlloc / RyMemFree (zero-filled)
    kGlibcMalloc,     // malloc / free
    kGlibcCalloc,     // calloc / free
    kTcMalloc,        // tc_malloc / tc_free
    kTcCalloc,        // tc_calloc / tc_free
};

// Picks the allocator from the first benchmark argument and replays the trace with it. The lambdas
// look up the global heap or the tcmalloc table on each call, so that small cost is included in
// the timing.
void ReplayWith(benchmark::State& state, const Trace& trace)
{
    switch (state.range(0)) {
    case kEngineHeap:
        RyMemInit();
        Replay(
            state, trace, [](uint32_t size) { return RyMemHeapAllocNoClear(RyMemGlobalHeap(), size, 16); },
            [](void* p) { RyMemHeapFree(RyMemGlobalHeap(), p); });
        break;
    case kEngineZeroed:
        RyMemInit();
        Replay(
            state, trace, [](uint32_t size) { return RyMemAlloc(0, size, 16, "bench"); },
            [](void* p) { RyMemFree(0, p); });
        break;
    case kGlibcMalloc:
        Replay(
            state, trace, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
        break;
    case kGlibcCalloc:
        Replay(
            state, trace, [](uint32_t size) { return std::calloc(1, size); }, [](void* p) { std::free(p); });
        break;
    case kTcMalloc:
    case kTcCalloc:
        if (!Tc().Ready()) {
            // Leaves before the timed loop starts, so the row is reported as an error with this
            // text and not as a time.
            state.SkipWithError("tcmalloc not available in this build");
            return;
        }
        if (state.range(0) == kTcMalloc)
            Replay(
                state, trace, [](uint32_t size) { return Tc().malloc(size); },
                [](void* p) {
                    // The trace frees slots that were never filled, so null is filtered here
                    // before the call through the pointer.
                    if (p)
                        Tc().free(p);
                });
        else
            Replay(
                state, trace, [](uint32_t size) { return Tc().calloc(1, size); },
                [](void* p) {
                    if (p)
                        Tc().free(p);
                });
        break;
    }
}

// Gives each benchmark it is applied to one row per allocator. ArgName puts a label in the row
// name, as in heap:0 for the engine heap.
void HeapKindArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("heap");
    for (int64_t kind : {kEngineHeap, kEngineZeroed, kGlibcMalloc, kGlibcCalloc, kTcMalloc, kTcCalloc})
        b->Arg(kind);
}

// The game's mix (mostly small blocks, some large): each thread replays its own
// trace. Zero-filled rows compare with calloc, the others with malloc.
void BM_HeapMixedTrace(benchmark::State& state)
{
    // The seed depends on the thread number alone: threads 0 to 3 use seeds 1 to 4 for each
    // allocator. Threads therefore do different work, while rows with different allocators replay
    // identical traces.
    Trace trace(static_cast<uint32_t>(1 + state.thread_index()));
    ReplayWith(state, trace);
}
BENCHMARK(BM_HeapMixedTrace)->Apply(HeapKindArgs)->Threads(1)->Threads(4)->UseRealTime();

// Small blocks only, 16-256 bytes, the sizes the engine asks for most; total
// throughput as threads are added (items per second over all threads).

void BM_HeapSmallBlocks(benchmark::State& state)
{
    Trace trace(static_cast<uint32_t>(1 + state.thread_index()), 20000, 16, 256);
    ReplayWith(state, trace);
}
// Runs with 1, 2, 4 and 8 threads. UseRealTime bases the rates on wall time, so they show
// throughput and not CPU time summed over the threads.
BENCHMARK(BM_HeapSmallBlocks)->Apply(HeapKindArgs)->ThreadRange(1, 8)->UseRealTime();

// Steady state of small blocks under threads: each thread keeps a working set
// of its own 1,024 blocks of 16-256 bytes, filled before timing, and each
// step frees a randomly chosen one of them and allocates a new block of a
// random size in its place. Items are steps, per second of wall time over all
// threads, so 8 threads at the 1-thread rate means nothing was lost by adding
// them.
template <typename Alloc, typename Free>
void ReplaceSmallBlocks(benchmark::State& state, Alloc alloc, Free free)
{
    // The steps fall on 1,024 slots, so each block is replaced about four times per pass on
    // average. It must not be smaller than the slot count, because the first fill takes its sizes
    // from the start of the same array.
    constexpr size_t kSteps = 4096;
    std::mt19937 random(static_cast<uint32_t>(17 + state.thread_index()));
    std::vector<uint32_t> sizes(kSteps), slots(kSteps);
    for (size_t i = 0; i < kSteps; ++i) {
        sizes[i] = 16 + random() % (256 - 16 + 1);
        slots[i] = random() % Trace::kSlots;
    }
    // Filled before timing, so each slot normally holds a block when the loop frees it. Unlike
    // Replay, this needs no handling of empty slots.
    std::vector<void*> live(Trace::kSlots);
    for (size_t i = 0; i < live.size(); ++i)
        live[i] = alloc(sizes[i]);
    for (auto _ : state) {
        for (size_t i = 0; i < kSteps; ++i) {
            void*& slot = live[slots[i]];
            free(slot);
            slot = alloc(sizes[i]);
            benchmark::DoNotOptimize(slot);
        }
    }
    // The working set lives across all passes and is released only after the timed loop, so
    // neither the filling nor the emptying affects the result.
    for (void* block : live)
        free(block);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSteps));
}

// Compares only the allocators that do not clear memory. Any other heap kind matches no case, so
// it would run no loop at all.
void BM_HeapReplaceSmall(benchmark::State& state)
{
    switch (state.range(0)) {
    case kEngineHeap:
        RyMemInit();
        ReplaceSmallBlocks(
            state, [](uint32_t size) { return RyMemHeapAllocNoClear(RyMemGlobalHeap(), size, 16); },
            [](void* p) { RyMemHeapFree(RyMemGlobalHeap(), p); });
        break;
    case kGlibcMalloc:
        ReplaceSmallBlocks(
            state, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
        break;
    case kTcMalloc:
        if (!Tc().Ready()) {
            state.SkipWithError("tcmalloc not available in this build");
            return;
        }
        ReplaceSmallBlocks(
            state, [](uint32_t size) { return Tc().malloc(size); }, [](void* p) { Tc().free(p); });
        break;
    }
}
BENCHMARK(BM_HeapReplaceSmall)
    ->ArgName("heap")
    ->Arg(kEngineHeap)
    ->Arg(kGlibcMalloc)
    ->Arg(kTcMalloc)
    ->ThreadRange(1, 8)
    ->UseRealTime();

void BM_RyBlockPoolAllocFree(benchmark::State& state)
{
    static RyBlockPool pool;
    static bool ready = false;
    if (!ready) {
        RyBlockPoolInit(&pool, 0, 64);
        ready = true;
    }
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    void* held[64];
    for (auto _ : state) {
        for (void*& block : held) {
            // Takes a recycled block from the free list of this size first and asks the pool for a
            // new one only when that list is empty. Once the lists hold enough blocks, the loop
            // measures pop and push alone.
            block = RyLockFreePop(RyBlockPoolFreeList(&pool, size));
            if (!block)
                block = RyBlockPoolAlloc(&pool, size);
        }
        // Blocks go back to the list chosen by the same size they were popped with. A different
        // size here could put a block on a list whose users expect a larger one.
        for (void* block : held)
            RyLockFreePush(RyBlockPoolFreeList(&pool, size), block);
    }
    // An item is one block taken and returned, 64 per pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_RyBlockPoolAllocFree)->Arg(32)->Arg(288)->Threads(1)->Threads(4)->UseRealTime();

// Entries handed from one producer to one consumer thread per second.
template <uint32_t N>
void BM_RyThreadQueue(benchmark::State& state)
{
    constexpr uintptr_t kBatch = 10000;
    RyThreadQueue<N> queue;
    // The consumer takes entries until it reads 0, so 0 is reserved as the end marker. It uses the
    // queue by reference and so must have ended before the queue goes out of scope.
    std::thread consumer([&queue] {
        while (queue.Get() != 0) {
        }
    });
    for (auto _ : state) {
        // Counts from 1, because an entry of 0 would end the consumer in the middle of the run.
        for (uintptr_t i = 1; i <= kBatch; ++i)
            queue.Post(i, RY_QUEUE_TAG_ITEM);
        queue.Flush();
    }
    // Sends the end marker after the timed loop and then waits for the thread. Without the join,
    // the destructor of a thread that is still joinable would terminate the process.
    queue.Post(0, RY_QUEUE_TAG_ITEM);
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBatch));
}
BENCHMARK(BM_RyThreadQueue<8>)->UseRealTime();
BENCHMARK(BM_RyThreadQueue<128>)->UseRealTime();

// An engine critical section entered and left, beside a recursive POSIX mutex
// (what a section promises) on the same work: uncontended, then shared by
// 1-8 threads around a short piece of work (items per second over all threads).
void BM_RyCriticalSectionEnterLeave(benchmark::State& state)
{
    // The section belongs to this run: it is created before and destroyed after the loop, so only
    // the enter and leave pair is timed.
    int id = RyCriticalSectionCreate();
    for (auto _ : state) {
        RyCriticalSectionEnter(id, 1);
        RyCriticalSectionLeave(id);
    }
    RyCriticalSectionDestroy(id);
}
BENCHMARK(BM_RyCriticalSectionEnterLeave);

void BM_PthreadRecursiveMutex(benchmark::State& state) { lockpeers::RecursiveMutex(state); }
BENCHMARK(BM_PthreadRecursiveMutex);

// Created once, by the first benchmark thread to ask.
int SharedSectionId()
{
    // The threads of a run must contend for the same section, so its id is kept in a local static,
    // which is initialised once even if they all arrive together. It is never destroyed, because
    // later runs with other thread counts use it again.
    static int id = RyCriticalSectionCreate();
    return id;
}

void BM_RyCriticalSectionShared(benchmark::State& state)
{
    int id = SharedSectionId();
    // One plain counter for all threads. It is not atomic, so it may be touched only between Enter
    // and Leave.
    static long counter = 0;
    for (auto _ : state) {
        RyCriticalSectionEnter(id, 1);
        lockpeers::SharedWork(counter);
        RyCriticalSectionLeave(id);
    }
    // Each thread reports its own iterations and the library adds them up, giving the total over
    // all threads.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyCriticalSectionShared)->ThreadRange(1, 8)->UseRealTime();

void BM_PthreadMutexShared(benchmark::State& state) { lockpeers::MutexShared(state); }
BENCHMARK(BM_PthreadMutexShared)->ThreadRange(1, 8)->UseRealTime();

} // namespace

// ---------------------------------------------------------------------------
// DEFLATE decoding against zlib, LZ2K table building.

#include "ry2api/rycore/deflate/inflate.h"
#include "ry2api/rycore/deflate/testdata/EngineDeflateForm.h"
#include "ry2api/rycore/rylz2k.h"
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>
#include <random>
#include <string>
#include <vector>
namespace {

using Bytes = std::vector<uint8_t>;

// Builds n bytes of test data, the same on each call because the generator has a fixed seed. Kind
// 0 strings random words together, kind 1 makes binary records, and any other kind repeats a
// nine-byte pattern.
Bytes Sample(int kind, size_t n)
{
    Bytes b;
    std::mt19937 rng(5);
    if (kind == 0) {
        static const char* words[] = {"the ", "brick ", "castle ", "wand ", "spell ", "of ", "and ", "stud ", "\n"};
        while (b.size() < n)
            for (const char* c = words[rng() % 9]; *c; ++c) b.push_back(static_cast<uint8_t>(*c));
    } else if (kind == 1) {
        // Each record is five bytes: a 32-bit value, low byte first, that grows by 0 to 63, then a
        // byte from 0 to 3. The upper bytes of the value change slowly, so the data has structure
        // without being text.
        uint32_t v = 0;
        while (b.size() < n) {
            v += rng() % 64;
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
            b.push_back(static_cast<uint8_t>(rng() % 4));
        }
    } else {
        for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>("abcabcabd"[i % 9]));
    }
    // The text and binary loops add whole words or records and can run past n, so the excess is
    // cut off. For 1 MiB of binary data, 209,716 records make 1,048,580 bytes and four are
    // dropped.
    b.resize(n);
    return b;
}

Bytes Compress(const Bytes& in)
{
    z_stream z{};
    // Negative window bits select raw DEFLATE with a 32 KiB window, without zlib header or
    // checksum. The decoders below expect that form, and inflateInit2 has to be given the same
    // -15.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Compression is done in a single deflate call, so the output buffer must hold the worst case
    // from the start. It is cut to the size actually produced afterwards.
    Bytes out(compressBound(static_cast<uLong>(in.size())) + 64);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

const size_t kSize = 1 << 20;

void BM_RyInflate(benchmark::State& state)
{
    Bytes data = Sample(static_cast<int>(state.range(0)), kSize);
    Bytes rfc = Compress(data);
    // The engine's decoder reads its own form of the stream, so the zlib output is converted
    // before timing. The zlib and libdeflate rows decode the unconverted stream of the same data.
    Bytes stream = ry::test::ToEngineForm(rfc);
    // One byte more than expected, so a stream that decodes to too much shows up as a wrong length
    // instead of just filling the buffer.
    Bytes out(data.size() + 1);
    for (auto _ : state) {
        // Decoding moves the pointers, so the state is built anew for each pass. Input and output
        // are given as start and end pointers, and pOut minus the buffer start is the number of
        // bytes written.
        RyDeflate d{};
        d.pIn = stream.data();
        d.pInEnd = stream.data() + stream.size();
        d.pOut = d.pOutBufferStart = out.data();
        d.pOutBufferEnd = out.data() + out.size();
        if (!RyInflate(&d) || static_cast<size_t>(d.pOut - out.data()) != data.size()) state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    // Speed is counted in decompressed bytes, as in the other decoder rows, so the results compare
    // directly whatever the size of their input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    Bytes data = Sample(static_cast<int>(state.range(0)), kSize);
    Bytes rfc = Compress(data);
    Bytes out(data.size() + 1);
    for (auto _ : state) {
        // The setup and teardown of the zlib state are inside the timed loop, so this row includes
        // the cost of allocating its window and tables.
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = rfc.data();
        z.avail_in = static_cast<uInt>(rfc.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_LibdeflateInflate(benchmark::State& state)
{
    Bytes data = Sample(static_cast<int>(state.range(0)), kSize);
    Bytes rfc = Compress(data);
    Bytes out(data.size() + 1);
    // The decompressor is allocated once and reused for each pass, so its allocation is not in the
    // timing, unlike the state of the zlib row.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        size_t produced = 0;
        if (libdeflate_deflate_decompress(decompressor, rfc.data(), rfc.size(), out.data(), out.size(), &produced) !=
                LIBDEFLATE_SUCCESS ||
            produced != data.size())
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(decompressor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Lz2kMakeTable510(benchmark::State& state)
{
    // A complete code: 2 symbols of length 8 fewer than 256, the rest split to 9 bits.
    std::vector<uint8_t> lengths(510);
    for (size_t i = 0; i < 510; ++i) lengths[i] = i < 2 ? 8 : 9;
    lengths[509] = 0;
    lengths[508] = 0;
    std::vector<uint16_t> table(4096);
    Lz2kDecodeTree tree{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lz2kMakeTable(510, lengths.data(), 12, table.data(), &tree));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_Lz2kMakeTable510);
// 0 text, 1 binary, 2 repetitive
BENCHMARK(BM_RyInflate)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_LibdeflateInflate)->Arg(0)->Arg(1)->Arg(2);

// ---------------------------------------------------------------------------
// Keyword parser and string banks, read through the engine's file layer.

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilestream.h"
#include <filesystem>
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystringbank.h"

#include <sstream>
#include <string>
#include <string_view>

namespace {

// A data root in a fresh temporary folder, made once; its POSIX path.
const std::string& BenchDataRoot()
{
    // The first caller sets up the folder, the heap, the main thread and the path root, and later
    // callers only get the string. A row that opens files by relative name needs this to have run
    // first.
    static const std::string root = [] {
        static char pattern[] = "/tmp/rycore_bench_XXXXXX";
        // mkdtemp replaces the X characters in pattern itself, so the array then holds the real
        // path. If it fails, /tmp is used directly.
        std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
        if (folder != "/tmp")
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(pattern, ignored);
            });
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(folder).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        Pellum::FlushGamePathCache();
        return folder;
    }();
    return root;
}

// Writes a file into the data root, creating the root if needed. Failure to open is not reported,
// so callers notice it only when the engine fails to open or load the file.
void WriteBenchFile(const std::string& name, const std::string& bytes)
{
    std::FILE* f = std::fopen((BenchDataRoot() + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// About 32 MiB of keyword lines: a keyword, numbers, a quoted text and a comment.
const std::string& KeywordText()
{
    static const std::string text = [] {
        std::string t;
        // One mebibyte more than the loop needs, so the last line, which may run past 32 MiB,
        // causes no reallocation.
        t.reserve(33u << 20);
        for (uint32_t i = 0; t.size() < (32u << 20); ++i)
            t += "KEYWORD_" + std::to_string(i % 97) + " " + std::to_string(i) + ", 0x1F 2.5 \"quoted text " +
                 std::to_string(i % 13) + "\" ; comment\n";
        return t;
    }();
    return text;
}

void BM_RyParNextLineWords(benchmark::State& state)
{
    // A copy made once per process. The memory file takes a writable pointer, while the text from
    // KeywordText is const and also serves BM_GetlineSplit.
    static std::string text = KeywordText();
    RyMemInit();
    RyFile* file = RyFileMemCreate(text.data(), static_cast<uint32_t>(text.size()), 0);
    uint32_t handle = file ? file->m_handle : 0;
    int64_t lines = 0;
    for (auto _ : state) {
        // The parser reads from the current file position, so each pass must go back to the start.
        // The file stays open when the parser is closed and is released only after the loop.
        file->Seek(0, 0);
        RyParser* p = RyParCreate(handle);
        while (RyParNextLine(p)) {
            ++lines;
            while (RyParNextWord(p))
                benchmark::DoNotOptimize(p->wordPtr[0]);
        }
        RyParClose(p);
    }
    RyFileClose(handle);
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
    state.counters["lines"] = benchmark::Counter((double)lines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RyParNextLineWords)->Unit(benchmark::kMillisecond);

// The baseline for the parser: std::getline and a simple split at spaces, commas and tabs. Quotes
// have no meaning here, so "quoted text 9" counts as three words.
void BM_GetlineSplit(benchmark::State& state)
{
    const std::string& text = KeywordText();
    std::istringstream in(text);
    std::string line;
    line.reserve(4096);
    int64_t lines = 0;
    for (auto _ : state) {
        // The previous pass ended with the end and fail bits set, and seekg does nothing while the
        // fail bit is on, so the flags are cleared first.
        in.clear();
        in.seekg(0);
        while (std::getline(in, line)) {
            ++lines;
            std::string_view rest(line);
            // Drops the comment. Without a semicolon, find returns npos and substr keeps the whole
            // line.
            rest = rest.substr(0, rest.find(';'));
            while (!rest.empty()) {
                size_t start = rest.find_first_not_of(" ,\t");
                if (start == std::string_view::npos)
                    break;
                rest.remove_prefix(start);
                size_t end = rest.find_first_of(" ,\t");
                benchmark::DoNotOptimize(rest[0]);
                // Removes the word just seen. When no separator follows, the word reaches the end
                // of the line, so everything is removed and the loop stops.
                rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
    state.counters["lines"] = benchmark::Counter((double)lines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetlineSplit)->Unit(benchmark::kMillisecond);

void BM_RyStringBankFind(benchmark::State& state)
{
    // Short cells: a bank holds 256 string buffers of 2 KiB.
    std::string bank = "LABEL PLATFORM TYPE ENGLISH\n";
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        // Each third label, starting with T0, is for PC and the others are for All. A row reads,
        // for example: T3 PC "" x3
        bank.append("T").append(n).append(i % 3 ? " All" : " PC").append(" \"\" x").append(n).append("\n");
    }
    WriteBenchFile("bank.txt", bank);
    RyStringBankSetCurrent(0);
    if (RyStringBankLoad("bank.txt", "LABEL", "ENGLISH") != 20000)
        state.SkipWithError("bank did not load");
    RyStringBankSetPlatform("PC");
    std::vector<std::string> labels;
    for (int i = 0; i < 1024; ++i)
        labels.push_back(std::string("T").append(std::to_string((i * 7919) % 20000)));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyStringBankFind(labels[next].c_str()));
        // The mask wraps the index without a division. It works because the number of labels,
        // 1,024, is a power of two.
        next = (next + 1) & 1023;
    }
    // The platform is global state, so it is cleared for whatever runs next.
    RyStringBankSetPlatform(nullptr);
}
BENCHMARK(BM_RyStringBankFind);

} // namespace

// ---------------------------------------------------------------------------
// Engine files: the cost of an open after warm-up (recycled objects, no heap
// allocation), and a read-ahead stream against direct reads of a 256 MiB file.

namespace {

void BM_RyFileOpenCloseHost(benchmark::State& state)
{
    WriteBenchFile("open.bin", std::string(4096, 'o'));
    for (int i = 0; i < 8; ++i) RyFileClose(RyFileOpen("open.bin", 0)); // warm-up
    for (auto _ : state) {
        const uint32_t h = RyFileOpen("open.bin", 0);
        benchmark::DoNotOptimize(h);
        RyFileClose(h);
    }
}
BENCHMARK(BM_RyFileOpenCloseHost);

void BM_RyFileOpenCloseMemory(benchmark::State& state)
{
    RyMemInit();
    char block[64];
    for (int i = 0; i < 8; ++i) RyFileClose(RyFileMemOpen(block, sizeof block, 0));
    for (auto _ : state) {
        const uint32_t h = RyFileMemOpen(block, sizeof block, 0);
        benchmark::DoNotOptimize(h);
        RyFileClose(h);
    }
}
BENCHMARK(BM_RyFileOpenCloseMemory);

void BigFile()
{
    // The benchmark library may call a function several times to find its iteration count. The
    // flag saves rewriting 256 MiB each time, and it is set only after the file could be opened,
    // so a failed attempt is repeated.
    static bool made = false;
    if (made) return;
    std::string chunk(1 << 20, 0);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
    std::FILE* f = std::fopen((BenchDataRoot() + "/big.bin").c_str(), "wb");
    if (!f) return;
    for (int i = 0; i < 256; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    made = true;
}

// Arg 0: direct reads of the host file, 1: through a read-ahead stream.
void BM_RyFileReadThroughput(benchmark::State& state)
{
    BigFile();
    std::vector<char> buffer(64 * 1024);
    int64_t bytes = 0;
    for (auto _ : state) {
        uint32_t h = state.range(0) ? RyFileOpenStream("big.bin", 0) : RyFileOpen("big.bin", 0);
        // Stops at 0 or at a negative result. With full reads of 64 KiB, the file takes 4,096
        // calls and one more that returns 0. The bytes actually read are added up, so the reported
        // speed does not depend on the nominal file size.
        for (int32_t n; (n = RyFileRead(h, buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;) bytes += n;
        RyFileClose(h);
    }
    state.SetBytesProcessed(bytes);
}
// Wall time: the stream's reading thread does the work while this one waits.
BENCHMARK(BM_RyFileReadThroughput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// ---- LZ2K blocks and DAT archives ----

#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <unordered_map>

namespace {

// About 4 MiB of text-like data with some noise.
const std::vector<uint8_t>& CodecInput()
{
    static const std::vector<uint8_t> data = [] {
        static const char* const words[] = {"level ", "door ", "texture ", "anim ", "\\stuff\\", "1234 ", "the "};
        std::mt19937 r(7);
        std::vector<uint8_t> d;
        while (d.size() < (4u << 20)) {
            // One word in 64 is preceded by 32 random bytes. Words average about 5.7 bytes, so
            // roughly 8% of the data is noise that hardly compresses.
            if (r() % 64 == 0)
                for (int i = 0; i < 32; ++i)
                    d.push_back(uint8_t(r()));
            const char* w = words[r() % 7];
            d.insert(d.end(), w, w + std::strlen(w));
        }
        return d;
    }();
    return data;
}

void BM_Lz2kDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& in = CodecInput();
    RyLz2kInit(nullptr, nullptr, 1);
    std::vector<uint8_t> block(in.size() + RY_LZ2K_HEADER);
    // The compressor returns the size it used, and the block is cut to that, so the decoder gets
    // the exact length.
    block.resize(RyLz2kCompress(in.data(), block.data(), uint32_t(in.size())));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyLz2kUnpack(block.data(), uint32_t(block.size()), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    // Compressed size divided by original size, so smaller is better: 0.25 means a quarter of the
    // input.
    state.counters["ratio"] = double(block.size()) / double(in.size());
}
BENCHMARK(BM_Lz2kDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateSameData(benchmark::State& state)
{
    const std::vector<uint8_t>& in = CodecInput();
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after deflateInit2 because its limit depends on those settings. It
    // guarantees room for the single deflate call below.
    std::vector<uint8_t> packed(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        z_stream u{};
        inflateInit2(&u, -15);
        u.next_in = packed.data();
        u.avail_in = uInt(packed.size());
        u.next_out = out.data();
        u.avail_out = uInt(out.size());
        inflate(&u, Z_FINISH);
        inflateEnd(&u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_ZlibInflateSameData)->Unit(benchmark::kMillisecond);

void BM_Lz2kCompress(benchmark::State& state)
{
    const std::vector<uint8_t>& in = CodecInput();
    RyLz2kInit(nullptr, nullptr, 1);
    std::vector<uint8_t> block(in.size() + RY_LZ2K_HEADER);
    for (auto _ : state)
        benchmark::DoNotOptimize(RyLz2kCompress(in.data(), block.data(), uint32_t(in.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Lz2kCompress)->Unit(benchmark::kMillisecond);

std::vector<std::string> DatNames(size_t n)
{
    std::vector<std::string> names;
    // Creates upper-case paths spread over 97 folders; for i = 100 the path is LEVELS\L3\F100.BIN.
    // The number in the file name keeps each path unique.
    for (size_t i = 0; i < n; ++i)
        names.push_back("LEVELS\\L" + std::to_string(i % 97) + "\\F" + std::to_string(i) + ".BIN");
    return names;
}

// An archive of the format over n names, read from memory.
struct BenchArchive {
    std::string image;
    RyFileDeviceDat device;
    RyDatArchive* archive = nullptr;
    BenchArchive(int version, const std::vector<std::string>& names)
    {
        RyMemInit();
        std::vector<ry::test::DatMember> members;
        for (const std::string& n : names)
            members.push_back({n, "x"});
        image = ry::test::BuildDat(members, version);
        RyFile* file = RyFileMemCreate(image.data(), uint32_t(image.size()), 0);
        archive = RyDatArchiveRead(&device, file, "BENCH.DAT", 0);
    }
    ~BenchArchive() { RyDatArchiveFree(archive); }
};

// Arg: 0 hash format (100,000 names), 1 name tree (30,000: its node links are 16-bit).
void BM_DatLookup(benchmark::State& state)
{
    const bool tree = state.range(0) == 1;
    const std::vector<std::string> names = DatNames(tree ? 30000 : 100000);
    // The version selects the directory format under test: -1 builds the name tree and -3 the hash
    // format.
    BenchArchive a(tree ? -1 : -3, names);
    if (!a.archive) {
        state.SkipWithError("archive not mounted");
        return;
    }
    std::vector<std::string> lookups;
    // Each seventh name is looked up: 14,286 keys for the hash format and 4,286 for the tree. They
    // are turned into lower case, while the archive was built from upper-case names, so the lookup
    // is measured on paths that differ in case.
    for (size_t i = 0; i < names.size(); i += 7) {
        std::string n = names[i];
        for (char& c : n)
            c = char(std::tolower(uint8_t(c)));
        lookups.push_back(n);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyDatFindEntry(&a.device, a.archive, lookups[i].c_str()));
        if (++i == lookups.size())
            i = 0;
    }
}
BENCHMARK(BM_DatLookup)->Arg(0)->Arg(1);

// A baseline of exact-match lookups in the standard hash map. The keys keep their upper case and
// are ready-made strings, so neither case folding nor building a string is included.
void BM_UnorderedMapLookup(benchmark::State& state)
{
    const std::vector<std::string> names = DatNames(100000);
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i], int(i));
    std::vector<std::string> lookups;
    for (size_t i = 0; i < names.size(); i += 7)
        lookups.push_back(names[i]);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(lookups[i]));
        if (++i == lookups.size())
            i = 0;
    }
}
BENCHMARK(BM_UnorderedMapLookup);

// 10,000 small members opened and read from a mounted archive in the page
// cache (Arg 0) beside one plain sequential read of the same bytes (Arg 1).
void BM_DatServeMembers(benchmark::State& state)
{
    // This function is called for both arguments and possibly several times for each, so the
    // archive is built only once per process.
    static bool written = false;
    const size_t count = 10000;
    std::vector<std::string> names = DatNames(count);
    if (!written) {
        std::vector<ry::test::DatMember> members;
        for (size_t i = 0; i < count; ++i)
            members.push_back({names[i], std::string(600 + i % 300, char('a' + i % 26))});
        WriteBenchFile("GAME.DAT", ry::test::BuildDat(members, -3));
        written = true;
    }
    BenchDataRoot();
    std::vector<char> buffer(4096);
    if (state.range(0) == 0) {
        std::unique_ptr<RyFileDeviceDat> dat(RyFileDeviceDatCreate(0));
        if (!dat) {
            state.SkipWithError("no archive");
            return;
        }
        for (auto _ : state)
            for (const std::string& n : names) {
                RyFileDat* f = RyDatOpenMember(dat.get(), n.c_str(), 0);
                // A member that cannot be opened is null and is passed over without an error,
                // since deleting null does nothing.
                while (f && f->Read(buffer.data(), int32_t(buffer.size())) > 0) {}
                delete f;
            }
    } else {
        for (auto _ : state) {
            RyFile* f = RyFileOpenObj("GAME.DAT", 0);
            while (f && f->Read(buffer.data(), int32_t(buffer.size())) > 0) {}
            delete f;
        }
    }
}
BENCHMARK(BM_DatServeMembers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A request that reads its member whole, as the engine's loaders do.
class BenchReadRequest : public RyFileRequest {
public:
    BenchReadRequest(const char* path, std::vector<char>* buffer) : RyFileRequest(path, nullptr), buffer_(buffer) {}
    // Called when the request is served. It opens by name through the engine's file layer, so the
    // archive must be the current device by then. The data is read and discarded, and false means
    // that the file could not be opened.
    bool Load() override
    {
        RyFile* f = RyFileOpenObj(path, 0);
        if (!f)
            return false;
        while (f->Read(buffer_->data(), int32_t(buffer_->size())) > 0) {}
        delete f;
        return true;
    }

private:
    // Borrowed from the benchmark, which declares it before the requests so that it is destroyed
    // after them. All requests share it, because nobody looks at the contents.
    std::vector<char>* buffer_;
};

// The same 10,000 members served as file requests in disc order through the
// request queue (compare BM_DatServeMembers/1, the plain sequential read).
void BM_DatServeRequests(benchmark::State& state)
{
    const size_t count = 10000;
    std::vector<std::string> names = DatNames(count);
    std::vector<ry::test::DatMember> members;
    for (size_t i = 0; i < count; ++i)
        members.push_back({names[i], std::string(600 + i % 300, char('a' + i % 26))});
    WriteBenchFile("GAME.DAT", ry::test::BuildDat(members, -3));
    BenchDataRoot();
    std::unique_ptr<RyFileDeviceDat> dat(RyFileDeviceDatCreate(0));
    // Leaving here is possible without cleanup, because no engine global has been changed yet.
    if (!dat) {
        state.SkipWithError("no archive");
        return;
    }
    // The size of the device table before this archive is registered, kept so that the entry can
    // be dropped at the end.
    const int32_t tableSize = RyFileDeviceCount;
    RyFileDeviceRegister(dat.get());
    RyFileSetCurrentDevice(dat.get());
    RyFileRequestQueueInit(&RyRequestQueue);
    RyDiscOrder = 1;
    std::vector<char> buffer(4096);
    // Submitted in reverse name order; the queue puts them in disc order.
    std::vector<std::unique_ptr<BenchReadRequest>> requests;
    // Tests and then decrements, so i runs from 9,999 down to 0 and the unsigned counter never
    // indexes with a wrapped value.
    for (size_t i = count; i-- > 0;)
        requests.emplace_back(new BenchReadRequest(names[i].c_str(), &buffer));
    for (auto _ : state) {
        // The same request objects are submitted again in each pass, so the loop relies on
        // RyPakStreamReset having finished with them before it comes round.
        for (auto& r : requests)
            RyFileRequestSubmit(&RyRequestQueue, r.get());
        RyPakStreamReset(&RyRequestQueue);
    }
    RyDiscOrder = 0;
    // The host device becomes current again before the archive device is destroyed, so the
    // current-device pointer does not dangle. Restoring the count then removes the entry
    // registered above.
    RyFileSetCurrentDevice(&RyFileHostDevice);
    dat.reset();
    RyFileDeviceCount = tableSize;
}
BENCHMARK(BM_DatServeRequests)->Unit(benchmark::kMillisecond);

} // namespace

// The pad layer and the save core.
#include "bench/SaveCoreBench.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rypad.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A context whose 14 slots all deliver: four keyboard slots and ten pads
// without a device behind them.
struct PadBench {
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    PadBench()
    {
        RyPadResetBuiltInDescriptions();
        RyPadContextInit(context.get());
        RyPadInitKeyboardSlots(context.get());
        RyPadRecordsReset();
        RyPadPortCount = 4;
        RyPadWindowActive = 1;
        // Done after the initialisation calls, so that whatever they wrote to inUse is replaced
        // and no slot is passed over as unused.
        for (int slot = 0; slot < RY_PAD_SLOTS; ++slot)
            context->devices[slot].inUse = 1;
        RyPadContext = context.get();
    }
    // The pointer is cleared in the destructor body, before the member that owns the context is
    // destroyed, so the global never refers to freed memory.
    ~PadBench() { RyPadContext = nullptr; }
};

void BM_RyPadUpdate(benchmark::State& state)
{
    PadBench pads;
    for (auto _ : state) {
        RyPadUpdate();
        benchmark::DoNotOptimize(RyPadRecords);
    }
}
BENCHMARK(BM_RyPadUpdate);

// The floor: a plain copy of the 14 raw states the update reads.
void BM_RawStateCopy14(benchmark::State& state)
{
    static RyPadRawState from[RY_PAD_SLOTS];
    static RyPadRawState to[RY_PAD_SLOTS];
    for (auto _ : state) {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawStateCopy14);

void BM_RyPadEvaluateControls(benchmark::State& state)
{
    PadBench pads;
    RyPadInputContext* c = pads.context.get();
    RyPadRawState raw{};
    // One axis off zero, one button and one key held give the evaluation some input other than an
    // idle state.
    raw.axes[0] = 12000;
    raw.buttons[3] = 0x80;
    uint8_t keys[256] = {};
    keys[0x1E] = 0x80;
    for (auto _ : state) {
        RyPadEvaluateControls(c, 10, &c->devices[10], 1, &raw, &c->mouse, keys);
        benchmark::DoNotOptimize(c->devices[10].outButtons);
    }
}
BENCHMARK(BM_RyPadEvaluateControls);

// The floor: one table lookup per entry of the same 32-entry mapping.
void BM_MappingTableLookup32(benchmark::State& state)
{
    PadBench pads;
    const RyPadMapping& mapping = pads.context->devices[10].mapping;
    uint8_t keys[256] = {};
    keys[0x1E] = 0x80;
    for (auto _ : state) {
        uint32_t bits = 0;
        // Builds one bit per entry: if entry 3 refers to a key that is held, bit 3 is set. The
        // cast to uint8_t limits the index to 0-255, which always lies within keys, and 32 entries
        // just fill the 32-bit result.
        for (int i = 0; i < RY_PAD_CONTROLS; ++i)
            bits |= uint32_t(keys[uint8_t(mapping.entries[i].index)] != 0) << i;
        benchmark::DoNotOptimize(bits);
    }
}
BENCHMARK(BM_MappingTableLookup32);

void BM_RySaveWriteItem64K(benchmark::State& state)
{
    SaveCoreBench bench("Bench", 64 * 1024);
    const std::vector<uint8_t> payload(64 * 1024, 0x5A);
    bool saved = true;
    for (auto _ : state)
        saved = bench.Save(payload.data()) && saved;
    if (!saved)
        state.SkipWithError("the save failed");
}
BENCHMARK(BM_RySaveWriteItem64K)->Unit(benchmark::kMicrosecond);

// The floor: write and fsync of the same bytes over one file.
void BM_WriteFsync64K(benchmark::State& state)
{
    // Used here only for its home folder, so that the plain file is written in the same kind of
    // place as the saves.
    SaveCoreBench bench("Bench", 64 * 1024);
    const std::vector<uint8_t> payload(64 * 1024, 0x5A);
    const std::string path = (bench.home / "plain.bin").string();
    for (auto _ : state) {
        // O_TRUNC empties the file from the previous pass, so each pass writes the full 64 KiB
        // again. Opening and closing count towards the time, as does fsync, which waits for the
        // data to reach the device.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, payload.data(), payload.size()));
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_WriteFsync64K)->Unit(benchmark::kMicrosecond);

} // namespace
