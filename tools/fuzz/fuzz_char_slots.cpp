// "char_slots" lines of a level text over arbitrary bytes, read with the
// text's exact length: every group kept names a record 1-32 and 1-8 gizmos.
#include "game/characters/CharSlotTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    // The text exactly as long as the input: a read past it is caught.
    std::vector<char> text(data, data + size);
    CharSlotLevelGroups* groups = CharSlots_LoadGroups(text.data(), text.size());
    if (groups && (groups->count < 1 || groups->count > kCharSlotRecords))
        std::abort();
    for (int32_t i = 0; groups && i < groups->count; ++i) {
        const CharSlotLevelGroups::Entry& e = groups->entries[i];
        if (e.record < 1 || e.record > kCharSlotRecords || e.count < 1 || e.count > kCharSlotsPerRecord)
            std::abort();
        for (int32_t k = 0; k < e.count; ++k)
            if (!std::memchr(e.names[k], 0, sizeof e.names[k]))
                std::abort();
    }
    CharSlots_FreeGroups(groups);
    return 0;
}
