#pragma once

// Creating the live vehicle of a character from its setup.

#include <cstdint>

struct VehicleInstance;
struct VehicleManager;
struct CharacterInstance;

// 1 when the vehicle now has a working controller, else 0 (the instance is
// untouched or a placeholder).
int32_t Vehicle_Create(VehicleInstance* vi, VehicleManager* manager, CharacterInstance* character,
                       uint8_t placeholder);
