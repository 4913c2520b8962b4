#pragma once

// The vehicles' stunts (BarrelRoll, Loop, and a Turn on request) and their hover height.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The extra height of a running Turn or Loop of a type with a stunt height.
float Vehicle_StuntHeight(const CharacterInstance* character);
// A running BarrelRoll or Loop counts down (a Loop pitches through a full circle); with no
// action and a stunt height, the stick starts a Loop, a BarrelRoll to one side or a Turn
// on the start request (Loop and Turn only when turns are allowed), or joins the other
// player's Loop along a two-way path section.
void Vehicle_StuntUpdate(CharacterInstance* character, int32_t request, int32_t held, GamePadState* pad,
                         int32_t allowTurn);
// The height a vehicle-type character hovers at; 2000000.0 for none.
float Vehicle_HoverHeight(const CharacterInstance* character);

// The stunts' other current player character: the second focus of the first and the
// first of the second (null for any other character).
CharacterInstance* Stunt_OtherPlayer(const CharacterInstance* character);
// The start of a BarrelRoll or Loop: a loop plays its game sound.
void Stunt_Started(CharacterInstance* character, int32_t action);
constexpr int32_t kStuntLoopSound = 195;
