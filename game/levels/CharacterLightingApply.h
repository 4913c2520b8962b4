#pragma once

// The character lighting on the game's characters: the frame's target from
// the lights at a character's place, and its lighting made current, tinted,
// for its model's draw.

#include "game/characters/CharacterPool.h"
#include "game/levels/CharacterLighting.h"

#include <cstdint>

struct CharacterInstance;
struct RTLBlock;

// A character's lighting switches and tint timers, set by the game code that
// lights, hits or highlights it; one per slot of the character pool, cleared
// at every level start.
struct CharacterLightSwitches {
    uint8_t realTimeLights = 0; // the target from the level's real-time lights
    uint8_t fixedLighting = 0;  // drawn with its target lighting, untinted
    uint8_t unlit = 0;          // drawn without light
    uint8_t blue = 0;           // the blue multiplier is 2.0
    uint8_t pulseMode = 0;      // the hit pulse needs mode 1 and a count above 1
    uint8_t pulseCount = 0;
    float redFlashTime = 0.0f;  // red flash amount time / 4.5 while positive
    float hitTime = 0.0f;       // above 0 a hit flash, below -0.5 a hit pulse
    float blinkTime = 0.0f;     // above 0 the character blinks
    float glowStrength = 0.0f;  // above 0 a brightness pulse of this strength
};
extern CharacterLightSwitches gCharacterLightSwitches[kCharacterPoolSize];
// The character's switches; null for a record outside the pool.
CharacterLightSwitches* CharacterLighting_Switches(const CharacterInstance* character);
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
// The characters' sampling and draw take these (a hook already set stays).
void CharacterLighting_Install();
