#pragma once

// Character settings the scripts switch: gravity (bit 0x40 of behaviour
// flags word 2 keeps it off), the vehicle damage stages, and the release of
// what a record holds from the scripts when the record is taken again.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kBehaviour2GravityOff = 0x40;

// On clears the gravity-off bit; off sets it and stops the vertical motion.
void Character_SetGravity(CharacterInstance* character, int32_t on);

// Marks the damage stage (0 the first) defined and gives it the vehicle's
// armour bit and its layers-on and layers-off masks; stages past the last
// record are ignored.
void Character_SetVehicleDamageStage(CharacterInstance* character, int32_t stage);

// Gives back the torpedo packet the record holds.
void Character_ReleaseScriptSettings(CharacterInstance* character);
