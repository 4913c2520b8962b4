#pragma once

// How the game decorates items: a held light item lights its wand tip, an
// item lying on the ground glows with a slowly turning halo, and an unused
// magic item sparkles.

#include <cstdint>

class GizItem;
struct CharacterInstance;
struct ItemSlot;
struct ItemType;

// What the decoration needs of the effects, the renderer and the players. Empty entries
// answer no and do nothing.
struct ItemGlowServices {
    void (*moveToWandTip)(int32_t effect, CharacterInstance* character) = nullptr;
    // The halo: the glow object of the permanent resources (-1 none), drawing it with a
    // matrix that turns it with the current view's camera.
    int32_t glowObject = -1;
    void (*drawHalo)(int32_t object, const float matrix[16]) = nullptr;
    // The light: the dynamic light and the wand-light effect.
    void (*addLight)(const float point[3], float radius, uint32_t colour) = nullptr;
    int32_t (*startOrMoveEffect)(int32_t effect, int32_t handle, const float matrix[16], const float offset[3]) =
        nullptr;
    int32_t wandLightEffect = -1;
    int32_t flickerState = 1; // the light flicker generator
};
extern ItemGlowServices gItemGlow;

// Per-frame decoration of a carried (slot) or lying item; a negative seed is derived from the
// identities of the item, the character and the matrix.
void Item_DrawGlow(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type,
                   const float* matrix, int32_t seed);
// Starts or updates a held or placed item's light; without the update flag only marks an item
// whose owner a player uses.
void Item_StepLight(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type, float power,
                    int32_t seed, int32_t update);
// The dynamic light's colour for the seed's flicker step.
uint32_t ItemLight_Colour(int32_t seed);
