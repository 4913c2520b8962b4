#pragma once

// The level's real item gizmos over its own scene objects, with the game's item hooks: item types
// loaded from a type text and items placed from them, for the code that makes new items from a
// level's placed ones.

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemsInstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

inline constexpr GizmoTypeTableRow kLevelItemGizmoTypes[] = {{GizItem_Register, "GizItems"}, {nullptr, nullptr}};

// One placed item: its name, the index of its type in the type text, and the scene object it shows.
struct PlacedLevelItem {
    const char* name;
    int32_t type;
    const char* object;
};

template <class Base>
class LevelItemGizmosOn : public gizmo_test::GizmoFixtureOn<Base> {
protected:
    using Fixture = gizmo_test::GizmoFixtureOn<Base>;

    const GizmoTypeTableRow* Types() const override { return kLevelItemGizmoTypes; }
    void SetUp() override
    {
        keptItemType_ = gGizItemType;
        Fixture::SetUp();
        this->Keep(gItemUseServices);
        specials_.emplace(this->world);
    }
    // Loads the level's item types from their text and places the items, each over a scene object of
    // its own.
    void PlaceItems(const char* typeText, std::initializer_list<PlacedLevelItem> placed)
    {
        for (const PlacedLevelItem& p : placed)
            specials_->Add(p.object);
        ItemTypes_RemoveAll();
        uint8_t* at = region_;
        uint8_t* end = region_ + sizeof region_;
        types_ = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(typeText), std::strlen(typeText), &at, &end);
        ASSERT_NE(types_, nullptr);
        ItemTypes_AddContainer(nullptr, types_);
        ItemTypes_ResolveAll(nullptr, 0);
        for (const PlacedLevelItem& p : placed) {
            auto* item = static_cast<GizItem*>(GizmoManager::CreateGizmo(Items(), &this->world, nullptr, 0, 0));
            std::strcpy(item->name, p.name);
            item->type = &types_->records[p.type];
        }
    }
    void TearDown() override
    {
        Fixture::TearDown();
        specials_.reset(); // after the items that show them
        ItemTypes_RemoveAll();
        gGizItemType = keptItemType_;
    }
    GizmoManager* Items() { return GizmoSys_GetManager(this->sys, gGizItemType); }
    std::vector<GizItem*> OfType(const ItemType* type)
    {
        std::vector<GizItem*> out;
        for (GizmoBase* g = Items()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (auto* item = static_cast<GizItem*>(g); item->type == type)
                out.push_back(item);
        return out;
    }

    ItemTypeTable* types_ = nullptr;

private:
    alignas(16) uint8_t region_[1 << 14] = {};
    int32_t keptItemType_ = -1;
    std::optional<gizmo_test::LevelSpecials> specials_;
};
