#pragma once

// The character frame's signal step over the game's character record.

#include "game/gizmos/GizmoSignal.h"

struct CharacterInstance;
struct WorldInfo;

// Fills the character's signal view from its record, runs the signal search
// and the "Signal" action, walks it towards the beam while in the action, and
// writes back.
void SignalCharacter_Step(WorldInfo* level, CharacterInstance* character, float frameTime);
// Drops the character's kept view.
void Character_ForgetSignalView(const CharacterInstance* character);
