#pragma once

// The character frame's signal step over the game's character record.

#include "game/gizmos/GizmoSignal.h"

struct CharacterInstance;
struct WorldInfo;

// The game's answers to the signal's character questions, over the record the
// view's owner is.
SignalCharacterHooks SignalCharacter_DefaultHooks();
// Fills the character's signal view from its record, runs the signal search
// and the "Signal" action, walks it towards the beam while in the action, and
// writes back.
void Character_SignalStep(WorldInfo* level, CharacterInstance* character, float frameTime);
// Drops the character's kept view.
void Character_ForgetSignalView(const CharacterInstance* character);
