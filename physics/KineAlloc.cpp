#include "physics/KineAlloc.h"

#include "physics/KineEngine.h"
#include "physics/KineTypes.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct FreeBlock {
    FreeBlock* next;
    intptr_t page;  // page index, written by the compaction pass
};

// A growable table of page pointers. The original keeps 512 entries and does
// not check them; here the table grows so callers never see a refusal.
struct PageTable {
    void** pages = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

struct Pool {
    int32_t lock = -1;
    KineAllocCallback allocate = nullptr;
    KineFreeCallback release = nullptr;
    int32_t pageLeft = 0;
    char* pageCursor = nullptr;
    char* pageEnd = nullptr;
    FreeBlock* freeLists[KINE_CLASS_COUNT] = {};
    PageTable table;
    PageTable spare;
};

Pool g_pool;

void* SystemAllocate(int32_t bytes)
{
    size_t size = ((size_t)(bytes > 0 ? bytes : 16) + 15) & ~(size_t)15;
    void* p = std::aligned_alloc(16, size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void SystemRelease(void* block) { std::free(block); }

// Each page and large block goes back to the release routine of the allocator
// that made it: the callbacks may change while blocks are live (the framework
// installs its heap after the library has run on the C library), and a block
// given to the wrong heap corrupts it. Keys are stored inverted so the table
// does not keep a leaked block reachable.
std::unordered_map<uintptr_t, KineFreeCallback>& BlockOwners()
{
    // Never destroyed: pages may be released by other objects' destructors at exit.
    static auto* owners = new std::unordered_map<uintptr_t, KineFreeCallback>;
    return *owners;
}

inline uintptr_t OwnerKey(const void* block) { return ~reinterpret_cast<uintptr_t>(block); }

void* CallbackAllocate(int32_t bytes)
{
    KineFreeCallback release = g_pool.allocate ? g_pool.release : SystemRelease;
    void* p = g_pool.allocate ? g_pool.allocate(bytes) : SystemAllocate(bytes);
    if (!p) {
        // Every caller constructs in place and cannot take null.
        KineGetStats().poolCallbackFailures++;
        p = SystemAllocate(bytes);
        release = SystemRelease;
    }
    if (p)
        BlockOwners()[OwnerKey(p)] = release;
    return p;
}

void CallbackRelease(void* block)
{
    if (!block)
        return;
    auto& owners = BlockOwners();
    auto it = owners.find(OwnerKey(block));
    if (it == owners.end())
        return;  // not a block of the pool's allocators: never hand it to a heap
    KineFreeCallback release = it->second;
    owners.erase(it);
    release(block);
}

void TablePush(PageTable& t, void* page)
{
    if (t.count == t.capacity) {
        int32_t capacity = t.capacity ? t.capacity * 2 : 512;
        if (t.capacity)
            KineGetStats().poolTableGrowths++;
        void** grown = (void**)std::calloc((size_t)capacity, sizeof(void*));
        if (t.count)
            std::memcpy(grown, t.pages, sizeof(void*) * (size_t)t.count);
        std::free(t.pages);
        t.pages = grown;
        t.capacity = capacity;
    }
    t.pages[t.count++] = page;
}

struct Lock {
    Lock() { RyCriticalSectionEnter(g_pool.lock, 1); }
    ~Lock() { RyCriticalSectionLeave(g_pool.lock); }
};

inline int32_t ClassOf(int32_t bytes) { return (bytes - 1) / 16; }

void PushFree(int32_t cls, void* block)
{
    FreeBlock* b = (FreeBlock*)block;
    b->next = g_pool.freeLists[cls];
    g_pool.freeLists[cls] = b;
}

int32_t PageIndexOf(const void* block, int32_t bytes)
{
    const char* p = (const char*)block;
    for (int32_t i = 0; i < g_pool.table.count; ++i) {
        const char* page = (const char*)g_pool.table.pages[i];
        if (p >= page && p + bytes <= page + KINE_PAGE_BYTES)
            return i;
    }
    return -1;
}

}  // namespace

void KineAllocInit(KineAllocCallback allocate, KineFreeCallback release)
{
    g_pool.table.count = 0;
    g_pool.spare.count = 0;
    g_pool.pageLeft = 0;
    g_pool.pageCursor = nullptr;
    g_pool.pageEnd = nullptr;
    g_pool.allocate = (allocate && release) ? allocate : nullptr;
    g_pool.release = (allocate && release) ? release : nullptr;
    if (g_pool.lock == -1)
        g_pool.lock = RyCriticalSectionCreate();
    std::memset(g_pool.freeLists, 0, sizeof(g_pool.freeLists));
}

void* KineAlloc(int32_t bytes)
{
    if (bytes > KINE_MAX_CLASS_BYTES) {
        Lock lock;
        return CallbackAllocate(bytes);
    }
    bytes = KineClassSize(bytes);
    int32_t cls = ClassOf(bytes);
    Lock lock;
    if (FreeBlock* b = g_pool.freeLists[cls]) {
        g_pool.freeLists[cls] = b->next;
        return b;
    }
    if (g_pool.pageLeft < bytes) {
        if (g_pool.pageLeft != 0) {
            // The rest of the page becomes one free block of its exact size.
            Lock again;
            PushFree(ClassOf(g_pool.pageLeft), g_pool.pageCursor);
        }
        void* page;
        if (g_pool.spare.count > 0)
            page = g_pool.spare.pages[--g_pool.spare.count];
        else
            page = CallbackAllocate(KINE_PAGE_BYTES);
        TablePush(g_pool.table, page);
        g_pool.pageCursor = (char*)page;
        g_pool.pageEnd = (char*)page + KINE_PAGE_BYTES;
        g_pool.pageLeft = KINE_PAGE_BYTES;
    }
    void* block = g_pool.pageCursor;
    g_pool.pageCursor += bytes;
    g_pool.pageLeft -= bytes;
    return block;
}

void KineFree(void* block, int32_t bytes)
{
    if (!block)
        return;
    Lock lock;
    if (bytes > KINE_MAX_CLASS_BYTES) {
        CallbackRelease(block);
        return;
    }
    PushFree(ClassOf(KineClassSize(bytes)), block);
}

void KineAlloc_Compact()
{
    Lock lock;
    int32_t n = g_pool.table.count;
    if (n == 0)
        return;
    int32_t* freeBytes = (int32_t*)std::calloc((size_t)n, sizeof(int32_t));

    int32_t current = -1;
    if (g_pool.pageCursor) {
        current = PageIndexOf(g_pool.pageCursor - (g_pool.pageLeft == 0 ? 1 : 0), 1);
        if (current >= 0)
            freeBytes[current] += g_pool.pageLeft;
    }
    for (int32_t c = 0; c < KINE_CLASS_COUNT; ++c) {
        int32_t size = 16 * (c + 1);
        for (FreeBlock* b = g_pool.freeLists[c]; b; b = b->next) {
            b->page = PageIndexOf(b, size);
            if (b->page >= 0)
                freeBytes[b->page] += size;
        }
    }

    if (current >= 0 && freeBytes[current] == KINE_PAGE_BYTES) {
        g_pool.pageLeft = 0;
        g_pool.pageCursor = nullptr;
        g_pool.pageEnd = nullptr;
    }

    for (int32_t c = 0; c < KINE_CLASS_COUNT; ++c) {
        FreeBlock** link = &g_pool.freeLists[c];
        while (*link) {
            FreeBlock* b = *link;
            if (b->page >= 0 && freeBytes[b->page] == KINE_PAGE_BYTES)
                *link = b->next;
            else
                link = &b->next;
        }
    }

    // Close up the table by moving its last entry into each hole.
    int32_t i = 0;
    while (i < g_pool.table.count) {
        if (freeBytes[i] == KINE_PAGE_BYTES) {
            TablePush(g_pool.spare, g_pool.table.pages[i]);
            int32_t last = --g_pool.table.count;
            g_pool.table.pages[i] = g_pool.table.pages[last];
            freeBytes[i] = freeBytes[last];
            continue;
        }
        ++i;
    }
    std::free(freeBytes);
}

void KineAlloc_Trim()
{
    KineAlloc_Compact();
    Lock lock;
    for (int32_t i = 0; i < g_pool.spare.count; ++i)
        CallbackRelease(g_pool.spare.pages[i]);
    g_pool.spare.count = 0;
}

void KineAlloc_Reserve(int32_t kilobytes)
{
    // Takes the lock, unlike the original: it costs nothing and makes the
    // operation safe to call while other threads use the pool.
    Lock lock;
    int64_t held = 0;
    for (int32_t c = 0; c < KINE_CLASS_COUNT; ++c)
        for (FreeBlock* b = g_pool.freeLists[c]; b; b = b->next)
            held += 16 * (c + 1);
    int64_t missing = (int64_t)kilobytes * 1024 - held;
    int64_t wanted = missing / KINE_PAGE_BYTES + 1;
    while (wanted > g_pool.spare.count)
        TablePush(g_pool.spare, CallbackAllocate(KINE_PAGE_BYTES));
}

KineAllocInfo KineAllocGetInfo()
{
    Lock lock;
    KineAllocInfo info = {};
    info.pageCount = g_pool.table.count;
    info.spareCount = g_pool.spare.count;
    info.pageLeft = g_pool.pageLeft;
    for (int32_t c = 0; c < KINE_CLASS_COUNT; ++c)
        for (FreeBlock* b = g_pool.freeLists[c]; b; b = b->next) {
            info.freeBlocks++;
            info.freeBytes += 16 * (c + 1);
        }
    return info;
}
