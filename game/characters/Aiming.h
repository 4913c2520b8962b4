#pragma once

// Aiming: the start of an aim, the aim point the stick moves, and the pad's
// action step while aiming.

#include <cstdint>

struct CharacterInstance;

void Character_BeginAiming(CharacterInstance* character, uint16_t yawHint);
// The cursor moved by the pad's stick (its speed eased in over the first quarter second).
void Character_MoveAimPoint(CharacterInstance* character, float* cursor, float* velocity);
int32_t Character_PadActionStep(CharacterInstance* character, float* cursor, float* velocity);
