#pragma once

// Each character's hazard word, which the world's kill-zone check writes.

#include <cstdint>

struct CharacterInstance;

// One hazard word per character of the pool, by its pool index.
extern uint32_t gHazardFlags[256];

// The character's hazard word (bit 5: hit by a kill zone this frame).
uint32_t Character_HazardFlags(const CharacterInstance* character);
