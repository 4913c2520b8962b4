#pragma once

// Magic effects that spells put on characters: the reaction to a spell bolt's
// hit, installed as the character-hit callback of the game's spell bolt types.

struct Bolt;
struct CharacterInstance;

void Character_OnSpellHit(CharacterInstance* character, Bolt* bolt);
