#pragma once

// Game-wide ids set at start-up from the game's tables; -1 while unset.

#include <cstdint>

// The character whose sound triggers play only its current misc sound.
extern int16_t gSoundVariantCharacter;
// The extra that switches that character to its second misc sound.
extern int32_t gSoundVariantExtra;
