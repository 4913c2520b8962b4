#pragma once

// A character's lighting made current, tinted, for its model's draw, and the
// height test that slows its blend.

#include <cstdint>

struct CharacterInstance;

// 1 when the character is more than 0.75 above its last ground contact and its
// type's flag word has bit 14.
int32_t Character_IsHighAboveGround(float height, float lastGroundHeight, uint32_t typeFlags);

// Makes the character's lighting current for its model's draw: unlit, its
// target as it is, or its current lighting tinted.
void Character_ApplyLighting(CharacterInstance* character);
// The same under the name the item draw uses: the character's draw tint with
// the game-wide tint scales, which go back to 1.0.
inline void Character_UpdateTint(CharacterInstance* character) { Character_ApplyLighting(character); }
