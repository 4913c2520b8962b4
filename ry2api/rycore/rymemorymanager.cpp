/*
 * Manages heaps built from memory regions that are cut into blocks carrying the same size-and-use
 * word at both ends. Free blocks hang in size bins: an allocation searches the bins, unlinks a
 * block and bins what it cuts off, while a free merges the block with its free neighbours and bins
 * the result, both under the heap's critical section. When nothing fits, the heap adds a region
 * from malloc and searches again. The numbered calls pick a heap from a shared table, fall back to
 * the global heap and hand out zeroed memory. Block pools, heap-backed arenas and growing string
 * buffers draw on these heaps; fixed pools and the scratch area work in memory their caller
 * supplies.
 */
#include "ry2api/rycore/rymemorymanager.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rylist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#define RY_MEM_ASSERT(condition) RY_ASSERT_AT("rycore/rymemorymanager", condition)

// Entry 0 is the global heap, filled in by CreateGlobalHeap. PickHeap sends null entries and
// numbers outside 0 to 2 to entry 0.
RyMemHeap* RyMemHeapTable[3];
// Once this is non-zero, RyMemFree returns without touching any heap.
std::atomic<int> RyQuitRequested{0};

namespace {

// A header keeps the size in its low 27 bits and a code in the top 5. Code 0 means free; a used
// block stores its alignment code, which is at least 1. Links split the same way: region slot plus
// one above, word offset below.
constexpr uint32_t kSizeMask = 0x07FFFFFFu; // block size in words
constexpr uint32_t kSentinel = 0x08000000u; // a used block of size 0
constexpr uint32_t kBinSlot = 16;            // link slot of the heap record's bin heads
constexpr uint32_t kOffsetMask = 0x07FFFFFFu;
constexpr uint32_t kGrowthBytes = 16u * 1024 * 1024;

RyMemHeap g_globalHeapRecord;
std::atomic<RyMemHeap*> g_globalHeap{nullptr};
std::once_flag g_globalHeapOnce;

// The fit search, placement, binning and section entry below are forced inline
// into the allocation and free routines: their calls cost as much as their work.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Enters a heap's critical section. A heap's sections last a few hundred
// cycles, so a busy one is retried with pauses that double up to 2^14 (about
// half a millisecond), then with yields, before the thread blocks: a thread
// asleep in the kernel would make every later leave of the section a system
// call to wake it. Under lasting contention the long pauses let the holder
// run many sections in a row with the bins and blocks in its own cache;
// handing the heap to another core costs a reload of all of them.
constexpr uint32_t kBackoffCap = 14;

// How contended this thread found heap sections lately: the round its next
// wait starts from, one below the round that last succeeded. It falls by one
// every 64 sections entered without waiting.
thread_local uint32_t t_startRound;
thread_local uint32_t t_freeEntries;

// Returns holding the section, except for an id outside the valid range, where it returns without
// locking anything. It tries once, then spins, then yields, and blocks only as the last resort.
[[gnu::always_inline]] inline void EnterHeapSection(int id)
{
    if (id < 1 || id > RY_CRITICAL_SECTION_COUNT)
        return;
    if (RyCriticalSectionEnter(id, 0)) {
        // The counter moves only while t_startRound is non-zero, because the test before it
        // short-circuits.
        if (t_startRound && ++t_freeEntries % 64 == 0)
            t_startRound -= 1;
        return;
    }
    // Rounds 14 to 23 all pause 16384 times, so a wait that starts at round 0 spins about 180,000
    // pauses before it turns to yielding.
    for (uint32_t round = t_startRound; round < 24; ++round) {
        uint32_t pauses = 1u << std::min<uint32_t>(round, kBackoffCap);
        for (uint32_t i = 0; i < pauses; ++i)
            CpuRelax();
        // Looking first means a waiter attempts entry only when the section appears free.
        if (!RyCriticalSectionHeld(id) && RyCriticalSectionEnter(id, 0)) {
            t_startRound = round > 0 ? round - 1 : 0;
            return;
        }
    }
    // Spinning failed altogether, so this thread's next wait starts at the longest pause instead
    // of working up to it again.
    t_startRound = kBackoffCap;
    for (uint32_t round = 0; round < 64; ++round) {
        sched_yield();
        if (RyCriticalSectionEnter(id, 0))
            return;
    }
    RyCriticalSectionEnter(id, 1);
}

// Holds a heap's section for a scope. Release and Take let Grow open the section in the middle of
// that scope; they must alternate, and the section must be held again before the heap is touched.
struct HeapLock {
    int id;
    explicit HeapLock(RyMemHeap* heap) : id(heap->lockId) { EnterHeapSection(id); }
    ~HeapLock() { RyCriticalSectionLeave(id); }
    void Release()
    {
        RyCriticalSectionLeave(id);
        // With the id cleared, the destructor does not leave the old section a second time.
        id = 0;
    }
    void Take(RyMemHeap* heap)
    {
        id = heap->lockId;
        EnterHeapSection(id);
    }
};

inline uint32_t SizeWords(uint32_t header) { return header & kSizeMask; }
inline uint32_t SizeBytes(uint32_t header) { return (header & kSizeMask) * 4; }
inline bool IsFree(uint32_t header) { return (header >> 27) == 0; }

// The value must not be zero, for which __builtin_clz is undefined. 1500 gives 10.
uint32_t FloorLog2(uint32_t value) { return 31u - static_cast<uint32_t>(__builtin_clz(value)); }

// Turns a link into an address. Link 0 is the null link, which no real link can equal because the
// slot is stored plus one. Bin heads resolve through the same path, so list code can treat a head
// as just another node.
[[gnu::always_inline]] inline uint32_t* Resolve(RyMemHeap* heap, uint32_t link)
{
    if (!link)
        return nullptr;
    uint32_t slot = (link >> 27) - 1;
    uint32_t offset = link & kOffsetMask;
    if (slot == kBinSlot)
        return heap->binWords + offset;
    return reinterpret_cast<uint32_t*>(heap->regions[slot].start) + offset;
}

[[gnu::always_inline]] inline int RegionOf(const RyMemHeap* heap, const void* address)
{
    const uint8_t* p = static_cast<const uint8_t*>(address);
    // Tries the region of the last remembered block first, then scans all slots. The modulo keeps
    // the hint inside the table.
    const RyMemRegion& hint = heap->regions[heap->lastRegion % RY_MEM_REGION_SLOTS];
    if (hint.start && p >= hint.start && p < hint.end)
        return static_cast<int>(heap->lastRegion % RY_MEM_REGION_SLOTS);
    for (int slot = 0; slot < RY_MEM_REGION_SLOTS; ++slot) {
        const RyMemRegion& region = heap->regions[slot];
        if (region.start && p >= region.start && p < region.end)
            return slot;
    }
    return -1;
}

// RegionOf for the heap's own writes: remembers the slot for the next lookup.
int RegionOfAndRemember(RyMemHeap* heap, const void* address)
{
    int slot = RegionOf(heap, address);
    if (slot >= 0)
        heap->lastRegion = static_cast<uint32_t>(slot);
    return slot;
}

// The link of a word inside region `slot`, and of bin head `bin`.
inline uint32_t RegionLink(const RyMemHeap* heap, uint32_t slot, const uint32_t* word)
{
    // Word 1 of region slot 0 becomes 0x08000001. The offset counts words, so 27 bits cover a
    // region of 2^29 bytes, the limit RyMemHeapAddRegion enforces.
    return ((slot + 1) << 27) | static_cast<uint32_t>(word - reinterpret_cast<const uint32_t*>(heap->regions[slot].start));
}
// A bin head is three words laid out like the start of a free block, with the next link in word 1.
// Bin 10 gives 0x8800001E, offset 30, and Unbin divides by 3 to get the bin number back.
inline uint32_t BinLink(uint32_t bin) { return ((kBinSlot + 1) << 27) | (bin * 3); }
inline bool IsBinLink(uint32_t link) { return (link >> 27) == kBinSlot + 1; }
// The region slot a link into a region names.
inline uint32_t LinkSlot(uint32_t link) { return (link >> 27) - 1; }

uint32_t* SmallBin(RyMemHeap* heap, uint32_t index) { return heap->binWords + index * 3; }
uint32_t* LargeBin(RyMemHeap* heap, uint32_t index) { return heap->binWords + (RY_MEM_SMALL_BINS + index) * 3; }

// Bin numbers count small bins 0-255, then large bins 0-21.
void MarkBin(RyMemHeap* heap, uint32_t bin)
{
    if (bin < RY_MEM_SMALL_BINS)
        heap->smallBinBits[bin / 64] |= uint64_t{1} << (bin % 64);
    else
        heap->largeBinBits |= 1u << (bin - RY_MEM_SMALL_BINS);
}

void ClearBin(RyMemHeap* heap, uint32_t bin)
{
    if (bin < RY_MEM_SMALL_BINS)
        heap->smallBinBits[bin / 64] &= ~(uint64_t{1} << (bin % 64));
    else
        heap->largeBinBits &= ~(1u << (bin - RY_MEM_SMALL_BINS));
}

bool BinMarked(const RyMemHeap* heap, uint32_t bin)
{
    if (bin < RY_MEM_SMALL_BINS)
        return (heap->smallBinBits[bin / 64] >> (bin % 64)) & 1;
    return (heap->largeBinBits >> (bin - RY_MEM_SMALL_BINS)) & 1;
}

// The lowest non-empty small bin at or above `from`, or RY_MEM_SMALL_BINS.
uint32_t NextSmallBin(const RyMemHeap* heap, uint32_t from)
{
    for (uint32_t word = from / 64; word < RY_MEM_SMALL_BINS / 64; ++word) {
        uint64_t bits = heap->smallBinBits[word];
        // Only the first word needs masking: from 70 starts in word 1 and drops its low 6 bits,
        // which stand for bins 64 to 69. A start of 256 or more skips the loop and returns
        // RY_MEM_SMALL_BINS.
        if (word == from / 64)
            bits &= ~uint64_t{0} << (from % 64);
        if (bits)
            return word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
    }
    return RY_MEM_SMALL_BINS;
}

// The highest non-empty small bin at or below `from` (which is below 256), or -1.
int PreviousSmallBin(const RyMemHeap* heap, uint32_t from)
{
    for (int word = static_cast<int>(from / 64); word >= 0; --word) {
        uint64_t bits = heap->smallBinBits[word];
        // The mask keeps the bits up to and including `from`. For the top bit of a word it is
        // skipped, since it would shift by 64, which is undefined, and every bit counts there
        // anyway.
        if (static_cast<uint32_t>(word) == from / 64 && from % 64 != 63)
            bits &= (uint64_t{1} << (from % 64 + 1)) - 1;
        if (bits)
            return word * 64 + 63 - __builtin_clzll(bits);
    }
    return -1;
}

// Bin 0 takes 1024 to 2047 bytes, bin 1 takes 2048 to 4095, and so on by doubling; the last bin
// takes everything larger as well. The size must be at least 1024 or the subtraction wraps.
uint32_t LargeBinIndex(uint32_t bytes) { return std::min<uint32_t>(FloorLog2(bytes) - 10, RY_MEM_LARGE_BINS - 1); }

// Writes header and footer together. The footer lets RyMemHeapFree step back from a block to the
// one before it, so the two words must never differ.
void SetBlock(uint32_t* block, uint32_t words, uint32_t code)
{
    block[0] = words | (code << 27);
    block[words - 1] = block[0];
}

// Puts the free block `block` of region `slot` into its bin. Small bins take it
// at their head; large bins keep ascending size order, a block going behind all
// of equal size.
[[gnu::always_inline]] inline void Bin(RyMemHeap* heap, uint32_t slot, uint32_t* block)
{
    // The size comes from the header, so SetBlock must have run before a block is binned.
    uint32_t bytes = SizeBytes(block[0]);
    RyMemHeapStats& stats = heap->stats;
    stats.freeBytes += bytes;
    stats.freeBlockCount += 1;
    stats.peakFreeBlockCount = std::max(stats.peakFreeBlockCount, stats.freeBlockCount);
    uint32_t blockLink = RegionLink(heap, slot, block);
    uint32_t bin;
    uint32_t* binNode;
    uint32_t nodeLink;
    // Small bins hold one size each: 1020 bytes goes to bin 255, the last of them. 1024 bytes is
    // the first size for the large bins.
    if (bytes <= 1023) {
        bin = bytes / 4;
        binNode = SmallBin(heap, bin);
        nodeLink = BinLink(bin);
    } else {
        bin = RY_MEM_SMALL_BINS + LargeBinIndex(bytes);
        binNode = heap->binWords + bin * 3;
        nodeLink = BinLink(bin);
        for (;;) {
            uint32_t* next = Resolve(heap, binNode[1]);
            if (!next)
                break;
            uint32_t* insertBlock = next;
            // A block linked to itself would keep this walk going forever.
            RY_MEM_ASSERT(insertBlock != Resolve(heap, insertBlock[1]));
            // Stopping only at a strictly larger block puts equal sizes in arrival order. With
            // 1200 and 1500 in the bin, a new 1200 lands between them.
            if (SizeBytes(next[0]) > bytes)
                break;
            nodeLink = binNode[1];
            binNode = next;
        }
        uint32_t* freeBlock = block;
        RY_MEM_ASSERT(binNode != freeBlock);
        RY_MEM_ASSERT(Resolve(heap, binNode[1]) != freeBlock);
    }
    MarkBin(heap, bin);
    uint32_t nextLink = binNode[1];
    block[1] = nextLink;
    block[2] = nodeLink;
    // An empty bin has no next block whose back link needs to be changed.
    if (nextLink)
        Resolve(heap, nextLink)[2] = blockLink;
    binNode[1] = blockLink;
}

// Bin for a block whose region is not known yet.
void Bin(RyMemHeap* heap, uint32_t* block)
{
    // Blocks that come from FindFit already know their slot; freed blocks and new regions need
    // this lookup. The region must therefore be in the table before its block is binned.
    int slot = RegionOfAndRemember(heap, block);
    RY_MEM_ASSERT(slot >= 0);
    Bin(heap, static_cast<uint32_t>(slot), block);
}

// Takes a free block out of its bin. The header must still hold the size it was binned with,
// because the statistics are reduced by it; the header itself stays readable afterwards.
[[gnu::always_inline]] inline void Unbin(RyMemHeap* heap, uint32_t* block)
{
    uint32_t prevLink = block[2];
    uint32_t nextLink = block[1];
    // The previous node may be a bin head. Its next link sits in the same word as a block's, so
    // one store serves both.
    if (uint32_t* prev = Resolve(heap, prevLink))
        prev[1] = nextLink;
    if (nextLink)
        Resolve(heap, nextLink)[2] = prevLink;
    else if (IsBinLink(prevLink)) // the last block of a bin leaves: its previous node is the head
        ClearBin(heap, (prevLink & kOffsetMask) / 3);
    block[1] = block[2] = 0;
    heap->stats.freeBytes -= SizeBytes(block[0]);
    heap->stats.freeBlockCount -= 1;
}

// Rounds the payload up to whole words, at least 8 bytes, and adds 4 each for header and footer.
// Sizes 0 to 8 need 16 bytes, size 13 needs 24. The 16-byte minimum leaves room for header, two
// links and footer once the block is free.
uint32_t NeedFor(uint32_t size) { return std::max((size + 3) & ~3u, 8u) + 8; }

// What FindFit tells Place: which block to use, how far the payload must move down to be aligned,
// and whether the block is taken whole.
struct Fit {
    uint32_t* block;
    uint32_t pad;
    bool exact;
    uint32_t slot; // the block's region
};

// End-flush placement of `need` bytes with alignment a inside the free block
// that `link` names.
[[gnu::always_inline]] inline bool Fits(RyMemHeap* heap, uint32_t link, uint32_t need, uint32_t a, Fit* fit)
{
    uint32_t* block = Resolve(heap, link);
    uint32_t b = SizeBytes(block[0]);
    uintptr_t s = reinterpret_cast<uintptr_t>(block);
    // a is a power of two: masks stand for the remainders.
    if (b == need && ((s + 4) & (a - 1)) == 0) {
        *fit = {block, 0, true, LinkSlot(link)};
        return true;
    }
    // A split must leave at least 16 bytes in front, the smallest block that can hold its links.
    if (b < need + 16)
        return false;
    // The payload would start at s + b - need + 4 if the block were cut flush with its end; the
    // excess over the alignment is the pad. With s = 4096, b = 256, need = 40 and a = 16 that
    // address is 4316, so pad is 12 and the payload moves down to 4304.
    uint32_t pad = static_cast<uint32_t>((s + b - need + 4) & (a - 1));
    if (b >= need + 16 + pad) {
        *fit = {block, pad, false, LinkSlot(link)};
        return true;
    }
    return false;
}

// Searches from the tightest size upwards and changes nothing in the heap; Place must follow under
// the same hold of the lock, or the fit may no longer be valid.
[[gnu::always_inline]] inline bool FindFit(RyMemHeap* heap, uint32_t need, uint32_t a, Fit* fit)
{
    if (need <= 1023) {
        // Every block of the request's own bin has exactly `need` bytes: only
        // its alignment decides.
        for (uint32_t link = SmallBin(heap, need / 4)[1]; link;) {
            uint32_t* block = Resolve(heap, link);
            if (((reinterpret_cast<uintptr_t>(block) + 4) & (a - 1)) == 0) {
                *fit = {block, 0, true, LinkSlot(link)};
                return true;
            }
            link = block[1];
        }
        // The first block of each larger bin; bins below need + 16 bytes cannot split.
        for (uint32_t bin = NextSmallBin(heap, need / 4 + 4); bin < RY_MEM_SMALL_BINS;
             bin = NextSmallBin(heap, bin + 1)) {
            // The head of a marked bin is passed on without a null check, so a bitmap bit left set
            // on an empty bin would make Fits read through a null pointer.
            if (Fits(heap, SmallBin(heap, bin)[1], need, a, fit))
                return true;
        }
    }
    // Starts at the bin that can hold need + 16 bytes. For a need of 3000 that is bin 1, covering
    // 2048 to 4095 bytes, whose smaller blocks Fits then turns down.
    uint32_t first = FloorLog2(need + 16) >= 10 ? FloorLog2(need + 16) - 10 : 0;
    for (uint32_t bin = first; bin < RY_MEM_LARGE_BINS; ++bin) {
        uint32_t above = heap->largeBinBits & (~0u << bin);
        if (!above)
            break;
        bin = static_cast<uint32_t>(__builtin_ctz(above));
        // The list ascends in size, so the first block that fits is also the smallest in this bin
        // that does.
        for (uint32_t link = LargeBin(heap, bin)[1]; link; link = Resolve(heap, link)[1]) {
            if (Fits(heap, link, need, a, fit))
                return true;
        }
    }
    return false;
}

// The caller must hold the heap's lock. Large bins ascend, so the answer is the last block of the
// highest marked bin; without large blocks, any block of the highest small bin will do, as they
// share one size. Returns null when nothing is free.
uint32_t* Largest(RyMemHeap* heap)
{
    if (heap->largeBinBits) {
        uint32_t bin = FloorLog2(heap->largeBinBits);
        uint32_t* block = Resolve(heap, LargeBin(heap, bin)[1]);
        while (uint32_t* next = Resolve(heap, block[1]))
            block = next;
        return block;
    }
    int bin = PreviousSmallBin(heap, RY_MEM_SMALL_BINS - 1);
    return bin >= 1 ? Resolve(heap, SmallBin(heap, static_cast<uint32_t>(bin))[1]) : nullptr;
}

// Obtains a region for `need` bytes from the process allocator (without the
// heap lock) and adds it under the lock, which the caller holds on return.
bool Grow(RyMemHeap* heap, uint32_t need, HeapLock& lock)
{
    // Other threads may use the heap while it is unlocked, so anything the caller learned about it
    // is stale on return and the search must run again.
    lock.Release();
    // A need of 40 bytes still fetches 16 MiB plus 1024 bytes. The extra leaves room for the two
    // sentinels and the 16 bytes that a split leaves over.
    uint32_t bytes = std::max(need, kGrowthBytes) + 1024;
    uint8_t* region = static_cast<uint8_t*>(std::malloc(bytes));
    lock.Take(heap);
    if (!region)
        return false;
    if (!RyMemHeapAddRegion(heap, region, region + bytes, 1)) {
        std::free(region);
        return false;
    }
    return true;
}

// Alignment 4 gives 1 and 4096 gives 11. Since a is at least 4 the code is never 0, which would
// mark the block as free.
uint32_t AlignmentCode(uint32_t a) { return FloorLog2(a) - 1; }

// Carries out a fit and returns the payload address, one word past the header. The block is cut
// into a free front, the used block and, for a large pad, a free tail.
[[gnu::always_inline]] inline void* Place(RyMemHeap* heap, const Fit& fit, uint32_t need, uint32_t a)
{
    uint32_t* block = fit.block;
    uint32_t code = AlignmentCode(a);
    // Must come before any SetBlock here: unlinking needs the old size and the links still in the
    // block.
    Unbin(heap, block);
    if (fit.exact) {
        SetBlock(block, SizeWords(block[0]), code);
        return block + 1;
    }
    uint32_t b = SizeBytes(block[0]);
    // Continuing with s = 4096, b = 256 and need = 40: for a = 16 the front keeps 204 bytes and
    // the used block takes 52, pad included. For a = 64 the pad is 28, the front keeps 188 bytes
    // and the last 28 become a free tail.
    uint32_t front = b - need - fit.pad;
    SetBlock(block, front / 4, 0);
    Bin(heap, fit.slot, block);
    uint32_t allocation = need + fit.pad;
    // A pad of 16 bytes or less stays inside the used block, so its recorded size can exceed the
    // need.
    if (fit.pad > 16) {
        uint32_t* tail = block + (b - fit.pad) / 4;
        SetBlock(tail, fit.pad / 4, 0);
        Bin(heap, fit.slot, tail);
        allocation = need;
    }
    uint32_t* used = block + front / 4;
    SetBlock(used, allocation / 4, code);
    return used + 1;
}

void CreateGlobalHeap()
{
    RyMemHeap* heap = &g_globalHeapRecord;
    RyMemHeapInit(heap, "Global");
    uint8_t* region = static_cast<uint8_t*>(std::malloc(RY_MEM_GLOBAL_REGION_BYTES));
    if (region)
        RyMemHeapAddRegion(heap, region, region + RY_MEM_GLOBAL_REGION_BYTES, 1);
    // RyMemHeapInit leaves this at 0, and later updates only take the minimum, so it has to start
    // from the full amount.
    heap->stats.lowestFreeBytes = heap->stats.freeBytes;
    RyMemHeapPushContext(heap, "Initial State");
    RyMemHeapTable[0] = heap;
    // Published last, with release order, so a thread that sees the pointer through an acquire
    // load also sees the finished heap and table entry 0.
    g_globalHeap.store(heap, std::memory_order_release);
}

RyMemHeap* EnsureGlobalHeap()
{
    if (RyMemHeap* heap = g_globalHeap.load(std::memory_order_acquire))
        return heap;
    std::call_once(g_globalHeapOnce, CreateGlobalHeap);
    return g_globalHeap.load(std::memory_order_acquire);
}

// Returns null only while table entry 0 is unset, which is why the allocating calls run
// EnsureGlobalHeap first.
RyMemHeap* PickHeap(int heapNumber)
{
    RyMemHeap* heap = (heapNumber >= 0 && heapNumber < 3) ? RyMemHeapTable[heapNumber] : nullptr;
    return heap ? heap : RyMemHeapTable[0];
}

#ifndef NDEBUG
// The checks of a block given back (debug builds): it lies inside a region of
// this heap, is in use, and its header and footer agree.
bool OwnsUsedBlock(const RyMemHeap* heap, const uint32_t* block, const char** failure)
{
    *failure = "pointer belongs to this heap";
    int slot = RegionOf(heap, block);
    if (slot < 0 || (reinterpret_cast<uintptr_t>(block) & 3))
        return false;
    const RyMemRegion& region = heap->regions[slot];
    // Shuts out the leading sentinel, which lies inside the region but is not a block.
    if (reinterpret_cast<const uint8_t*>(block) < region.start + 4)
        return false;
    if (IsFree(block[0])) {
        *failure = "block is in use (double free)";
        return false;
    }
    uint32_t words = SizeWords(block[0]);
    const uint8_t* last = region.end - 4;
    if (words < 4 || reinterpret_cast<const uint8_t*>(block + words) > last || block[words - 1] != block[0])
        return false;
    return true;
}
#endif

} // namespace

// ---------------------------------------------------------------------------
// Heaps

void RyMemHeapInit(RyMemHeap* heap, const char* name)
{
    // All zeroes is a valid empty heap: link 0 is null, a region with a null start is an unused
    // slot, and no bin bit is set.
    std::memset(heap, 0, sizeof(*heap));
    if (name)
        std::strncpy(heap->name, name, sizeof(heap->name));
    heap->name[sizeof(heap->name) - 1] = 0;
    heap->lockId = RyCriticalSectionCreate();
    heap->m_currentContext = 0;
}

// Gives up the critical section only; regions and bins stay as they are. Clearing lockId makes a
// second call do nothing.
void RyMemHeapRelease(RyMemHeap* heap)
{
    if (!heap || heap->lockId < 1)
        return;
    RyCriticalSectionDestroy(heap->lockId);
    heap->lockId = 0;
}

// Takes no lock itself: Grow calls it with the heap locked, the creation paths before other
// threads can reach the heap. Returns false without changing the heap if the range is unsuitable
// or every slot is taken.
bool RyMemHeapAddRegion(RyMemHeap* heap, uint8_t* start, uint8_t* end, uint8_t systemOwned)
{
    if (!heap || !start || end <= start || (reinterpret_cast<uintptr_t>(start) & 3))
        return false;
    size_t bytes = static_cast<size_t>(end - start) & ~size_t{3};
    // 24 bytes is two 4-byte sentinels around the smallest 16-byte block. The upper limit is 2^27
    // words, as far as a link's offset can reach.
    if (bytes < 24 || bytes > (size_t{1} << 29))
        return false;
    end = start + bytes;
    for (RyMemRegion& region : heap->regions) {
        if (region.start)
            continue;
        region.start = start;
        region.end = end;
        region.systemOwned = systemOwned;
        uint32_t* words = reinterpret_cast<uint32_t*>(start);
        uint32_t count = static_cast<uint32_t>(bytes / 4);
        // The sentinels read as used blocks, so merging in RyMemHeapFree stops at both ends of the
        // region without a bounds check.
        words[0] = kSentinel;
        words[count - 1] = kSentinel;
        heap->stats.totalBytes += static_cast<uint32_t>(bytes);
        uint32_t* block = words + 1;
        SetBlock(block, count - 2, 0);
        block[1] = block[2] = 0;
        Bin(heap, block);
        return true;
    }
    return false;
}

RyMemHeap* RyMemGlobalHeap() { return g_globalHeap.load(std::memory_order_acquire); }

RyMemHeap* RyMemHeapForNumber(int heapNumber)
{
    return PickHeap(heapNumber);
}

uint32_t RyMemHeapLargestFree(RyMemHeap* heap)
{
    if (!heap)
        return 0;
    HeapLock lock(heap);
    uint32_t* block = Largest(heap);
    // Header and footer are taken off, so a largest block of 1024 bytes reports 1016. It is an
    // upper limit, since a request that splits the block must also leave 16 bytes.
    return block ? SizeBytes(block[0]) - 8 : 0;
}

uint32_t RyMemInit()
{
    return RyMemHeapLargestFree(EnsureGlobalHeap());
}

// The returned memory is not cleared; RyMemAlloc does that on top. Null comes back for a null
// heap, a size or alignment over the limit, or when the heap cannot grow.
void* RyMemHeapAlloc(RyMemHeap* heap, uint32_t size, uint32_t alignment, uint8_t, uint8_t, const char*)
{
    if (!heap || size > RY_MEM_MAX_REQUEST)
        return nullptr;
    // Alignments below 4 become 4, and others round up to a power of two: 24 becomes 32. The masks
    // in Fits depend on this.
    uint32_t a = std::max(alignment, 4u);
    if (a & (a - 1))
        a = 1u << (FloorLog2(a) + 1);
    if (a > 4096)
        return nullptr;
    uint32_t need = NeedFor(size);
    HeapLock lock(heap);
    heap->stats.allocationCount += 1;
    Fit fit;
    // A loop, not a single retry, because Grow drops the lock and another thread may take the new
    // space first.
    while (!FindFit(heap, need, a, &fit)) {
        if (!Grow(heap, need, lock))
            return nullptr;
        heap->stats.allocationCount += 1; // the retried allocation counts again
    }
    void* result = Place(heap, fit, need, a);
    heap->stats.lowestFreeBytes = std::min(heap->stats.lowestFreeBytes, heap->stats.freeBytes);
    return result;
}

void* RyMemHeapAllocNoClear(RyMemHeap* heap, uint32_t size, uint32_t alignment)
{
    return RyMemHeapAlloc(heap, size, alignment, 0, 0, "");
}

// Cuts from the front of the largest free block, where RyMemHeapAlloc cuts from the end of a close
// fit. There is no bin search, and the payload is aligned to 4 bytes only.
void* RyMemHeapAllocUnaligned(RyMemHeap* heap, uint32_t size, const char*)
{
    if (!heap || size > RY_MEM_MAX_REQUEST)
        return nullptr;
    uint32_t need = NeedFor(size);
    HeapLock lock(heap);
    uint32_t* block;
    // The extra 16 bytes guarantee that the remainder is a valid free block, so this path always
    // splits.
    while (!(block = Largest(heap)) || SizeBytes(block[0]) < need + 16) {
        if (!Grow(heap, need, lock))
            return nullptr;
    }
    uint32_t b = SizeBytes(block[0]);
    Unbin(heap, block);
    SetBlock(block, need / 4, 1);
    uint32_t* rest = block + need / 4;
    SetBlock(rest, (b - need) / 4, 0);
    Bin(heap, rest);
    heap->stats.lowestFreeBytes = std::min(heap->stats.lowestFreeBytes, heap->stats.freeBytes);
    return block + 1;
}

void RyMemHeapFree(RyMemHeap* heap, void* pointer)
{
    if (!heap || !pointer)
        return;
    uint32_t* block = static_cast<uint32_t*>(pointer) - 1;
    // The header and the neighbour's footer before it load while the lock is taken.
    __builtin_prefetch(block - 1, 1);
    HeapLock lock(heap);
#ifndef NDEBUG
    const char* failure = nullptr;
    if (!OwnsUsedBlock(heap, block, &failure)) {
        lock.Release();
        RyAssertFail("rycore/rymemorymanager", __LINE__, failure);
    }
#endif
    uint32_t words = SizeWords(block[0]);
    // Marks the old header free even when the block is about to merge into the one before it, so
    // the debug check can recognise a second free of the same pointer until that memory is reused.
    SetBlock(block, words, 0);
    uint32_t* next = block + words;
    if (IsFree(next[0])) {
        // Each neighbour leaves its bin before the merged size is written, because its bin and the
        // statistics go by its old size.
        Unbin(heap, next);
        words += SizeWords(next[0]);
    }
    if (IsFree(block[-1])) {
        uint32_t* prev = block - SizeWords(block[-1]);
        Unbin(heap, prev);
        words += SizeWords(prev[0]);
        block = prev;
    }
    // Freeing 40 bytes between free neighbours of 64 and 100 leaves one block of 204, so no two
    // free blocks ever touch.
    SetBlock(block, words, 0);
    Bin(heap, block);
}

// Builds a heap inside the caller's buffer: the record first, aligned, then one region in the
// rest. The size covers both and also the bytes lost to alignment.
RyMemHeap* RyMemHeapCreate(uint8_t** cursor, uint8_t*, uint32_t size, const char* name)
{
    if (!cursor || !*cursor)
        return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    uintptr_t aligned = (at + alignof(RyMemHeap) - 1) & ~(uintptr_t{alignof(RyMemHeap)} - 1);
    uint32_t lost = static_cast<uint32_t>(aligned - at);
    // Testing size < lost first keeps the unsigned subtraction from wrapping. The 24 bytes are the
    // smallest region RyMemHeapAddRegion accepts.
    if (size < lost || size - lost < sizeof(RyMemHeap) + 24)
        return nullptr;
    uint8_t* start = reinterpret_cast<uint8_t*>(aligned);
    uint32_t span = (size - lost) & ~3u;
    RyMemHeap* heap = new (start) RyMemHeap;
    RyMemHeapInit(heap, name);
    *cursor = start + sizeof(RyMemHeap);
    RyMemHeapAddRegion(heap, start + sizeof(RyMemHeap), start + span, 0);
    heap->stats.lowestFreeBytes = heap->stats.freeBytes;
    RyMemHeapPushContext(heap, "Initial State");
    return heap;
}

// Walks every region block by block, then every bin, and compares the two views with each other
// and with the statistics. Only the first failure is kept. It holds the heap's lock throughout, so
// the caller must not already hold it.
bool RyMemHeapValidate(RyMemHeap* heap, RyMemHeapCheck* result)
{
    RyMemHeapCheck check{true, nullptr, 0, 0, 0};
    auto fail = [&check](const char* what) {
        if (check.ok) {
            check.ok = false;
            check.failure = what;
        }
    };
    if (!heap) {
        fail("no heap");
    } else {
        HeapLock lock(heap);
        for (const RyMemRegion& region : heap->regions) {
            if (!region.start)
                continue;
            uint32_t* words = reinterpret_cast<uint32_t*>(region.start);
            uint32_t* last = reinterpret_cast<uint32_t*>(region.end) - 1;
            if (words[0] != kSentinel || *last != kSentinel)
                fail("region sentinels");
            // Starts afresh for each region, since blocks of different regions are never
            // neighbours.
            bool previousFree = false;
            for (uint32_t* block = words + 1; block < last && check.ok;) {
                uint32_t size = SizeWords(block[0]);
                if (size < 4 || block + size > last) {
                    fail("block size");
                    break;
                }
                if (block[size - 1] != block[0])
                    fail("header equals footer");
                if (IsFree(block[0])) {
                    if (previousFree)
                        fail("no two free neighbours");
                    check.freeBytes += size * 4;
                    check.freeBlocks += 1;
                    previousFree = true;
                } else {
                    check.usedBlocks += 1;
                    previousFree = false;
                }
                block += size;
            }
        }
        // Every bin holds free blocks of its size class, linked both ways, large bins sorted.
        uint32_t binned = 0;
        for (uint32_t bin = 0; bin < RY_MEM_SMALL_BINS + RY_MEM_LARGE_BINS && check.ok; ++bin) {
            uint32_t* head = heap->binWords + bin * 3;
            if (BinMarked(heap, bin) != (head[1] != 0))
                fail("bin bitmap marks exactly the non-empty bins");
            uint32_t* prev = head;
            uint32_t lastSize = 0;
            for (uint32_t* block = Resolve(heap, head[1]); block; block = Resolve(heap, block[1])) {
                uint32_t bytes = SizeBytes(block[0]);
                bool rightBin = bin < RY_MEM_SMALL_BINS ? (bytes <= 1023 && bytes / 4 == bin)
                                                        : (bytes > 1023 && LargeBinIndex(bytes) == bin - RY_MEM_SMALL_BINS);
                if (!IsFree(block[0]) || !rightBin)
                    fail("binned block is free and in its bin");
                if (Resolve(heap, block[2]) != prev)
                    fail("bin links");
                if (bin >= RY_MEM_SMALL_BINS && bytes < lastSize)
                    fail("large bin sorted");
                lastSize = bytes;
                prev = block;
                // More binned blocks than the region walk found means a list loops, and this ends
                // the walk.
                if (++binned > check.freeBlocks + 1) {
                    fail("bin cycle");
                    break;
                }
            }
        }
        if (check.ok && binned != check.freeBlocks)
            fail("every free block is binned");
        if (check.ok && heap->stats.freeBytes != check.freeBytes)
            fail("free bytes equal the sum of free blocks");
        if (check.ok && heap->stats.freeBlockCount != check.freeBlocks)
            fail("free-block count");
    }
    if (result)
        *result = check;
    return check.ok;
}

namespace {

// A block handed out reads as zeroes. The heaps' regions are private anonymous
// memory, so the whole pages inside a large block are given back instead of
// written: they read as zeroes and are touched only when used, where a memset
// of the game's arena faults in every page at start-up.
void ZeroFill(void* block, size_t size)
{
    constexpr size_t kGiveBackFrom = size_t(1) << 20;
    auto* bytes = static_cast<uint8_t*>(block);
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The masks below need a power-of-two page size. A failed sysconf gives -1, which is not one
    // after conversion, so the code falls through to the plain memset.
    if (size >= kGiveBackFrom && page && !(page & (page - 1))) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
        // Rounding inward keeps the block's header, footer and neighbours out of the discarded
        // pages. With 4096-byte pages, 1 MiB at address 4100 gives up 8192 to 1052672, and the
        // memsets clear 4092 bytes before and 4 after.
        const uintptr_t first = (at + page - 1) & ~(page - 1);
        const uintptr_t last = (at + size) & ~(page - 1);
        if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
            std::memset(bytes, 0, first - at);
            std::memset(reinterpret_cast<uint8_t*>(last), 0, at + size - last);
            return;
        }
    }
    std::memset(bytes, 0, size);
}

} // namespace

void* RyMemAlloc(int heapNumber, uint32_t size, uint32_t alignment, const char* tag)
{
    EnsureGlobalHeap();
    RyMemHeap* heap = PickHeap(heapNumber);
    void* result = RyMemHeapAlloc(heap, size, alignment, 1, 0, tag);
    // Clearing happens after the heap's lock is released; the block already belongs to this
    // caller.
    if (result)
        ZeroFill(result, size);
    return result;
}

// The heap number must lead to the same heap as at allocation, because the block is merged and
// binned in the heap picked here.
void RyMemFree(int heapNumber, void* pointer)
{
    if (RyQuitRequested.load())
        return;
    RyMemHeapFree(PickHeap(heapNumber), pointer);
}

void* RyMemAllocUnaligned(int heapNumber, uint32_t size, const char* tag)
{
    EnsureGlobalHeap();
    void* result = RyMemHeapAllocUnaligned(PickHeap(heapNumber), size, tag);
    if (result)
        ZeroFill(result, size);
    return result;
}

namespace {

// Copies a string into a block of length + 1 bytes from the given allocator.
template <typename Allocate>
char* Duplicate(const char* text, Allocate allocate)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    // Leaves room for the terminator, so length + 1 stays within the request limit and survives
    // the cast to 32 bits.
    if (length >= RY_MEM_MAX_REQUEST)
        return nullptr;
    char* block = static_cast<char*>(allocate(static_cast<uint32_t>(length + 1)));
    if (block)
        std::memcpy(block, text, length + 1);
    return block;
}

} // namespace

char* RyStrDup(int heapNumber, const char* text, const char* tag)
{
    return Duplicate(text, [=](uint32_t size) { return RyMemAlloc(heapNumber, size, 4, tag); });
}

char* RyStrDupUnaligned(int heapNumber, const char* text, const char* tag)
{
    return Duplicate(text, [=](uint32_t size) { return RyMemAllocUnaligned(heapNumber, size, tag); });
}

// ---------------------------------------------------------------------------
// Memory contexts

void RyMemHeapPushContext(RyMemHeap* heap, const char* name)
{
    if (!heap)
        return;
    if (!(heap->m_currentContext < MAX_CONTEXT_STACK_DEPTH))
        RyAssertFail("rycore/rymemorymanager", __LINE__, "m_currentContext < MAX_CONTEXT_STACK_DEPTH");
    RyMemContext& entry = heap->contexts[heap->m_currentContext];
    std::memset(entry.name, 0, sizeof(entry.name));
    if (name)
        std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    // Keeps a copy of the statistics as they stand at the push, so later figures can be compared
    // with it.
    entry.snapshot = heap->stats;
    heap->m_currentContext += 1;
}

void RyMemHeapPopContext(RyMemHeap* heap)
{
    if (heap)
        heap->m_currentContext -= 1;
}

namespace {

// Steps through the global heap first, then entries 1 and 2, skipping an entry that names the
// global heap so it is not stepped twice. The table should hold the same heaps at a push and its
// pop, or their context depths drift apart.
template <typename Step>
void ForContextHeaps(Step step)
{
    RyMemHeap* global = RyMemGlobalHeap();
    if (global)
        step(global);
    for (int i = 1; i <= 2; ++i) {
        if (RyMemHeapTable[i] && RyMemHeapTable[i] != global)
            step(RyMemHeapTable[i]);
    }
}

} // namespace

void RyMemPushContext(const char* name)
{
    ForContextHeaps([name](RyMemHeap* heap) { RyMemHeapPushContext(heap, name); });
}

void RyMemPopContext()
{
    ForContextHeaps([](RyMemHeap* heap) { RyMemHeapPopContext(heap); });
}

// ---------------------------------------------------------------------------
// Arenas

RyMemArena RyMemHeapArena = {nullptr, nullptr};

// An arena with a cursor hands out memory by moving that cursor, takes no lock and does not clear
// the memory. An arena without one allocates zeroed blocks from a heap: number 2 for
// RyMemHeapArena, the global heap for others.
void* RyMemArenaAlloc(RyMemArena* arena, uint32_t size, uint32_t alignment, const char* tag)
{
    if (!arena)
        return nullptr;
    if (arena->cursor) {
        uintptr_t a = alignment ? alignment : 1;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(*arena->cursor);
        // Division works for alignments that are not powers of two: address 1001 with alignment 12
        // becomes 1008.
        cursor = (cursor + a - 1) / a * a;
        *arena->cursor = reinterpret_cast<uint8_t*>(cursor);
        uintptr_t end = reinterpret_cast<uintptr_t>(arena->end);
        // The first test ensures that end - cursor cannot wrap in the second.
        if (cursor > end || size > end - cursor)
            return nullptr;
        *arena->cursor += size;
        return reinterpret_cast<void*>(cursor);
    }
    EnsureGlobalHeap();
    RyMemHeap* heap = arena == &RyMemHeapArena ? PickHeap(2) : RyMemHeapTable[0];
    void* result = RyMemHeapAlloc(heap, size, alignment, 1, 0, tag);
    if (result)
        ZeroFill(result, size);
    return result;
}

// ---------------------------------------------------------------------------
// Block pools

int RyBlockPoolInit(RyBlockPool* pool, int heapNumber, uint32_t blocksPerChunk)
{
    EnsureGlobalHeap();
    std::memset(static_cast<void*>(pool), 0, sizeof(*pool));
    pool->heap = PickHeap(heapNumber);
    pool->alignment = RY_BLOCK_POOL_DEFAULT_ALIGNMENT;
    pool->blocksPerChunk = blocksPerChunk;
    pool->lockId = RyCriticalSectionCreate();
    return pool->lockId;
}

// Hands out the next piece of the current chunk; pieces are not cleared and there is no call to
// return a single one. The heap's lock is taken inside the pool's, so nothing may take them in the
// opposite order.
void* RyBlockPoolAlloc(RyBlockPool* pool, uint32_t size)
{
    if (!pool)
        return nullptr;
    int lockId = pool->lockId > 0 ? pool->lockId : 0;
    RyCriticalSectionEnter(lockId, 1);
    uint32_t a = std::max(pool->alignment, 1u);
    RyBlockPoolChunk* chunk = pool->current;
    // Only the current chunk is looked at, so the tail of an older chunk is not used again once a
    // new one is started.
    if (!chunk || chunk->capacity - chunk->used < size) {
        if (!pool->heap) {
            RyCriticalSectionLeave(lockId);
            RyAssertFail("rycore/rymemorymanager", __LINE__, "pool->heap");
        }
        // A request larger than a chunk gets a chunk of its own size.
        uint32_t capacity = std::max(RY_BLOCK_POOL_CHUNK_BYTES, (size + a - 1) / a * a);
        auto* record = static_cast<RyBlockPoolChunk*>(
            RyMemHeapAlloc(pool->heap, sizeof(RyBlockPoolChunk), alignof(RyBlockPoolChunk), 1, 0, "RyBlockPoolChunk"));
        uint8_t* data = record ? static_cast<uint8_t*>(RyMemHeapAlloc(pool->heap, capacity, a, 1, 0, "RyBlockPool")) : nullptr;
        if (!data) {
            // Handles both failures: the record is null if it could not be allocated, and
            // RyMemHeapFree ignores null.
            RyMemHeapFree(pool->heap, record);
            RyCriticalSectionLeave(lockId);
            return nullptr;
        }
        *record = {capacity, data, 0, pool->current};
        pool->current = chunk = record;
    }
    void* result = chunk->data + chunk->used;
    // Rounds the next start up to the alignment, so 20 bytes at 16 use 32. Without the cap, used
    // could pass capacity and the unsigned subtraction above would wrap to a huge free space.
    chunk->used = std::min(chunk->capacity, (chunk->used + size + a - 1) / a * a);
    RyCriticalSectionLeave(lockId);
    return result;
}

// ---------------------------------------------------------------------------
// Fixed pools

namespace {

uint32_t FixedAlignment(uint32_t alignment)
{
    return std::max<uint32_t>(alignment ? alignment : 1, alignof(RyFixedPoolElement));
}

void* PayloadOf(RyFixedPoolElement* element)
{
    return element ? reinterpret_cast<uint8_t*>(element) + sizeof(RyFixedPoolElement) : nullptr;
}

RyFixedPoolElement* ElementOf(void* payload)
{
    return reinterpret_cast<RyFixedPoolElement*>(static_cast<uint8_t*>(payload) - sizeof(RyFixedPoolElement));
}

} // namespace

// Lays out the pool record, padded to the alignment, followed by count slots of stride bytes, each
// an element record with its payload behind it. The cursor moves past the pool on success and
// stays put on failure. None of the fixed pool calls locks, so callers sharing a pool must
// serialise them.
RyFixedPool* RyFixedPoolCreate(uint32_t count, uint32_t elementSize, uint8_t** cursor, uint8_t* bufferEnd,
                               uint32_t alignment)
{
    // Count, element size and stride are stored in 16-bit fields, hence the 0xFFFF limits.
    if (!cursor || !*cursor || count == 0 || count > 0xFFFF || elementSize > 0xFFFF)
        return nullptr;
    uint32_t a = FixedAlignment(alignment);
    uintptr_t start = (reinterpret_cast<uintptr_t>(*cursor) + a - 1) / a * a;
    uint64_t stride = (uint64_t{elementSize} + sizeof(RyFixedPoolElement) + a - 1) / a * a;
    uint64_t header = (sizeof(RyFixedPool) + a - 1) / a * a;
    uint64_t total = uint64_t{count} * stride + header;
    uintptr_t end = reinterpret_cast<uintptr_t>(bufferEnd);
    if (stride > 0xFFFF || start >= end || total >= end - start)
        return nullptr; // a pool that would exactly fill the buffer is refused too
    *cursor = reinterpret_cast<uint8_t*>(start + total);
    auto* pool = new (reinterpret_cast<void*>(start)) RyFixedPool{};
    pool->count = static_cast<uint16_t>(count);
    pool->elementSize = static_cast<uint16_t>(elementSize);
    pool->stride = static_cast<uint16_t>(stride);
    pool->reserved[0] = static_cast<uint32_t>(header); // offset of the first element
    uint8_t* at = reinterpret_cast<uint8_t*>(pool) + header;
    for (uint32_t i = 0; i < count; ++i, at += stride) {
        auto* element = new (at) RyFixedPoolElement{pool, nullptr, nullptr, i};
        RyLinkAppend(pool->freeHead, pool->freeTail, element);
        element->prev = nullptr; // free-list prev links stay 0
    }
    return pool;
}

// Takes the head of the free list, or returns null when the pool is exhausted. The payload keeps
// whatever it held before.
void* RyFixedPoolTake(RyFixedPool* pool)
{
    if (!pool || !pool->freeHead)
        return nullptr;
    RyFixedPoolElement* element = pool->freeHead;
    pool->freeHead = element->next;
    if (pool->freeHead)
        pool->freeHead->prev = nullptr;
    else
        pool->freeTail = nullptr;
    RyLinkAppend(pool->usedHead, pool->usedTail, element);
    element->indexAndFlags |= RY_FIXED_POOL_IN_USE;
    pool->usedCount += 1;
    return PayloadOf(element);
}

// The payload must come from RyFixedPoolTake, since the element record is read from the bytes
// right before it. The record names its pool, so the caller does not pass one.
void RyFixedPoolGive(void* payload)
{
    if (!payload)
        return;
    RyFixedPoolElement* element = ElementOf(payload);
    RyFixedPool* pool = element->pool;
    if (!pool || !(element->indexAndFlags & RY_FIXED_POOL_IN_USE))
        return; // given back twice: the lists stay intact
    RyLinkUnlink(pool->usedHead, pool->usedTail, element);
    element->next = element->prev = nullptr;
    RyLinkAppend(pool->freeHead, pool->freeTail, element);
    element->prev = nullptr;
    pool->usedCount -= 1;
    element->indexAndFlags &= ~RY_FIXED_POOL_IN_USE;
}

// Finds an element by its position in the pool, not its place in a list, and returns null for one
// that is currently free.
void* RyBlockGetEntry(RyFixedPool* pool, uint32_t index)
{
    if (!pool || index >= pool->count)
        return nullptr;
    auto* element = reinterpret_cast<RyFixedPoolElement*>(reinterpret_cast<uint8_t*>(pool) + pool->reserved[0] +
                                                          uint64_t{index} * pool->stride);
    return (element->indexAndFlags & RY_FIXED_POOL_IN_USE) ? PayloadOf(element) : nullptr;
}

// Pass null to start and the previous result to go on, until null comes back. Fetch the next
// element before giving back the current one, because RyFixedPoolGive moves it to the free list.
void* RyFixedPoolNextUsed(RyFixedPool* pool, void* payload)
{
    if (!pool)
        return nullptr;
    if (!payload)
        return PayloadOf(pool->usedHead);
    return PayloadOf(ElementOf(payload)->next);
}

// ---------------------------------------------------------------------------
// Scratch area

int32_t RyScratchRemaining = RY_SCRATCH_BYTES;

namespace {
uint8_t* g_scratchBuffer;
}

void RyScratchSetBuffer(void* buffer)
{
    g_scratchBuffer = static_cast<uint8_t*>(buffer);
}

void RyScratchReset()
{
    RyScratchRemaining = RY_SCRATCH_BYTES;
}

// Allocates downwards from the end of the buffer: two header words, the second holding the count,
// then count zeroed words. With 100 bytes left, a count of 5 takes 28 and the record starts at
// offset 72.
uint32_t* RyScratchAlloc(uint32_t count)
{
    int64_t bytes = int64_t{count} * 4 + 8;
    int64_t remaining = int64_t{RyScratchRemaining} - bytes;
    // The shortfall is stored too, so after one failed request every later one fails until
    // RyScratchReset. The clamp keeps a huge count within 32 bits.
    RyScratchRemaining = static_cast<int32_t>(std::max<int64_t>(remaining, INT32_MIN));
    if (remaining < 0 || !g_scratchBuffer)
        return nullptr;
    auto* record = reinterpret_cast<uint32_t*>(g_scratchBuffer + remaining);
    std::memset(record, 0, static_cast<size_t>(bytes));
    record[1] = count;
    return record;
}

// ---------------------------------------------------------------------------
// StringBuffer

void StringBuffer::Append(const char* text)
{
    if (text)
        Append(text, std::strlen(text));
}

// Copies exactly `added` bytes and writes no terminator. The text must not lie inside this buffer,
// because growing frees the old block before the copy. If growing fails, the contents stay
// unchanged and the caller is not told.
void StringBuffer::Append(const char* text, size_t added)
{
    if (!text || !added)
        return;
    size_t needed = static_cast<size_t>(length) + added;
    if (needed > static_cast<size_t>(capacity)) {
        if (!memoryOwner)
            RyAssertFail("shaderbuilder/StringBuffer", __LINE__, "memoryOwner");
        // Grows to one and a half times what is needed, so 100 bytes get a capacity of 150 and a
        // run of short appends does not reallocate each time.
        size_t grown = needed * 3 / 2;
        if (grown > RY_MEM_MAX_REQUEST)
            return;
        char* bigger = static_cast<char*>(RyMemAlloc(0, static_cast<uint32_t>(grown), 4, "StringBuffer"));
        if (!bigger)
            return;
        if (buffer && length > 0)
            std::memcpy(bigger, buffer, static_cast<size_t>(length));
        RyMemFree(0, buffer);
        buffer = bigger;
        capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(buffer + length, text, added);
    length += static_cast<int32_t>(added);
}
