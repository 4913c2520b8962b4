#pragma once

// The per-frame animation update of a character and the idle selector that
// plays the type's idle and, after a timed number of cycles, a variation.

#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;

// The game's time scale of a punch (bit 7 of the punch flags byte).
extern float gPunchTimeScale;

void Character_UpdateAnimation(CharacterInstance* character);
void Character_UpdateIdle(CharacterInstance* character);
void Character_SetIdle(CharacterInstance* character, int32_t mode, int32_t animation);
// Puts the controller on the animation at once (-1 none), from a random frame when asked.
void Character_SetAnimNow(CharacterInstance* character, int32_t animation, int32_t randomStart);
// Also known as Character_SetIdleAnim.
void Character_SetIdleAnim(CharacterInstance* character, int32_t mode, int32_t animation);
void Character_PickIdleVariation(CharacterInstance* character, int32_t base);
// Fills out (room for kAnimNone ids) and returns the count.
int32_t Character_CollectIdleVariations(int16_t* out, int32_t base, int32_t weaponBase,
                                        const struct CharRecord* record, int32_t extra);
// The "build" restart for a random value: k, and the frame when it lies before
// the exit frame; false (nothing set) for an animation too short to restart.
bool Character_BuildRestartFrame(float seconds, float fps, float exitFrame, uint32_t random, float* frame,
                                 uint32_t* k);
