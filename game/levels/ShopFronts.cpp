/*
 * Keeps the caller's shop front table by pointer, clearing row states up to the null-level row.
 */
#include "game/levels/ShopFronts.h"

namespace {
ShopFrontRow* gShopFronts = nullptr;
}

void Level_SetShopFrontTable(ShopFrontRow* table)
{
    gShopFronts = table;
    for (ShopFrontRow* row = table; row && row->level; ++row)
        row->state = 0;
}

ShopFrontRow* Level_GetShopFrontTable() { return gShopFronts; }
