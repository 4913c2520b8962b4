#pragma once

// A character's ceiling hang and ledge grab: whether a surface can be hung from,
// the hang and ledge updates, and the hang's twist.

#include <cstdint>

struct CharacterInstance;

int32_t Character_CanHangOnSurface(const CharacterInstance* character, int32_t surface);
void Character_UpdateHang(CharacterInstance* character);
void Character_UpdateLedgeTerrain(CharacterInstance* character);
// While hanging from a magnet surface on a usable object, the body turns to the action's angle.
void Character_HangTwist(CharacterInstance* character);
