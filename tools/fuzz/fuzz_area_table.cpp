// The areas file over arbitrary text, with a small level table to name and an
// arena that holds a few records.
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Parses the input as an areas file, publishes the result in gAreas and gAreaCount, and then calls
// the level and area look-ups on it. The level globals must be set before the parse, and all four
// globals are cleared at the end, so no input sees another's table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static LevelRecord levels[3];
    for (int i = 0; i < 3; ++i) {
        levels[i] = LevelRecord{};
        levels[i].index = static_cast<int16_t>(i);
        levels[i].name[0] = static_cast<char>('a' + i);
    }
    levels[2].flags = kLevelStatus;
    gLevels = levels;
    gLevelCount = 3;
    // libFuzzer forbids changes to its input, so the parser works on a copy.
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("areas.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (p) {
        static std::vector<uint8_t> arena(sizeof(AreaRecord) * 4 + 16);
        uint8_t* cursor = arena.data();
        int32_t count = 0;
        gAreas = AreaTable_Read(p, &cursor, arena.data() + arena.size(), 72, &count);
        // A null table takes a count of 0, whatever the reader stored in count.
        gAreaCount = gAreas ? count : 0;
        RyParCloseFile(p);
        for (int i = 0; i < 3; ++i)
            Level_GetNextInArea(i);
        Area_GetStatusLevel(gAreas, nullptr);
    }
    gAreas = nullptr;
    gAreaCount = 0;
    gLevels = nullptr;
    gLevelCount = 0;
    return 0;
}
