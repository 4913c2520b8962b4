// The defined locator names over arbitrary text, into a small arena with guard
// bytes after it; every name read must be found again by its index.
#include "game/chartypes/DefinedLocators.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("defined_locators.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    constexpr size_t kArena = 48, kGuard = 16;
    uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    const int32_t n = DefinedLocators_Read(p, &cursor, arena + kArena);
    RyParCloseFile(p);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (n < 0 || cursor > arena + kArena || n != DefinedLocators_Count())
        std::abort();
    const char* at = reinterpret_cast<const char*>(arena);
    for (int32_t i = 0; i < n; ++i, at += std::strlen(at) + 1) {
        const int32_t found = CharLocator_FindByName(at);
        if (found < 0 || found > i)
            std::abort(); // an earlier name equal but for case is found first
    }
    DefinedLocators_Clear();
    return 0;
}
