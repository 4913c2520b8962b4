/*
 * Decodes big-endian scalars, reference words and arrays from a scene archive. Reads go through
 * Take, and a refusal goes through RyMeshReadFail, which sets the archive's failed flag so that
 * later reads are refused too. An array is either null, shared through a back-reference into the
 * archive's object table, or read inline into arena storage and entered in that table for later
 * references. The block-version stack also lives in the archive, so pushes and pops must balance.
 */
#include "ry2api/rymesh/ryarchivefields.h"

#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

// Shared by all archives. A successful read leaves the previous text in place, so it has meaning
// only after a reader has returned false.
const char* ryMeshReadError = nullptr;

namespace {

constexpr uint32_t kMaxObjects = RY_ARCHIVE_PAGES * RY_ARCHIVE_PAGE_ENTRIES;

// Refuses at once when the archive has already failed, so a caller may chain reads and test the
// result at the end.
bool Take(RyArchive* archive, void* to, uint32_t n)
{
    if (archive->failed)
        return false;
    if (RyArchiveRead(archive, to, n) != n || archive->failed)
        return RyMeshReadFail(archive, "the data ends inside a record");
    return true;
}

// Reads an array's elements of size e (big-endian lanes of width lane) into storage.
template <typename T>
bool ReadArray(RyDynArray<T>* array, RyArchive* archive, uint32_t kind, uint32_t lanesPerElement)
{
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Null) {
        array->data = nullptr;
        return true;
    }
    if (ref.kind == RyArchiveRef::Back) {
        void* shared = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, kind, &shared))
            return false;
        // A shared array keeps its element count, so that users can bound it,
        // and is given back only by the holder that read it.
        array->data = static_cast<T*>(shared);
        array->arena = nullptr;
        // The registered count is in elements, not lanes, matching what the inline path stores.
        if (const RyArchiveEntry* entry = RyArchiveLookup(archive, ref.value, kind))
            array->count = entry->count;
        return true;
    }
    const uint32_t n = ref.value;
    const uint32_t elementBytes = uint32_t(sizeof(T)) * lanesPerElement;
    // Runs before the allocation, so a count larger than the known remaining data is refused
    // without asking the arena for memory. Ten elements of three floats need 120 bytes.
    if (!RyArchiveHasBytes(archive, n, elementBytes))
        return false;
    array->arena = RyArchiveArena(archive);
    // Storage whose capacity already equals n is reused. n is at least 1 here, since a zero word
    // was decoded as Null.
    if (n != array->capacity || !array->data) {
        array->data = static_cast<T*>(RyArrayStorage(array->arena, n, elementBytes));
        if (!array->data)
            return RyMeshReadFail(archive, "no memory for an array");
        array->capacity = n;
    }
    array->count = n;
    // Entered before the elements are read, so a read that fails below leaves the array in the
    // table with the archive marked as failed.
    if (!RyArchiveAddObject(archive, array->data, kind, n))
        return false;
    T* out = array->data;
    for (uint64_t i = 0; i < uint64_t(n) * lanesPerElement; ++i) {
        uint8_t b[sizeof(T)];
        if (!Take(archive, b, sizeof(T)))
            return false;
        uint64_t v = 0;
        for (uint32_t k = 0; k < sizeof(T); ++k)
            v = (v << 8) | b[k];
        // Four-byte values are copied as bits because T may be float: bytes 3F 80 00 00 must
        // become 1.0, whereas a conversion would give 1065353216.0.
        if constexpr (sizeof(T) == 4) {
            const uint32_t w = uint32_t(v);
            std::memcpy(&out[i], &w, 4);
        } else {
            out[i] = T(v);
        }
    }
    return true;
}

} // namespace

// Keeps the first reason: once the archive has failed, later refusals leave the text alone, while
// a first failure on another archive replaces it. Returns false so that callers can return the
// call itself.
bool RyMeshReadFail(RyArchive* archive, const char* why)
{
    if (!ryMeshReadError || !archive->failed)
        ryMeshReadError = why;
    archive->failed = 1;
    return false;
}

bool RyArchiveReadU32(RyArchive* archive, uint32_t* value)
{
    uint8_t b[4];
    if (!Take(archive, b, 4))
        return false;
    *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

bool RyArchiveReadU16(RyArchive* archive, uint16_t* value)
{
    uint8_t b[2];
    if (!Take(archive, b, 2))
        return false;
    *value = uint16_t(b[0] << 8 | b[1]);
    return true;
}

bool RyArchiveReadU8(RyArchive* archive, uint8_t* value) { return Take(archive, value, 1); }

// Fetches the three words as raw bits, without converting them to float. If a later word fails,
// the earlier ones have already been written.
bool RyArchiveReadVec3(uint32_t* value, RyArchive* archive)
{
    return RyArchiveReadU32(archive, &value[0]) && RyArchiveReadU32(archive, &value[1]) &&
           RyArchiveReadU32(archive, &value[2]);
}

// The limit is tested before registering, so a full table is not touched.
bool RyArchiveAddObject(RyArchive* archive, void* object, uint32_t kind, uint32_t count)
{
    if (archive->registryCount >= kMaxObjects || !RyArchiveRegister(archive, object, count, kind))
        return RyMeshReadFail(archive, "more objects than an archive holds");
    return true;
}

bool RyArchiveReadRef(RyArchive* archive, RyArchiveRef* ref)
{
    uint32_t word;
    if (!RyArchiveReadU32(archive, &word))
        return false;
    // The top two bits select the form: 0x00000005 is inline data with count 5, 0x80000003 is
    // back-reference 3, and 0x40000003 is also back-reference 3 but is followed by an extra word.
    const uint32_t tag = word >> 30;
    if (word == 0) {
        ref->kind = RyArchiveRef::Null;
        ref->value = 0;
    } else if (tag == 0) {
        ref->kind = RyArchiveRef::Inline;
        ref->value = word;
    } else {
        ref->kind = RyArchiveRef::Back;
        ref->value = word & 0x3FFFFFFFu;
        // The extra word is read and dropped so that the next field starts at the right place.
        if (tag != 2) {
            uint32_t extra;
            if (!RyArchiveReadU32(archive, &extra))
                return false;
        }
    }
    return true;
}

// Matching the kind as well as the index keeps a malformed file from passing one type of object
// off as another. On failure *object is left unwritten.
bool RyArchiveBackRef(RyArchive* archive, uint32_t index, uint32_t kind, void** object)
{
    const RyArchiveEntry* entry = RyArchiveLookup(archive, index, kind);
    if (!entry)
        return RyMeshReadFail(archive, "a back-reference names no object of its kind");
    *object = entry->object;
    return true;
}

bool RyArchiveHasBytes(RyArchive* archive, uint64_t n, uint64_t elementSize)
{
    const uint64_t bytes = n * elementSize;
    // Dividing back detects a product that wrapped past 64 bits, which could otherwise look small
    // enough to pass the tests below.
    if (elementSize && bytes / elementSize != n)
        return RyMeshReadFail(archive, "a count overflows");
    const uint32_t left = RyArchiveBytesLeft(archive);
    // 0xFFFFFFFF is treated as an unknown remainder. The limit of 0x7FFFFFFF bytes below still
    // applies then.
    if (left != 0xFFFFFFFFu && bytes > left)
        return RyMeshReadFail(archive, "a count passes the end of the data");
    if (bytes > 0x7FFFFFFFull)
        return RyMeshReadFail(archive, "a count passes the end of the data");
    return true;
}

bool RyArchivePushVersion(RyArchive* archive, uint32_t version)
{
    if (archive->versionDepth < 0 || archive->versionDepth >= 16)
        return RyMeshReadFail(archive, "blocks nest deeper than 16");
    archive->versionStack[archive->versionDepth++] = version;
    return true;
}

// Popping an empty stack does nothing.
void RyArchivePopVersion(RyArchive* archive)
{
    if (archive->versionDepth > 0)
        --archive->versionDepth;
}

// Returns 0 for an empty stack, which cannot be told apart from a pushed version 0.
uint32_t RyArchiveTopVersion(const RyArchive* archive)
{
    const int32_t depth = archive->versionDepth;
    return depth >= 1 && depth <= 16 ? archive->versionStack[depth - 1] : 0;
}

RyMemArena* RyArchiveArena(RyArchive* archive) { return archive->arena ? archive->arena : &ryMeshDefaultArena; }

// Zero bytes also yield null, so callers cannot distinguish an empty request from a failed one.
void* RyArrayStorage(RyMemArena* arena, uint64_t n, uint32_t elementSize)
{
    const uint64_t bytes = n * elementSize;
    if (bytes == 0 || bytes > 0x7FFFFFFFull)
        return nullptr;
    return RyMemArenaAlloc(arena, uint32_t(bytes), 16, "UNKNOWN");
}

// Capacity becomes the larger of the two arguments, so it can shrink as well as grow: count 3 with
// wanted 8 gives 8 slots. Slots between the old and new count are not written here. If no storage
// can be had, the array ends up null with count and capacity 0.
void RyPtrArrayResize(RyDynArray<void*>* array, uint32_t count, uint32_t wanted)
{
    const uint32_t capacity = count > wanted ? count : wanted;
    if (capacity != array->capacity) {
        void** grown = static_cast<void**>(RyArrayStorage(array->arena, capacity, sizeof(void*)));
        // The live elements move into the new storage; the old one may be shared and stays.
        if (grown && array->data)
            std::memcpy(grown, array->data, sizeof(void*) * (array->count < capacity ? array->count : capacity));
        array->data = grown;
        array->capacity = grown ? capacity : 0;
    }
    array->count = array->data ? count : 0;
}

bool RyArchiveReadByteArray(RyDynArray<uint8_t>* array, RyArchive* archive)
{
    return ReadArray(array, archive, RYMESH_KIND_ARRAY_U8, 1);
}

bool RyArchiveReadU16Array(RyDynArray<uint16_t>* array, RyArchive* archive)
{
    return ReadArray(array, archive, RYMESH_KIND_ARRAY_U16, 1);
}

bool RyArchiveReadU32Array(RyDynArray<uint32_t>* array, RyArchive* archive)
{
    return ReadArray(array, archive, RYMESH_KIND_ARRAY_U32, 1);
}

// The array's count is in whole elements: ten elements of three floats give count 10 and thirty
// floats in data.
bool RyArchiveReadFloatArray(RyDynArray<float>* array, RyArchive* archive, uint32_t floatsPerElement, uint32_t kind)
{
    return ReadArray(array, archive, kind, floatsPerElement);
}
