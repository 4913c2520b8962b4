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
// The sample of the current level's light set at a point for the character.
void CharacterLighting_SampleLevel(const float* position, CharacterInstance* character);
