#pragma once

// The pose pass: once per frame after the characters moved, each skeleton is
// evaluated into its locator matrices and the characters linked to it (the
// one it controls, a special move's victim, a carried character) are posed
// on its locators.

#include <cstdint>

struct CharacterInstance;

void Characters_PosePass();
// The pass for one character (drawn outside the pass).
void Character_PoseOne(CharacterInstance* character);
void Character_PlaceRider(CharacterInstance* character);
// Also known as Character_PlaceRider.
void Character_PlaceRiderForDraw(CharacterInstance* character);
// Poses the character at the world matrix into its locator matrices.
void Character_EvaluatePose(CharacterInstance* character, const float* world, float (*locators)[16],
                            uint32_t layerMask);
