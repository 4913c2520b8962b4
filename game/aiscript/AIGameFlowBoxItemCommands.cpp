// The flow-box command that gives a character an item of a type, takes one
// out, or takes it away and sends it home.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/characters/ActionBlock.h"

#include <cstring>

// Reads a character and an item type from the words and then gives, takes out or removes an item
// of that type. The command only resolves names and options; AIGame_GiveItemOfType does the work
// and can be called directly with the same choices. The three "=FALSE" words switch off options
// that are otherwise on. An unknown character or type, or a character without an item area,
// changes nothing.
void FlowAct_GiveItem(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char who[64], what[64];
    if (!AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "character="), who) ||
        !AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "item="), what))
        return;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    CharacterInstance* c = GameHook_Call(gLevelAISystem, who);
    ItemType* type = ItemType_FindByName(level, what);
    if (!c || !type || !Character_ItemArea(c))
        return;
    AIGame_GiveItemOfType(level, c, type, AIGame_FlowHasWord(words, count, "remove"),
                          !AIGame_FlowHasWord(words, count, "set_as_current_item=FALSE"),
                          !AIGame_FlowHasWord(words, count, "set_as_default_item=FALSE"),
                          !AIGame_FlowHasWord(words, count, "set_item_as_held=FALSE"));
}

// A type already carried is never given twice: its slot is updated in place, and a new item is
// made only when no slot holds the type.
void AIGame_GiveItemOfType(WorldInfo* level, CharacterInstance* c, ItemType* type, bool remove, bool asCurrent,
                           bool asDefault, bool held)
{
    if (ItemSlot* slot = Character_FindSlotByType(c, type)) {
        // Kept apart from the slot, which is given up on removal.
        GizItem* item = slot->item;
        if (remove) {
            // An item in hand in the middle of its use ends that use first.
            if (Character_InItemAction(c, -1) && Character_ItemArea(c)->current == slot)
                Character_SetAction(&c->typeBlock.action, -1);
            item->itemFlags &= static_cast<uint8_t>(~kGizItemDefault);
            Character_RemoveItem(c, slot, 1, 0);
            return;
        }
        if (asDefault)
            item->itemFlags |= kGizItemDefault;
        // An item that is away is stowed first, so it is back in its slot even when it is not to
        // be held.
        if (slot->state == kSlotAway)
            ItemSlot_Stow(c, slot, 0, 0);
        if (held)
            Character_TakeOutItem(c, slot, 0, asCurrent ? 1 : 0, 0);
        return;
    }
    if (remove)
        return;
    GizItem* item = GizItem_CreateFromType(level, type, 0, 1, c->position);
    if (!item)
        return;
    item->status |= kGizItemGivenByScript;
    // Current needs held as well: with "set_item_as_held=FALSE" the new item is not made current.
    // An item the character cannot take goes home.
    if (!Character_AddItem(c, item, held && asCurrent ? 1 : 0, held ? 1 : 0, asDefault ? 1 : 0, 0.0f, 0))
        GizItem::ReturnHome(item);
}
