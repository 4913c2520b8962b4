// The interactive display definition file over arbitrary text, with the
// level-select map type registered, into a small permanent region.
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the input as display definitions into an 8 KB region, with the reader moving a cursor
// through it. It then traps if the cursor left the region, if the count exceeds the capacity, or
// if a listed display is null or starts at or past the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    // Static, so it is allocated once and keeps earlier inputs' bytes; only the cursor starts
    // again at the front.
    static std::vector<uint8_t> region(8 * 1024);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    InteractiveDisplayManager manager;
    manager.RegisterType("LevelSelectMap", "LSM", LevelSelectMap_CreateDisplay);
    RyParser* p = RyParOpenMem("interactivedisplay.txt", text.data(), static_cast<uint32_t>(text.size()));
    manager.ReadDefinitions(p, &cursor, &end);
    if (p)
        RyParCloseFile(p);
    if (cursor < region.data() || cursor > end || manager.count > manager.capacity)
        __builtin_trap();
    for (uint32_t i = 0; i < manager.count; ++i)
        if (!manager.displays[i] || reinterpret_cast<uint8_t*>(manager.displays[i]) >= end)
            __builtin_trap();
    return 0;
}
