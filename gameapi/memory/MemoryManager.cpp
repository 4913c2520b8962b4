/*
 * Serves aligned blocks from a caller's buffer: Alloc tries the size's pool, then the
 * address-ordered free list, and last carves at the cursor. Free writes links into the returned
 * memory itself, so a block in use carries no header and the caller must give its size again.
 * SetRange comes before the first Alloc, because it sets the range and, through Reset, creates the
 * critical section and joins the global list. The typed calls also count blocks by label, context
 * and size for the reports, which MemoryManagers_ServiceReports starts from request bytes on each
 * listed manager.
 */
#include "gameapi/memory/MemoryManager.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

MemoryManager* gMemoryManagers = nullptr;

namespace {

// Null becomes an empty string, so the text fields can be printed without a test. The copy belongs
// to the manager, which frees it with delete[].
char* CopyText(const char* text)
{
    const size_t n = std::strlen(text ? text : "");
    char* copy = new char[n + 1];
    std::memcpy(copy, text ? text : "", n + 1);
    return copy;
}

// The mask works for powers of two alone: 13 at alignment 8 gives (13 + 7) & ~7 = 16, while 16
// stays 16.
uintptr_t AlignUp(uintptr_t value, uint32_t alignment) { return (value + alignment - 1) & ~uintptr_t(alignment - 1); }

// Offsets from the buffer start stand for links inside free memory.
uint8_t* At(MemoryManager* m, uint32_t link) { return link ? m->bufferStart + (link - 1) : nullptr; }
// Adding one gives the first byte of the buffer link 1 and leaves 0 to mean "no block"; At takes
// the one off again. The pointer must lie inside this manager's buffer.
uint32_t LinkOf(MemoryManager* m, const void* p)
{
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - m->bufferStart) + 1;
}
uint32_t Load32(const uint8_t* p)
{
    // Copying bytes needs no particular alignment and breaks no aliasing rule, whatever the memory
    // held before.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A free block's header: {next link, size}.
uint32_t BlockNext(const uint8_t* b) { return Load32(b); }
uint32_t BlockSize(const uint8_t* b) { return Load32(b + 4); }
// Overwrites the first 8 bytes, so the block must be at least that long, and an old link or size
// still needed has to be read beforehand.
void SetBlock(uint8_t* b, uint32_t next, uint32_t size)
{
    Store32(b, next);
    Store32(b + 4, size);
}

bool InBuffer(MemoryManager* m, const void* p, uint32_t size)
{
    const auto* b = static_cast<const uint8_t*>(p);
    // The limit is read through the pointer on each call, because it lives in the variable handed
    // to SetRange.
    return m->bufferStart && m->end && b >= m->bufferStart && b + size <= *m->end;
}

// Inserts a block in address order, merged with neighbours that touch it.
void InsertFree(MemoryManager* m, uint8_t* block, uint32_t size)
{
    uint8_t* prev = nullptr;
    uint8_t* cur = At(m, m->freeList);
    // Stops at the first free block that is not below the new one, which leaves prev and cur as
    // its neighbours on either side.
    while (cur && cur < block) {
        prev = cur;
        cur = At(m, BlockNext(cur));
    }
    // The following block is joined first, so size already includes it when the previous one is
    // tested. With 16-byte free blocks at offsets 0 and 48, inserting 32 bytes at 16 first makes
    // 48 bytes, then 64 at offset 0; the count goes 2, 1, 2, 1.
    if (cur && block + size == cur) {
        size += BlockSize(cur);
        SetBlock(block, BlockNext(cur), size);
        --m->freeBlockCount;
    } else {
        SetBlock(block, cur ? LinkOf(m, cur) : 0, size);
    }
    ++m->freeBlockCount;
    if (prev && prev + BlockSize(prev) == block) {
        // prev keeps its address, so the link leading to it stays right and only its own header
        // changes.
        SetBlock(prev, BlockNext(block), BlockSize(prev) + size);
        --m->freeBlockCount;
    } else if (prev) {
        Store32(prev, LinkOf(m, block));
    } else {
        m->freeList = LinkOf(m, block);
    }
}

// Owner and depth are written while the section is held, so they need no guard of their own. Each
// Enter must be paired with one Leave.
void Enter(MemoryManager* m)
{
    RyCriticalSectionEnter(m->criticalSection, 1);
    m->ownerThread = RyThreadGetCurrentId();
    ++m->recursion;
}

void Leave(MemoryManager* m)
{
    // The owner is cleared at the outermost exit and before the section is left; afterwards
    // another thread may already have stored its own id.
    if (--m->recursion == 0)
        m->ownerThread = 0;
    RyCriticalSectionLeave(m->criticalSection);
}

void Link(MemoryManager* m)
{
    // Reset may run many times, and a second insertion would make the list loop. Pending report
    // requests are therefore dropped only when the manager newly joins.
    if (m->linked)
        return;
    m->prev = nullptr;
    m->next = gMemoryManagers;
    if (gMemoryManagers)
        gMemoryManagers->prev = m;
    gMemoryManagers = m;
    m->linked = 1;
    std::memset(m->requests, 0, sizeof m->requests);
}

void Unlink(MemoryManager* m)
{
    if (!m->linked)
        return;
    // Without a prev the manager is the head, so the global pointer has to move on instead.
    if (m->prev)
        m->prev->next = m->next;
    else
        gMemoryManagers = m->next;
    if (m->next)
        m->next->prev = m->prev;
    m->next = m->prev = nullptr;
    m->linked = 0;
}

uint32_t LargestFree(MemoryManager* m)
{
    uint32_t largest = 0;
    int guard = 0;
    // The guard allows one step more than the recorded count, so a loop among damaged links cannot
    // hang the walk. The other list walks are bounded the same way.
    for (uint8_t* b = At(m, m->freeList); b && guard++ <= m->freeBlockCount; b = At(m, BlockNext(b)))
        largest = BlockSize(b) > largest ? BlockSize(b) : largest;
    return largest;
}

// Kilobytes below a megabyte, megabytes above.
void Units(uint32_t bytes, double* value, const char** unit)
{
    // Exactly 1,048,576 bytes gives 1.00 MB; 524,288 gives 512.00 K.
    if (bytes >= 1024u * 1024u) {
        *value = bytes / (1024.0 * 1024.0);
        *unit = "MB";
    } else {
        *value = bytes / 1024.0;
        *unit = "K";
    }
}

} // namespace

MemoryManager::MemoryManager(const char* managerName)
{
    // Tracking starts off: MEM_FLAG_REPORT must be set before typed blocks are counted or
    // MemReport_Write does anything. Until SetRange supplies a buffer, Alloc returns null.
    flags = MEM_FLAG_ZERO_FILL;
    name = CopyText(managerName);
    folder = CopyText(".");
    reportName = CopyText("");
}

MemoryManager::~MemoryManager()
{
    // Leaving the list first keeps a walk over the managers from reaching one whose section and
    // texts are gone. The buffer and the report labels are not freed here, as the manager merely
    // points to them.
    Unlink(this);
    if (criticalSection > 0) {
        RyCriticalSectionDestroy(criticalSection);
        criticalSection = 0;
    }
    delete[] name;
    delete[] folder;
    delete[] reportName;
    delete[] types;
}

void MemoryManager_SetRange(MemoryManager* manager, uint8_t** cursor, uint8_t** end)
{
    if (!manager || !cursor || !end)
        return;
    // The start is remembered as the base for links, while cursor and end are kept as pointers to
    // the caller's variables. Those variables must stay alive while the manager is in use, since
    // Alloc moves *cursor.
    manager->bufferStart = *cursor;
    manager->cursor = cursor;
    manager->end = end;
    manager->counters[0] = manager->counters[1] = 0;
    MemoryManager_Reset(manager);
}

void MemoryManager_Reset(MemoryManager* manager)
{
    if (!manager)
        return;
    MemoryManager* m = manager;
    // Measured from the present cursor, which is not moved here; a missing or reversed range gives
    // 0.
    const uintptr_t size = m->cursor && m->end && *m->end > *m->cursor ? *m->end - *m->cursor : 0;
    m->bufferSize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    m->bufferUsed = 0;
    m->totalUsed = 0;
    std::memset(m->poolHeads, 0, sizeof m->poolHeads);
    std::memset(m->poolCounts, 0, sizeof m->poolCounts);
    std::memset(m->poolFlags, 1, sizeof m->poolFlags);
    std::memset(m->poolAllocs, 0, sizeof m->poolAllocs);
    m->poolChunkCount = 0;
    m->freeList = 0;
    m->freeBlockCount = 0;
    // The section survives later resets and is made before Link, so a manager found through the
    // list already has one.
    if (m->criticalSection <= 0)
        m->criticalSection = RyCriticalSectionCreate();
    Link(m);
    m->active = 1;
}

// First fit, with aligned blocks preferred: a block that must be cut in the middle is just
// remembered and used if the walk ends without an aligned one. Alloc calls this inside the section
// with size already a multiple of 4 and a power-of-two alignment. Usage totals and zero filling
// are left to Alloc.
void* MemoryManager_TakeFreeBlock(MemoryManager* manager, uint32_t size, uint32_t alignment)
{
    MemoryManager* m = manager;
    if (!m || !m->bufferStart)
        return nullptr;
    if (alignment < 4)
        alignment = 4;
    uint8_t* prev = nullptr;
    uint8_t* remembered = nullptr;
    uint8_t* rememberedStart = nullptr;
    int guard = 0;
    for (uint8_t* b = At(m, m->freeList); b && guard++ <= m->freeBlockCount; prev = b, b = At(m, BlockNext(b))) {
        const uint32_t bytes = BlockSize(b);
        const bool aligned = (reinterpret_cast<uintptr_t>(b) & (alignment - 1)) == 0;
        // An exact fit leaves no remainder, so the block drops out of the list whole.
        if (aligned && bytes == size) {
            if (prev)
                Store32(prev, BlockNext(b));
            else
                m->freeList = BlockNext(b);
            --m->freeBlockCount;
            return b;
        }
        // The remainder must hold an 8-byte header, so a block just 4 bytes too big is passed
        // over. The front is handed out and the rest takes its place in the list, which keeps
        // address order and the count unchanged.
        if (aligned && bytes >= size + 8) {
            uint8_t* rest = b + size;
            SetBlock(rest, BlockNext(b), bytes - size);
            if (prev)
                Store32(prev, LinkOf(m, rest));
            else
                m->freeList = LinkOf(m, rest);
            return b;
        }
        if (!aligned && !remembered) {
            // The part before the aligned start must hold a header.
            uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(b), alignment);
            // At alignment 16 a block at 0x100C would leave 4 bytes before 0x1010, so the start
            // moves to 0x1020 and leaves 20. A block at 0x1004 leaves 12 and needs no move.
            if (start - reinterpret_cast<uintptr_t>(b) < 8)
                start += alignment;
            // Room for a tail header is required too. With sizes in multiples of 4, the 9 means a
            // tail of at least 12 bytes.
            if (start + size + 9 <= reinterpret_cast<uintptr_t>(b) + bytes) {
                remembered = b;
                rememberedStart = reinterpret_cast<uint8_t*>(start);
            }
        }
    }
    if (!remembered)
        return nullptr;
    const uint32_t bytes = BlockSize(remembered);
    uint8_t* tail = rememberedStart + size;
    const uint32_t tailSize = static_cast<uint32_t>(remembered + bytes - tail);
    // The tail takes over the old next link before the following line replaces it. The front part
    // keeps its address, so its predecessor needs no change, and one free block has become two.
    SetBlock(tail, BlockNext(remembered), tailSize);
    SetBlock(remembered, LinkOf(m, tail), static_cast<uint32_t>(rememberedStart - remembered));
    ++m->freeBlockCount;
    return rememberedStart;
}

void* MemoryManager_Alloc(MemoryManager* manager, uint32_t size, uint32_t alignment)
{
    MemoryManager* m = manager;
    // The size cap keeps the rounding below, and the size + 8 in the free list search, from
    // wrapping around 32 bits.
    if (!m || !m->bufferStart || !m->cursor || !m->end || size > 0x7FFFFFF0u)
        return nullptr;
    // An alignment below 4 or not a power of two is replaced by 4 rather than refused.
    if (alignment < 4 || (alignment & (alignment - 1)))
        alignment = 4;
    // A request of 10 bytes takes 12, and one of zero bytes still takes 4, the least that can hold
    // a pool link once freed.
    size = (size + 3) & ~3u;
    if (size < 4)
        size = 4;
    // 12 bytes give (12 - 1) / 4 = pool 2 and 1024 give pool 255; from 1028 on the index is past
    // the last pool and the pool step is skipped.
    const uint32_t k = (size - 1) / 4;
    Enter(m);
    uint8_t* block = nullptr;
    if (k < MEM_POOL_COUNT) {
        uint8_t* prev = nullptr;
        int guard = 0;
        for (uint8_t* c = At(m, m->poolHeads[k]); c && guard++ <= m->poolCounts[k]; prev = c, c = At(m, Load32(c))) {
            // Pools are sorted by size, not alignment, so an unsuitable chunk stays in place and
            // the walk goes on; prev still advances in the loop header.
            if (reinterpret_cast<uintptr_t>(c) & (alignment - 1))
                continue;
            if (prev)
                Store32(prev, Load32(c));
            else
                m->poolHeads[k] = Load32(c);
            --m->poolCounts[k];
            --m->poolChunkCount;
            // Counts reuse from the pool alone; a small block taken from the free list or the
            // cursor is not included.
            ++m->poolAllocs[k];
            block = c;
            break;
        }
    }
    if (!block)
        block = static_cast<uint8_t*>(MemoryManager_TakeFreeBlock(m, size, alignment));
    if (!block) {
        const uintptr_t cur = AlignUp(reinterpret_cast<uintptr_t>(*m->cursor), 4);
        uintptr_t start = AlignUp(cur, alignment);
        // A gap under 8 bytes could not become a free block, so the start moves one alignment
        // further. With the cursor at 0x100C and alignment 16, the block starts at 0x1020 and the
        // 20 bytes before it go to the free list.
        if (start != cur && start - cur < 8)
            start += alignment;
        const uintptr_t limit = reinterpret_cast<uintptr_t>(*m->end);
        // The first test keeps limit - start from wrapping when alignment has pushed the start
        // past the end.
        if (start <= limit && size <= limit - start) {
            if (start - cur >= 8)
                InsertFree(m, reinterpret_cast<uint8_t*>(cur), static_cast<uint32_t>(start - cur));
            block = reinterpret_cast<uint8_t*>(start);
            *m->cursor = block + size;
            // Measures how far the cursor has gone, gaps included, and does not fall when blocks
            // are freed; totalUsed follows the rounded sizes in use.
            m->bufferUsed = static_cast<uint32_t>(*m->cursor - m->bufferStart);
        }
    }
    if (block)
        m->totalUsed += size;
    Leave(m);
    // Done outside the section, since the block already belongs to this caller. Without the flag,
    // a reused block still shows old contents and links.
    if (block && (m->flags & MEM_FLAG_ZERO_FILL))
        std::memset(block, 0, size);
    return block;
}

void MemoryManager_Free(MemoryManager* manager, void* block, uint32_t size)
{
    MemoryManager* m = manager;
    if (!m || !block)
        return;
    // Must match the rounding in Alloc, or the block would land in the pool of another size. The
    // caller passes the size it asked for.
    size = (size + 3) & ~3u;
    if (size < 4)
        size = 4;
    // A block outside the buffer is ignored, because its address could not be expressed as a link.
    if (!InBuffer(m, block, size))
        return;
    const uint32_t k = (size - 1) / 4;
    Enter(m);
    // The pool count has 16 bits, so at 65,535 chunks further ones go to the free list, provided
    // they can hold its 8-byte header. Chunks are pushed at the head, so the latest one freed is
    // tried first.
    if (k < MEM_POOL_COUNT && m->poolCounts[k] < UINT16_MAX) {
        Store32(static_cast<uint8_t*>(block), m->poolHeads[k]);
        m->poolHeads[k] = LinkOf(m, block);
        ++m->poolCounts[k];
        ++m->poolChunkCount;
    } else if (size >= 8) {
        InsertFree(m, static_cast<uint8_t*>(block), size);
    }
    m->totalUsed = m->totalUsed >= size ? m->totalUsed - size : 0;
    Leave(m);
}

bool MemoryManager_SetLabel(MemoryManager* manager, int32_t index, const char* label)
{
    // Index 0 is refused because MemReport_Write takes it to mean a path without a label. The
    // pointer is stored as given, so the text must outlive its use in paths.
    if (!manager || index < 1 || index >= MEM_REPORT_LABELS)
        return false;
    manager->labels[index] = label;
    return true;
}

void MemoryManager_SetReportFolder(MemoryManager* manager, const char* folder, const char* reportName)
{
    if (!manager)
        return;
    // The old texts are freed before the new ones are copied, so the arguments must not point into
    // them.
    delete[] manager->folder;
    delete[] manager->reportName;
    manager->folder = CopyText(folder ? folder : ".");
    manager->reportName = CopyText(reportName ? reportName : "");
}

int32_t MemReport_Print(MemoryManager* manager, uint32_t file, const char* format, ...)
{
    (void)manager;
    char line[1081];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return 0;
    // vsnprintf returns the length the whole text would have had, so a cut line is brought back to
    // the 1080 characters actually in the buffer.
    if (n > 1080)
        n = 1080;
    if (file)
        return RyFileWrite(file, line, n);
    return n;
}

void MemReport_FreePools(MemoryManager* manager, uint32_t file, int csv)
{
    MemoryManager* m = manager;
    MemReport_Print(m, file, "\n\n***** Free Pools *****\n");
    MemReport_Print(m, file, "Pool Index, Num Free, Chunk Bytes, Total Bytes, Total, Total Units\n\n");
    // Here k counts from 1 so that 4 * k is the chunk size: k = 3 reads poolHeads[2] and prints
    // index 2 with 12-byte chunks. The number comes from walking the links, not from poolCounts.
    for (int k = 1; k <= MEM_POOL_COUNT; ++k) {
        int32_t n = 0;
        for (uint8_t* c = At(m, m->poolHeads[k - 1]); c && n <= m->poolCounts[k - 1]; c = At(m, Load32(c)))
            ++n;
        const int32_t chunk = 4 * k;
        const int32_t total = n * chunk;
        const double kilobytes = total / 1024.0;
        if (csv)
            MemReport_Print(m, file, "%i,%i,%i,%i,%.2f,K\n", k - 1, n, chunk, total, kilobytes);
        else
            MemReport_Print(m, file, "%i -- %i x %ib = %i = %.2fK\n", k - 1, n, chunk, total, kilobytes);
    }
}

void MemReport_FreeList(MemoryManager* manager, uint32_t file, int csv)
{
    MemoryManager* m = manager;
    MemReport_Print(m, file, "\n\n***** Free List *****\n");
    MemReport_Print(m, file, "Label, Start Addr, End Addr, Gap Bytes, Bytes, Total, Total Units\n\n");
    uint32_t largest = 0;
    int guard = 0;
    for (uint8_t* b = At(m, m->freeList); b && guard++ <= m->freeBlockCount; b = At(m, BlockNext(b))) {
        const uint32_t size = BlockSize(b);
        const uintptr_t start = reinterpret_cast<uintptr_t>(b);
        const uintptr_t stop = start + size;
        uint8_t* next = At(m, BlockNext(b));
        // Gap is the distance from the end of this block to the next free one, which is memory not
        // on the free list. The last block has no successor and shows 0.
        const int32_t gap = next ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(next) - stop) : 0;
        largest = size > largest ? size : largest;
        // The leading comma leaves the Label column empty, as free blocks have no label.
        if (csv)
            MemReport_Print(m, file, ",0x%016" PRIxPTR ",0x%016" PRIxPTR ",%i,%i,%.2f,K\n", start, stop, gap,
                            static_cast<int32_t>(size), size / 1024.0);
        else
            MemReport_Print(m, file, "0x%016" PRIxPTR " -> 0x%016" PRIxPTR " : %i %i = %.2f,K\n", start, stop, gap,
                            static_cast<int32_t>(size), size / 1024.0);
    }
    MemReport_Print(m, file, "\nLargest Free %i = %.2f,K\n", static_cast<int32_t>(largest), largest / 1024.0);
}

namespace {

// A manager that has not been through Reset has no section yet, so its type table is used without
// one.
void EnterManager(MemoryManager* m)
{
    if (m->criticalSection > 0)
        Enter(m);
}

void LeaveManager(MemoryManager* m)
{
    if (m->criticalSection > 0)
        Leave(m);
}

bool SameText(const char* a, const char* b)
{
    // Null matches null alone, so a null context and an empty one get separate records though both
    // print as nothing.
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// The record of the kind, made when absent (null when no room can be had).
MemTypeRecord* TypeRecord(MemoryManager* m, const char* label, const char* context, uint32_t size, bool make)
{
    // Matches by text, not address, so equal labels from different places share a record. Callers
    // hold the section, and the pointer returned holds good until the table next grows.
    for (int32_t i = 0; i < m->typeCount; ++i) {
        MemTypeRecord& r = m->types[i];
        if (r.chunkBytes == size && SameText(r.label, label) && SameText(r.context, context))
            return &r;
    }
    if (!make)
        return nullptr;
    // Room grows 32, 64, 128 and so on. If memory runs out the old table stays whole and the
    // caller just skips the count.
    if (m->typeCount == m->typeCapacity) {
        const int32_t capacity = m->typeCapacity ? m->typeCapacity * 2 : 32;
        auto* grown = new (std::nothrow) MemTypeRecord[size_t(capacity)];
        if (!grown)
            return nullptr;
        for (int32_t i = 0; i < m->typeCount; ++i)
            grown[i] = m->types[i];
        delete[] m->types;
        m->types = grown;
        m->typeCapacity = capacity;
    }
    MemTypeRecord& r = m->types[m->typeCount++];
    r = MemTypeRecord{label, context, size, 0};
    return &r;
}

} // namespace

void* MemoryManager_AllocTyped(MemoryManager* manager, uint32_t size, uint32_t alignment, const char* label,
                               const char* context)
{
    void* block = MemoryManager_Alloc(manager, size, alignment);
    if (block && manager && (manager->flags & MEM_FLAG_REPORT)) {
        EnterManager(manager);
        // The record is keyed by the size asked for, not the rounded one: 10 and 12 bytes both
        // occupy 12 but are counted apart, so FreeTyped must be given the same size, label and
        // context.
        if (MemTypeRecord* r = TypeRecord(manager, label, context, size, true))
            ++r->count;
        LeaveManager(manager);
    }
    return block;
}

void MemoryManager_FreeTyped(MemoryManager* manager, void* block, uint32_t size, const char* label,
                             const char* context)
{
    if (block && manager && (manager->flags & MEM_FLAG_REPORT)) {
        EnterManager(manager);
        // Looks up without creating: a block allocated while tracking was off may have no record,
        // and the count is kept from going below zero.
        if (MemTypeRecord* r = TypeRecord(manager, label, context, size, false))
            if (r->count > 0)
                --r->count;
        LeaveManager(manager);
    }
    MemoryManager_Free(manager, block, size);
}

void MemReport_Types(MemoryManager* manager, uint32_t file, int sortByTotal, int csv, int32_t labelIndex)
{
    (void)labelIndex;
    MemoryManager* m = manager;
    if (!m)
        return;
    // Counts what lies past the cursor; memory waiting in the pools or on the free list is not
    // part of it.
    const uint32_t remaining = m->bufferSize > m->bufferUsed ? m->bufferSize - m->bufferUsed : 0;
    MemReport_Print(m, file, "\n\n*** %s Memory Manager Types ***\n\n", m->name);
    MemReport_Print(m, file, "Buffer Used, %iK\n", static_cast<int32_t>(m->bufferUsed / 1024));
    MemReport_Print(m, file, "Buffer Remaining, %iK\n", static_cast<int32_t>(remaining / 1024));
    MemReport_Print(m, file, "Total Used, %iK\n", static_cast<int32_t>(m->totalUsed / 1024));
    MemReport_Print(m, file, "Total Remaining, %iK\n", static_cast<int32_t>(remaining / 1024));
    MemReport_Print(m, file, "Debug Info Overhead, %iK\n\n", static_cast<int32_t>(m->debugOverhead / 1024));
    MemReport_Print(m, file, "Debug Contexts\n");
    MemReport_Print(m, file, "\n\n");
    if (!(m->flags & MEM_FLAG_REPORT)) {
        MemReport_Print(m, file, "\n\nMemory tracking not enabled for %s\n\n", m->name);
    } else {
        MemReport_Print(m, file, sortByTotal ? "Sorted by total memory allocated\n\n"
                                             : "Sorted by number of allocations\n\n");
        MemReport_Print(m, file, "\n\n***** Allocated Types *****\n");
        if (csv)
            MemReport_Print(m, file, "Label, Context, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n");
        std::vector<MemTypeRecord> sorted;
        // Live records are copied under the section, so sorting and writing run without holding up
        // allocations.
        EnterManager(m);
        for (int32_t i = 0; i < m->typeCount; ++i)
            if (m->types[i].count > 0)
                sorted.push_back(m->types[i]);
        LeaveManager(m);
        auto total = [](const MemTypeRecord& r) { return int64_t(r.count) * r.chunkBytes; };
        // 100 blocks of 16 bytes come before 2 of 4096 when sorted by number, but after them by
        // total, 1600 against 8192. Totals are compared in 64 bits, and ties keep the order in
        // which the kinds were first recorded.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const MemTypeRecord& a, const MemTypeRecord& b) {
            return sortByTotal ? total(a) > total(b) : a.count > b.count;
        });
        for (const MemTypeRecord& r : sorted) {
            const char* label = r.label ? r.label : "**unknown**";
            const char* context = r.context ? r.context : "";
            const int32_t bytes = static_cast<int32_t>(total(r));
            const bool large = bytes >= 1024 * 1024;
            const double units = large ? bytes / (1024.0 * 1024.0) : bytes / 1024.0;
            if (csv)
                MemReport_Print(m, file, large ? "%s,%s,%i,%i,%i,%.2f,MB\n" : "%s,%s,%i,%i,%i,%.2f,K\n", label,
                                context, r.count, static_cast<int32_t>(r.chunkBytes), bytes, units);
            else
                MemReport_Print(m, file,
                                large ? "%s (%s)-- %i x %ib = %i = %.2fMB\n" : "%s (%s)-- %i x %ib = %i = %.2fK\n",
                                label, context, r.count, static_cast<int32_t>(r.chunkBytes), bytes, units);
        }
    }
    MemReport_Print(m, file, "\n\n***** Allocated Pools *****\n");
    MemReport_Print(m, file, "Pool Index, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n");
    for (int k = 0; k < MEM_POOL_COUNT; ++k) {
        // Pools that have served nothing since the last Reset get no row. The numbers are running
        // totals, which Free does not lower.
        if (!m->poolAllocs[k])
            continue;
        const int32_t n = static_cast<int32_t>(m->poolAllocs[k]);
        const int32_t chunk = 4 * (k + 1);
        const int32_t total = n * chunk;
        if (csv)
            MemReport_Print(m, file, "%i,%i,%i,%i,%.2f,K\n", k, n, chunk, total, total / 1024.0);
        else
            MemReport_Print(m, file, "%i -- %i x %ib = %i = %.2fK\n", k, n, chunk, total, total / 1024.0);
    }
    double value;
    const char* unit;
    Units(m->totalUsed, &value, &unit);
    if (csv)
        MemReport_Print(m, file, "Total Memory Alloted,,,,%i,%.2f,%s\n", static_cast<int32_t>(m->totalUsed), value,
                        unit);
    else
        MemReport_Print(m, file, "Total Memory Alloted - %ib = %.2fMB\n", static_cast<int32_t>(m->totalUsed),
                        m->totalUsed / (1024.0 * 1024.0));
    // Looks at the free list alone, so a larger stretch may still lie past the cursor.
    const uint32_t largest = LargestFree(m);
    Units(largest, &value, &unit);
    if (csv) {
        MemReport_Print(m, file, "Largest Free Chunk,,,,%i,%.2f,%s\n", static_cast<int32_t>(largest), value, unit);
        MemReport_Print(m, file, "Free List Chunks,,,,,%d\n", m->freeBlockCount);
        MemReport_Print(m, file, "Free Pool Chunks,,,,,%d\n\n", m->poolChunkCount);
        MemReport_Print(m, file, "Unknown,,%i,,%i,%i,K\n\n", 0, 0, 0);
    } else {
        MemReport_Print(m, file, "Largest Free Chunk - %ib = %.2f%s\n", static_cast<int32_t>(largest), value, unit);
        MemReport_Print(m, file, "Free List Chunks - %d\n", m->freeBlockCount);
        MemReport_Print(m, file, "Free Pool Chunks - %d\n\n", m->poolChunkCount);
        MemReport_Print(m, file, "Unknown -- %i = %ib = %iK\n\n", 0, 0, 0);
    }
    MemReport_FreePools(m, file, csv);
    MemReport_FreeList(m, file, csv);
}

int32_t MemReport_Write(MemoryManager* manager, int toFile, int sortByTotal, int csv, int32_t labelIndex)
{
    MemoryManager* m = manager;
    if (!m || !(m->flags & MEM_FLAG_REPORT))
        return -1;
    // File handle 0 makes MemReport_Print format each line without writing it, and no path number
    // exists to return.
    if (!toFile) {
        MemReport_Types(m, 0, sortByTotal, csv, labelIndex);
        return -1;
    }
    const char* extension = csv ? "csv" : "txt";
    const char* label = labelIndex > 0 && labelIndex < MEM_REPORT_LABELS ? m->labels[labelIndex] : nullptr;
    char path[1024];
    // Takes the first number whose path is unused, so earlier reports are kept: with _0 and _1
    // present the next file ends in _2. After 65,535 the search gives up with -1.
    for (int32_t number = 0; number < 65536; ++number) {
        if (label)
            std::snprintf(path, sizeof path, "%s\\%s_%s_%s_%d.%s", m->folder, m->name, m->reportName, label, number,
                          extension);
        else
            std::snprintf(path, sizeof path, "%s\\%s_%s_%d.%s", m->folder, m->name, m->reportName, number, extension);
        if (RyFilePathExists(path))
            continue;
        const uint32_t file = RyFileOpen(path, 1);
        MemReport_Types(m, file, sortByTotal, csv, labelIndex);
        if (!file)
            return -1;
        RyFileClose(file);
        return number;
    }
    return -1;
}

void MemoryManagers_ServiceReports()
{
    for (MemoryManager* m = gMemoryManagers; m; m = m->next) {
        if (m->requests[0]) {
            // Cleared before the report runs, so a request raised meanwhile is kept for the next
            // pass. One pass can serve all three kinds, each sorted by number of allocations and
            // without a label.
            m->requests[0] = 0;
            MemReport_Write(m, 0, 0, 0, 0);
        }
        if (m->requests[1]) {
            m->requests[1] = 0;
            MemReport_Write(m, 1, 0, 0, 0);
        }
        if (m->requests[2]) {
            m->requests[2] = 0;
            MemReport_Write(m, 1, 0, 1, 0);
        }
    }
}
