#pragma once

// Moving a character at the speed of its camera zone.

#include <cstdint>

struct CharacterInstance;

// Bit 0x10000000 of behaviour flags word 3: the character moves at its zone's speed.
constexpr uint32_t kBehaviour3UseZoneSpeed = 0x10000000;

// With on, the velocity becomes the zone's speed times the character's zone
// speed multiplier (its own speed when it does not use the zone's), straight
// ahead, turned by its pitch (when asked) and its yaw. Nothing when the zone
// speed is wanted and the character's zone has none.
void Character_SetZoneSpeed(CharacterInstance* character, int32_t on, int32_t usePitch);
