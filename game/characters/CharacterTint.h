#pragma once

// A character's lighting made current, tinted, for its model's draw, the
// height test that slows its blend, and the hit flash a blow starts.

#include <cstdint>

struct CharacterInstance;

// 1 when the character is more than 0.75 above its last ground contact and its
// type's flag word has bit 14.
int32_t Character_IsHighAboveGround(float height, float lastGroundHeight, uint32_t typeFlags);

// Makes the character's lighting current for its model's draw: unlit, its
// target as it is, or its current lighting tinted.
void Character_ApplyLighting(CharacterInstance* character);
// After the model's draw: a tint (a hit flash, a blink) is the character's
// own, so what is drawn next gets its lighting back untinted.
void Character_EndTint(const CharacterInstance* character);
// The same under the name the item draw uses: the character's draw tint with
// the game-wide tint scales, which go back to 1.0.
inline void Character_UpdateTint(CharacterInstance* character) { Character_ApplyLighting(character); }

// A blow that costs hit points flashes its victim: the tint's hit time starts
// at the length its red is scaled to and fades with it.
constexpr float kCharacterHitFlashTime = 0.4f;
void Character_StartHitFlash(CharacterInstance* character);
// Runs a hit flash down by dt, ending at 0; a hit pulse (below 0) is left alone.
void Character_StepHitFlash(CharacterInstance* character, float dt);
