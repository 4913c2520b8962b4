/*
 * Carves zero-filled blocks from one shared region by moving its position forward; each refusal
 * returns before the position is written.
 */
#include "ry2api/rycore/rystartuparena.h"

#include <cstring>

RyStartupArenaRecord RyStartupArena = {nullptr, nullptr};

void* RyStartupArenaAlloc(uint32_t size, uint32_t alignment)
{
    RyStartupArenaRecord& a = RyStartupArena;
    if (!a.position || !a.end)
        return nullptr;
    const uintptr_t align = alignment > 4 ? alignment : 4;
    if (align & (align - 1))
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(a.position) + align - 1) & ~(align - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(a.end);
    const uint64_t bytes = (uint64_t(size) + 3) & ~uint64_t(3);
    // Comparing with the room left cannot wrap: size 0xFFFFFFFF rounds to 0x100000000 in 64 bits
    // and is refused.
    if (at > end || bytes > end - at)
        return nullptr;
    a.position = reinterpret_cast<uint8_t*>(at + bytes);
    void* block = reinterpret_cast<void*>(at);
    std::memset(block, 0, size_t(bytes));
    return block;
}
