#pragma once

// The splash a character makes entering water or wading through it.

#include <cstdint>

struct CharacterInstance;

// The effect slots of the deep and shallow splash.
constexpr int32_t kEffectSlotSplashShallow = 105;
constexpr int32_t kEffectSlotSplashDeep = 106;
constexpr int32_t kEffectSlotSplashBig = 107;

// Deep when the water is at least two thirds of the character's height (or below its ground);
// with sound the character's pad rumbles and the deep or shallow sound of the side (0 right,
// 1 left) plays. The effect is an effect slot; -1 takes the deep or shallow splash. The effect sits on the water
// surface under the position. 1 when an effect was spawned, else 0.
int32_t Character_WaterSplash(CharacterInstance* character, const float* position, int32_t side, int32_t effect,
                              int32_t withSound);
// The water code's splash: at the character's centre, with sound.
void Character_WaterSplashAtCentre(CharacterInstance* character, int32_t side, int32_t effect);
// 1 when the water at the character counts as deep.
int32_t Character_WaterIsDeep(const CharacterInstance* character);
