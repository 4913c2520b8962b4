#pragma once

// A caster turning to its target and the player's camera easing round a cast.

#include <cstdint>

struct CharacterInstance;
// The 16-bit yaw from a point to a point (0x8000 straight behind on the z axis).
uint16_t Magic_YawTo(const float* from, const float* to);
// A player's camera eases over the time when a spell or a cast starts or ends.
void Magic_EaseCamera(CharacterInstance* character, float time);
