#pragma once

// A character's jump, fall and landing starts, the trampoline bounce and the
// air attack, the vehicle jump actions, and whether a character may jump.

#include <cstdint>

struct CharacterInstance;

void Character_StartModeAction(CharacterInstance* character, uint8_t mode, int32_t sound);
void Character_StartFall(CharacterInstance* character);
int32_t Character_StartLanding(CharacterInstance* character, int32_t animation);
int32_t Character_TryTrampolineJump(CharacterInstance* character, int32_t useGround);
void Character_StartAirAttack(CharacterInstance* character, float verticalSpeed, float height);
void Character_UpdateVehicleJump(CharacterInstance* character);

// 1 when the character's jump-block flag (the scripts' no-jump bit) is set.
int32_t Character_IsJumpBlocked(const CharacterInstance* character);
// Whether the techno the character operates lets it jump off (its flag byte has 0x8).
bool Character_TechnoAllowsJump(const CharacterInstance* character);
