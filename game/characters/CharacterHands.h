#pragma once

// Where a character holds things: its hand locator and that locator's
// world point.

#include <cstdint>

struct CharacterInstance;

// The holding hand: the type's second hand locator, else its first (-1 none).
int32_t Character_HandLocator(const CharacterInstance* character);
// A locator's world point from the cached locator matrices, else the eye
// point; false for no locator (below 0 or above 63, 255 included).
bool Character_LocatorOrEyePoint(CharacterInstance* character, int32_t locator, float* out);
// The holding hand's point; false without a hand locator.
bool Character_GetHandPoint(CharacterInstance* character, float* out);
