#pragma once

// Which kind of vehicle a character is, as its list entry and its
// definition's vehicle flags tell.

#include <cstdint>

struct CharacterInstance;

// A character whose list entry is a vehicle's.
uint32_t Character_IsVehicle(const CharacterInstance* character);
// Bit 14 of the character definition's vehicle flag word.
uint32_t Character_TestVehicleDefFlag14(const CharacterInstance* character);
// An active vehicle body whose definition is neither a water vehicle (bit 12)
// nor a flying one (bit 14).
uint32_t Character_IsPlainVehicle(const CharacterInstance* character);
