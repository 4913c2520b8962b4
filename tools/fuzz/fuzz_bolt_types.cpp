// The bolt-type file's two passes over arbitrary text, into a small arena
// with guard bytes after it, with an effect-name list that holds one name.
#include "game/actions/BoltTypes.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The effect-name list the debris keywords look names up in: "spark" only.
EffectDefinition gSpark{"spark", {}};
EffectDefinition* gNames[2] = {nullptr, &gSpark};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    effectNames = EffectNameList{gNames, 2};
    std::vector<uint8_t> a(data, data + size), b(data, data + size);
    RyParser* counting = RyParOpenMem("BoltTypes.txt", a.data(), static_cast<uint32_t>(a.size()));
    RyParser* reading = RyParOpenMem("BoltTypes.txt", b.data(), static_cast<uint32_t>(b.size()));
    // Room for 8 records: larger files fail the allocation cleanly.
    constexpr size_t kArena = 8 * sizeof(BoltType) + 16, kGuard = 16;
    alignas(16) static uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena;
    uint8_t* end = arena + kArena;
    BoltTypeTable table;
    BoltTypeTable* saved = gBoltTypeTable;
    gBoltTypeTable = &table;
    const int32_t n = counting && reading ? BoltTypes_Read(counting, reading, &table, nullptr, &cursor, &end) : 0;
    if (reading)
        RyParClose(reading);
    if (counting)
        RyParClose(counting);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (n < 0 || n > kLevelBoltTypes || cursor > end)
        std::abort();
    for (int32_t i = 0; i < n; ++i) {
        const BoltType& t = table.records[i];
        if (std::strlen(t.name) >= size_t(kBoltTypeNameSize) || RyStrICmp(t.name, "null") == 0)
            std::abort();
        for (int16_t d : t.hitDebris)
            if (d != -1 && d != 1) // "spark" is the list's one name
                std::abort();
    }
    gBoltTypeTable = saved;
    return 0;
}
