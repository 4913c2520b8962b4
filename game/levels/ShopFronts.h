#pragma once

// The hub levels' shop fronts: which shop entries (a mask) each front of a
// hub level shows, with its text key and a state word the level keeps.

#include <cstdint>

struct ShopFrontRow {
    const char* level;  // the hub level's name; null ends the table
    uint32_t mask;
    const char* textKey;
    uint32_t state;
};

// Makes the table current and clears every row's state word (null: none).
void Level_SetShopFrontTable(ShopFrontRow* table);
ShopFrontRow* Level_GetShopFrontTable();
