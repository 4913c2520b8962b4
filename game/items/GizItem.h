#pragma once

// A carried item: a "GizItem" gizmo lying in a level, carried in a
// character's item slot, flying, or waiting to respawn.

#include "game/gizmos/GizmoBase.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemTypes.h"

#include <cstdint>

struct CharacterInstance;
class BlowUp;

// Status bits.
constexpr uint16_t kGizItemTemplate = 0x001;
constexpr uint16_t kGizItemOwnSpecial = 0x002;
constexpr uint16_t kGizItemGivenByScript = 0x004;
constexpr uint16_t kGizItemRunTime = 0x008;
constexpr uint16_t kGizItemLoaded = 0x010;
constexpr uint16_t kGizItemInPlug = 0x020;
constexpr uint16_t kGizItemBeingPickedUp = 0x100;
// Flag bits.
constexpr uint8_t kGizItemCarried = 0x01;
constexpr uint8_t kGizItemDefault = 0x02;
constexpr uint8_t kGizItemAvailable = 0x04;
constexpr uint8_t kGizItemRespawnPending = 0x08;
constexpr uint8_t kGizItemInMechanism = 0x10;
constexpr uint8_t kGizItemInCarry = 0x20;
constexpr uint8_t kGizItemThrown = 0x40;
// flags2 bits.
constexpr uint8_t kGizItemPickedUp = 0x01;
constexpr uint8_t kGizItemToCatcher = 0x02;

class GizItem : public GizmoBase {
public:
    // The type's plug bits with the item's own.
    static uint16_t GetItemFlags(const GizItem* item)
    {
        return item ? static_cast<uint16_t>(item->plugMask | (item->type ? item->type->plugMask : 0)) : 0;
    }
    static void SetHomePosition(GizItem* item, const float* v)
    {
        for (int i = 0; i < 3; ++i)
            item->home[i] = v[i];
    }

    KuboSpecial* special = nullptr;
    float home[3] = {};
    float current[3] = {};
    ItemType* type = nullptr;
    float radius = 0.0f;
    float centreHeight = 0.0f;
    float top = 0.0f;
    void* flight = nullptr;
    CharacterInstance* owner = nullptr;
    CharacterInstance* catcher = nullptr;
    GizmoBase* plug = nullptr;
    BlowUp* breakable = nullptr;
    float respawn = 0.0f;
    float lifetime = 0.0f;
    uint16_t plugMask = 0;
    uint16_t status = 0;
    uint8_t itemFlags = kGizItemRespawnPending;
    uint8_t flags2 = 0;
    uint8_t ammo = 0;
    GizItemPlacement placement;
};
