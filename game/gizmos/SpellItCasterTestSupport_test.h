#pragma once

// A real character at the spell-its: its use links (where a pile is offered)
// and its item slots, carrying a wand (an item of ability 1) unless told not
// to, so that casting's item and target answers come from the real routines.

#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"

#include <memory>

namespace gizmo_test {

class SpellItHolder {
public:
    explicit SpellItHolder(bool withWand = true)
    {
        ch->playerIndex = -1; // no player: no view to check the sight through
        Character_SetAction(&ch->typeBlock.action, -1);
        Character_InitItemSlots(Character_ItemArea(ch.get()));
        wandType_->abilities = 1; // the ability casting asks of an item
        wandType_->hold.locatorId = 3; // held in a hand
        wand_->type = wandType_.get();
        if (withWand)
            Character_AddItem(ch.get(), wand_.get(), 0, 0, 0, 0.0f, 0);
    }
    SpellItHolder(const SpellItHolder&) = delete;
    SpellItHolder& operator=(const SpellItHolder&) = delete;

    // The use links offer the pile this frame, as its part's use reach does.
    void Offer(GizmoSpellIt* g)
    {
        ch->typeBlock.useLink.requestedObject = static_cast<GizmoBase*>(g);
        ch->typeBlock.useLink.requestedInfo = kSpellItUseType;
    }
    CharacterInstance* get() const { return ch.get(); }
    CharacterInstance* operator->() const { return ch.get(); }

    const std::unique_ptr<CharacterInstance> ch = std::make_unique<CharacterInstance>();

private:
    const std::unique_ptr<ItemType> wandType_ = std::make_unique<ItemType>();
    const std::unique_ptr<GizItem> wand_ = std::make_unique<GizItem>();
};

} // namespace gizmo_test
