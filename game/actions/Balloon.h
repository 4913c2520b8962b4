#pragma once

// The balloon a character floats on: the Ballooning action's start, the speed
// scripts set, the pop that releases the balloon as a flying part, and
// letting go of it.

#include <cstdint>

struct CharacterInstance;

// The three balloon variants of the level's part table.
constexpr int32_t kBalloonPartFirst = 258;
constexpr int32_t kBalloonPartLast = 260;
constexpr float kBalloonNoSpeed = 1.0e9f;

struct BalloonServices {
    // Whether an entry of the level's part table is valid.
    int32_t (*partValid)(int32_t index) = nullptr;
    // The model's locator id for "right_backpack" through the definition's map (-1 none).
    int32_t (*balloonLocator)(const CharacterInstance* c) = nullptr;
    // The locator's world matrix (false when the model lacks it).
    bool (*locatorMatrix)(CharacterInstance* c, int32_t locator, float* out16) = nullptr;
    // The released balloon: orientation, start velocity, spin phase and spin speed (16-bit units).
    void (*createPart)(CharacterInstance* owner, int32_t variant, const float* matrix16, const float* velocity,
                       uint16_t spinPhase, int32_t spinSpeed) = nullptr;
    float (*levelClock)() = nullptr;
};
extern BalloonServices gBalloonServices;
// Puts the level clock into the services still empty.
void BalloonServices_Install();

// The Ballooning action's state: the balloon locator (255 none) in its first
// byte and the balloon's part variant (-1 none) in its scratch word.
void Character_StartBallooning(CharacterInstance* character, int32_t mode);
void Character_SetBalloonSpeed(CharacterInstance* character, float speed);
void Character_PopBalloon(CharacterInstance* character);

// A character in its balloon action drops the balloon: the game's balloon
// end when installed, else the pop. Nothing otherwise.
void Character_LetGoOfBalloon(CharacterInstance* character);
