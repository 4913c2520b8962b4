#pragma once

// Choosing the character a shot, throw or homing attack aims at: the nearest
// candidate in a box, a distance window and an aiming cone.

#include "game/items/ItemHookTable.h"

#include <cstdint>

struct CharacterInstance;
class GizItem;
struct ItemType;
struct ItemSlot;

// A bolt type's cone: squared near and far distances, three half-angles and
// its flags (flatten the direction; require +4565 bit 5).
struct AimCone {
    float nearSquared = 6.25f;
    float farSquared = 100.0f;
    uint16_t closeAngle = 0;
    uint16_t middleAngle = 8192;
    uint16_t farAngle = 5461;
    bool flatten = false;
    bool requiresMarked = false;
};

// The aim along a direction (forward +z without one), flattened to the
// horizontal plane when the cone says so.
void AimCone_AimDirection(const AimCone& cone, const float* direction, float out[3]);
// Whether a candidate at offset from the origin (d2 its squared distance)
// lies inside the cone: the band's angle by distance (the close band only when
// aiming), around the aim or, without aim, the horizontal way to the candidate.
bool AimCone_Admits(const AimCone& cone, const float offset[3], float d2, const float aim[3], bool useAim);

extern int32_t gAimingDisabled;
extern int32_t gAimPartnerFallback;

CharacterInstance* Character_FindAimTarget(CharacterInstance* shooter, const float* origin, const float* direction,
                                           float boxHalfSize, float maxSquared, uint32_t sideMask,
                                           int32_t useDirection, int32_t visibleOnly, int32_t boltType,
                                           float minSquared, CharacterInstance* only, int32_t ignoreSides,
                                           uint16_t closeAngle);
// The same names the other callers use.
CharacterInstance* Character_FindTarget(CharacterInstance* shooter, const float* origin, const float* direction,
                                        float boxHalfSize, float maxSquared, uint32_t sideMask, int32_t useDirection,
                                        int32_t visibleOnly, int32_t boltType, float minSquared,
                                        CharacterInstance* only, int32_t ignoreSides, uint16_t closeAngle);
CharacterInstance* Character_FindTargetInCone(CharacterInstance* shooter, const float* origin,
                                              const float* direction, float boxHalfSize, float maxSquared,
                                              uint32_t sideMask, int32_t useDirection, int32_t visibleOnly,
                                              int32_t boltType, float minSquared, CharacterInstance* only,
                                              int32_t ignoreSides, uint16_t closeAngle);

// The four flicker values of carried lights and the held-item counter.
struct FlickerPair {
    float target = 0.0f;
    float current = 0.0f;
};
extern FlickerPair gFlickerValues[4];
void FlickerValues_Update(float step);
extern uint16_t gHeldItemCountWord; // the count in the upper byte
void HeldItemCount_Reset();
void HeldItemCount_Add();

// A carried (or flying) item's per-frame effects, slot 3: its own sound at the
// sound position; counted types only count; a proximity type fires its
// trigger word for a character within its radius; a glowing type held in a
// hand gives a flickering point light there.
void ItemHook_CarriedEffects(CharacterInstance* holder, ItemSlot* entry, GizItem* gizmo, const ItemType* type,
                             const float* soundPosition, float time, int32_t serial);
// The light's colour word (red low, alpha 255) from flicker pair serial % 4.
uint32_t ItemHook_FlickerColour(int32_t serial);
// A lying item sunk below a builder level's flood surface is destroyed (slot 8)
// or sent home: 1 when handled, else 0.
int32_t ItemHook_CheckFlooded(GizItem* item);
// An item's end: an explosive or lit one explodes (slot 9) first, then it goes
// home. 1 when done, 0 without an item.
int32_t ItemHook_Destroy(GizItem* item);
// The explosion of an item (or of a type alone, item null) at a position.
void ItemHook_Explode(GizItem* item, const ItemType* type, const float* position, CharacterInstance* owner);
