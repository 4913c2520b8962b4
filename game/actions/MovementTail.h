#pragma once

// The action-side updates that follow a character's movement step.

#include <cstdint>

struct CharacterInstance;

// The per-character action update after the move.
void CharAction_UpdateCharacter(CharacterInstance* character);
