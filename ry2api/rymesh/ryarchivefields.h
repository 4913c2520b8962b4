#pragma once

// Field readers of scene archives: big-endian scalars, object reference
// words with back-references, dynamic arrays and the block-version stack.
// Every reader returns false on malformed or truncated input, with the
// reason in ryMeshReadError, and never reads past the archive's data.

#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"

#include <cstdint>

// Why the last refused read was refused.
extern const char* ryMeshReadError;
bool RyMeshReadFail(RyArchive* archive, const char* why);

// What an archive object-table entry holds, so a back-reference can only
// name an object of the kind the field expects.
enum : uint32_t {
    RYMESH_KIND_VERTEX_BUFFER = 0x4D455301,
    RYMESH_KIND_INDEX_BUFFER,
    RYMESH_KIND_BLEND_SHAPE,
    RYMESH_KIND_ARRAY_U8,
    RYMESH_KIND_ARRAY_U16,
    RYMESH_KIND_ARRAY_U32,
    RYMESH_KIND_ARRAY_STREAMS,
    RYMESH_KIND_ARRAY_VEC3,
    RYMESH_KIND_ARRAY_VEC4,
    RYMESH_KIND_ARRAY_PAIRS,
    RYMESH_KIND_ARRAY_MESHES,
    RYMESH_KIND_WII_MESH,
    RYMESH_KIND_WII_BUFFER,
    RYMESH_KIND_WII_TABLE,
    RYMESH_KIND_ARRAY_WII_GROUPS,
    RYMESH_KIND_ARRAY_WII_ITEMS,
    RYMESH_KIND_WII_BYTE_TABLE,
    RYMESH_KIND_WII_INDEX_TABLE,
};

bool RyArchiveReadU32(RyArchive* archive, uint32_t* value);
bool RyArchiveReadU16(RyArchive* archive, uint16_t* value);
bool RyArchiveReadU8(RyArchive* archive, uint8_t* value);
bool RyArchiveReadVec3(uint32_t* value, RyArchive* archive);
// Enters an object in the table; false when the table (32,768 entries) is full.
bool RyArchiveAddObject(RyArchive* archive, void* object, uint32_t kind, uint32_t count = 0);

// A decoded object reference word.
struct RyArchiveRef {
    enum Kind { Null, Back, Inline } kind = Null;
    uint32_t value = 0; // the index of a back-reference, the count of inline data
};
// Reads a reference word (and the extra word of tags 1 and 3).
bool RyArchiveReadRef(RyArchive* archive, RyArchiveRef* ref);
// The object of a back-reference; false when the table holds no object of that kind there.
bool RyArchiveBackRef(RyArchive* archive, uint32_t index, uint32_t kind, void** object);
// True when n elements of the size can still follow in the archive.
bool RyArchiveHasBytes(RyArchive* archive, uint64_t n, uint64_t elementSize);

// The block-version stack.
bool RyArchivePushVersion(RyArchive* archive, uint32_t version);
void RyArchivePopVersion(RyArchive* archive);
uint32_t RyArchiveTopVersion(const RyArchive* archive);

// The archive's arena (the default arena when it has none).
RyMemArena* RyArchiveArena(RyArchive* archive);

// Dynamic-array rules.
void RyPtrArrayResize(RyDynArray<void*>* array, uint32_t count, uint32_t wanted);
template <typename T>
void RyArrayFree(RyDynArray<T>* array)
{
    RyMeshArenaFree(array->arena, array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}
// Array storage of n elements from the arena; null when it cannot be had.
void* RyArrayStorage(RyMemArena* arena, uint64_t n, uint32_t elementSize);

bool RyArchiveReadByteArray(RyDynArray<uint8_t>* array, RyArchive* archive);
bool RyArchiveReadU16Array(RyDynArray<uint16_t>* array, RyArchive* archive);
bool RyArchiveReadU32Array(RyDynArray<uint32_t>* array, RyArchive* archive);
// Arrays of n-float elements (blend-shape items), each float big-endian.
bool RyArchiveReadFloatArray(RyDynArray<float>* array, RyArchive* archive, uint32_t floatsPerElement, uint32_t kind);
