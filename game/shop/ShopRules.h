#pragma once

// What the game's rules read of the spell shop: each entry's bit in the
// save record's bought-spell mask and whether it must be bought, the lesson
// in progress and the all-spells debug mode.

#include <cstdint>

constexpr int32_t kShopEntryCount = 44;

struct ShopEntryRule {
    uint8_t bit = 0;     // the entry's bit in the bought-spell mask
    uint8_t mustBuy = 0; // set for spells that have to be bought
};

struct ShopRules {
    // The save record's 64-bit bought-spell mask, little-endian; null until a save is loaded.
    uint8_t* boughtSpells = nullptr;
    ShopEntryRule entries[kShopEntryCount];
    int32_t lesson = -1; // the lesson in progress, -1 none
    uint8_t allSpells = 0; // debug: every spell counts as bought
    ShopRules();
};
extern ShopRules gShopRules;

uint64_t BoughtSpells_Get();
void BoughtSpells_Set(uint64_t mask);
// 1 when the entry's bit is in the bought-spell mask; 0 for entries outside the table.
int32_t SpellShop_IsBought(int32_t entry);
