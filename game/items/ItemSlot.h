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
    // The light of a carried light item: its effect (-1 none) and power, the light word
    // (kSlotLight...) and the animation record it drives (null none).
    int32_t lightEffect = -1;
    float effectPower = 0.0f;
    uint32_t lightFlags = 0;
    void* lightAnimation = nullptr;
};
constexpr uint32_t kSlotLightLit = 1u << 8;
constexpr uint32_t kSlotLightPaused = (1u << 11) | (1u << 13);
constexpr uint32_t kSlotLightOn = 1u << 13;
constexpr uint32_t kSlotLightEffectActive = 1u << 16;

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
    // One bit per type id below 64: a copy of a default item of it was thrown this frame.
    uint64_t thrownTypes = 0;
    uint8_t inputFlags = 0;        // attack latch 0x2, use latch 0x4, item-action latch 0x8, pass 0x1
    float weaponPickupTimer = 0.0f; // seconds since a weapon was picked up, counting down
    GizItem* pickupCandidate = nullptr;
    // The throw target: a character, destroyable or plug, and its word
    // (kind bits 0-3, blocked 0x10, far 0x20).
    void* throwTarget = nullptr;
    uint8_t throwWord = 1;
    uint8_t dropFlags = 0; // on hit 1, on stun 2, on death 4, losing the hit immunity 8
    uint8_t weaponClass = 0;   // 0..4
    uint8_t behaviourByte = 0; // bit 2 always, 0-1 class 0, 3 class 3 with a sword
    uint8_t weaponBytes[2] = {};
};
constexpr uint8_t kItemDropOnHit = 1, kItemDropOnStun = 2, kItemDropOnDeath = 4, kItemDropLosesImmunity = 8;
constexpr uint8_t kItemInputPass = 0x01;
constexpr uint8_t kItemInputAttackLatch = 0x02;
constexpr uint8_t kItemInputUseLatch = 0x04;
constexpr uint8_t kItemInputActionLatch = 0x08;
