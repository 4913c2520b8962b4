#pragma once

// The operations that move items between a character's slots and their
// states: giving, taking out, putting away, stowing, removing, choosing.

#include "game/items/ItemSlot.h"

#include <cstdint>

struct CharacterInstance;
class GizItem;
struct ItemType;

int32_t ItemSlots_ItemsAllowed(const CharacterInstance*);
// Character_DropItem: 1 when the item left the character.
int32_t ItemSlots_DropItem(CharacterInstance*, ItemSlot*, int32_t withThrow);
// Starts the "GizItem" action in a put-away (4) or take-out (5) phase.
void ItemSlots_StartItemAction(CharacterInstance*, ItemSlot*, int32_t phase, int32_t flag);
void ItemSlots_ShowItem(GizItem*, int32_t on);
void ItemSlots_PlaySound(CharacterInstance*, uint16_t sound);
void ItemSlots_StopEffect(ItemSlot*, int32_t handle);
void ItemSlots_ResetIdle(CharacterInstance*);
int32_t ItemSlots_NoFightingZone();
// The running item phase (4 or 5) and its slot, 0 when none.
int32_t ItemSlots_ItemPhase(const CharacterInstance*, ItemSlot** slot);
void ItemSlots_EndItemAction(CharacterInstance*);

CharItemArea* Character_ItemArea(CharacterInstance* c);
void Character_InitItemSlots(CharItemArea* area);
void Character_UpdateItemMasks(CharacterInstance* c);

ItemSlot* Character_AddItem(CharacterInstance* c, GizItem* item, int32_t takeOut, int32_t hold, int32_t isDefault,
                            float time, int32_t dropIfNoPlace);
ItemSlot* Character_TakeOutItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, int32_t makeCurrent,
                                int32_t playSound);
int32_t Character_PutAwayItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, int32_t dropIfStuck,
                              int32_t remember);
void Character_PutAwayItems(CharacterInstance* c, int32_t mode, int32_t dropIfStuck, int32_t remember);
int32_t Character_PutAwayConflictingItems(CharacterInstance* c, const ItemType* type, ItemSlot* exceptSlot,
                                          int32_t remember);
int32_t ItemSlot_Stow(CharacterInstance* c, ItemSlot* slot, int32_t keepScale, int32_t dropIfNoPlace);
void Character_FinishItemAction(CharacterInstance* c);
void ItemSlot_SetState(CharacterInstance* c, ItemSlot* slot, uint8_t state);
GizItem* Character_RemoveItem(CharacterInstance* c, ItemSlot* slot, int32_t returnHome, int32_t returnHome2);
void Character_RemoveItems(CharacterInstance* c, int32_t withDefault, int32_t withOthers, int32_t returnHome,
                           uint32_t abilitiesLo, uint32_t abilitiesHi);
void Character_RemoveItemsOfType(CharacterInstance* c, const ItemType* type, int32_t withDefault,
                                 int32_t withOthers, int32_t returnHome);

ItemSlot* Character_FindBestItem(CharacterInstance* c, uint32_t needLo, uint32_t needHi, uint32_t exclLo,
                                 uint32_t exclHi, uint32_t filter);
ItemSlot* Character_SelectBestItem(CharacterInstance* c, uint32_t needLo, uint32_t needHi, uint32_t exclLo,
                                   uint32_t exclHi, int32_t mode, int32_t makeCurrent);

ItemSlot* Character_GetHeldItem(CharacterInstance* c);
uint64_t Character_GetAbilityMask(CharacterInstance* c);
// The item routine a shot runs first: Character_TakeOutBestItem under the shooters' name.
ItemSlot* Character_HandleItem(CharacterInstance* c, int32_t mode, int32_t argument, int32_t giveDefaults,
                               int32_t dontTakeOut);
// The holder's item-state flags: the behaviour bits of its held items (bit 1:
// an item in a hand other than the left, which keeps attackers back); 0 without one.
uint32_t Item_GetHolderState(CharacterInstance* c);
uint64_t Character_GetAltAbilityMask(CharacterInstance* c);
uint64_t Character_GetHeldItemAbilities(CharacterInstance* c);
uint64_t Character_GetHeldItemBehaviour(CharacterInstance* c);
uint16_t Character_GetCarriedPlugMask(CharacterInstance* c);
int32_t Character_IsHoldingItem(CharacterInstance* c);
ItemSlot* Character_FindHeldItemOfType(CharacterInstance* c, uint32_t needLo, uint32_t needHi);
ItemSlot* Character_FindSlotByItem(CharacterInstance* c, const GizItem* item);
ItemSlot* Character_FindSlotByType(CharacterInstance* c, const ItemType* type);
// The scripts' name of the same look-up: the carried item of that type, or null.
inline ItemSlot* Character_FindCarriedItem(CharacterInstance* c, const ItemType* type)
{
    return Character_FindSlotByType(c, type);
}
int32_t ItemSlot_HasAmmo(const ItemSlot* slot);
void Character_UseAmmo(CharacterInstance* c, int32_t n);
void Character_RefreshHoldTimers(CharacterInstance* c, uint32_t needLo, uint32_t needHi);
void ItemSlot_StopEffects(ItemSlot* slot);
