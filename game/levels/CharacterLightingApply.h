#pragma once

// The character lighting on the game's characters: the frame's target from
// the lights at a character's place, and its lighting made current, tinted,
// for its model's draw.

#include "game/levels/CharacterLighting.h"

#include <cstdint>

struct CharacterInstance;
struct RTLBlock;

// The character's switches (its lighting's own); null for no character.
CharacterLightSwitches* CharacterLighting_Switches(CharacterInstance* character);
// Clears the switches of every character of the pool.
void CharacterLighting_ClearSwitches();

// The frame's target of the character: the scene's lights at the position,
// or with its real-time lights switch the source's real-time lights there.
void CharacterLighting_SampleTarget(CharacterInstance* character, const float* position, const RTLBlock* source);
// The target sampled at its position, then the current lighting blended
// towards it.
void CharacterLighting_Update(CharacterInstance* character, const RTLBlock* source);
// Makes the character's lighting current for its model's draw: unlit, its
// target as it is, or its current lighting tinted.
void Character_ApplyLighting(CharacterInstance* character);
// The same under the name the item draw uses: the character's draw tint with
// the game-wide tint scales, which go back to 1.0.
inline void Character_UpdateTint(CharacterInstance* character) { Character_ApplyLighting(character); }
// The sample of the current level's light set at a point for the character.
void CharacterLighting_SampleLevel(const float* position, CharacterInstance* character);
