#pragma once

// The balloon a character floats on: the Ballooning action's start, the speed
// scripts set, the pop that ends it, and
// letting go of it.

#include <cstdint>

struct CharacterInstance;

constexpr float kBalloonNoSpeed = 1.0e9f;


// The Ballooning action's state: the balloon locator (255 none) in its first
// byte and the balloon's part variant (-1 none) in its scratch word.
void Character_StartBallooning(CharacterInstance* character, int32_t mode);
void Character_SetBalloonSpeed(CharacterInstance* character, float speed);
void Character_PopBalloon(CharacterInstance* character);

// A character in its balloon action drops the balloon: the game's balloon
// end when installed, else the pop. Nothing otherwise.
void Character_LetGoOfBalloon(CharacterInstance* character);
