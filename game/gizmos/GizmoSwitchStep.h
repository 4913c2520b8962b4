#pragma once

// The character frame's switch step over the game's character record.

#include "game/gizmos/GizmoSwitch.h"

struct CharacterInstance;
struct WorldInfo;

// Fills the character's switch view from its record, runs the switch offer,
// choice and pull, walks it onto the use point while pulling, and writes back.
void GizSwitch_CharacterStep(WorldInfo* level, CharacterInstance* character, bool usePressed, float frameTime);
// The character lets go of the switch it pulls (a switch not down is free again).
void GizSwitch_ReleaseCharacter(CharacterInstance* character);
