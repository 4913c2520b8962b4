#pragma once

// What a sock does to the character in it: the push along its heading and
// whether the character faces that way.

#include <cstdint>

struct CamPlayer;

// Pushes the velocity along the sock's heading by value (10 for 0) times the
// players' average speed and the character's speed modifier; returns the push,
// 0 outside a sock.
float Character_ApplySockSpeed(const CamPlayer& character, float value, float* velocity);
// 1 when the character faces within a quarter turn of the sock's heading,
// inverted early in the run and blend actions; 0 outside a sock.
int32_t Character_FacesSockHeading(const CamPlayer& character);
