#pragma once

// A character created or changed into another type: its target list from
// the level's pool and its spell wheel.

#include <cstdint>

struct CharacterInstance;

// The spell-wheel entries of the game data (their number) and the spell wheel's set-up for
// the player (the shop's).
struct CreatedSpellServices {
    int32_t (*wheelEntries)(const CharacterInstance* character) = nullptr;
    void (*setUpWheel)(CharacterInstance* character) = nullptr;
};
extern CreatedSpellServices gCreatedSpells;

// A player (slot below 8) with at least two spell-wheel entries takes its slot's list of the
// pool, emptied and limited to that many entries; any other keeps none. With a spell-wheel
// state a player without attribute W gets its wheel set up.
void Character_OnCreatedSpells(CharacterInstance* character);
