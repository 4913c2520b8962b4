/*
 * Fills the game's slots in the shared item hook table and sends item explosions through that
 * table, so whichever handler holds the slot receives them.
 */
#include "game/items/CarriedItemHooks.h"

#include "game/characters/AimTarget.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemUse.h"

void ItemHooks_Install()
{
    // This slot and the explode slot keep a handler already there; the other two are overwritten
    // on each call.
    if (!gItemHookSlots[kItemHookCarriedEffects])
        gItemHookSlots[kItemHookCarriedEffects] = reinterpret_cast<void*>(&ItemHook_CarriedEffects);
    gItemHookSlots[kItemHookCheckFlooded] = reinterpret_cast<void*>(&ItemHook_CheckFlooded);
    gItemHookSlots[kItemHookDestroy] = reinterpret_cast<void*>(&ItemHook_Destroy);
    if (!gItemHookSlots[kItemHookExplode])
        gItemHookSlots[kItemHookExplode] = reinterpret_cast<void*>(&ItemHook_Explode);
}

// The item code's explosions go through the item settings' slot.
void ItemUse_Explode(GizItem* item, const float* matrix, CharacterInstance* owner)
{
    // Elements 12 to 14 of the matrix are its translation.
    if (auto explode = reinterpret_cast<ItemHookExplodeFn>(gItemHookSlots[kItemHookExplode]); explode && matrix)
        explode(item, nullptr, matrix + 12, owner);
}
