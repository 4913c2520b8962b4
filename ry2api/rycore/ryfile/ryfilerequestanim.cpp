/*
 * Loads animation blocks and whole pak files for file requests, placing an animation in the
 * caller's arena when there is one and on the heap otherwise. An uncompressed animation with an
 * arena goes straight through RyAnimFileLoad; in the other cases Load reads the file into a buffer
 * and passes it to LoadFromMemory, which prepares, unpacks or simply stores it. For animations the
 * arena cursor moves only once a block has been accepted, so a failed load takes no arena space.
 * The request remembers whether its result is on the heap, because only then does it have to free
 * it.
 */
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "ry2api/rycore/ryanim.h"
#include "ry2api/rycore/rycompress.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

namespace {

// Rounds up to a multiple of 4: 0x1001 becomes 0x1004, while 0x1004 stays as it is.
uint8_t* Aligned(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t(3));
}


} // namespace

bool RyAnimDataPrepare(uint8_t* block, uint32_t size)
{
    // The size test keeps anything shorter than 12 bytes away from RyAnimLoad.
    if (!block || size < 12)
        return false;
    RyLoadedBlock loaded{block, size};
    RyAnimLoaded out{};
    return RyAnimLoad(loaded, size & 0xFFFF, &out) != 0;
}

uint8_t* RyAnimDataMoveToArena(const uint8_t* block, uint32_t size, uint8_t** cursor, uint8_t* end)
{
    if (!block || !cursor || !*cursor)
        return nullptr;
    uint8_t* at = Aligned(*cursor);
    // The order matters: raising the cursor can carry it past end, and end - at would then turn
    // into a huge unsigned number that any size fits.
    if (at > end || size > uint64_t(end - at))
        return nullptr;
    // The source may overlap the destination, for instance when a block slides down within the
    // same arena, so memcpy would not do.
    if (at != block)
        std::memmove(at, block, size);
    *cursor = at + size;
    return at;
}

uint8_t* RyAnimFileLoad(const char* path, uint8_t** cursor, uint8_t* end)
{
    if (!path || !cursor || !*cursor)
        return nullptr;
    const uint32_t handle = RyFileOpen(path, 0);
    if (!handle)
        return nullptr;
    const int64_t length = RyFileGetSize(handle);
    uint8_t* const start = *cursor;
    uint8_t* at = Aligned(start);
    uint8_t* result = nullptr;
    // The length is checked against the arena before it is narrowed to 32 bits and before a byte
    // is read. A short read or a block that fails preparation leaves result null, and the cursor
    // has not moved by then.
    if (length > 0 && at <= end && uint64_t(length) <= uint64_t(end - at) &&
        RyFileRead(handle, at, int32_t(length)) == int32_t(length) && RyAnimDataPrepare(at, uint32_t(length))) {
        *cursor = at + length;
        result = at;
    }
    RyFileClose(handle);
    if (!result)
        *cursor = start;
    return result;
}

RyAnimFileRequest::RyAnimFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_, int32_t compression_,
                                     uint32_t unpackedSize_, uint8_t unpackNow_, RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_), compression(compression_),
      unpackedSize(unpackedSize_), unpackNow(unpackNow_)
{
}

RyAnimFileRequest::RyAnimFileRequest(const char* pakPath, const char* entry, uint8_t** cursor_, uint8_t** end_,
                                     int32_t compression_, uint32_t unpackedSize_, uint8_t unpackNow_,
                                     RyFileNotifier* target_)
    : RyFileRequest(pakPath, entry, target_), cursor(cursor_), end(end_), compression(compression_),
      unpackedSize(unpackedSize_), unpackNow(unpackNow_)
{
}

RyAnimFileRequest::~RyAnimFileRequest()
{
    // An arena block is left alone here, as its memory belongs to the arena's owner.
    if (resultOnHeap && result)
        RyMemFree(0, result);
}

// Clearing both fields keeps the destructor and a later Keep from freeing a block the caller now
// owns. A second call returns null.
uint8_t* RyAnimFileRequest::TakeResult()
{
    uint8_t* out = result;
    resultOnHeap = false;
    result = nullptr;
    return out;
}

bool RyAnimFileRequest::Load()
{
    // With an arena and no compression the file needs no buffer in between.
    if (compression == 0 && cursor && *cursor) {
        uint8_t* const before = *cursor;
        uint8_t* block = RyAnimFileLoad(path, cursor, end ? *end : nullptr);
        if (!block)
            return false;
        // Keep records the block's own length; the comma expression then replaces it with the full
        // cursor movement, padding included. A 10 byte block with the cursor at 0x1001 sits at
        // 0x1004, leaves the cursor at 0x100E and counts as 13 bytes.
        return Keep(block, uint32_t(*cursor - block), 0, false) && (bytesUsed = uint32_t(*cursor - before), true);
    }
    const uint32_t handle = RyFileOpen(path, 0);
    if (!handle)
        return false;
    const int64_t length = RyFileGetSize(handle);
    bool ok = false;
    // The bound comes before the length is narrowed for AllocBuffer and RyFileRead.
    if (length > 0 && length <= int64_t(RY_MEM_MAX_REQUEST)) {
        if (void* buffer = AllocBuffer(uint32_t(length))) {
            if (RyFileRead(handle, buffer, int32_t(length)) == int32_t(length))
                ok = LoadFromMemory(buffer, uint32_t(length));
            FreeBuffer(buffer);
        }
    }
    RyFileClose(handle);
    return ok && result;
}

// A block that is to be unpacked now needs a temporary buffer, since its output goes to the arena.
// Otherwise the buffer is the same aligned cursor address that Place returns later, so
// LoadFromMemory finds the bytes already in position and skips the copy. The cursor is not
// advanced here.
void* RyAnimFileRequest::AllocBuffer(uint32_t size)
{
    if (unpackNow || !cursor || !*cursor)
        return RyFileRequest::AllocBuffer(size);
    // The compressed block is read straight into the arena.
    uint8_t* at = Aligned(*cursor);
    uint8_t* limit = end ? *end : nullptr;
    if (!limit || at > limit || size > uint64_t(limit - at))
        return nullptr;
    return at;
}

void RyAnimFileRequest::FreeBuffer(void* buffer)
{
    // The same test as in AllocBuffer, so that only buffers taken from the base class go back to
    // it. Change the two together.
    if (unpackNow || !cursor || !*cursor)
        RyFileRequest::FreeBuffer(buffer);
}

// Reserves nothing in the arena: the caller advances the cursor once the block is good. A heap
// block, in contrast, has to be freed by the caller on failure.
uint8_t* RyAnimFileRequest::Place(uint32_t size, bool* onHeap)
{
    *onHeap = !cursor || !*cursor;
    if (*onHeap)
        return static_cast<uint8_t*>(RyFileRequest::AllocBuffer(size));
    uint8_t* at = Aligned(*cursor);
    uint8_t* limit = end ? *end : nullptr;
    if (!limit || at > limit || size > uint64_t(limit - at))
        return nullptr;
    return at;
}

bool RyAnimFileRequest::Keep(uint8_t* block, uint32_t size, int32_t kind, bool onHeap)
{
    // Loading again with the same request would otherwise leak the earlier heap block.
    if (resultOnHeap && result)
        RyMemFree(0, result);
    result = block;
    resultOnHeap = onHeap;
    storedKind = kind;
    bytesUsed = size;
    return result != nullptr;
}

bool RyAnimFileRequest::LoadFromMemory(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t* const before = cursor ? *cursor : nullptr;
    bool onHeap = false;
    // Blocks that end up uncompressed take this branch and are prepared here. With compression 1
    // and unpackNow 0 the block falls through and is stored as it came.
    if (compression == 0 || (unpackNow && (compression == 1 || compression == 2))) {
        uint32_t length = size;
        if (compression != 0) {
            // A size of 0 asks the compressed block itself; the answer stays in the member. If
            // that is 0 too, the load fails.
            if (unpackedSize == 0)
                unpackedSize = RyCompressedGetUnpackedSize(compression, bytes, size);
            if (unpackedSize == 0)
                return false;
            length = unpackedSize;
        }
        uint8_t* at = Place(length, &onHeap);
        if (!at)
            return false;
        if (compression == 0) {
            if (at != bytes)
                std::memmove(at, bytes, size);
        } else {
            int32_t produced = 0;
            // The output may be shorter than the room reserved: with 4096 bytes reserved and 4000
            // produced, only 4000 are prepared and the cursor advances by 4000.
            if (!RyDecompress(compression, bytes, size, at, length, &produced) || produced <= 0) {
                if (onHeap)
                    RyMemFree(0, at);
                return false;
            }
            length = uint32_t(produced);
        }
        // Preparation comes before the cursor moves, so a malformed block in the arena needs no
        // undoing.
        if (!RyAnimDataPrepare(at, length)) {
            if (onHeap)
                RyMemFree(0, at);
            return false;
        }
        if (!onHeap)
            *cursor = at + length;
        Keep(at, length, 0, onHeap);
        bytesUsed = onHeap ? length : uint32_t(*cursor - before);
        return true;
    }
    if (compression != 1 && compression != 2)
        return false;
    // Kept compressed, unpacked by its user.
    uint8_t* at = Place(size, &onHeap);
    if (!at)
        return false;
    if (at != bytes)
        std::memmove(at, bytes, size);
    if (!onHeap)
        *cursor = at + size;
    // The compression kind goes into storedKind, which tells the user that the block still has to
    // be unpacked.
    return Keep(at, size, compression, onHeap);
}

PakFileRequest::PakFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_, RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_)
{
}

PakFileRequest::~PakFileRequest()
{
    RyPakRelease(&pak);
}

bool PakFileRequest::Load()
{
    if (!cursor || !end)
        return false;
    // Drops the reference from an earlier Load before the pointer is overwritten.
    RyPakRelease(&pak);
    pak = RyPakLoadStatic(path, cursor, *end, 16, nullptr, 0);
    return pak != nullptr;
}
