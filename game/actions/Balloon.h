#pragma once

// Letting go of the balloon a character floats on.

struct CharacterInstance;

// A character in its balloon action drops the balloon: the game's balloon
// end when installed, else the action simply ends. Nothing otherwise.
void Character_LetGoOfBalloon(CharacterInstance* character);
