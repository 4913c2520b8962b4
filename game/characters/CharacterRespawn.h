#pragma once

// Putting a character back at a start point in a clean state.

#include <cstdint>

struct CharacterInstance;

// With place set the character is moved to startPoint (null: its player's
// start point; when that is missing too the position stays) and its motion,
// facing and transient state are cleared; without it only the always-cleared
// state is reset. A null character does nothing.
void Character_Respawn(CharacterInstance* character, int32_t place, const float* startPoint, int32_t dropToGround);
