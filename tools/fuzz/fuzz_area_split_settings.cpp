// The "AreaSplitSettings" block of a level's camera text over arbitrary
// bytes: parsed into a reset block, then an entry selected for each count
// of players.
#include "game/camera/AreaSplitSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static AreaSplitSettings block;
    AreaSplitSettings_Reset(&block);
    AreaSplitSettings_Parse(&block, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    if (block.count < 0 || block.count > kAreaSplitEntries)
        __builtin_trap();
    for (const AreaSplitEntry& e : block.entries)
        if (std::memchr(e.name, 0, sizeof e.name) == nullptr)
            __builtin_trap();
    block.areaMask[0] = block.areaMask[1] = 0xFFFFFFFFu;
    for (int32_t i = 0; i < block.count; ++i)
        block.entries[i].areaIndex = static_cast<uint16_t>(i * 5);
    const uint32_t masks[2][2] = {{size > 0 ? data[0] : 0u, 0}, {0xF0u, 2u}};
    for (int32_t players = 0; players <= 2; ++players)
        if (!AreaSplitSettings_SelectFor(&block, 0, masks, players))
            __builtin_trap();
    return 0;
}
