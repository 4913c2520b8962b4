#pragma once

// The per-frame animation update of a character and the idle selector that
// plays the type's idle and, after a timed number of cycles, a variation.

#include <cstdint>

struct CharacterInstance;

// Animation ids of the game's animation-name table the selector names.
constexpr int16_t kAnimIdle = 1;
constexpr int16_t kAnimWeaponIdle = 26;
constexpr int16_t kAnimBuild = 99;
constexpr int16_t kAnimThrowWait = 157;
constexpr int16_t kAnimRide33 = 354;
constexpr int16_t kAnimGrappleWait = 439;
constexpr int16_t kAnimTightropeWait = 444;
constexpr int32_t kAnimNone = 878;

void Character_UpdateAnimation(CharacterInstance* character);
void Character_UpdateIdle(CharacterInstance* character);
void Character_SetIdle(CharacterInstance* character, int32_t mode, int32_t animation);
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
