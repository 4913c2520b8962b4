// A level's character lines over arbitrary text, with three listed
// characters, into a small arena with guard bytes after it.
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Walks one parsed list to its end mark and aborts on an id outside 0 to 2, the indexes of the
// three entries. A null list passes. With a capacity of 8, eight members are accepted and index 8
// must hold the end mark.
void CheckList(const CharIdItem* list, const uint8_t* arena, size_t size, size_t capacity)
{
    if (!list)
        return;
    size_t n = 0;
    for (; list[n].id != kCharIdListEnd; ++n)
        if (n >= capacity || list[n].id < 0 || list[n].id > 2)
            std::abort();
    // The + 1 counts the end mark, which must lie inside the arena too.
    if (reinterpret_cast<const uint8_t*>(list + n + 1) > arena + size)
        std::abort();
}

} // namespace

// Parses the input as a level's character lines into four lists that share one 256-byte arena,
// then checks the guard, the cursor and each list. The character list globals are saved and put
// back; the two look-up globals are reset to null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry entries[3];
    std::strcpy(entries[0].name, "hero");
    std::strcpy(entries[1].name, "boss");
    std::strcpy(entries[2].name, "guard");
    // "nobody" has no entry in the character list, so the cast holds one name that cannot be
    // resolved; the null ends the array.
    static const char* const cast[] = {"guard", "hero", "nobody", nullptr};
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = entries;
    gCharListCount = 3;
    gCharLevelCastNames = cast;
    static int set;
    // Being static, set needs no capture, which lets the lambda convert to a plain function
    // pointer.
    gCharLevelFindAnimSet = [](const char* name) -> void* { return std::strcmp(name, "walks") == 0 ? &set : nullptr; };
    constexpr size_t kArena = 256, kGuard = 16;
    alignas(4) uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    CharIdItem *players = nullptr, *residents = nullptr, *cutscene = nullptr, *replay = nullptr;
    CharAnimSetList sets;
    CharLevelList_Parse("level.txt", reinterpret_cast<const char*>(data), uint32_t(size), &cursor, arena + kArena,
                        &players, &residents, &cutscene, &replay, &sets);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    // Only "walks" finds a set, so a count of 2 would mean a duplicate or an empty entry.
    if (cursor > arena + kArena || sets.count > 1)
        std::abort();
    CheckList(players, arena, kArena, 8);
    CheckList(residents, arena, kArena, 64);
    CheckList(cutscene, arena, kArena, 64);
    CheckList(replay, arena, kArena, 63);
    CharAnimSetList_Clear(&sets);
    gCharLevelCastNames = nullptr;
    gCharLevelFindAnimSet = nullptr;
    gCharList = savedList;
    gCharListCount = savedCount;
    return 0;
}
