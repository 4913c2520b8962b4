// The scene stream: big-endian reads through the buffered archive, chunk
// headers, the object table and the scene arena.
#include "ry2api/ry3d/ryscenestream.h"

#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryarchiveregistry.h"

#include <cstring>

RyArena ryDefaultArena = {nullptr, nullptr};
RySceneChunkReaders rySceneChunkReaders;
// Holds the reason for the first failure of a load. It stores the pointer rather than a copy, so
// reasons passed to RySceneFail must outlive the load, as string literals do.
const char* rySceneLoadError;

// Numbers follow the order in which types first ask for a tag, so they hold for one run only and
// must not be stored. Starting at 1 keeps shifted array and object tags (5 and up) clear of the
// bare block tag 3.
uint32_t RySceneNextTypeTag()
{
    static std::atomic<uint32_t> next{1};
    return next++;
}

void RySceneFail(RySceneArchive* a, const char* why)
{
    // Only the first failure is recorded and logged; the ones it causes further on would hide the
    // real reason.
    if (!a->failed) {
        rySceneLoadError = why;
        CDebugLog::GetInstance()->Log("ry3d", kLogError, "scene load failed: %s", why);
    }
    a->failed = true;
}

void RySceneConstruct(RYMTL* element) { RyMtlInit(element); }
void RySceneConstruct(RyLightmapRecord* element) { RyLightmapRecordDefaults(element); }

// Every failing path zeroes what could not be read, so the typed readers below can ignore the
// result and still return defined values. Once a load has failed, further reads yield zeros
// without touching the archive.
bool RySceneArchiveRead(RySceneArchive* a, void* destination, uint32_t bytes)
{
    if (RySceneFailed(a)) {
        if (destination) std::memset(destination, 0, bytes);
        return false;
    }
    if (bytes > RySceneArchiveBytesLeft(a)) {
        // Never ask the archive for more than the stream holds.
        if (destination) std::memset(destination, 0, bytes);
        RySceneFail(a, "the stream ends early");
        return false;
    }
    uint32_t got = RyArchiveRead(&a->archive, destination, bytes);
    if (got != bytes) {
        // The bytes that did arrive are kept; only the tail is cleared.
        if (destination) std::memset(static_cast<uint8_t*>(destination) + got, 0, bytes - got);
        RySceneFail(a, "the stream ends early");
        return false;
    }
    return true;
}

uint32_t RyArchiveReadU32(RySceneArchive* a)
{
    uint8_t b[4];
    RySceneArchiveRead(a, b, 4);
    // Most significant byte first whatever the host order: 00 00 01 02 gives 258.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint16_t RyArchiveReadU16(RySceneArchive* a)
{
    uint8_t b[2];
    RySceneArchiveRead(a, b, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint8_t RyArchiveReadU8(RySceneArchive* a)
{
    uint8_t b = 0;
    RySceneArchiveRead(a, &b, 1);
    return b;
}

float RyArchiveReadF32(RySceneArchive* a)
{
    uint32_t bits = RyArchiveReadU32(a);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The byte is compared as signed: 1 to 127 mean true, while 0 and 128 to 255 (negative as int8_t)
// mean false.
bool RyArchiveReadFlag(RySceneArchive* a) { return static_cast<int8_t>(RyArchiveReadU8(a)) > 0; }

// Pushes the chunk's version so that RyArchiveVersion can answer for the innermost open chunk.
// Each successful call needs a matching RyArchiveChunkEnd, or later reads would follow the wrong
// version.
uint32_t RyArchiveChunkBegin(RySceneArchive* a)
{
    RyArchiveReadU32(a); // the tag is not compared: the sequence is fixed
    uint32_t version = RyArchiveReadU32(a);
    if (RySceneFailed(a)) return 0;
    RyArchive& ar = a->archive;
    if (ar.versionDepth < 0 || ar.versionDepth >= static_cast<int32_t>(RY_SCENE_MAX_DEPTH)) {
        RySceneFail(a, "chunks nested too deep");
        return 0;
    }
    ar.versionStack[ar.versionDepth++] = version;
    return version;
}

void RyArchiveChunkEnd(RySceneArchive* a)
{
    if (a->archive.versionDepth > 0) --a->archive.versionDepth;
}

uint32_t RyArchiveVersion(const RySceneArchive* a)
{
    const int32_t depth = a->archive.versionDepth;
    // The depth counts open chunks, so depth 1 reads slot 0. With no chunk open the version is 0.
    return depth >= 1 && depth <= 16 ? a->archive.versionStack[depth - 1] : 0;
}

void RyArchiveReadMatrix(RyMatrix44* matrix, RySceneArchive* a)
{
    for (auto& row : matrix->m)
        for (float& v : row) v = RyArchiveReadF32(a);
}

void RyArchiveReadMatrixPacked(RyMatrix44* matrix, RySceneArchive* a)
{
    // Chunks before version 2 store all 16 floats; later ones store 12 and leave out the last
    // column, which is rebuilt below as 0, 0, 0, 1.
    if (RyArchiveVersion(a) < 2) {
        RyArchiveReadMatrix(matrix, a);
        return;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) matrix->m[r][c] = RyArchiveReadF32(a);
        matrix->m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}

uint32_t RySceneArchiveBytesLeft(RySceneArchive* a) { return RyArchiveBytesLeft(&a->archive); }

// Returns zeroed memory. Null for zero bytes is not a failure, while any other null leaves the
// load failed. An arena without a cursor yields separate blocks, which are listed in heapBlocks.
void* RySceneAlloc(RySceneArchive* a, uint64_t bytes, uint32_t alignment)
{
    if (RySceneFailed(a)) return nullptr;
    if (bytes == 0) return nullptr;
    // The limit keeps the cast to 32 bits below from cutting the size short.
    if (bytes > 0xFFFFFFF0u) {
        RySceneFail(a, "an object too large for the arena");
        return nullptr;
    }
    // The list grows before the block is allocated, so a block that succeeds can be recorded at
    // once. Capacity runs 256, 512, 1024.
    if (!a->arena->cursor && a->heapBlockCount == a->heapBlockCapacity) {
        uint32_t capacity = a->heapBlockCapacity ? a->heapBlockCapacity * 2 : 256;
        auto* list = static_cast<void**>(RyMemAlloc(0, capacity * sizeof(void*), alignof(void*), "RyGScene"));
        if (!list) {
            RySceneFail(a, "no memory for the block list");
            return nullptr;
        }
        if (a->heapBlockCount) std::memcpy(list, a->heapBlocks, a->heapBlockCount * sizeof(void*));
        RyMemFree(0, a->heapBlocks);
        a->heapBlocks = list;
        a->heapBlockCapacity = capacity;
    }
    void* block = RyMemArenaAlloc(a->arena, static_cast<uint32_t>(bytes), alignment, "UNKNOWN");
    if (!block) {
        RySceneFail(a, "the arena runs out");
        return nullptr;
    }
    if (!a->arena->cursor) a->heapBlocks[a->heapBlockCount++] = block;
    std::memset(block, 0, static_cast<size_t>(bytes));
    return block;
}

// Back references name objects by index, so new objects must be registered in stream order. A
// discarded array still registers a null entry to keep later indices in step.
bool RyArchiveAddObject(RySceneArchive* a, void* object, uint32_t tag, uint32_t size)
{
    if (RySceneFailed(a)) return false;
    if (a->archive.registryCount >= RY_SCENE_MAX_OBJECTS || !RyArchiveRegister(&a->archive, object, size, tag)) {
        RySceneFail(a, "more objects than the object table holds");
        return false;
    }
    return true;
}

bool RySceneLookup(RySceneArchive* a, uint32_t index, uint32_t tag, void** object, uint32_t* size)
{
    const RyArchiveEntry* entry = RyArchiveLookup(&a->archive, index, tag);
    if (!entry) {
        RySceneFail(a, "a back reference to no earlier object of its kind");
        return false;
    }
    *object = entry->object;
    *size = entry->count;
    return true;
}

// The first word decides the form: 0 is an empty block, a word with either top bit set refers to
// an earlier block by its low 30 bits, and other values are the byte count of a new block.
bool RyAlignedBufferRead(RyAlignedBuffer* block, RySceneArchive* a)
{
    uint32_t r = RyArchiveReadU32(a);
    if (RySceneFailed(a)) return false;
    if (r == 0) {
        block->data = nullptr;
        block->size = 0;
        return true;
    }
    const uint32_t tag = RY_SCENE_OBJ_BLOCK;
    if (r & 0xC0000000u) {
        // Top bits 10 carry no size word and mean size 1; 01 and 11 are followed by one. So
        // 0x80000005 is block 5 with size 1, and 0x40000005 takes its size from the next word.
        uint32_t stated = (r >> 30) == 2 ? 1 : RyArchiveReadU32(a);
        void* object = nullptr;
        uint32_t bytes = 0;
        if (!RySceneLookup(a, r & 0x3FFFFFFFu, tag, &object, &bytes)) return false;
        block->data = static_cast<uint8_t*>(object);
        // The stated size never reaches past the shared bytes.
        block->size = stated < bytes ? stated : bytes;
        return !RySceneFailed(a);
    }
    // Checked before allocating, so a corrupt count cannot claim memory the stream could never
    // fill.
    if (r > RySceneArchiveBytesLeft(a)) {
        RySceneFail(a, "a block past the end of the stream");
        return false;
    }
    auto* data = static_cast<uint8_t*>(RySceneAlloc(a, r, 16));
    if (!data || !RyArchiveAddObject(a, data, tag, r)) return false;
    block->data = data;
    block->size = r;
    return RySceneArchiveRead(a, data, r);
}

void RyArchiveReadU16Array(RyArenaArray<uint16_t>* array, RySceneArchive* a)
{
    // The number passed is the fewest stream bytes one element takes; it bounds the count before
    // storage is allocated.
    RySceneArrayRead(array, a, 2, [a](uint16_t* v) { *v = RyArchiveReadU16(a); });
}

void RySceneU32ArrayRead(RyArenaArray<uint32_t>* array, RySceneArchive* a)
{
    RySceneArrayRead(array, a, 4, [a](uint32_t* v) { *v = RyArchiveReadU32(a); });
}

void RySceneU8ArrayRead(RyArenaArray<uint8_t>* array, RySceneArchive* a)
{
    RySceneArrayRead(array, a, 1, [a](uint8_t* v) { *v = RyArchiveReadU8(a); });
}

void RySceneWords2ArrayRead(RyArenaArray<RyWords2>* array, RySceneArchive* a)
{
    RySceneArrayRead(array, a, 8, [a](RyWords2* v) {
        v->a = RyArchiveReadU32(a);
        v->b = RyArchiveReadU32(a);
    });
}

void RySceneWords3ArrayRead(RyArenaArray<RyWords3>* array, RySceneArchive* a)
{
    RySceneArrayRead(array, a, 12, [a](RyWords3* v) {
        for (uint32_t& w : v->w) w = RyArchiveReadU32(a);
    });
}

void RySceneWords4ArrayRead(RyArenaArray<RyWords4>* array, RySceneArchive* a)
{
    RySceneArrayRead(array, a, 16, [a](RyWords4* v) {
        for (uint32_t& w : v->w) w = RyArchiveReadU32(a);
    });
}
