#pragma once

// The item system's table of game hooks: slots the game fills at start-up and
// the items call back through. An empty slot is skipped.

#include <cstdint>

class GizItem;
struct CharacterInstance;
struct ItemSlot;
struct ItemType;

constexpr int32_t kItemHookSlots = 16;
constexpr int32_t kItemHookCarriedEffects = 3;
constexpr int32_t kItemHookDrawNotice = 4;
constexpr int32_t kItemHookCheckFlooded = 6;
constexpr int32_t kItemHookDestroy = 8;
constexpr int32_t kItemHookExplode = 9;
extern void* gItemHookSlots[kItemHookSlots];

// Slot 3: (holder, held entry, item, type, sound position, time, item serial); any may be null.
using ItemHookCarriedEffectsFn = void (*)(CharacterInstance*, ItemSlot*, GizItem*, const ItemType*, const float*,
                                          float, int32_t);
// Slot 4: (holder, held entry, item, type, matrix, catch time, item serial); a thrown item drawn in flight.
using ItemHookDrawNoticeFn = void (*)(CharacterInstance*, ItemSlot*, GizItem*, const ItemType*, const float*,
                                      float, int32_t);
using ItemHookCheckFloodedFn = int32_t (*)(GizItem*);
using ItemHookDestroyFn = int32_t (*)(GizItem*);
using ItemHookExplodeFn = void (*)(GizItem*, const ItemType*, const float*, CharacterInstance*);

// A lying item offered to the flooded-item hook: 1 when the game dealt with
// it (it may be gone), 0 when it lies on.
int32_t ItemHooks_CheckFlooded(GizItem* item);
