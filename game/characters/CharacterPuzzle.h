#pragma once

// A character as the puzzles see it: the view is filled from the character's
// own fields before a puzzle call and what the call changed is taken back
// after it.

#include "game/gizmos/GizmoPuzzle.h"

struct CharacterInstance;
struct WorldInfo;

void Character_FillPuzzleUser(CharacterInstance* character, PuzzleUser* out);
void Character_TakePuzzleUser(CharacterInstance* character, const PuzzleUser& view);
// One frame of the offer, start and use of puzzles for the character.
void Character_UpdatePuzzleUseOf(WorldInfo* level, CharacterInstance* character);
