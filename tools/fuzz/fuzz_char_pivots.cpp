// The pivots file's keyword lines over arbitrary text, into a small arena
// with guard bytes after it, with a character list and an action look-up.
#include "game/characters/CharPivots.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Reads the input as a pivots file against two characters and three action names, then checks the
// guard bytes, the count and the records reached through gCharPivots.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry list[2];
    std::strcpy(list[0].name, "dog");
    std::strcpy(list[1].name, "cart");
    gCharList = list;
    gCharListCount = 2;
    // The three names have indexes 0 to 2, which is why an action above 2 aborts below.
    static const char* const kNames[] = {"idle", "run", "turn"};
    CharAnim_SetActionNameTables(kNames, 3, nullptr);
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("pivots.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    // There is room for four pivots, but the check accepts no more than three.
    constexpr size_t kArena = 4 * sizeof(CharPivot), kGuard = 16;
    alignas(4) uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    const int32_t n = CharPivots_Read(p, &cursor, arena + kArena);
    RyParClose(p);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (n < 0 || n > 3 || cursor > arena + kArena)
        std::abort();
    // A locator is either kPivotNone or at most 15, so the marker is tested before the range.
    for (int32_t i = 0; i < n; ++i)
        if (gCharPivots[i].type > 1 || gCharPivots[i].action > 2 ||
            (gCharPivots[i].locator != kPivotNone && gCharPivots[i].locator > 15))
            std::abort();
    // The arena ends with this call, so gCharPivots must not outlive it.
    gCharPivots = nullptr;
    gCharList = nullptr;
    gCharListCount = 0;
    return 0;
}
