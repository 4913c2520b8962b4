/*
 * Calls the flooded-item hook from its slot, answering 0 without an item or hook.
 */
#include "game/items/ItemHookTable.h"

void* gItemHookSlots[kItemHookSlots] = {};

int32_t ItemHooks_CheckFlooded(GizItem* item)
{
    auto check = reinterpret_cast<ItemHookCheckFloodedFn>(gItemHookSlots[kItemHookCheckFlooded]);
    return item && check ? check(item) : 0;
}
