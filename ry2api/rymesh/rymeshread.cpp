/*
 * Loads meshes, their vertex and index buffers, blend shapes and console meshes from an archive
 * into its arena. A pointer field is read as a reference that is null, points back to an object
 * already registered, or is followed by the object's body; a new object is registered before its
 * body is read, so later fields can refer to it. Vertex and index data is byte-swapped, and
 * vertices are converted to a layout the device supports. Once a scene block is read, meshes with
 * two streams may have them joined into one. Readers stop at the first failure and return false,
 * leaving partly filled records behind.
 */
#include "ry2api/rymesh/rymeshread.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rycore/ryarchiveregistry.h"

#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Bounds the recursion between ReadBlendShapeField and RyBlendShapeRead, which goes one level
// deeper for each inline shape in a chain.
constexpr uint32_t kMaxBlendShapeChain = 1024;
constexpr uint32_t kHalfTypes = 0x100;  // FLOAT16_2 in the device's declaration types
constexpr uint32_t kHalf4Types = 0x200; // FLOAT16_4
// The smallest render mesh in a file: eleven fields of at least a word (type: half).
constexpr uint32_t kMinMeshBytes = 38;

// Constructs a T in the archive's arena with at least 4-byte alignment. The braces
// value-initialize it, so readers may rely on the fields' starting values. On null the failure has
// already been reported, and callers only need to return false.
template <typename T>
T* NewObject(RyArchive* archive)
{
    void* at = RyMemArenaAlloc(RyArchiveArena(archive), sizeof(T), alignof(T) > 4 ? alignof(T) : 4, "");
    if (!at) {
        RyMeshReadFail(archive, "no memory for a record");
        return nullptr;
    }
    return new (at) T{};
}

// Expands a 16-bit half to a 32-bit float. The sign moves to bit 31, the exponent is rebiased by
// 127 - 15 = 112 and the mantissa moves up 13 bits: 0x3C00 has exponent 15, which becomes 127 and
// gives 1.0.
float Widen(uint16_t h)
{
    uint32_t bits = 0;
    // Zero is kept out because rebiasing its exponent field to 112 would turn it into 2 to the
    // power -15.
    if (h != 0)
        bits = uint32_t(h & 0x8000) << 16 | (uint32_t((h >> 10) & 0x1F) + 112) << 23 | uint32_t(h & 0x3FF) << 13;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The conversion places elements by the running sums of their sizes in slot
// order, so offsets a file gives must be those sums.
bool FileOffsetsInOrder(const uint16_t* desc)
{
    uint32_t at = 0;
    for (uint32_t s = 0; s < 16; ++s) {
        // RyVertexConvert handles types 1 to 9, so a higher type is refused here.
        const uint32_t t = RyVertexDescType(desc, s);
        if (t > 9)
            return false;
        // Elements of 12, 8 and 4 bytes must sit at 0, 12 and 20. The offset of an empty slot is
        // not looked at.
        if (t && RyVertexDescOffset(desc, s) != at)
            return false;
        at += RyVertexTypeSize(t);
    }
    return true;
}

// A pointer field naming a vertex buffer.
bool ReadVertexBufferField(RyArchive* archive, RyVertexBuffer** out)
{
    *out = nullptr;
    // A null reference leaves *out null and counts as success. The reference count is not raised
    // here; ReadStreamTable does that for the entry that keeps the pointer.
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_VERTEX_BUFFER, &object))
            return false;
        *out = static_cast<RyVertexBuffer*>(object);
    } else if (ref.kind == RyArchiveRef::Inline) {
        RyVertexBuffer* vb = NewObject<RyVertexBuffer>(archive);
        if (!vb || !RyArchiveAddObject(archive, vb, RYMESH_KIND_VERTEX_BUFFER))
            return false;
        *out = vb;
        // *out is already set at this point, so a buffer whose body fails to read still reaches
        // the caller, which stores and counts it.
        if (!RyVertexBufferRead(vb, archive))
            return false;
    }
    return true;
}

// Reads a counted table of vertex buffers with their offsets. The outputs are the fields of the
// mesh itself, so they are kept in step with the entries while the table is being filled.
bool ReadStreamTable(RyArchive* archive, RyRenderMeshBufferEntry** data, uint32_t* count, uint32_t* capacity,
                     RyMemArena** arena)
{
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Null) {
        *data = nullptr;
        return true;
    }
    if (ref.kind == RyArchiveRef::Back) {
        // A shared table: its entries already hold their references.
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_ARRAY_STREAMS, &object))
            return false;
        *data = static_cast<RyRenderMeshBufferEntry*>(object);
        return true;
    }
    const uint32_t n = ref.value;
    // An entry takes at least 8 bytes, a reference word and an offset. Checking this before
    // allocating keeps a bad count from asking for more storage than the remaining data could
    // fill.
    if (!RyArchiveHasBytes(archive, n, 8))
        return false;
    *arena = RyArchiveArena(archive);
    *data = static_cast<RyRenderMeshBufferEntry*>(RyArrayStorage(*arena, n, sizeof(RyRenderMeshBufferEntry)));
    if (!*data)
        return RyMeshReadFail(archive, "no memory for a stream table");
    // Cleared first so that entries the loop has not reached hold null buffers.
    std::memset(*data, 0, n * sizeof(RyRenderMeshBufferEntry));
    *capacity = n;
    *count = 0;
    if (!RyArchiveAddObject(archive, *data, RYMESH_KIND_ARRAY_STREAMS, n))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        RyRenderMeshBufferEntry& e = (*data)[i];
        RyVertexBuffer* vb = nullptr;
        // The result is held back until the entry, the reference count and the table count are
        // updated. On a failure the count then covers exactly the entries that were reached,
        // including the failing one.
        const bool ok = ReadVertexBufferField(archive, &vb);
        e.buffer = vb;
        if (vb)
            ++vb->refCount;
        *count = i + 1;
        if (!ok || !RyArchiveReadU32(archive, &e.offset))
            return false;
    }
    return true;
}

// Reads a shape pointer and, for an inline shape, its whole body. RyBlendShapeRead calls back here
// for the next shape, so one call can read a complete chain.
bool ReadBlendShapeField(RyArchive* archive, RyBlendShape** out, uint32_t depth)
{
    *out = nullptr;
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_BLEND_SHAPE, &object))
            return false;
        *out = static_cast<RyBlendShape*>(object);
        return true;
    }
    if (ref.kind == RyArchiveRef::Null)
        return true;
    // The mesh's first shape has depth 0, so inline shapes at depths 0 to 1023 are read and a
    // 1025th in a row fails. Null and back references have returned before this test, since they
    // do not recurse.
    if (depth >= kMaxBlendShapeChain)
        return RyMeshReadFail(archive, "a blend-shape chain is too long");
    RyBlendShape* shape = NewObject<RyBlendShape>(archive);
    if (!shape)
        return false;
    shape->items.arena = shape->wideItems.arena = &ryMeshDefaultArena;
    shape->pairs.arena = &ryMeshDefaultArena;
    // Registered before the body is read, so a shape further down the chain, or the shape itself,
    // can refer back to it.
    if (!RyArchiveAddObject(archive, shape, RYMESH_KIND_BLEND_SHAPE))
        return false;
    *out = shape;
    return RyBlendShapeRead(shape, archive, depth + 1);
}

// The byte is judged as a signed number: 1 to 127 give 1, while 0 and 0x80 to 0xFF give 0.
bool ReadFlag(RyArchive* archive, uint8_t* flag)
{
    uint8_t b;
    if (!RyArchiveReadU8(archive, &b))
        return false;
    *flag = int8_t(b) > 0 ? 1 : 0;
    return true;
}

// Gives a merge source back in place: storage, then the record by the arena's rule.
void ReleaseSource(RyVertexBuffer* vb, RyMemArena* arena)
{
    // The storage goes first, because the record that describes it is gone after the next call.
    RyVertexBufferReleaseStorage(vb);
    RyMeshArenaFree(arena, vb);
}

template <typename T>
bool ReadPointerArrayOfBuffers(RyArchive* archive, RyDynArray<T*>* list);

bool ReadWiiBufferField(RyArchive* archive, RyRenderBufferWii** out)
{
    *out = nullptr;
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_WII_BUFFER, &object))
            return false;
        *out = static_cast<RyRenderBufferWii*>(object);
    } else if (ref.kind == RyArchiveRef::Inline) {
        RyRenderBufferWii* b = NewObject<RyRenderBufferWii>(archive);
        if (!b)
            return false;
        // A buffer that could not be registered is given back at once, while *out is still null
        // and nothing else points to it.
        if (!RyArchiveAddObject(archive, b, RYMESH_KIND_WII_BUFFER)) {
            RyMeshArenaFree(RyArchiveArena(archive), b);
            return false;
        }
        *out = b;
        if (!RyRenderBufferWiiRead(b, archive))
            return false;
    }
    // New and shared buffers are both counted here, so callers must not count them again. This
    // differs from ReadVertexBufferField, which leaves the counting to its caller. A buffer whose
    // body failed has returned before this line and is not counted.
    if (*out)
        ++(*out)->refCount;
    return true;
}

bool ReadWiiBufferList(RyArchive* archive, RyDynArray<RyRenderBufferWii*>* list)
{
    uint32_t n;
    // A list entry takes at least one 4-byte reference word, which bounds n by the data that is
    // left.
    if (!RyArchiveReadU32(archive, &n) || !RyArchiveHasBytes(archive, n, 4))
        return false;
    // Whatever the list held is freed before its arena is replaced, since the old storage belongs
    // to the old arena.
    RyArrayFree(list);
    list->arena = RyArchiveArena(archive);
    if (n) {
        list->data = static_cast<RyRenderBufferWii**>(RyArrayStorage(list->arena, n, sizeof(void*)));
        if (!list->data)
            return RyMeshReadFail(archive, "no memory for a buffer list");
        std::memset(list->data, 0, n * sizeof(void*));
        list->capacity = n;
    }
    for (uint32_t i = 0; i < n; ++i) {
        // The count grows before the slot is read, so it includes a slot that fails; the slot is
        // null or holds the partly read buffer.
        list->count = i + 1;
        if (!ReadWiiBufferField(archive, &list->data[i]))
            return false;
    }
    return true;
}

// Reads the reference to a table header but not the table's contents. *fresh is set only for an
// inline header, whose contents come next in the archive. For a null or back reference nothing
// follows, and a caller that read on would take the next field for table data.
template <typename T>
bool ReadTableHeader(RyArchive* archive, RyDynArray<T>** out, uint32_t kind, bool* fresh)
{
    *out = nullptr;
    *fresh = false;
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, kind, &object))
            return false;
        *out = static_cast<RyDynArray<T>*>(object);
    } else if (ref.kind == RyArchiveRef::Inline) {
        auto* header = NewObject<RyDynArray<T>>(archive);
        if (!header)
            return false;
        header->arena = &ryMeshDefaultArena;
        // As with the buffers, a header that could not be registered is freed before *out names
        // it.
        if (!RyArchiveAddObject(archive, header, kind)) {
            RyMeshArenaFree(RyArchiveArena(archive), header);
            return false;
        }
        *out = header;
        *fresh = true;
    }
    return true;
}

bool ReadWiiGroups(RyArchive* archive, RyDynArray<RyWiiGroup>* table)
{
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Null)
        return true;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_ARRAY_WII_GROUPS, &object))
            return false;
        table->data = static_cast<RyWiiGroup*>(object);
        table->arena = nullptr; // given back by the table that read it
        return true;
    }
    const uint32_t n = ref.value;
    // A group takes at least 10 bytes: a 16-bit value, a 32-bit value and a 4-byte reference to
    // its items.
    if (!RyArchiveHasBytes(archive, n, 10))
        return false;
    table->arena = RyArchiveArena(archive);
    table->data = static_cast<RyWiiGroup*>(RyArrayStorage(table->arena, n, sizeof(RyWiiGroup)));
    if (!table->data)
        return RyMeshReadFail(archive, "no memory for a group table");
    // The storage is raw, so every group is constructed before the count is set. A failure in the
    // loop below then leaves n valid groups, the later ones simply empty.
    for (uint32_t i = 0; i < n; ++i)
        new (&table->data[i]) RyWiiGroup{};
    table->capacity = table->count = n;
    if (!RyArchiveAddObject(archive, table->data, RYMESH_KIND_ARRAY_WII_GROUPS, n))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        RyWiiGroup& g = table->data[i];
        g.items.arena = &ryMeshDefaultArena;
        if (!RyArchiveReadU16(archive, &g.g) || !RyArchiveReadU32(archive, &g.h))
            return false;
        RyArchiveRef items;
        if (!RyArchiveReadRef(archive, &items))
            return false;
        if (items.kind == RyArchiveRef::Back) {
            void* object = nullptr;
            if (!RyArchiveBackRef(archive, items.value, RYMESH_KIND_ARRAY_WII_ITEMS, &object))
                return false;
            g.items.data = static_cast<RyWiiGroupItem*>(object);
            g.items.arena = nullptr; // given back by the group that read it
        } else if (items.kind == RyArchiveRef::Inline) {
            const uint32_t m = items.value;
            // An item is 3 bytes in the archive, a 16-bit value and a byte. The items are read
            // field by field, so padding in RyWiiGroupItem does not matter.
            if (!RyArchiveHasBytes(archive, m, 3))
                return false;
            g.items.arena = RyArchiveArena(archive);
            g.items.data = static_cast<RyWiiGroupItem*>(RyArrayStorage(g.items.arena, m, sizeof(RyWiiGroupItem)));
            if (!g.items.data)
                return RyMeshReadFail(archive, "no memory for group items");
            g.items.capacity = g.items.count = m;
            if (!RyArchiveAddObject(archive, g.items.data, RYMESH_KIND_ARRAY_WII_ITEMS, m))
                return false;
            for (uint32_t k = 0; k < m; ++k)
                if (!RyArchiveReadU16(archive, &g.items.data[k].j) || !RyArchiveReadU8(archive, &g.items.data[k].k))
                    return false;
        }
    }
    return true;
}

} // namespace

// Derives the layout a buffer is stored in from the one in the file. Tangent slots are dropped
// unless useHires is set, and half elements become floats where the device lacks the matching half
// type. The number of components stays the same, which RyVertexConvert relies on.
void RyVertexDescForDevice(uint16_t* out, const uint16_t* file)
{
    const uint32_t declTypes = RyD3D.caps.DeclTypes;
    const bool halves = (declTypes & kHalfTypes) && (declTypes & kHalf4Types);
    const bool hires = RyEngineSettings.useHires != 0;
    std::memcpy(out, file, 32);
    // With both half types present and no tangent to drop, the file's layout is kept exactly.
    // RyVertexBufferRead compares the two layouts and can then read straight into the buffer.
    if (halves && (hires || (RyVertexDescType(file, RYMESH_TANGENT) == 0 && RyVertexDescType(file, RYMESH_TANGENT1) == 0)))
        return;
    for (uint32_t s = 0; s < 16; ++s) {
        uint32_t t = RyVertexDescType(file, s);
        if (!hires && (s == RYMESH_TANGENT || s == RYMESH_TANGENT1))
            t = 0;
        // The two half types are tested separately. On a device with only the two-component type,
        // a HALF_2 element stays and a HALF_4 element grows from 8 to 16 bytes.
        if (t == RYMESH_TYPE_HALF_2 && !(declTypes & kHalfTypes))
            t = RYMESH_TYPE_FLOAT_2;
        if (t == RYMESH_TYPE_HALF_4 && !(declTypes & kHalf4Types))
            t = RYMESH_TYPE_FLOAT_4;
        // Offsets stay 0 until all types are settled, because dropping or widening one element
        // moves those after it. RyVertexDescPack then assigns them.
        out[s] = RyVertexDescEntry(t, 0);
    }
    RyVertexDescPack(out);
}

// Swaps the source to the machine's byte order and moves it into the stored layout, one slot at a
// time over all vertices. The source is modified in place, so it must be writable and must not be
// converted twice. src and dst may be the same buffer only when both layouts are equal.
void RyVertexConvert(uint32_t count, uint8_t* src, const uint16_t* fileDesc, uint8_t* dst, const uint16_t* desc,
                     uint64_t srcBytes, uint64_t dstBytes)
{
    const uint32_t srcStride = RyVertexDescStride(fileDesc);
    const uint32_t dstStride = RyVertexDescStride(desc);
    // Never more vertices than either buffer holds.
    if (srcStride && srcBytes / srcStride < count)
        count = uint32_t(srcBytes / srcStride);
    // With 100 destination bytes and a stride of 24, a count of 5 is cut to 4. A stride of 0 skips
    // the limit and so avoids a division by zero.
    if (dstStride && dstBytes / dstStride < count)
        count = uint32_t(dstBytes / dstStride);
    // Element offsets are the running sums of the sizes in slot order.
    uint32_t srcAt = 0, dstAt = 0;
    for (uint32_t slot = 0; slot < 16; ++slot) {
        const uint32_t t = RyVertexDescType(fileDesc, slot);
        const uint32_t dt = RyVertexDescType(desc, slot);
        const uint32_t size = RyVertexTypeSize(t);
        if (t && t < 10)
            for (uint32_t v = 0; v < count; ++v) {
                uint8_t* s = src + size_t(v) * srcStride + srcAt;
                // Types 1 to 4 are made of 4-byte floats: the bytes 3F 80 00 00 become 00 00 80
                // 3F, which is 1.0. Types 5 and 6 are swapped in 2-byte units, type 9 exchanges
                // its first and third bytes, and types 7 and 8 stay as they are.
                if (t <= 4)
                    for (uint32_t k = 0; k < size; k += 4) {
                        std::swap(s[k], s[k + 3]);
                        std::swap(s[k + 1], s[k + 2]);
                    }
                else if (t == 5 || t == 6)
                    for (uint32_t k = 0; k < size; k += 2)
                        std::swap(s[k], s[k + 1]);
                else if (t == 9)
                    std::swap(s[0], s[2]);
                // A slot the stored layout dropped, such as a tangent, has nowhere to go.
                if (!dt)
                    continue;
                uint8_t* d = dst + size_t(v) * dstStride + dstAt;
                // For an in-place conversion d equals s, and the swap above has already done all
                // the work.
                if (dt == t) {
                    if (d != s)
                        std::memmove(d, s, size);
                } else if ((t == 5 || t == 6) && dt >= 1 && dt <= 4) {
                    const uint32_t lanes = t == 5 ? 2 : 4;
                    // Limited by both sides, so no more floats are written than the destination
                    // element has. A HALF_2 turned into a FLOAT_2 reads 4 bytes and writes 8.
                    for (uint32_t k = 0; k < lanes && k < dt; ++k) {
                        uint16_t h;
                        std::memcpy(&h, s + 2 * k, 2);
                        const float f = Widen(h);
                        std::memcpy(d + 4 * k, &f, 4);
                    }
                }
            }
        // Both positions advance whether or not the slot was copied, and each by its own size: a
        // HALF_4 stored as FLOAT_4 moves the source by 8 and the destination by 16.
        srcAt += size;
        dstAt += RyVertexTypeSize(dt);
    }
}

// Reads the flags, the vertex count, sixteen layout entries and then the vertices. The layout is
// checked and the data size compared with what the archive has left before any storage is created.
bool RyVertexBufferRead(RyVertexBuffer* vb, RyArchive* archive)
{
    uint32_t flags, count;
    uint16_t file[16];
    if (!RyArchiveReadU32(archive, &flags) || !RyArchiveReadU32(archive, &count))
        return false;
    for (uint16_t& e : file)
        if (!RyArchiveReadU16(archive, &e))
            return false;
    // A layout whose offsets are all 0 is treated as having none, and packing fills them in. One
    // nonzero offset is enough to take the file's offsets as given, and they must then pass
    // FileOffsetsInOrder.
    bool anyOffset = false;
    for (uint32_t s = 0; s < 16; ++s)
        if (RyVertexDescType(file, s) && RyVertexDescOffset(file, s))
            anyOffset = true;
    if (!anyOffset)
        RyVertexDescPack(file);
    const uint32_t fileStride = RyVertexDescStride(file);
    if (!FileOffsetsInOrder(file))
        return RyMeshReadFail(archive, "a vertex element is not where the elements before it end");
    uint16_t stored[16];
    RyVertexDescForDevice(stored, file);
    if (RyVertexDescBits(stored) == 0)
        return RyMeshReadFail(archive, "a vertex buffer has no elements"); // m_bits != 0
    if (!RyArchiveHasBytes(archive, count, fileStride))
        return false;
    if (!RyVertexBufferCreate(vb, flags, count, stored))
        return RyMeshReadFail(archive, "a vertex buffer has no elements");
    // Computed in 64 bits, because 200 million vertices of 24 bytes make 4.8 billion, which would
    // wrap in 32 bits.
    const uint64_t bytes = uint64_t(count) * fileStride;
    const bool same = std::memcmp(stored, file, 32) == 0;
    uint8_t* at = RyVertexBufferLock(vb);
    bool ok;
    // Reading directly into the buffer needs equal layouts and a block of exactly this size. In
    // any other case the vertices go through a temporary copy, as a wider stored layout would
    // overwrite source vertices not yet converted.
    if (same && at && vb->block.byteSize == bytes) {
        ok = RyArchiveRead(archive, at, uint32_t(bytes)) == bytes && !archive->failed;
        if (ok)
            RyVertexConvert(count, at, file, at, stored, bytes, vb->block.byteSize);
    } else {
        // A failed lock also ends up here. The bytes are still consumed, which keeps the archive
        // position right for the next record, but nothing is converted.
        std::vector<uint8_t> temp(static_cast<size_t>(bytes));
        ok = RyArchiveRead(archive, temp.data(), uint32_t(bytes)) == bytes && !archive->failed;
        if (ok && at)
            RyVertexConvert(count, temp.data(), file, at, stored, bytes, vb->block.byteSize);
    }
    // Unlocked before the result is examined, so a short read does not leave the buffer locked.
    RyVertexBufferUnlock(vb);
    return ok ? true : RyMeshReadFail(archive, "the data ends inside a vertex buffer");
}

bool RyIndexBufferRead(RyIndexBuffer* ib, RyArchive* archive)
{
    uint32_t flags, count, size;
    if (!RyArchiveReadU32(archive, &flags) || !RyArchiveReadU32(archive, &count) || !RyArchiveReadU32(archive, &size))
        return false;
    // The swap below treats any size other than 2 as 4, so other sizes must be turned away first.
    if (size != 2 && size != 4)
        return RyMeshReadFail(archive, "an index size other than 2 or 4");
    if (!RyArchiveHasBytes(archive, count, size))
        return false;
    if (!RyIndexBufferCreate(ib, count, size, flags))
        return RyMeshReadFail(archive, "no storage for an index buffer");
    uint8_t* at = RyIndexBufferLock(ib);
    const uint32_t bytes = count * size;
    bool ok = RyArchiveRead(archive, at, bytes) == bytes && !archive->failed;
    if (ok && at) {
        // Each index is reversed where it lies: the 2-byte index 00 01 becomes 01 00, and the
        // 4-byte index 00 00 01 02 becomes 02 01 00 00.
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* p = at + size_t(i) * size;
            if (size == 2)
                std::swap(p[0], p[1]);
            else {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
        }
    }
    RyIndexBufferUnlock(ib);
    return ok ? true : RyMeshReadFail(archive, "the data ends inside an index buffer");
}

// The fields present depend on the version of the enclosing block, so the branches must follow the
// archive's field order exactly. Version 4 adds a flag and four-component items, version 5 another
// flag and the pairs. Fields an older block lacks keep their starting values.
bool RyBlendShapeRead(RyBlendShape* shape, RyArchive* archive, uint32_t depth)
{
    const uint32_t v = RyArchiveTopVersion(archive);
    if (!RyArchiveReadU32(archive, &shape->word))
        return false;
    // Blocks before version 3 hold an extra word here. It has to be read, although it is not kept,
    // or the next field would start 4 bytes too early.
    if (v < 3) {
        uint32_t dropped;
        if (!RyArchiveReadU32(archive, &dropped))
            return false;
    }
    // The next shape's body comes before this shape's own arrays, so the rest of the chain is read
    // in full before items below.
    if (!ReadBlendShapeField(archive, &shape->next, depth))
        return false;
    if (!RyArchiveReadFloatArray(&shape->items, archive, 3, RYMESH_KIND_ARRAY_VEC3))
        return false;
    if (v >= 4 && (!ReadFlag(archive, &shape->flagA) ||
                   !RyArchiveReadFloatArray(&shape->wideItems, archive, 4, RYMESH_KIND_ARRAY_VEC4)))
        return false;
    if (v >= 5) {
        if (!ReadFlag(archive, &shape->flagB))
            return false;
        RyArchiveRef ref;
        // Pairs: two 16-bit values an element.
        if (!RyArchiveReadRef(archive, &ref))
            return false;
        RyDynArray<uint16_t>& p = shape->pairs;
        if (ref.kind == RyArchiveRef::Back) {
            void* object = nullptr;
            if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_ARRAY_PAIRS, &object))
                return false;
            p.data = static_cast<uint16_t*>(object);
            p.arena = nullptr; // given back by the record that read it
            // A back reference carries no length, so the count comes from the archive's entry for
            // the array.
            if (const RyArchiveEntry* entry = RyArchiveLookup(archive, ref.value, RYMESH_KIND_ARRAY_PAIRS))
                p.count = entry->count;
        } else if (ref.kind == RyArchiveRef::Inline) {
            if (!RyArchiveHasBytes(archive, ref.value, 4))
                return false;
            p.arena = RyArchiveArena(archive);
            p.data = static_cast<uint16_t*>(RyArrayStorage(p.arena, ref.value, 4));
            if (!p.data)
                return RyMeshReadFail(archive, "no memory for blend-shape pairs");
            p.count = p.capacity = ref.value;
            if (!RyArchiveAddObject(archive, p.data, RYMESH_KIND_ARRAY_PAIRS, ref.value))
                return false;
            // Counts are in pairs while data is indexed by single values, so 3 pairs mean 6 reads.
            for (uint32_t i = 0; i < 2 * ref.value; ++i)
                if (!RyArchiveReadU16(archive, &p.data[i]))
                    return false;
        }
    }
    // The back link can only be set once next is known. A shape that names itself gets none, and
    // where two shapes share a next, the one finished last is kept as its previous.
    if (shape->next && shape->next != shape)
        shape->next->previous = shape;
    return true;
}

// Reads one mesh into a record the caller has already initialized, then checks its ranges against
// the buffers it refers to. The checks come last because they need the buffers, the draw range and
// the blend shapes together.
bool RyRenderMeshRead(RyRenderMesh* mesh, RyArchive* archive)
{
    if ((RyArchiveTopVersion(archive) & 0xFFFF) < 2)
        return RyMeshReadFail(archive, "a render mesh needs block version 2 or later"); // version >= 2
    if (!ReadStreamTable(archive, &mesh->buffers, &mesh->bufferCount, &mesh->bufferCapacity, &mesh->memoryContext))
        return false;
    if (!ReadStreamTable(archive, &mesh->morphStreams.data, &mesh->morphStreams.count, &mesh->morphStreams.capacity,
                         &mesh->morphStreams.arena))
        return false;
    RyArchiveRef ref;
    if (!RyArchiveReadRef(archive, &ref))
        return false;
    if (ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        if (!RyArchiveBackRef(archive, ref.value, RYMESH_KIND_INDEX_BUFFER, &object))
            return false;
        mesh->indexBuffer = static_cast<RyIndexBuffer*>(object);
        ++mesh->indexBuffer->refCount;
    } else if (ref.kind == RyArchiveRef::Inline) {
        RyIndexBuffer* ib = NewObject<RyIndexBuffer>(archive);
        if (!ib || !RyArchiveAddObject(archive, ib, RYMESH_KIND_INDEX_BUFFER))
            return false;
        mesh->indexBuffer = ib;
        // Counted before the body is read, so the mesh's hold on the buffer is recorded even if
        // reading it fails. A back reference above counts in the same way.
        ++ib->refCount;
        if (!RyIndexBufferRead(ib, archive))
            return false;
    }
    // The primitive type is 16 bits wide in the archive, so it is read into a local of that size
    // and then assigned to the mesh.
    uint16_t type;
    if (!RyArchiveReadU32(archive, &mesh->firstIndex) || !RyArchiveReadU32(archive, &mesh->indexCount) ||
        !RyArchiveReadU32(archive, &mesh->baseVertex) || !RyArchiveReadU16(archive, &type) ||
        !RyArchiveReadU32(archive, &mesh->vertexCount) || !RyArchiveReadU32(archive, &mesh->perFrameMask))
        return false;
    mesh->primitiveType = type;
    if (!RyArchiveReadByteArray(&mesh->jointPalette, archive))
        return false;
    if (!ReadBlendShapeField(archive, &mesh->blendShapes, 0))
        return false;
    // Draw ranges must lie inside their buffers.
    if (const RyIndexBuffer* ib = mesh->indexBuffer)
        if (uint64_t(mesh->firstIndex) + mesh->indexCount > ib->count)
            return RyMeshReadFail(archive, "a draw range passes its index buffer");
    for (uint32_t i = 0; i < mesh->bufferCount; ++i) {
        const RyRenderMeshBufferEntry& e = mesh->buffers[i];
        if (!e.buffer)
            continue;
        // The top bit is not part of the byte offset and is masked off: 0x80000010 is checked as
        // 16.
        if ((e.offset & 0x7FFFFFFFu) > e.buffer->block.byteSize)
            return RyMeshReadFail(archive, "a stream offset passes its vertex buffer");
        // A buffer whose ContainsBits accepts perFrameMask is exempt from the range check. For the
        // others the sum is taken in 64 bits, since a baseVertex of 0xFFFFFFFF plus 2 vertices
        // would wrap to 1 and pass.
        if (!e.buffer->ContainsBits(mesh->perFrameMask) &&
            uint64_t(mesh->baseVertex) + mesh->vertexCount > e.buffer->vertexCount)
            return RyMeshReadFail(archive, "a draw range passes its vertex buffer");
    }
    // Blend shapes must fit the positions they are added to.
    if (const char* why = RyBlendShapeCheck(mesh))
        return RyMeshReadFail(archive, why);
    // Must follow the stream tables, as the format is worked out from the streams the mesh ends up
    // with.
    RyRenderMeshUpdateVertexFormat(mesh);
    return true;
}

// Reads a versioned block of meshes. The pushed version is what RyRenderMeshRead and
// RyBlendShapeRead consult through RyArchiveTopVersion, so it must stay in place until the last
// mesh is read.
bool RyMeshSceneBlockRead(RyMeshSceneBlock* block, RyArchive* archive)
{
    uint32_t tag, version;
    if (!RyArchiveReadU32(archive, &tag) || !RyArchiveReadU32(archive, &version))
        return false;
    if (!RyArchivePushVersion(archive, version))
        return false;
    // From here on failures are carried in ok instead of returning, so the version pushed above is
    // popped on every path.
    bool ok = true;
    if (version < 3) {
        uint32_t dropped;
        ok = RyArchiveReadU32(archive, &dropped);
    }
    RyArchiveRef ref;
    ok = ok && RyArchiveReadRef(archive, &ref);
    if (ok && ref.kind == RyArchiveRef::Back) {
        void* object = nullptr;
        ok = RyArchiveBackRef(archive, ref.value, RYMESH_KIND_ARRAY_MESHES, &object);
        if (ok)
            block->data = static_cast<RyRenderMesh*>(object);
    } else if (ok && ref.kind == RyArchiveRef::Inline) {
        const uint32_t n = ref.value;
        ok = RyArchiveHasBytes(archive, n, kMinMeshBytes);
        if (ok) {
            block->arena = RyArchiveArena(archive);
            block->data = static_cast<RyRenderMesh*>(RyArrayStorage(block->arena, n, sizeof(RyRenderMesh)));
            ok = block->data ? true : RyMeshReadFail(archive, "no memory for the meshes");
        }
        if (ok) {
            block->capacity = n;
            // All meshes are constructed and initialized before the count is set, so a failure
            // while reading one leaves the later ones empty but valid.
            for (uint32_t i = 0; i < n; ++i)
                RyRenderMeshInit(new (&block->data[i]) RyRenderMesh{});
            block->count = n;
            ok = RyArchiveAddObject(archive, block->data, RYMESH_KIND_ARRAY_MESHES, n);
            for (uint32_t i = 0; ok && i < n; ++i)
                ok = RyRenderMeshRead(&block->data[i], archive);
        }
    }
    // Joining waits until all meshes are read, because it looks through the whole block for meshes
    // that share the same two buffers.
    if (ok)
        RyMeshSceneBlockMergeStreams(block, RyArchiveArena(archive));
    RyArchivePopVersion(archive);
    return ok;
}

// Builds one buffer that holds the elements of both sources for each vertex. With one source null
// the other is returned as it is, not a copy. Null means the buffers do not match or there was no
// memory. The sources are left untouched, and the result's reference count is for the caller to
// raise.
RyVertexBuffer* RyMeshSceneBlockJoinBuffers(RyMeshSceneBlock*, RyMemArena* arena, RyVertexBuffer* vb1,
                                            RyVertexBuffer* vb2)
{
    if (!vb1 || !vb2)
        return vb1 ? vb1 : vb2;
    if (vb1->vertexCount != vb2->vertexCount || vb1->flags != vb2->flags)
        return nullptr;
    uint16_t merged[16] = {};
    for (uint32_t s = 0; s < 16; ++s) {
        if (vb1->GetType(s))
            merged[s] = vb1->elements[s];
        if (vb2->GetType(s))
            merged[s] = vb2->elements[s];
    }
    // The entries still carry the offsets from their own buffers, so two may overlap until they
    // are packed again.
    RyVertexDescPack(merged);
    void* memory = RyMemArenaAlloc(arena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "");
    if (!memory)
        return nullptr;
    auto* j = new (memory) RyVertexBuffer{};
    if (!RyVertexBufferCreate(j, vb1->flags, vb1->vertexCount, merged)) {
        RyMeshArenaFree(arena, memory);
        return nullptr;
    }
    uint8_t* d = RyVertexBufferLock(j);
    const uint8_t* a = RyVertexBufferLock(vb1);
    const uint8_t* b = RyVertexBufferLock(vb2);
    if (d && a && b) {
        // The three pointers run through the data without using strides, so each source must be
        // packed tightly in slot order. A 12-byte element from buffer 1 and an 8-byte one from
        // buffer 2 advance a by 12, b by 8 and d by 20 per vertex.
        for (uint32_t v = 0; v < j->vertexCount; ++v)
            for (uint32_t s = 0; s < 16; ++s) {
                const uint32_t size = RyVertexTypeSize(RyVertexDescType(merged, s));
                // A slot both sources carry is taken from buffer 2, the one the merged layout keeps.
                if (vb1->GetType(s)) {
                    if (!vb2->GetType(s))
                        std::memcpy(d, a, size), d += size;
                    // The source pointer moves on even when buffer 2 supplies the slot; otherwise
                    // all later elements would be read from the wrong place.
                    a += RyVertexTypeSize(vb1->GetType(s));
                }
                if (vb2->GetType(s)) {
                    std::memcpy(d, b, size);
                    d += size;
                    b += RyVertexTypeSize(vb2->GetType(s));
                }
            }
    }
    RyVertexBufferUnlock(j);
    RyVertexBufferUnlock(vb1);
    RyVertexBufferUnlock(vb2);
    return j;
}

// Joins the two streams of a mesh into one and moves all later meshes with the same pair to the
// joined buffer, so a pair is copied once however many meshes share it. With useHires set the
// streams stay apart.
void RyMeshSceneBlockMergeStreams(RyMeshSceneBlock* block, RyMemArena* arena)
{
    if (RyEngineSettings.useHires || !block->data)
        return;
    for (uint32_t i = 0; i < block->count; ++i) {
        RyRenderMesh& m = block->data[i];
        // A blend-shaped mesh keeps its positions-only stream.
        if (m.blendShapes || m.bufferCount != 2 || (m.buffers[0].offset & 0x7FFFFFFFu) ||
            (m.buffers[1].offset & 0x7FFFFFFFu))
            continue;
        RyVertexBuffer* A = m.buffers[0].buffer;
        RyVertexBuffer* B = m.buffers[1].buffer;
        // Joining needs two different buffers with equal flags and an equal, nonzero vertex count.
        // Buffers with any of the three listed flags are left alone.
        if (!A || !B || A == B || A->vertexCount != B->vertexCount || A->vertexCount == 0 || A->flags != B->flags ||
            (A->flags & (RYVB_SYSTEM | RYVB_FRAME_POOL | RYVB_NO_RESERVE)))
            continue;
        // A's and B's descriptors are packed by the reader only when the file had no offsets.
        if (A->stride != RyVertexDescStride(A->elements) || B->stride != RyVertexDescStride(B->elements))
            continue;
        // No reference is held on J yet; the first mesh below, which is mesh i itself, takes one.
        RyVertexBuffer* J = RyMeshSceneBlockJoinBuffers(block, arena, A, B);
        if (!J)
            continue;
        // The order of the pair matters: a mesh that lists B before A is skipped here and handled
        // when i reaches it.
        for (uint32_t k = i; k < block->count; ++k) {
            RyRenderMesh& n = block->data[k];
            if (n.blendShapes || n.bufferCount != 2 || n.buffers[0].buffer != A || n.buffers[1].buffer != B)
                continue;
            RyRenderMeshRemoveStream(&n, A);
            // The entry is removed from the mesh and its reference dropped as separate steps, so
            // both are needed. The buffer's bits leave perFrameMask too, as the mesh no longer has
            // that stream.
            --A->refCount;
            n.perFrameMask &= ~A->m_bits;
            RyRenderMeshRemoveStream(&n, B);
            --B->refCount;
            n.perFrameMask &= ~B->m_bits;
            // J starts at offset 0, and each mesh that takes it adds one reference.
            n.buffers[n.bufferCount++] = RyRenderMeshBufferEntry{J, 0};
            ++J->refCount;
            if (n.vertexCount == 0)
                n.vertexCount = J->vertexCount;
            RyRenderMeshUpdateVertexFormat(&n);
        }
        // A source may still be used by meshes that pair it with another buffer, so it is released
        // only when its last reference is gone.
        if (A->refCount == 0)
            ReleaseSource(A, arena);
        if (B->refCount == 0)
            ReleaseSource(B, arena);
    }
}

// Keeps only the size of the buffer. The contents are read with a null destination, which moves
// the archive past them while data stays null.
bool RyRenderBufferWiiRead(RyRenderBufferWii* buffer, RyArchive* archive)
{
    if (!RyArchiveReadU32(archive, &buffer->m_dataSize))
        return false;
    if (buffer->m_dataSize == 0)
        return RyMeshReadFail(archive, "a console render buffer is empty"); // m_dataSize > 0
    buffer->data = nullptr;
    buffer->data2 = 0;
    if (!RyArchiveHasBytes(archive, buffer->m_dataSize, 1))
        return false;
    if (RyArchiveRead(archive, nullptr, buffer->m_dataSize) != buffer->m_dataSize || archive->failed)
        return RyMeshReadFail(archive, "the data ends inside a console render buffer");
    return true;
}

bool RyRenderMeshWiiRead(RyRenderMeshWii* m, RyArchive* archive)
{
    // Set before the first read that can fail, so the lists have an arena even when the mesh is
    // left half read.
    m->bufferList1.arena = m->bufferList2.arena = &ryMeshDefaultArena;
    m->byteList.arena = &ryMeshDefaultArena;
    if (!RyArchiveReadU32(archive, &m->word0) || !RyArchiveReadU8(archive, &m->byteA))
        return false;
    for (uint8_t& b : m->bytesBCD)
        if (!RyArchiveReadU8(archive, &b))
            return false;
    if (!RyArchiveReadU16(archive, &m->halfE) || !ReadWiiBufferField(archive, &m->buffer0) ||
        !ReadWiiBufferField(archive, &m->buffer1) || !ReadWiiBufferField(archive, &m->buffer2))
        return false;
    bool fresh = false;
    if (!ReadTableHeader(archive, &m->groupTable, RYMESH_KIND_WII_TABLE, &fresh))
        return false;
    // The contents follow only a header that was read inline; a shared table was filled when it
    // was first met. ReadTableHeader resets fresh on each call, so one flag serves all three
    // tables.
    if (fresh && !ReadWiiGroups(archive, m->groupTable))
        return false;
    if (!ReadTableHeader(archive, &m->byteTable, RYMESH_KIND_WII_BYTE_TABLE, &fresh))
        return false;
    if (fresh && !RyArchiveReadByteArray(m->byteTable, archive))
        return false;
    if (!ReadTableHeader(archive, &m->indexTable, RYMESH_KIND_WII_INDEX_TABLE, &fresh))
        return false;
    if (fresh && !RyArchiveReadU16Array(m->indexTable, archive))
        return false;
    if (!RyArchiveReadU16(archive, &m->halfF) || !RyArchiveReadByteArray(&m->byteList, archive) ||
        !RyArchiveReadVec3(m->vector, archive))
        return false;
    // The second list is read only if the first succeeded, as its position in the archive depends
    // on where the first one ends.
    return ReadWiiBufferList(archive, &m->bufferList1) && ReadWiiBufferList(archive, &m->bufferList2);
}

// Reads a versioned list of pointers to console meshes. Unlike a scene block, whose meshes lie in
// one array, each mesh here is its own object, and several entries may point to the same one.
bool RyRenderMeshWiiBlockRead(RyWiiMeshBlock* block, RyArchive* archive)
{
    uint32_t tag, version, n;
    if (!RyArchiveReadU32(archive, &tag) || !RyArchiveReadU32(archive, &version))
        return false;
    if (!RyArchivePushVersion(archive, version))
        return false;
    // Tested only after the push, so a version that is too low still passes through the pop at the
    // end.
    bool ok = version >= 2 ? true : RyMeshReadFail(archive, "a console mesh block below version 2");
    // n is assigned here only if the version was accepted, so every later use of it is guarded by
    // ok.
    ok = ok && RyArchiveReadU32(archive, &n) && RyArchiveHasBytes(archive, n, 4);
    if (ok) {
        block->arena = RyArchiveArena(archive);
        block->data = nullptr;
        block->count = block->capacity = 0;
        if (n) {
            block->data = static_cast<RyRenderMeshWii**>(RyArrayStorage(block->arena, n, sizeof(void*)));
            ok = block->data ? true : RyMeshReadFail(archive, "no memory for the console meshes");
            if (ok) {
                // An entry with a null reference is not written in the loop and keeps the null
                // from here.
                std::memset(block->data, 0, n * sizeof(void*));
                block->capacity = n;
            }
        }
    }
    for (uint32_t i = 0; ok && i < n; ++i) {
        block->count = i + 1;
        RyArchiveRef ref;
        ok = RyArchiveReadRef(archive, &ref);
        if (!ok)
            break;
        if (ref.kind == RyArchiveRef::Back) {
            void* object = nullptr;
            ok = RyArchiveBackRef(archive, ref.value, RYMESH_KIND_WII_MESH, &object);
            block->data[i] = static_cast<RyRenderMeshWii*>(object);
        } else if (ref.kind == RyArchiveRef::Inline) {
            RyRenderMeshWii* m = NewObject<RyRenderMeshWii>(archive);
            ok = m && RyArchiveAddObject(archive, m, RYMESH_KIND_WII_MESH);
            // Stored whether or not registration worked, so the block's slot shows the mesh, or
            // null when there was no memory for it.
            block->data[i] = m;
            ok = ok && RyRenderMeshWiiRead(m, archive);
        }
    }
    RyArchivePopVersion(archive);
    return ok;
}
