#pragma once

// A character created or changed into another type: its target list from
// the level's pool and its spell wheel.

#include <cstdint>

struct CharacterInstance;

// A player (slot below 8) with at least two spell-wheel entries takes its slot's list of the
// pool, emptied and limited to that many entries; any other keeps none. With a spell-wheel
// state a player without attribute W gets its wheel set up.
void Character_OnCreatedSpells(CharacterInstance* character);
