#pragma once

// A character as the puzzles see it: the view is filled from the character's
// own fields before a puzzle call and what the call changed is taken back
// after it.

#include "game/gizmos/GizmoPuzzle.h"

struct CharacterInstance;
struct WorldInfo;

void Character_FillPuzzleUser(CharacterInstance* character, PuzzleUser* out);
void Character_TakePuzzleUser(CharacterInstance* character, const PuzzleUser& view);
// The "GizPuzzle" action's movement: toward the puzzle's stand point.
uint32_t Character_PuzzleActionMove(CharacterInstance* character, uint16_t controlYaw, struct GamePadState* pad,
                                    float stickAmount, float blendRates[3]);
// One frame of the offer, start and use of puzzles for the character.
void Character_UpdatePuzzleUseOf(WorldInfo* level, CharacterInstance* character);
