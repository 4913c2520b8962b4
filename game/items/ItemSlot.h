#pragma once

// A character's item area: four slots, their free and used lists, and the
// ability masks of what the character carries and holds.

#include <cstdint>

class GizItem;
struct ItemLocator;

enum ItemSlotState : uint8_t {
    kSlotStowed = 0,
    kSlotPuttingAway = 1,
    kSlotTakingOut = 2,
    kSlotHeld = 3,
    kSlotAway = 4,
};
constexpr uint8_t kSlotFilled = 0x01;
constexpr uint8_t kSlotAwayMarker = 0x02;
constexpr uint8_t kSlotTakenOutThisFrame = 0x04;
constexpr uint8_t kSlotHidden = 0x08;
constexpr uint8_t kSlotBlendMask = 0xC0;
constexpr uint8_t kSlotBlendSlow = 0x40;
constexpr uint8_t kSlotBlendFast = 0x80;
constexpr uint8_t kSlotEffectsPlaced = 0x01;
constexpr uint8_t kSlotPreferred = 0x02;

struct ItemSlot {
    ItemSlot* next = nullptr;
    ItemSlot* previous = nullptr;
    GizItem* item = nullptr;
    const ItemLocator* place = nullptr;
    float holdTimer = 0.0f;
    float scale = 0.0f;
    int32_t effects[2] = {-1, -1};
    uint8_t state = kSlotStowed;
    uint8_t flags = 0;
    uint8_t flags2 = 0;
};

struct ItemSlotList {
    ItemSlot* first = nullptr;
    ItemSlot* last = nullptr;
};

constexpr int32_t kItemSlots = 4;

struct CharItemArea {
    ItemSlot slots[kItemSlots];
    ItemSlotList freeList;
    ItemSlotList itemList;
    ItemSlot* current = nullptr;
    ItemSlot* puttingAway = nullptr;
    float muzzle[3] = {};
    uint64_t carriedAbilities = 0;
    uint64_t carriedBehaviour = 0;
    uint64_t heldAbilities = 0;
    uint64_t heldBehaviour = 0;
    uint16_t carriedPlugMask = 0;
    uint16_t throwablePlugMask = 0;
    // Set exactly when a held item is a gun, combo, sword or spear.
    uint8_t weaponHolding = 0;
};
