#pragma once

// A character at dig spots: the per-frame work step and the DigIt action's
// movement, over a work record kept per character while it is near or at work.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// One frame of the character's offer, start and strokes at dig spots.
void Character_DigStep(WorldInfo* level, CharacterInstance* character);
// The DigIt action's movement handler.
uint32_t DigAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                 float stickAmount, float blendRates[3]);
// The DigIt animation's rate for the character: its work record's dig speed, 1.0 without one.
float Character_GetDigRate(const CharacterInstance* character);
