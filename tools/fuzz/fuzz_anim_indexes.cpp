// The animation index lines over arbitrary text, into a small arena with
// guard bytes after it, with a short action-name table.
#include "game/chartypes/AnimIndex.h"
#include "game/chartypes/CharDefAnims.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Parses the input as animation index lines into an arena with room for four entries, and aborts
// if the result breaks a rule: guard bytes unchanged, a count of 0 to 4, a cursor within the
// arena, actions 0 to 2 and a non-zero index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static const char* const names[] = {"idle", "walk", "run"};
    CharAnim_SetActionNameTables(names, 3, nullptr);
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("animindexes.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    constexpr size_t kArena = 4 * sizeof(AnimIndexEntry), kGuard = 16;
    alignas(4) uint8_t arena[kArena + kGuard];
    // The guard lies in the same array as the arena, so a small overrun would be a legal write to
    // a memory checker; the changed pattern reveals it.
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    const int32_t n = AnimIndex_Read(p, &cursor, arena + kArena);
    RyParCloseFile(p);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (n < 0 || n > 4 || cursor > arena + kArena)
        std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (gAnimIndexes[i].action < 0 || gAnimIndexes[i].action > 2 || gAnimIndexes[i].index == 0)
            std::abort();
    AnimIndex_ToAction(int32_t(size));
    // The arena is local, so the global table must not outlive this call.
    gAnimIndexes = nullptr;
    gAnimIndexCount = 0;
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    return 0;
}
