#pragma once

// Parts of a character sticking out of its body (a neck, a tail, a nose):
// spheres on locators that shove other characters aside and keep the
// character out of walls.

#include <cstdint>

struct CharacterInstance;

// Variants of the update the action update picks.
constexpr int32_t kAwkwardOrdinary = 0;
constexpr int32_t kAwkwardFloatingHead = 2;
constexpr int32_t kAwkwardSpecialMoveAttacker = 3;
constexpr int32_t kAwkwardPlayerLocator = 4;

// Once per frame, after the pose pass cached the locators.
void Character_UpdateAwkwardShapes(CharacterInstance* character, int32_t variant);
// The type's spheres the model has, in slot order, up to max; modes and radii may be null.
int32_t Character_GetAwkwardShapes(CharacterInstance* character, const float** positions, uint32_t* modes,
                                   float* radii, int32_t max);
