#pragma once

// The per-character action routines: once a frame, after the characters have
// moved, every live character runs the gameplay routines of its actions in a
// fixed order. Each routine tests the character's action itself, so the list
// calls them all.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

// The jump abilities the list hands the jump controller (0x80: never jumps).
uint32_t CharAction_JumpOptions(const CharacterInstance* character);
// One character's routines; the world is the one whose objects they use.
void CharAction_RunRoutines(WorldInfo* world, CharacterInstance* character);
// Every live character of the current world.
void CharActions_RunAllRoutines();
// Fills the action and animation ids the routines compare with, by name; run
// with the hook installation.
void CharActionRoutines_InstallIds();
// A level starts: the routines keep nothing between levels (their action ids are the start-up's).
void CharActionRoutines_Reset();

// A level starts: the routines reset and each player slot's bat swarm is set up.
void CharActions_LevelReset(WorldInfo* world);
