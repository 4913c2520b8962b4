#pragma once

// A real character at the cauldrons: its use links (where the cauldron is
// offered) and its item slots, carrying ingredient items of the given item
// type ids, so the mixer's character side answers from the real routines.

#include "game/actions/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gizmo_test {

class MixerCook {
public:
    MixerCook()
    {
        LinkRecord_Init(&ch.typeBlock.useLink);
        ch.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        Character_SetAction(&ch.typeBlock.action, -1);
        Character_InitItemSlots(Character_ItemArea(&ch));
    }
    MixerCook(const MixerCook&) = delete;
    MixerCook& operator=(const MixerCook&) = delete;

    // An ingredient of the item type id, carried stowed; its slot.
    ItemSlot* Carry(int32_t typeId)
    {
        types_.push_back(std::make_unique<ItemType>());
        ItemType* t = types_.back().get();
        t->typeId = typeId;
        t->abilities = kIngredientAbility;
        t->hold.locatorId = 3; // held in a hand, so it can be taken out
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = t;
        return Character_AddItem(&ch, items_.back().get(), 0, 0, 0, 0.0f, 0);
    }
    // The cauldron the use links were offered, or null; Forget clears it for the next frame.
    void* Offered() const { return ch.typeBlock.useLink.requestedObject; }
    void Forget() { ch.typeBlock.useLink.requestedObject = nullptr; }

    CharacterInstance ch;

private:
    std::vector<std::unique_ptr<ItemType>> types_;
    std::vector<std::unique_ptr<GizItem>> items_;
};

// The cauldrons' item type of an ingredient: its item's type id, as the game's is.
inline int32_t IngredientType(const void* item)
{
    const ItemType* t = item ? static_cast<const GizItem*>(item)->type : nullptr;
    return t ? t->typeId : -1;
}

} // namespace gizmo_test
