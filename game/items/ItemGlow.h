#pragma once

// How the game decorates items: a held light item lights its wand tip, an
// item lying on the ground glows with a slowly turning halo, and an unused
// magic item sparkles.

#include <cstdint>

class GizItem;
struct CharacterInstance;
struct ItemSlot;
struct ItemType;

// The decoration's settings; -1 names no object or effect.
struct ItemGlowServices {
    // The halo: the glow object of the permanent resources (-1 none), drawn with a matrix that
    // turns it with the current view's camera.
    int32_t glowObject = -1;
    // The wand-light effect of a lit item's light.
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
// The pulse of a glowing item: whether it glows, and its period in seconds
// (item type 110 by its charge; a chargeable type by its charge state).
int32_t Item_GlowPeriod(int32_t itemType, float charge, int32_t chargeable, uint8_t byte200, int32_t chargeState,
                        float* period);
// The pulse value f at the game time for a period: (1 + sin(2 pi t / period)) / 2.
float Item_GlowPulse(float gameTime, float period);
