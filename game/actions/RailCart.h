#pragma once

// The rail-cart type's animation routine: the lean animations from the rail's
// sideways value with the wheel squeal as one starts, a tilt of the body for
// carts without them, and the fall time; and the movement step's first hook.

#include <cstdint>

struct CharacterInstance;

// The rail-cart animations and the lean beyond which the cart leans.
constexpr int16_t kAnimRailsIdle = 576;
constexpr int16_t kAnimRailsLeft = 577;
constexpr int16_t kAnimRailsRight = 578;
constexpr float kRailLeanThreshold = 0.05f;
constexpr float kRailTiltPerLean = 5461.0f; // 30 degrees per unit of lean

// The squeal's player; null: the game's sound player.
extern void (*gRailCartSqueal)(const char* name, const float* position);

void CharType_RailCartHook(CharacterInstance* character);
// Asked first by the movement step and the action update; this game never takes the frame there.
int32_t Character_LocomoteHook(CharacterInstance* character);
