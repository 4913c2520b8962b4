#pragma once

// Characters carried by a mover: their matrix blends onto the mover's.

struct CharacterInstance;

// The time a carried character takes to settle onto its mover.
constexpr float kCarryBlendTime = 0.5f;

void Character_BlendToTarget(CharacterInstance* character);
// out = a blended towards b by t (0..1): rotations slerped, translations lerped.
void Matrix_SlerpBlend(const float* a, const float* b, float t, float* out);
