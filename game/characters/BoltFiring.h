#pragma once

// Characters firing bolts: the muzzle, the aim yaw, the bolt type a character
// shoots and the volley from its gun locators.

#include <cstdint>

struct BoltType;
struct CharacterInstance;

// Firing: gun mode 1 skips gun 1, 2 skips gun 0. Returns the bolts fired.
int32_t Character_ShootBolts(CharacterInstance* character, int32_t typeId, int32_t gunMode);
void Character_GetMuzzlePosition(CharacterInstance* character, float* out);
uint16_t Character_GetAimYaw(CharacterInstance* character, float* direction, const BoltType* type);
int32_t Character_GetBoltType(CharacterInstance* character);
float Character_RandomSpread(const CharacterInstance* character);
