/*
 * Hands out zeroed, aligned blocks by moving a cursor up towards an end, with no call to free one.
 * Both allocators go through Take, which leaves the cursor alone when it returns null. The cursor
 * is a plain pointer, so one thread at a time may use it; PermBuffer_SetLoaderOwns records whose
 * turn it is.
 */
#include "game/basics/PermBuffer.h"

#include "gameapi/framework/GameFramework.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <thread>

namespace {
// Addresses are compared as integers so that a cursor far from its end can
// never form an out-of-range pointer.
uintptr_t AlignUp(uintptr_t v, size_t alignment) { return (v + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1); }

std::atomic<bool> gLoaderOwns{false};
// The thread that handed the buffer to the loader (the main thread).
std::thread::id gWaiter;
// Null, so that without a framework Take returns null and Game_AlignCursor returns early.
uint8_t* gNoCursor = nullptr;
uint8_t* gNoEnd = nullptr;

void* Take(uint8_t** cursor, uint8_t* const* end, size_t size, size_t alignment)
{
    if (!cursor || !end || !*cursor || !*end)
        return nullptr;
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(*cursor), alignment);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    // Comparing against the space left avoids overflow in start + size, and the first test catches
    // AlignUp wrapping round. The fit is strict: with 64 bytes left, 63 fit and 64 do not.
    if (start < reinterpret_cast<uintptr_t>(*cursor) || start >= limit || size >= limit - start)
        return nullptr;
    uint8_t* block = *cursor + (start - reinterpret_cast<uintptr_t>(*cursor));
    std::memset(block, 0, size);
    *cursor = block + size;
    return block;
}
} // namespace

void* Game_BumpAlloc(uint8_t** cursor, uint8_t* const* end, size_t size) { return Take(cursor, end, size, 16); }

void* Game_BumpAlloc(uint8_t** cursor, size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    if (alignment & (alignment - 1))
        return nullptr;
    return Take(cursor, PermBuffer_End(), size, alignment);
}

void Game_AlignCursor(uint8_t** cursor, uint8_t* const* end, size_t alignment)
{
    if (!cursor || !*cursor || !end || !*end || !alignment || (alignment & (alignment - 1)))
        return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    const uintptr_t aligned = AlignUp(at, alignment);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    *cursor += (aligned <= limit ? aligned : limit) - at;
}

uint8_t** PermBuffer_Cursor()
{
#ifdef RY_SANITIZED
    assert(!gLoaderOwns.load(std::memory_order_acquire) || std::this_thread::get_id() != gWaiter);
#endif
    return gGameFramework ? &gGameFramework->frame.memoryCurrent : &gNoCursor;
}

uint8_t** PermBuffer_End() { return gGameFramework ? &gGameFramework->frame.memoryEnd : &gNoEnd; }

void PermBuffer_SetLoaderOwns(bool owns)
{
    // Stored before the release below, so a thread that reads true with acquire also sees this id.
    if (owns)
        gWaiter = std::this_thread::get_id();
    gLoaderOwns.store(owns, std::memory_order_release);
}
