#pragma once

// How far a character's current action animation has run: its stop frame
// and its breakout frame.

#include <cstdint>

struct CharacterInstance;

// Whether the character's current action animation has reached its "Stop
// Frame" (0 when it has none); the frame goes to out when given.
int32_t Character_GetStopState(CharacterInstance* character, float* outFrame);
// 1 without a breakout frame, 2 once the animation reached it, else 0.
int32_t Character_GetBreakoutState(CharacterInstance* character, float* outFrame);
