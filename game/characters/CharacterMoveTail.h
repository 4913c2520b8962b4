#pragma once

// The character-side updates that follow a character's movement step: a
// damaging surface's knock-back and a puppet's running away.

#include <cstdint>

struct CharacterInstance;

// Pushes the character away along a direction (a damaging surface's blow):
// it recoils from it with the vertical speed, the speed and the time given.
void Character_KnockBack(CharacterInstance* character, const float* direction, float verticalSpeed, float speed,
                         float time, int32_t flags);
// The update of a puppet that nobody controls.
void Character_UpdateRunAway(CharacterInstance* character);
