// The character collection file over arbitrary text, into a small arena with
// guard bytes after it, against a three-character list and one area.
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Reads the input as a collection file into a stack arena and aborts if the guard bytes, the
// record count or a record's fields break their limits. The character and area globals point at
// static tables while it runs and are cleared at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry list[3];
    static AreaRecord areas[1];
    std::strcpy(list[0].name, "nobody");
    std::strcpy(list[1].name, "hero");
    std::strcpy(list[2].name, "mage");
    std::strcpy(areas[0].name, "forest");
    gCharList = list;
    gCharListCount = 3;
    gAreas = areas;
    gAreaCount = 1;

    std::vector<uint8_t> text(data, data + size);
    // From offset 1, four records end two bytes before kArena; with the start rounded up to 4, the
    // fourth would end one byte past it.
    constexpr size_t kArena = 4 * sizeof(CollectionRecord) + 3, kGuard = 16;
    alignas(8) uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena + 1; // an unaligned start
    if (RyParser* p = RyParOpenMem("collection.txt", text.data(), static_cast<uint32_t>(text.size()))) {
        Collection_Read(p, &cursor, arena + kArena);
        RyParCloseFile(p);
    }
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (cursor > arena + kArena || gCollection.count < 0 || gCollection.count > 4)
        std::abort();
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        // A code with no zero byte inside its field would make string calls read on into the next
        // field.
        if (r.type < 0 || r.type > 2 || r.category > 31 || r.condition > kCollectSuperCounter ||
            !std::memchr(r.code, 0, sizeof r.code))
            std::abort();
    }
    for (int32_t c = 0; c < kCollectionCategories; ++c)
        if (gCollection.categoryCount[c] > kCollectionCategoryMembers)
            std::abort();
    // Id 1 is "hero"; the query has to come before the clear, while the records and the list are
    // still in place.
    CharType_IsAvailable(1, -1, 0);
    // The arena is a local, so the collection is emptied before it goes out of scope.
    Collection_Clear();
    gCharList = nullptr;
    gCharListCount = 0;
    gAreas = nullptr;
    gAreaCount = 0;
    return 0;
}
