// The character list reader over arbitrary text, into a small arena with
// guard bytes after it, with parameter blocks.
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Reads the input as a character list with a parameter block for each entry, then checks the guard
// bytes, the count and every entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("chars.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    constexpr size_t kArena = 16 + 3 * sizeof(CharListEntry) + 2 * sizeof(CharacterParams), kGuard = 16;
    alignas(16) static uint8_t arena[kArena + kGuard];
    // The arena is static, so it is zeroed to keep the last input's entries from showing through.
    std::memset(arena, 0, kArena);
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    // Starting at -1 makes the check below fail if the reader returns without setting the count.
    int32_t count = -1;
    uint8_t* params = nullptr;
    CharListEntry* list = CharList_Read(p, &cursor, arena + kArena, 3, &count, int32_t(sizeof(CharacterParams)), &params);
    RyParClose(p);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    // The limit passed is 3, yet at most 2 entries are accepted; the list must be null exactly
    // when the count is 0.
    if (count < 0 || count > 2 || cursor > arena + kArena || (list == nullptr) != (count == 0))
        std::abort();
    // Each id must equal its index, and both texts must end within their fields.
    for (int32_t i = 0; i < count; ++i)
        if (list[i].id != i || !list[i].params || std::strlen(list[i].name) >= sizeof list[i].name ||
            std::strlen(list[i].folder) >= sizeof list[i].folder)
            std::abort();
    gCharListOverflow = false;
    return 0;
}
