#pragma once

// A real character at the cauldrons: its use links (where the cauldron is
// offered) and its item slots, carrying ingredient items of the given item
// type ids, so the mixer's character side answers from the real routines.

#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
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

// Ingredient item types of the given names and ids in the level's item type
// table, as a level load files them, with the level the current one (a
// cauldron looks its recipe's names up there); items of them by name. The
// level's table and the current level come back when it goes.
class IngredientTypes {
public:
    IngredientTypes(WorldInfo& level, std::initializer_list<std::pair<const char*, int32_t>> types)
        : level_(level), keptWorld_(gCurrentWorld)
    {
        records_.resize(types.size());
        size_t i = 0;
        for (const auto& [name, id] : types) {
            std::strncpy(records_[i].name, name, sizeof records_[i].name - 1);
            records_[i].typeId = static_cast<uint8_t>(id);
            records_[i].abilities = kIngredientAbility;
            ++i;
        }
        table_.records = records_.data();
        table_.count = static_cast<int32_t>(records_.size());
        ItemTypes_AddContainer(&level, &table_);
        gCurrentWorld = &level;
    }
    ~IngredientTypes()
    {
        ItemTypes_RemoveLevel(&level_);
        gCurrentWorld = keptWorld_;
    }
    IngredientTypes(const IngredientTypes&) = delete;
    IngredientTypes& operator=(const IngredientTypes&) = delete;

    // A loose item of the named type; null for a name not in the table.
    GizItem* Item(const char* name)
    {
        ItemType* type = ItemType_FindByName(&level_, name);
        if (!type)
            return nullptr;
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = type;
        return items_.back().get();
    }

private:
    WorldInfo& level_;
    WorldInfo* const keptWorld_;
    std::vector<ItemType> records_;
    ItemTypeTable table_;
    std::vector<std::unique_ptr<GizItem>> items_;
};

} // namespace gizmo_test
