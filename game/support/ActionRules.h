#pragma once

// Short character rules the character modules ask the game about: the
// animation of a ridden character, the rescue from a fatal fall, the hit
// flash, and the permission hook that always allows.

#include <cstdint>

struct CharacterInstance;

// The ride types by role (-1 absent) and what the rules read of the animation
// controller and of the movement module.
struct ActionRuleServices {
    int16_t whiteKnight = -1;
    int16_t blackKnight = -1;
    int16_t broom = -1;
    int16_t mushroom = -1;
    int16_t snowball = -1;
    // Whether the character's animation controller has a frame on the channel.
    int32_t (*hasFrameOnChannel)(const CharacterInstance* character, int32_t channel) = nullptr;
    // The rescue from a fatal fall: reset the body, move to the point, play the animation.
    void (*resetBody)(CharacterInstance* character) = nullptr;
    void (*startMoveTo)(CharacterInstance* character, const float point[3], float speed, float factor) = nullptr;
    void (*setAnimation)(CharacterInstance* character, int32_t animation) = nullptr;
    int32_t recoveryAnimation = -1;
};
extern ActionRuleServices gActionRules;

void Ride_ChooseAnimation(int32_t* outAnimation, void* unused, CharacterInstance* character);
int32_t Character_DoomedRecovery(CharacterInstance* character);
void Character_StepFlashTimer(CharacterInstance* character);
int32_t Hook_AlwaysTrue();
