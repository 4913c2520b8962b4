/*
 * Exercises the memory manager through its public calls and checks the words that blocks and heaps
 * keep in memory against sizes and addresses worked out by hand. Most heap tests run over a
 * private region, so exact byte counts hold; the tests on the global heap compare before and
 * after, because that heap is shared by the whole process. Later groups cover heaps laid over a
 * caller's buffer, context stacks, arenas, pools, the scratch area and the string buffer.
 * Process-wide state such as the quitting word and the scratch buffer is put back by the test that
 * changes it.
 */
#include "ry2api/rycore/rymemorymanager.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryassert.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using ry::test::FatalText;

// The header is the 32-bit word just below the payload. Its low 27 bits hold the block's length in
// words and its top 5 bits the alignment code, so the two helpers below split one value.
uint32_t Header(const void* payload) { return static_cast<const uint32_t*>(payload)[-1]; }
// The length counts header and footer too. A stored length of 5 words means a 20 byte block with
// 12 bytes of payload.
uint32_t BlockBytes(const void* payload) { return (Header(payload) & 0x07FFFFFF) * 4; }
uint32_t Code(const void* payload) { return Header(payload) >> 27; }

// A heap over its own region of the given size.
struct TestHeap {
    // The heap's own bookkeeping lies here, outside the region, so the region holds nothing but
    // blocks and two sentinel words.
    RyMemHeap heap;
    uint8_t* region;

    // The size must be a multiple of 64, as aligned_alloc asks for a multiple of its alignment. A
    // region of 65536 bytes starts with 65528 free, because a 4 byte sentinel takes each end.
    explicit TestHeap(uint32_t bytes = 64 * 1024)
    {
        RyMemHeapInit(&heap, "test");
        region = static_cast<uint8_t*>(std::aligned_alloc(64, bytes));
        EXPECT_TRUE(RyMemHeapAddRegion(&heap, region, region + bytes, 0));
        // The low-water mark is set after the region is added, so that it starts from the full
        // heap and later falls only through allocations.
        heap.stats.lowestFreeBytes = heap.stats.freeBytes;
    }
    ~TestHeap()
    {
        RyCriticalSectionDestroy(heap.lockId);
        std::free(region);
        // Slot 0 is the region freed above. The other slots hold what the heap obtained by
        // growing, and a slot left empty has a null start, which free accepts.
        for (int slot = 1; slot < RY_MEM_REGION_SLOTS; ++slot)
            std::free(heap.regions[slot].start);
    }
    // Walks the heap and reports the reason for a failure at once. The result is also returned so
    // that a caller can stop a long loop with ASSERT_TRUE.
    bool Valid()
    {
        RyMemHeapCheck check;
        bool ok = RyMemHeapValidate(&heap, &check);
        EXPECT_TRUE(ok) << check.failure;
        return ok;
    }
};

// ---------------------------------------------------------------------------
// Heaps

TEST(RyMemHeap, FreshGlobalHeapAccounting)
{
    // The figures hold only for a heap nobody has used, and an earlier test in the same process
    // may have created it already.
    if (RyMemGlobalHeap())
        GTEST_SKIP() << "the global heap exists already in this process";
    // The four sizes hang together: the region is 16 MiB + 1024 = 16778240 bytes, less two 4 byte
    // sentinels gives 16778232 free, less the header and footer of one block gives 16778224, the
    // value returned here.
    EXPECT_EQ(RyMemInit(), 16778224u);
    RyMemHeap* global = RyMemGlobalHeap();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(RyMemHeapTable[0], global);
    EXPECT_STREQ(global->name, "Global");
    EXPECT_EQ(global->stats.totalBytes, 16778240u);
    EXPECT_EQ(global->stats.freeBytes, 16778232u);
    EXPECT_EQ(global->stats.lowestFreeBytes, 16778232u);
    EXPECT_EQ(global->stats.freeBlockCount, 1u);
    EXPECT_EQ(global->m_currentContext, 1u);
    EXPECT_STREQ(global->contexts[0].name, "Initial State");
    EXPECT_EQ(global->regions[0].systemOwned, 1);
}

// A block takes the request rounded up to 4, at least 8, plus 8 for header and footer. So 9
// becomes 12 + 8 = 20, while 0, 1 and 8 share the smallest block of 16. The cases around 1016 step
// across 1024 bytes, where the small exact-size bins have ended.
TEST(RyMemHeap, BlockSizesFollowTheNeedRule)
{
    TestHeap t;
    struct Case {
        uint32_t request;
        uint32_t block;
    } cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 20}, {12, 20}, {100, 108}, {1015, 1024}, {1016, 1024}, {1017, 1028}};
    for (const Case& c : cases) {
        void* p = RyMemHeapAlloc(&t.heap, c.request, 4, 1, 0, "t");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BlockBytes(p), c.block) << c.request;
        // The footer repeats the header in the block's last word. The payload starts one word into
        // the block, so for a block of n words the footer is payload word n - 2.
        EXPECT_EQ(static_cast<uint32_t*>(p)[BlockBytes(p) / 4 - 2], Header(p)) << "footer";
        RyMemHeapFree(&t.heap, p);
    }
    t.Valid();
}

// The code is the base-two logarithm of the alignment less one: 4 gives 1 and 32 gives 4. Requests
// below 4 are raised to 4, because headers are whole words and payloads follow them directly.
TEST(RyMemHeap, AlignmentCodes)
{
    TestHeap t;
    struct Case {
        uint32_t alignment;
        uint32_t code;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {8, 2}, {16, 3}, {32, 4}};
    std::vector<void*> kept;
    // Blocks are kept while the sizes 20, 24 and 28 go round, so later requests meet a free block
    // whose end is no longer conveniently aligned and the padding has to be worked out.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            void* p = RyMemHeapAlloc(&t.heap, 20 + round * 4, c.alignment, 1, 0, "t");
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Code(p), c.code) << c.alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max(c.alignment, 4u), 0u) << c.alignment;
            kept.push_back(p);
        }
    }
    t.Valid();
    for (void* p : kept)
        RyMemHeapFree(&t.heap, p);
    // A single free block at the end shows that the bytes skipped for alignment were returned
    // along with the blocks.
    EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
    t.Valid();
}

// Blocks are cut from the end of the free space, so a lies highest, b below it and c below b.
// Freeing a then b merges upwards, freeing b then a merges downwards, and both orders must leave
// the same heap.
TEST(RyMemHeap, FreedNeighboursMergeInEitherOrder)
{
    for (bool forward : {true, false}) {
        TestHeap t;
        void* a = RyMemHeapAlloc(&t.heap, 40, 4, 1, 0, "a");
        void* b = RyMemHeapAlloc(&t.heap, 40, 4, 1, 0, "b");
        void* c = RyMemHeapAlloc(&t.heap, 40, 4, 1, 0, "c"); // keeps b off the big free block
        RyMemHeapFree(&t.heap, forward ? a : b);
        RyMemHeapFree(&t.heap, forward ? b : a);
        EXPECT_EQ(t.heap.stats.freeBlockCount, 2u); // the merged pair and the rest of the region
        t.Valid();
        RyMemHeapFree(&t.heap, c);
        EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
        EXPECT_EQ(t.heap.stats.freeBytes, 64u * 1024 - 8);
        t.Valid();
    }
}

// Fills a tiny region from both ends so that blocks touch both sentinels, then frees them. A merge
// that ran past a border would overwrite a sentinel or read a word outside the region.
TEST(RyMemHeap, SentinelsStopMergingAtRegionBorders)
{
    TestHeap t(1024);
    // End-flush placement puts the first block against the trailing sentinel.
    void* last = RyMemHeapAlloc(&t.heap, 100, 4, 1, 0, "t");
    // The block starts 4 bytes below its payload, and its end must meet the sentinel that fills
    // the region's last 4 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(last) - 4 + BlockBytes(last), t.region + 1024 - 4);
    // Take the whole front, so the next block starts at the region's first word.
    uint32_t frontPayload = t.heap.stats.freeBytes - 8;
    // The 100 byte request took 108 of the 1016 free bytes, leaving 908. Asking for 900 - 16 = 884
    // needs a block of 892, so exactly 16 bytes remain, the smallest block that can stand on its
    // own.
    void* first = RyMemHeapAllocUnaligned(&t.heap, frontPayload - 16, "t");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(first) - 4, t.region + 4);
    RyMemHeapFree(&t.heap, first);
    RyMemHeapFree(&t.heap, last);
    // One block means that the first block, the 16 byte remainder and the last block all merged.
    EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
    // A sentinel has code 1 and length zero. Code 1 is the one an allocated block with 4 byte
    // alignment carries, so a neighbour being freed finds something in use here and stops.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(t.region)[0], 0x08000000u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(t.region + 1024)[-1], 0x08000000u);
    t.Valid();
}

// A request too big for the present region makes the heap add another one, of the block's full
// size plus 1024 bytes. Here that is 20971520 + 8 + 1024 = 20972552 bytes.
TEST(RyMemHeap, LargeRequestGrowsByNeedPlusOneKiB)
{
    TestHeap t;
    uint32_t request = 20u * 1024 * 1024;
    void* p = RyMemHeapAlloc(&t.heap, request, 16, 1, 0, "big");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(t.heap.regions[1].end - t.heap.regions[1].start, static_cast<ptrdiff_t>(request + 8 + 1024));
    // The mark tells memory the heap obtained itself from memory a caller handed in; the region of
    // a heap built over a caller's buffer carries 0.
    EXPECT_EQ(t.heap.regions[1].systemOwned, 1);
    EXPECT_EQ(t.heap.stats.totalBytes, 64u * 1024 + request + 8 + 1024);
    t.Valid();
    RyMemHeapFree(&t.heap, p);
    t.Valid();
}

// The block needed is only 1008 bytes, yet the new region is 16 MiB + 1024. With the test above
// this gives the rule: the larger of the need and 16 MiB, plus 1024.
TEST(RyMemHeap, SmallHeapGrowsBySixteenMiB)
{
    TestHeap t(256);
    void* p = RyMemHeapAlloc(&t.heap, 1000, 4, 1, 0, "t");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(t.heap.regions[1].end - t.heap.regions[1].start, static_cast<ptrdiff_t>(16u * 1024 * 1024 + 1024));
    t.Valid();
}

// A length of 27 bits in words ends just below 512 MiB, so no header could describe this block.
// The sum is also near the top of 32 bits: the need is 0xFFFFFFF8, and adding the 16 byte split
// margin would wrap to 8.
TEST(RyMemHeap, UnrepresentableRequestsFail)
{
    TestHeap t;
    EXPECT_EQ(RyMemHeapAlloc(&t.heap, 0xFFFFFFF0u, 4, 1, 0, "t"), nullptr);
    EXPECT_EQ(RyMemHeapAllocUnaligned(&t.heap, 0xFFFFFFF0u, "t"), nullptr);
    // The refusal has to come before any growth, so the second region slot stays empty.
    EXPECT_EQ(t.heap.regions[1].start, nullptr);
}

// Unaligned requests are cut from the front, away from the aligned ones at the end. A request of
// 30 becomes 32 + 8 = 40 bytes, and the payload lies 8 bytes into the region, behind the sentinel
// and the header.
TEST(RyMemHeap, UnalignedAllocationTakesTheFrontOfTheLargestBlock)
{
    TestHeap t;
    uint32_t count = t.heap.stats.allocationCount;
    void* p = RyMemHeapAllocUnaligned(&t.heap, 30, "t");
    EXPECT_EQ(static_cast<uint8_t*>(p) - 4, t.region + 4);
    EXPECT_EQ(Code(p), 1u);
    EXPECT_EQ(BlockBytes(p), 40u);
    // Unaligned allocations change the free byte count but are left out of the allocation count.
    EXPECT_EQ(t.heap.stats.allocationCount, count);
    EXPECT_EQ(t.heap.stats.freeBytes, 64u * 1024 - 8 - 40);
    t.Valid();
}

// Each request of 100 takes 108 bytes, so two lower the free count by 216. The free count recovers
// when the blocks go back, while the low-water mark keeps the deepest point reached.
TEST(RyMemHeap, StatisticsTrackAllocations)
{
    TestHeap t;
    uint32_t free0 = t.heap.stats.freeBytes;
    void* a = RyMemHeapAlloc(&t.heap, 100, 4, 1, 0, "t");
    void* b = RyMemHeapAlloc(&t.heap, 100, 4, 1, 0, "t");
    EXPECT_EQ(t.heap.stats.allocationCount, 2u);
    EXPECT_EQ(t.heap.stats.freeBytes, free0 - 216);
    EXPECT_EQ(t.heap.stats.lowestFreeBytes, free0 - 216);
    RyMemHeapFree(&t.heap, a);
    // Block b still separates a from the big free block, so freeing a adds a second free block and
    // raises the peak to 2.
    EXPECT_EQ(t.heap.stats.freeBlockCount, 2u);
    EXPECT_EQ(t.heap.stats.peakFreeBlockCount, 2u);
    RyMemHeapFree(&t.heap, b);
    EXPECT_EQ(t.heap.stats.freeBytes, free0);
    EXPECT_EQ(t.heap.stats.lowestFreeBytes, free0 - 216);
}

// The blocks on both sides stay allocated, so the hole cannot merge and remains a free block of 72
// bytes. An equal request must take it in preference to splitting the large block.
TEST(RyMemHeap, ExactFitReusesAFreedSmallBlock)
{
    TestHeap t;
    void* keep1 = RyMemHeapAlloc(&t.heap, 64, 4, 1, 0, "t");
    void* hole = RyMemHeapAlloc(&t.heap, 64, 4, 1, 0, "t");
    void* keep2 = RyMemHeapAlloc(&t.heap, 64, 4, 1, 0, "t");
    RyMemHeapFree(&t.heap, hole);
    void* again = RyMemHeapAlloc(&t.heap, 64, 4, 1, 0, "t");
    EXPECT_EQ(again, hole);
    t.Valid();
    for (void* p : {keep1, again, keep2})
        RyMemHeapFree(&t.heap, p);
}

// The placement rules written out plainly, bin by bin over the heap's own
// words: the block an aligned allocation of `size` bytes must take, and where
// its payload starts (null when nothing fits).
struct PlacementModel {
    RyMemHeap& heap;

    // Links are packed into one word: slot number plus one in the top 5 bits, an offset in words
    // in the low 27. So 0x08000001 means slot 0, word 1, the first block after the leading
    // sentinel. The plus one keeps 0 free to mean no link, and slot 16 stands for the heap's own
    // bin words.
    uint32_t* Resolve(uint32_t link) const
    {
        if (!link)
            return nullptr;
        uint32_t slot = (link >> 27) - 1;
        uint32_t offset = link & 0x07FFFFFF;
        if (slot == 16)
            return heap.binWords + offset;
        return reinterpret_cast<uint32_t*>(heap.regions[slot].start) + offset;
    }
    // A bin has three words, of which the second links to its first block. That is the same
    // position as the next link in a free block, block[1].
    uint32_t* First(uint32_t bin) const { return Resolve(heap.binWords[bin * 3 + 1]); }

    // Reads the free lists without changing them, so it has to run before the allocation it
    // predicts. A null result means that no free block fits and the real call would grow the heap.
    void* Predict(uint32_t size, uint32_t alignment) const
    {
        uint32_t a = alignment < 4 ? 4 : alignment;
        // The same size rule as the real allocator, written out: a request of 9 gives 12 + 8 = 20.
        uint32_t need = std::max((size + 3) & ~3u, 8u) + 8;
        // Tries one free block and returns the payload address it would give. With exactOnly set,
        // the block must have the exact size and an aligned payload.
        auto place = [&](uint32_t* block, bool exactOnly) -> void* {
            uint32_t b = (block[0] & 0x07FFFFFF) * 4;
            uintptr_t s = reinterpret_cast<uintptr_t>(block);
            if (b == need && (s + 4) % a == 0)
                return block + 1;
            // What remains after a split must be able to form a block itself, and the smallest is
            // 16 bytes. A block of need + 4 to need + 12 bytes is therefore passed over.
            if (exactOnly || b < need + 16)
                return nullptr;
            // The new block goes to the end of the free one and slides down until its payload is
            // aligned. With a block of 104 bytes at 0x1004, need 28 and alignment 16, the payload
            // would fall on 0x1054, so pad is 4 and it lands on 0x1050.
            uint32_t pad = static_cast<uint32_t>((s + b - need + 4) % a);
            if (b < need + 16 + pad)
                return nullptr;
            return block + (b - need - pad) / 4 + 1;
        };
        // Below 1024 bytes there is one bin for each size in words, so need / 4 is the bin number:
        // 72 bytes belong to bin 18. The whole exact bin is searched first, since a block there
        // may have the right size but the wrong alignment.
        if (need <= 1023) {
            for (uint32_t* block = First(need / 4); block; block = Resolve(block[1]))
                if (void* p = place(block, true))
                    return p;
            // In the larger small bins only the first block is tried before moving on, unlike the
            // exact bin and the large bins, which are walked to their ends. A change to the
            // allocator's search must keep this difference or change it here too.
            for (uint32_t bin = need / 4 + 1; bin < 256; ++bin)
                if (uint32_t* block = First(bin))
                    if ((block[0] & 0x07FFFFFF) * 4 != need)
                        if (void* p = place(block, false))
                            return p;
        }
        // Large bins go by powers of two from 1024 up, starting at bin 256. The 16 added is the
        // split margin and can move the start up: a need of 2040 gives 2056, logarithm 11 and bin
        // 257, so bin 256 is not searched for it. Needs too small for logarithm 10 start at bin
        // 256.
        uint32_t log = 31 - __builtin_clz(need + 16);
        for (uint32_t bin = log >= 10 ? log - 10 : 0; bin < 22; ++bin)
            for (uint32_t* block = First(256 + bin); block; block = Resolve(block[1]))
                if (void* p = place(block, false))
                    return p;
        return nullptr;
    }
};

// Random traffic with every alignment over a small heap: each allocation
// lands exactly where the bin-by-bin rules put it, and the heap stays whole.
TEST(RyMemHeap, PlacementFollowsTheBinOrderUnderRandomTraffic)
{
    // The heap is small enough to become fragmented, and the fixed seed repeats the same sequence
    // on each run, so a reported step number can be reached again.
    TestHeap t(256 * 1024);
    PlacementModel model{t.heap};
    std::mt19937 random(77);
    std::vector<void*> live;
    static const uint32_t kAlign[] = {0, 4, 8, 16, 32, 64};
    for (int i = 0; i < 6000; ++i) {
        // Once more than 300 blocks are live the step must free one; below that it is an even
        // chance. Otherwise the heap would slowly fill and most predictions would come back empty.
        if (!live.empty() && (live.size() > 300 || random() % 2)) {
            size_t k = random() % live.size();
            RyMemHeapFree(&t.heap, live[k]);
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        // Four in five sizes lie below 300 and use the exact bins; the others run from 1000 to
        // 3999 and reach across into the large bins.
        uint32_t roll = random() % 10;
        uint32_t size = roll < 8 ? random() % 300 : 1000 + random() % 3000;
        uint32_t alignment = kAlign[random() % 6];
        void* expected = model.Predict(size, alignment);
        if (!expected)
            continue; // would grow the heap: not this test's subject
        void* p = RyMemHeapAlloc(&t.heap, size, alignment, 1, 0, "t");
        ASSERT_EQ(p, expected) << "step " << i << " size " << size << " alignment " << alignment;
        live.push_back(p);
        if (i % 500 == 0) {
            // Walking the heap is slow beside one allocation, so it happens only on an allocating
            // step whose number divides by 500.
            ASSERT_TRUE(t.Valid());
        }
    }
    for (void* p : live)
        RyMemHeapFree(&t.heap, p);
    EXPECT_TRUE(t.Valid());
    // One free block also proves that the heap never grew, since blocks of different regions
    // cannot merge.
    EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
}

TEST(RyMemHeap, DoubleFreeAndForeignPointersAreDetected)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#else
    // The lambdas given to FatalText capture nothing, so the heap and the pointers they use must
    // be static.
    static TestHeap t;
    static void* p;
    p = RyMemHeapAlloc(&t.heap, 32, 4, 1, 0, "t");
    RyMemHeapFree(&t.heap, p);
    EXPECT_NE(FatalText([] { RyMemHeapFree(&t.heap, p); }).find("double free"), std::string::npos);
    // The pointer passed is two words into the array, so the word read as its header is a real,
    // zero word of the array and not memory before it.
    static uint32_t foreign[16];
    EXPECT_NE(FatalText([] { RyMemHeapFree(&t.heap, foreign + 2); }).find("belongs to this heap"),
              std::string::npos);
    // The heap is unharmed and its lock free.
    void* q = RyMemHeapAlloc(&t.heap, 32, 4, 1, 0, "t");
    EXPECT_NE(q, nullptr);
    RyMemHeapFree(&t.heap, q);
    t.Valid();
#endif
}

// Null is accepted both with an explicit heap and with a heap number. The copy of the statistics
// shows that the explicit call touched no counter.
TEST(RyMemHeap, FreeingNullDoesNothing)
{
    TestHeap t;
    RyMemHeapStats before = t.heap.stats;
    RyMemHeapFree(&t.heap, nullptr);
    RyMemFree(0, nullptr);
    EXPECT_EQ(std::memcmp(&before, &t.heap.stats, sizeof(before)), 0);
}

TEST(RyMemHeap, FourThreadStressEndsConsistent)
{
    // Runs on the global heap, which other tests may have left in use. The end state is therefore
    // judged by a fresh count of the heap and not by fixed figures.
    RyMemInit();
    RyMemHeap* global = RyMemGlobalHeap();
    constexpr int kThreads = 4;
    constexpr int kPairsPerThread = 250000;
    std::atomic<bool> corrupted{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &corrupted] {
            std::mt19937 random(1234 + t);
            struct Live {
                uint8_t* p;
                uint32_t size;
                uint8_t fill;
            };
            std::vector<Live> live;
            live.reserve(512);
            static const uint32_t kAlign[] = {0, 1, 2, 4, 8, 16, 32};
            for (int i = 0; i < kPairsPerThread; ++i) {
                uint32_t roll = random() % 100;
                // Nine in ten sizes are 1 to 1024 bytes, most others reach up to 65535, and one in
                // a hundred goes up to 69631. Together they mix the exact bins with the large
                // ones.
                uint32_t size = roll < 90 ? 1 + random() % 1024 : (roll < 99 ? 1024 + random() % (63 * 1024) : 4096 + random() % 65536);
                uint32_t alignment = kAlign[random() % 7];
                uint8_t fill = static_cast<uint8_t>(random());
                bool unaligned = random() % 8 == 0;
                auto* p = static_cast<uint8_t*>(unaligned ? RyMemAllocUnaligned(0, size, "stress")
                                                          : RyMemAlloc(0, size, alignment, "stress"));
                if (!p) {
                    corrupted = true;
                    return;
                }
                // Only alignments above 4 are checked, as every payload is at least word aligned;
                // unaligned calls promise nothing more.
                if (!unaligned && alignment > 4 && reinterpret_cast<uintptr_t>(p) % alignment)
                    corrupted = true;
                // At most the first 64 bytes carry the fill, which keeps the run short. A block
                // handed out twice shows up as another fill at its start.
                std::memset(p, fill, size < 64 ? size : 64);
                live.push_back({p, size, fill});
                // Free one block for every allocation once the working set is full.
                if (live.size() > 256 || (random() % 2 && !live.empty())) {
                    size_t k = random() % live.size();
                    Live victim = live[k];
                    for (uint32_t b = 0; b < (victim.size < 64 ? victim.size : 64); ++b) {
                        if (victim.p[b] != victim.fill) {
                            corrupted = true;
                            break;
                        }
                    }
                    // The contents are checked before the free, because afterwards another thread
                    // may own the memory. Moving the last entry into the gap then keeps the list
                    // dense without shifting it.
                    RyMemFree(0, victim.p);
                    live[k] = live.back();
                    live.pop_back();
                }
            }
            for (const Live& l : live)
                RyMemFree(0, l.p);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(corrupted.load());
    RyMemHeapCheck check;
    EXPECT_TRUE(RyMemHeapValidate(global, &check)) << check.failure;
    // The walk counts free bytes and blocks anew, so a counter that lost an update between threads
    // differs here even if the blocks themselves are intact.
    EXPECT_EQ(check.freeBytes, global->stats.freeBytes);
    EXPECT_EQ(check.freeBlocks, global->stats.freeBlockCount);
}

// Eight threads on one heap, each replacing blocks of a working set of its
// own, so that calls find the section busy and are carried out by whichever
// thread holds it: every block keeps its contents and alignment, and the
// heap ends as it began, every allocation counted once.
TEST(RyMemHeap, EightThreadsOnOneHeapKeepExactStatistics)
{
    // Eight threads hold at most 8 x 128 = 1024 blocks of about 300 bytes, far less than 8 MiB.
    // The heap never has to grow, which the exact comparisons at the end depend on.
    TestHeap t(8u << 20);
    const uint32_t freeBefore = t.heap.stats.freeBytes;
    constexpr int kThreads = 8;
    constexpr int kSteps = 40000;
    constexpr size_t kWorkingSet = 128;
    std::atomic<bool> corrupted{false};
    std::atomic<uint32_t> allocations{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            std::mt19937 random(77 + n);
            struct Live {
                uint8_t* p = nullptr;
                uint32_t size = 0;
                uint8_t fill = 0;
            };
            std::vector<Live> live(kWorkingSet);
            uint32_t made = 0;
            // All threads wait for one signal, so that they start together and really compete
            // instead of running one after another.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kSteps && !corrupted; ++i) {
                Live& slot = live[random() % kWorkingSet];
                if (slot.p) {
                    for (uint32_t b = 0; b < std::min<uint32_t>(slot.size, 32); ++b)
                        if (slot.p[b] != slot.fill)
                            corrupted = true;
                    // The old block goes back before the new one is requested, so a slot never
                    // owns more than one block.
                    RyMemHeapFree(&t.heap, slot.p);
                }
                uint32_t alignment = 4u << (random() % 4);
                slot.size = 1 + random() % 300;
                slot.fill = static_cast<uint8_t>(random());
                slot.p = static_cast<uint8_t*>(RyMemHeapAlloc(&t.heap, slot.size, alignment, 1, 0, "t"));
                if (!slot.p || reinterpret_cast<uintptr_t>(slot.p) % alignment) {
                    corrupted = true;
                    break;
                }
                ++made;
                std::memset(slot.p, slot.fill, std::min<uint32_t>(slot.size, 32));
            }
            // Slots that were never filled still hold null, which the free accepts.
            for (Live& slot : live)
                RyMemHeapFree(&t.heap, slot.p);
            allocations += made;
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(corrupted.load());
    EXPECT_TRUE(t.Valid());
    // The count only rises, so after all blocks are freed it still equals every allocation made by
    // the eight threads.
    EXPECT_EQ(t.heap.stats.allocationCount, allocations.load());
    EXPECT_EQ(t.heap.stats.freeBytes, freeBefore);
    EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
}

// A heap whose section another thread holds: allocation and free wait until
// it is left, whether that is while the waiting thread still pauses or only
// once it sleeps in the kernel, past its pauses and yields, and each lands
// inside the section, never beside its holder.
TEST(RyMemHeap, CallsWaitForAHeldSection)
{
    TestHeap t;
    void* freed = RyMemHeapAlloc(&t.heap, 40, 4, 1, 0, "t");
    // The holder needs the kernel's id of this thread to see when it sleeps, and the id has to be
    // taken here, on the thread that will wait.
    const std::atomic<pid_t> caller = pid_t(gettid());
    for (bool untilAsleep : {false, true}) {
        std::atomic<bool> held{false};
        std::atomic<bool> calling{false};
        std::atomic<bool> left{false};
        // Holds the section until the call has begun, or until the caller sleeps.
        const auto hold = [&] {
            RyCriticalSectionEnter(t.heap.lockId, 1);
            held = true;
            while (!calling)
                std::this_thread::yield();
            if (untilAsleep) {
                EXPECT_TRUE(ry::test::WaitUntilBlocked(caller));
            }
            // The flag is raised while the section is still held. Raised after leaving, it could
            // lag behind a caller that had already got in, and the check would fail for no reason.
            left = true;
            RyCriticalSectionLeave(t.heap.lockId);
        };
        std::thread holder(hold);
        while (!held)
            std::this_thread::yield();
        calling = true;
        void* p = RyMemHeapAlloc(&t.heap, 64, 16, 1, 0, "t");
        EXPECT_TRUE(left.load()) << "allocated while the section was held" << (untilAsleep ? ", asleep" : "");
        holder.join();
        ASSERT_NE(p, nullptr);

        // The flags may be reset only because the first holder has been joined; the second one
        // uses the same three by reference.
        held = calling = left = false;
        std::thread again(hold);
        while (!held)
            std::this_thread::yield();
        calling = true;
        RyMemHeapFree(&t.heap, p);
        EXPECT_TRUE(left.load()) << "freed while the section was held" << (untilAsleep ? ", asleep" : "");
        again.join();
    }
    RyMemHeapFree(&t.heap, freed);
    EXPECT_TRUE(t.Valid());
    EXPECT_EQ(t.heap.stats.freeBlockCount, 1u);
}

// ---------------------------------------------------------------------------
// Numbered heaps and the quitting word

TEST(RyMem, AllocationsAreZeroFilledAndEmptyHeapNumbersUseTheGlobalHeap)
{
    RyMemInit();
    RyMemHeap* global = RyMemGlobalHeap();
    // The fallback needs an empty table entry: number 2 has no heap, so its calls reach the global
    // heap and its free count moves.
    ASSERT_EQ(RyMemHeapTable[2], nullptr);
    auto* p = static_cast<uint8_t*>(RyMemAlloc(2, 300, 16, "t"));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(p[i], 0);
    // The block is dirtied before it is freed, so a later allocation that reuses the memory would
    // show the pattern if it were not cleared.
    std::memset(p, 0xCC, 300);
    uint32_t before = global->stats.freeBytes;
    RyMemFree(2, p);
    EXPECT_GT(global->stats.freeBytes, before);
    auto* q = static_cast<uint8_t*>(RyMemAlloc(0, 300, 16, "t"));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(q[i], 0);
    RyMemFree(0, q);
}

// Large blocks are zeroed by giving their pages back: a block reused after a
// dirty one reads as zeroes to its last byte, whatever its size's page offset,
// and the heap's own words around it are left whole.
TEST(RyMem, LargeReusedAllocationsAreZeroFilledToTheirEnds)
{
    RyMemInit();
    RyMemHeap* global = RyMemGlobalHeap();
    // The three sizes end past, on and short of a whole page, so the clearing has to handle a
    // partial page at the end of the block as well as whole ones.
    for (const uint32_t size : {(3u << 20) + 13u, 4u << 20, (2u << 20) - 3u}) {
        auto* dirty = static_cast<uint8_t*>(RyMemAlloc(0, size + 8192, 4, "dirty"));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, size + 8192);
        RyMemFree(0, dirty);
        auto* p = static_cast<uint8_t*>(RyMemAlloc(0, size, 4, "t"));
        ASSERT_NE(p, nullptr);
        // Without this the zero check would prove nothing, because untouched memory from the
        // system reads as zero anyway.
        ASSERT_TRUE(p >= dirty && p + size <= dirty + size + 8192) << "the block lies in the dirty one";
        uint32_t nonZero = 0;
        for (uint32_t i = 0; i < size; ++i)
            nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size;
        RyMemHeapCheck check{};
        // Clearing too far would wipe the footer or the next header, which the walk would find.
        EXPECT_TRUE(RyMemHeapValidate(global, &check)) << (check.failure ? check.failure : "");
        RyMemFree(0, p);
    }
}

TEST(RyMem, FreeDoesNothingWhileQuitting)
{
    RyMemInit();
    RyMemHeap* global = RyMemGlobalHeap();
    void* p = RyMemAlloc(0, 128, 4, "t");
    uint32_t before = global->stats.freeBytes;
    // While the word is set a free returns without touching the heap. The block stays allocated,
    // so the second free further down is its first real one and not a double free.
    RyEngineQuitting = 1; // the same word as RyQuitRequested
    EXPECT_EQ(RyQuitRequested.load(), 1);
    RyMemFree(0, p);
    EXPECT_EQ(global->stats.freeBytes, before);
    // The word is shared by the whole process; left at 1 it would turn the frees of all later
    // tests into nothing.
    RyQuitRequested = 0;
    RyMemFree(0, p);
    EXPECT_GT(global->stats.freeBytes, before);
}

// A null text gives null, while an empty one gives a real block holding just the terminator. The
// copy made with number 2 is freed with number 0, which works because the empty number had led to
// the global heap.
TEST(RyMem, StringDuplicates)
{
    char* a = RyStrDup(0, "hello", "t");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "hello");
    EXPECT_EQ(Code(a), 1u);
    char* b = RyStrDupUnaligned(2, "", "t");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "");
    EXPECT_EQ(RyStrDup(0, nullptr, "t"), nullptr);
    EXPECT_EQ(RyStrDupUnaligned(0, nullptr, "t"), nullptr);
    RyMemFree(0, a);
    RyMemFree(0, b);
}

// The alignment comes from the type and not from an argument: alignas(32) has to give code 4 in
// the header.
TEST(RyMem, TypedAllocationUsesTheTypesAlignment)
{
    struct alignas(32) Wide {
        float v[8];
    };
    Wide* w = RyMemAllocFor<Wide>(0, "t");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 32, 0u);
    EXPECT_EQ(Code(w), 4u);
    RyMemFree(0, w);
}

// ---------------------------------------------------------------------------
// Heaps over a caller's buffer

TEST(RyMemHeapCreate, LaysTheHeapAndItsRegionOverTheBuffer)
{
    // The 200 blocks of 16 to 1608 bytes come to 162400 bytes of payload, which leaves room in the
    // 256 KiB for headers, padding and the heap's own structure. The heap thus stays within one
    // region and can end as one free block.
    constexpr uint32_t kSize = 256 * 1024;
    for (const char* name : {"sfx_samples", "fmv_stream"}) {
        auto* buffer = static_cast<uint8_t*>(RyMemAlloc(0, kSize + 8, 4, "buffer"));
        ASSERT_NE(buffer, nullptr);
        // The odd start forces rounding, and the size is counted from the start as given. The
        // bytes lost to rounding therefore shorten the region.
        uint8_t* cursor = buffer + 2; // rounded up before the heap is placed
        RyMemHeap* heap = RyMemHeapCreate(&cursor, buffer + kSize + 8, kSize, name);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(heap) % alignof(RyMemHeap), 0u);
        EXPECT_GE(reinterpret_cast<uint8_t*>(heap), buffer + 2);
        EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(heap) + sizeof(RyMemHeap));
        EXPECT_STREQ(heap->name, name);
        EXPECT_EQ(heap->regions[0].start, cursor);
        EXPECT_EQ(heap->regions[0].systemOwned, 0);
        uint32_t lost = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(heap) - (buffer + 2));
        // If rounding costs 2 bytes, 262144 - 2 = 262142 is cut to 262140, a whole number of words
        // counted from the heap's start.
        EXPECT_EQ(heap->regions[0].end, reinterpret_cast<uint8_t*>(heap) + ((kSize - lost) & ~3u));
        EXPECT_EQ(heap->stats.lowestFreeBytes, heap->stats.freeBytes);
        EXPECT_EQ(heap->m_currentContext, 1u);
        EXPECT_STREQ(heap->contexts[0].name, "Initial State");
        // The caller keeps the only pointer to such a heap; it does not take the global entry of
        // the table.
        EXPECT_NE(RyMemHeapTable[0], heap);

        std::vector<void*> blocks;
        for (int i = 0; i < 200; ++i)
            blocks.push_back(RyMemHeapAlloc(heap, 16 + i * 8, (i % 3) ? 16 : 4, 1, 0, name));
        // Freeing every second block first leaves holes between live neighbours. The heap is
        // validated in that state, and the other half then has to merge with holes on both sides.
        for (size_t i = 0; i < blocks.size(); i += 2)
            RyMemHeapFree(heap, blocks[i]);
        RyMemHeapCheck check;
        EXPECT_TRUE(RyMemHeapValidate(heap, &check)) << check.failure;
        for (size_t i = 1; i < blocks.size(); i += 2)
            RyMemHeapFree(heap, blocks[i]);
        EXPECT_EQ(heap->stats.freeBlockCount, 1u);
        // Releasing the heap gives up its section but not the buffer, which the caller must free
        // afterwards, as the heap structure lies inside it.
        RyMemHeapRelease(heap);
        RyMemFree(0, buffer);
    }
}

TEST(RyMemHeapCreate, AReleasedHeapGivesItsCriticalSectionBack)
{
    constexpr uint32_t kSize = 16 * 1024;
    auto* buffer = static_cast<uint8_t*>(RyMemAlloc(0, kSize, 16, "buffer"));
    ASSERT_NE(buffer, nullptr);
    // More heaps than the engine has sections, one after another.
    for (int i = 0; i < RY_CRITICAL_SECTION_COUNT + 4; ++i) {
        uint8_t* cursor = buffer;
        RyMemHeap* heap = RyMemHeapCreate(&cursor, buffer + kSize, kSize, "again");
        ASSERT_NE(heap, nullptr);
        ASSERT_GT(heap->lockId, 1) << "heap " << i;
        void* block = RyMemHeapAlloc(heap, 64, 4, 1, 0, "again");
        EXPECT_NE(block, nullptr);
        RyMemHeapFree(heap, block);
        RyMemHeapRelease(heap);
        EXPECT_EQ(heap->lockId, 0);
    }
    // Releasing null must not give back a section that is in use. The section created next is
    // checked not to be number 1 for that reason.
    RyMemHeapRelease(nullptr);
    const int fresh = RyCriticalSectionCreate();
    EXPECT_NE(fresh, 1);
    RyCriticalSectionDestroy(fresh);
    RyMemFree(0, buffer);
}

// The buffer has to hold the heap structure itself, whose bin words alone are over 3000 bytes, so
// 64 bytes are refused. The cursor stays where it was, and the caller can use the space for
// something else.
TEST(RyMemHeapCreate, RefusesANullCursorOrATinyBuffer)
{
    uint8_t* null = nullptr;
    EXPECT_EQ(RyMemHeapCreate(&null, nullptr, 4096, "x"), nullptr);
    EXPECT_EQ(RyMemHeapCreate(nullptr, nullptr, 4096, "x"), nullptr);
    alignas(8) static uint8_t small[64];
    uint8_t* cursor = small;
    EXPECT_EQ(RyMemHeapCreate(&cursor, small + 64, 64, "x"), nullptr);
    EXPECT_EQ(cursor, small);
}

// ---------------------------------------------------------------------------
// Memory contexts

TEST(RyMemContext, FifteenthPushOverflowsTheStack)
{
    // Static because the lambda below captures nothing. The first push and the 14 in the loop make
    // 15 entries, which fills the stack; the push inside the lambda is the one that trips the
    // assertion.
    static TestHeap t;
    RyMemHeapPushContext(&t.heap, "Initial State");
    for (int i = 0; i < 14; ++i)
        RyMemHeapPushContext(&t.heap, "level");
    EXPECT_EQ(t.heap.m_currentContext, MAX_CONTEXT_STACK_DEPTH);
    std::string text = FatalText([] { RyMemHeapPushContext(&t.heap, "one too many"); });
    EXPECT_NE(text.find("rycore/rymemorymanager:"), std::string::npos) << text;
    EXPECT_NE(text.find("failed assertion `m_currentContext < MAX_CONTEXT_STACK_DEPTH'"), std::string::npos) << text;
}

// The name of 40 characters is cut to 31 and still ends properly. Entry 1 is used again after the
// pop, so its old name and snapshot must be fully replaced.
TEST(RyMemContext, NamesAreCutAndEntriesAreReused)
{
    TestHeap t;
    RyMemHeapPushContext(&t.heap, "Initial State");
    EXPECT_EQ(t.heap.contexts[0].snapshot.freeBytes, t.heap.stats.freeBytes);
    EXPECT_EQ(t.heap.contexts[0].snapshot.totalBytes, 64u * 1024);
    RyMemHeapPushContext(&t.heap, "0123456789012345678901234567890123456789");
    EXPECT_STREQ(t.heap.contexts[1].name, "0123456789012345678901234567890");
    RyMemHeapPopContext(&t.heap);
    void* p = RyMemHeapAlloc(&t.heap, 64, 4, 1, 0, "t");
    RyMemHeapPushContext(&t.heap, "Perm");
    EXPECT_EQ(t.heap.m_currentContext, 2u);
    EXPECT_STREQ(t.heap.contexts[1].name, "Perm");
    // The snapshot holds the statistics at the moment of the push, so it counts the block
    // allocated just before.
    EXPECT_EQ(t.heap.contexts[1].snapshot.allocationCount, 1u);
    RyMemHeapFree(&t.heap, p);
}

TEST(RyMemContext, PushAndPopActOnTheGlobalHeap)
{
    RyMemInit();
    RyMemHeap* global = RyMemGlobalHeap();
    // The depth is read and not assumed, because other code may already have pushed contexts on
    // the shared heap. The old depth is also the index of the new entry.
    uint32_t depth = global->m_currentContext;
    RyMemPushContext("Game");
    EXPECT_EQ(global->m_currentContext, depth + 1);
    EXPECT_STREQ(global->contexts[depth].name, "Game");
    RyMemPopContext();
    EXPECT_EQ(global->m_currentContext, depth);
}

// ---------------------------------------------------------------------------
// Arenas

TEST(RyMemArena, LinearArenaBoundsAndAlignment)
{
    // The arena holds a pointer to the caller's cursor, so each allocation moves this local
    // variable. The area is aligned to 64, which makes the offsets work as addresses: 0x41 rounds
    // up to 0x50, and 16 bytes later the cursor is 0x60.
    alignas(64) static uint8_t area[0x100];
    uint8_t* cursor = area + 0x41;
    RyMemArena arena{&cursor, area + 0x80};
    void* p = RyMemArenaAlloc(&arena, 0x10, 16, "t");
    EXPECT_EQ(p, area + 0x50);
    EXPECT_EQ(cursor, area + 0x60);
    // 0x20 bytes left: one more refused, exactly all of them given.
    uint8_t* end = area + 0x80;
    arena.end = end;
    EXPECT_EQ(RyMemArenaAlloc(&arena, 0x21, 1, "t"), nullptr);
    EXPECT_EQ(cursor, area + 0x60);
    EXPECT_EQ(RyMemArenaAlloc(&arena, 0x20, 1, "t"), area + 0x60);
    EXPECT_EQ(cursor, end);
    EXPECT_EQ(RyMemArenaAlloc(&arena, 1, 1, "t"), nullptr);
    // A refused request keeps the rounded cursor.
    cursor = area + 0x71;
    // Rounding 0x71 up to 16 gives 0x80, where 0x20 bytes no longer fit. The padding is spent even
    // though the call fails, so a caller cannot count on an unchanged cursor after null.
    EXPECT_EQ(RyMemArenaAlloc(&arena, 0x20, 16, "t"), nullptr);
    EXPECT_EQ(cursor, area + 0x80);
}

TEST(RyMemArena, HeapArenasGiveZeroFilledHeapMemory)
{
    // An arena without a cursor acts like the shared heap arena. Its memory comes from heap number
    // 0 and has to be freed singly, unlike memory cut from a buffer.
    RyMemArena other{nullptr, nullptr};
    for (RyMemArena* arena : {&RyMemHeapArena, &other}) {
        auto* p = static_cast<uint8_t*>(RyMemArenaAlloc(arena, 100, 16, "t"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(p[i], 0);
        RyMemFree(0, p);
    }
}

// ---------------------------------------------------------------------------
// Block pools

TEST(RyBlockPool, CarvesChunksAndStartsANewOneWhenTheRestIsTooSmall)
{
    RyBlockPool pool;
    // Initialisation returns the id of a critical section it created, the same as in lockId. The
    // test has to destroy it, as the pool object has no teardown of its own here.
    int id = RyBlockPoolInit(&pool, 0, 64);
    EXPECT_GE(id, 1);
    EXPECT_EQ(pool.lockId, id);
    EXPECT_EQ(pool.heap, RyMemGlobalHeap());
    EXPECT_EQ(pool.alignment, RY_BLOCK_POOL_DEFAULT_ALIGNMENT);
    EXPECT_EQ(pool.blocksPerChunk, 64u);
    auto* first = static_cast<uint8_t*>(RyBlockPoolAlloc(&pool, 40));
    ASSERT_NE(first, nullptr);
    RyBlockPoolChunk* chunk = pool.current;
    EXPECT_EQ(chunk->capacity, RY_BLOCK_POOL_CHUNK_BYTES);
    EXPECT_EQ(chunk->used, 48u); // rounded up to the pool's alignment
    auto* second = static_cast<uint8_t*>(RyBlockPoolAlloc(&pool, 40));
    EXPECT_EQ(second, first + 48);
    // The counter is set by hand so that 8 bytes remain. The next block needs 48, so a new chunk
    // goes to the head of the list and the rest of the old one is given up.
    chunk->used = chunk->capacity - 8; // 8 bytes left
    auto* third = static_cast<uint8_t*>(RyBlockPoolAlloc(&pool, 40));
    EXPECT_NE(pool.current, chunk);
    EXPECT_EQ(pool.current->next, chunk);
    EXPECT_EQ(third, pool.current->data);
    EXPECT_EQ(chunk->used, chunk->capacity - 8); // never used
    // A request larger than a chunk gets a chunk of its own.
    void* huge = RyBlockPoolAlloc(&pool, 20000);
    ASSERT_NE(huge, nullptr);
    EXPECT_GE(pool.current->capacity, 20000u);
    RyCriticalSectionDestroy(id);
}

TEST(RyBlockPool, CallersRecycleThroughTheFreeLists)
{
    RyBlockPool pool;
    int id = RyBlockPoolInit(&pool, 2, 16);
    void* a = RyBlockPoolAlloc(&pool, 288);
    // Free lists are indexed by size in units of 8 bytes, so 288 belongs to list 36. Pushing
    // through the helper and popping by index shows that both name the same list.
    RyLockFreePush(RyBlockPoolFreeList(&pool, 288), a);
    EXPECT_EQ(RyLockFreePop(&pool.freeLists[288 / 8]), a);
    EXPECT_EQ(RyLockFreePop(RyBlockPoolFreeList(&pool, 288)), nullptr);
    RyCriticalSectionDestroy(id);
}

TEST(RyBlockPool, PoolWithoutHeapStopsTheProgram)
{
    static RyBlockPool pool;
    // Zeroing leaves the heap pointer null, and only the alignment is given a usable value. The
    // allocation has to stop with a message of this module instead of following the null pointer.
    std::memset(static_cast<void*>(&pool), 0, sizeof(pool));
    pool.alignment = 8;
    std::string text = FatalText([] { RyBlockPoolAlloc(&pool, 32); });
    EXPECT_NE(text.find("rycore/rymemorymanager"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Fixed pools

TEST(RyFixedPool, TakeGiveAndReuseOrder)
{
    alignas(16) static uint8_t buffer[4096];
    uint8_t* cursor = buffer;
    RyFixedPool* pool = RyFixedPoolCreate(4, 24, &cursor, buffer + sizeof(buffer), 16);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 4);
    EXPECT_EQ(pool->stride % 16, 0);
    void* e[4];
    for (void*& p : e)
        p = RyFixedPoolTake(pool);
    EXPECT_EQ(RyFixedPoolTake(pool), nullptr);
    EXPECT_EQ(pool->usedCount, 4);
    // An index finds its element only while that element is taken; for a free one, or an index
    // past the end, the result is null.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(RyBlockGetEntry(pool, i), e[i]);
    // Giving needs only the element's address, so the pool must be found from the element itself.
    RyFixedPoolGive(e[1]);
    EXPECT_EQ(RyBlockGetEntry(pool, 1), nullptr);
    EXPECT_EQ(RyFixedPoolTake(pool), e[1]);

    // Freed elements go behind the free ones.
    RyFixedPoolGive(e[0]);
    RyFixedPoolGive(e[2]);
    // With 0 and 2 given back in that order, 0 comes out first. A stack would return 2 here.
    EXPECT_EQ(RyFixedPoolTake(pool), e[0]);
    EXPECT_EQ(RyFixedPoolTake(pool), e[2]);
    EXPECT_EQ(RyBlockGetEntry(pool, 4), nullptr);
}

TEST(RyFixedPool, UsedIterationAndDoubleGive)
{
    alignas(16) static uint8_t buffer[4096];
    uint8_t* cursor = buffer;
    RyFixedPool* pool = RyFixedPoolCreate(3, 8, &cursor, buffer + sizeof(buffer), 8);
    void* a = RyFixedPoolTake(pool);
    void* b = RyFixedPoolTake(pool);
    void* c = RyFixedPoolTake(pool);
    RyFixedPoolGive(b);
    // Entering the element twice would lower the count to 1 and later hand the same address to two
    // owners. The two takes at the end check this: b comes once, then null.
    RyFixedPoolGive(b); // ignored: the element is already free
    EXPECT_EQ(pool->usedCount, 2);
    // Null starts the walk and null ends it. It goes by position in the pool, so the free element
    // between a and c is passed over.
    EXPECT_EQ(RyFixedPoolNextUsed(pool, nullptr), a);
    EXPECT_EQ(RyFixedPoolNextUsed(pool, a), c);
    EXPECT_EQ(RyFixedPoolNextUsed(pool, c), nullptr);
    EXPECT_EQ(RyFixedPoolTake(pool), b);
    EXPECT_EQ(RyFixedPoolTake(pool), nullptr);
}

TEST(RyFixedPool, AnExactFillIsRefused)
{
    alignas(16) static uint8_t buffer[8192];
    // Measure the size of a pool of 5 elements of 40 bytes.
    uint8_t* cursor = buffer;
    // The size is measured with a first pool, whose advance of the cursor includes padding and
    // headers. Starting again from the same address makes the second layout identical.
    ASSERT_NE(RyFixedPoolCreate(5, 40, &cursor, buffer + sizeof(buffer), 16), nullptr);
    size_t total = static_cast<size_t>(cursor - buffer);
    cursor = buffer;
    // A pool must end strictly before the limit, so a buffer of exactly its size is refused and
    // one more byte is enough.
    EXPECT_EQ(RyFixedPoolCreate(5, 40, &cursor, buffer + total, 16), nullptr);
    EXPECT_EQ(cursor, buffer);
    EXPECT_NE(RyFixedPoolCreate(5, 40, &cursor, buffer + total + 1, 16), nullptr);
    EXPECT_EQ(cursor, buffer + total);
}

// ---------------------------------------------------------------------------
// Scratch area

TEST(RyScratch, ExhaustionGivesNullUntilTheReset)
{
    alignas(8) static uint8_t area[RY_SCRATCH_BYTES];
    RyScratchSetBuffer(area);
    RyScratchReset();
    uint32_t* record = RyScratchAlloc(10);
    ASSERT_NE(record, nullptr);
    // Records are cut from the end of the area downwards. Ten words of 4 bytes and the two leading
    // words make 40 + 8 = 48 bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record), area + RY_SCRATCH_BYTES - 48);
    EXPECT_EQ(record[0], 0u);
    EXPECT_EQ(record[1], 10u);
    EXPECT_EQ(RyScratchRemaining, RY_SCRATCH_BYTES - 48);
    EXPECT_EQ(RyScratchAlloc(8192), nullptr); // more than is left
    // A refused request is still subtracted, which leaves the counter negative. From then on even
    // a request for 0 fails until the reset, so one overflow shuts the area for the rest of the
    // round.
    EXPECT_LT(RyScratchRemaining, 0);
    EXPECT_EQ(RyScratchAlloc(0), nullptr);
    RyScratchReset();
    EXPECT_EQ(RyScratchRemaining, RY_SCRATCH_BYTES);
    EXPECT_NE(RyScratchAlloc(0), nullptr);
    // The buffer and the counter are shared by the process. Both are put back so that no later
    // caller writes into this test's area or starts with a spent counter.
    RyScratchSetBuffer(nullptr);
    EXPECT_EQ(RyScratchAlloc(1), nullptr);
    RyScratchReset();
}

// ---------------------------------------------------------------------------
// StringBuffer

TEST(StringBuffer, GrowsByHalfAgainWhenItOwnsItsMemory)
{
    // The fields are the memory, the length, the capacity and whether the buffer owns its memory.
    // Three characters fit into four, so the first append must not allocate.
    StringBuffer text{static_cast<char*>(RyMemAlloc(0, 4, 4, "t")), 0, 4, true};
    text.Append("abc");
    EXPECT_EQ(text.capacity, 4);
    text.Append("defg");
    EXPECT_EQ(text.length, 7);
    // The new capacity is half again the length needed, not the old capacity: 7 + 7 / 2 = 10.
    EXPECT_EQ(text.capacity, 10);
    // The text is compared by its length, so the check does not rely on a terminator after it.
    EXPECT_EQ(std::string(text.buffer, text.length), "abcdefg");
    // Growing may have replaced the pointer, so the current one is freed and not the one passed
    // in.
    RyMemFree(0, text.buffer);
}

TEST(StringBuffer, FullBufferWithoutOwnershipStops)
{
    static char storage[4];
    static StringBuffer text{storage, 0, 4, false};
    // Four characters fill the capacity exactly, so no byte is kept for a terminator. Only a
    // further character needs to grow, and without ownership that trips the assertion.
    text.Append("abcd");
    text.Append(""); // an empty text changes nothing
    EXPECT_EQ(text.length, 4);
    std::string fatal = FatalText([] { text.Append("e"); });
    EXPECT_NE(fatal.find("shaderbuilder/StringBuffer:"), std::string::npos) << fatal;
    EXPECT_NE(fatal.find("`memoryOwner'"), std::string::npos) << fatal;
}

} // namespace
