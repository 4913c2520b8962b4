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

struct KineMatrix;
// Moves the character with its vehicle.
void Vehicle_SyncCharacter(VehicleInstance* vi);
// 1 and the body's matrix when the character has a ready, drivable vehicle
// (made on first asking), else 0.
int32_t Vehicle_GetMatrixForCharacter(CharacterInstance* character, float* out16);
// Re-places the character's vehicle at the matrix.
void Vehicle_PlaceForCharacter(CharacterInstance* character, const KineMatrix& m);
// The turn about Y by a 16-bit yaw, at a position: how a character stands.
KineMatrix Vehicle_YawMatrix(uint16_t yaw, const float* position);
