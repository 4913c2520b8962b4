/*
 * Reads and writes the bought-spell set as one 64-bit value over the save record's eight bytes;
 * with no mask attached, reads give 0 and writes do nothing.
 */
#include "game/shop/ShopRules.h"

ShopRules gShopRules;

ShopRules::ShopRules()
{
    for (int32_t k = 0; k < kShopEntryCount; ++k)
        entries[k].bit = static_cast<uint8_t>(k);
}

uint64_t BoughtSpells_Get()
{
    const uint8_t* mask = gShopRules.boughtSpells;
    uint64_t value = 0;
    // Works down from byte 7 so that mask[0] ends up as the low byte.
    for (int i = 7; mask && i >= 0; --i)
        value = value << 8 | mask[i];
    return value;
}

void BoughtSpells_Set(uint64_t value)
{
    uint8_t* mask = gShopRules.boughtSpells;
    for (int i = 0; mask && i < 8; ++i, value >>= 8)
        mask[i] = static_cast<uint8_t>(value);
}

int32_t SpellShop_IsBought(int32_t entry)
{
    if (entry < 0 || entry >= kShopEntryCount)
        return 0;
    const uint8_t bit = gShopRules.entries[entry].bit;
    return bit < 64 && (BoughtSpells_Get() >> bit & 1) ? 1 : 0;
}
