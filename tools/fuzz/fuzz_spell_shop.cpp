// A spell shop file over arbitrary text into the spell table's prices.
#include "game/front-end/SpellTable.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads prices into the global gSpells and traps if a spell that is not sold in the shop has one.
// The final reset keeps prices from carrying over into the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("SpellShop.txt", text.data(), static_cast<uint32_t>(text.size()));
    // Runs even when p is null; only the close is guarded.
    SpellShop_ReadPrices(p);
    if (p)
        RyParCloseFile(p);
    for (int32_t id = 0; id < kSpellCount; ++id)
        if (gSpells[id].price && !gSpells[id].soldInShop)
            __builtin_trap();
    Spells_ResetTable();
    return 0;
}
