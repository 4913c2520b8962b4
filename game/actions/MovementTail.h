#pragma once

// The action-side updates that follow a character's movement step.

#include <cstdint>

struct CharacterInstance;

// Pushes the character away along a direction (a damaging surface's blow).
void Character_KnockBack(CharacterInstance* character, const float* direction, float horizontal, float vertical,
                         float time, int32_t flags);
// The update of a puppet that nobody controls.
void Character_UpdateRunAway(CharacterInstance* character);
// The per-character action update after the move.
void CharAction_UpdateCharacter(CharacterInstance* character);
