#pragma once

// The per-frame control step: a character's pad or AI target becomes a
// movement request in its pad record, which the fitting action update turns
// into velocity.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The dead zone of the stick, squared, in raw units.
constexpr float kStickDeadZoneSquared = 1806.25f;
// The distance at which an AI character counts as arrived.
constexpr float kAIArrivalDistance = 0.1f;
// A speed override holding this means "none".
constexpr float kNoSpeedOverride = 1.0e9f;

// Each player's speed and angle while menu 18, 19 or 20 is open.
extern float gMenuPadSpeed[2];
extern uint16_t gMenuPadAngle[2];

// The type's speeds with the character's overrides.
float Character_RunSpeed(const CharacterInstance* character);
float Character_WalkSpeed(const CharacterInstance* character);
float Character_TiptoeSpeed(const CharacterInstance* character);

// The previous values the action code and the camera compare against, the
// unseen time and the Doomed timer; the start of every per-frame move.
void Character_FrameBookkeeping(CharacterInstance* character);
void Character_Locomote(CharacterInstance* character);
