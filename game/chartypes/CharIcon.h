#pragma once

// Character icons: an icon drawn by character id, and the per-slot icons of
// characters the HUD shows.

#include <cstdint>

struct CharacterInstance;

// Draws the icon of a character id in the given variant at a screen point.
void CharIcon_Draw(int32_t characterId, int32_t variant, float x, float y, float size, float alpha, int32_t moving);
// Draws the icon prepared in an icon slot.
void CharIcon_DrawSlot(int32_t slot, float x, float y, float size, float alpha);
// Prepares the character's icon in an icon slot.
void CharIcon_PrepareSlot(const CharacterInstance* character, int32_t slot);
// Whether a variant of a character's icon exists.
int32_t CharIcon_IsValid(int32_t characterId, int32_t variant);
