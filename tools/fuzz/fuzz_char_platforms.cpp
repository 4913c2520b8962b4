// "char_platform" lines of a level text over arbitrary bytes, read with the
// text's exact length into a small arena with guard bytes after it.
#include "game/characters/CharPlatforms.h"
#include "game/chartypes/CharList.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry list[2];
    std::strcpy(list[0].name, "whale");
    std::strcpy(list[1].name, "cart");
    gCharList = list;
    gCharListCount = 2;
    // A level scene in memory with the "deck" and "bed" specials.
    static ry::test::MemoryScene scene({"deck", "bed"});
    // The text exactly as long as the input: a read past it is caught.
    std::vector<char> text(data, data + size);
    constexpr size_t kArena = sizeof(CharPlatformTable) + 3 * sizeof(CharPlatform), kGuard = 16;
    alignas(8) uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    CharPlatformTable* t = CharPlatforms_Load(&scene.scene, text.data(), text.size(), &cursor, arena + kArena);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (t && (t->count < 1 || t->count > 3 || cursor > arena + kArena))
        std::abort();
    for (int32_t i = 0; t && i < t->count; ++i)
        if (t->entries[i].type > 1 || t->entries[i].body != nullptr)
            std::abort();
    gCharList = nullptr;
    gCharListCount = 0;
    return 0;
}
