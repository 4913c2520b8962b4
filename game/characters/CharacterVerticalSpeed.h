#pragma once

// A character's vertical speed each frame (gravity, the pull towards a lift
// height, the hover jump), the movement lock that stops it, and the end of a
// character's move.

#include <cstdint>

struct CharacterInstance;

// Whether the character's movement is locked (its lock bit): no vertical speed is applied.
bool Character_IsMovementLocked(const CharacterInstance* character);
constexpr uint32_t kCharMovementLocked = 0x1000u; // of flags4536

// A height added to the next ground lift's target, for one call only (reset when read).
extern float gLiftHeightOffset;

// Gravity, the pull towards a lift height and the hover; presetGravity and
// targetHeight may be null.
void Character_UpdateVerticalSpeed(CharacterInstance* character, const float* presetGravity, float liftHeight,
                                   float blendRate, const float* targetHeight);

// The end of a character's move, run once after it is placed.
void Character_EndMovementUpdate(CharacterInstance* character);
