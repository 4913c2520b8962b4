#pragma once

// The switch from building to test play: the test characters, the restart
// from a character's position or the level's start points, and what the
// players still had in hand; and the flashing prompt of the held switch.

#include "game/builder/BuilderScreens.h"

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// The characters the players become in test play (-1 none): the builder's one
// pair of player characters, which build mode's entry sets to the builder's
// character and the level upkeep puts the players into.
inline int16_t (&gBuilderTestCharacters)[2] = gBuilderCharacters;

// The piece the player carried when the test began: put back, or lost when it never stood in the level.
// (Declared with the pages: Builder_CancelHeldPiece, Builder_StartTestPlay, Builder_ShowHoldPrompt.)

// The carried gizmo's race kind: 1 start, 2 checkpoint, 3 finish, 4 the
// output socket of a finish, 0 none.
int32_t Builder_CarriedRaceKind(BuilderEditor* builder, WorldInfo* world, int32_t playerSlot);
