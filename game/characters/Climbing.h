#pragma once

// Climbing walls (the Climb action): grabbing a climbable wall, moving along
// it with the stick, letting go, climbing over the top and pushing off.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

int32_t Character_CanStartClimb(const CharacterInstance* character);
void Character_UpdateClimb(CharacterInstance* character);
uint32_t Climb_Move(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float amount, float rates[3]);

// While climbing a magnet surface on a usable object, the body turns to the action's angle.
void Character_ClimbTwist(CharacterInstance* character);

// The climbing animations, looked up by name; -1 while unknown.
struct ClimbAnimIds {
    int16_t idle = -1;
    int16_t up = -1;
    int16_t down = -1;
    int16_t left = -1;
    int16_t right = -1;
};
extern ClimbAnimIds gClimbAnims;

// Definition bits and neighbours climbing asks; empty entries give the
// neutral answer.
constexpr uint32_t kClimbForbidden = 0x1;
constexpr uint32_t kClimbRestricted = 0x2;
constexpr uint32_t kClimbAnything = 0x4;
constexpr uint32_t kClimbSpecial = 0x8;
// Action state bit: left the wall over the top.
constexpr uint32_t kClimbOverTop = 0x40000;

// The push-off speed and the game's mode.
struct ClimbServices {
    float pushOffSpeed = 1.0f;
    int32_t gameMode = 0; // 1: climbing is off
};
extern ClimbServices gClimbServices;
