#pragma once

// The spell steps that shake the world: a levitated object landing, and the
// levitation cast in the levitating action.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kLevitationSound = 233;
constexpr float kLevitationRumble = 0.1f;

// The feedback of a levitation: a 0.1 s rumble on the character's pad, the default camera's
// medium jolt, the water pushed up (0, 5.0, 0) at the character and game sound 233 at its centre.
void Spell_LevitationFeedback(CharacterInstance* character);
// The levitated object lands: once, in the drop animation after 0.25 s of the action.
void Spell_OnLevitationDrop(CharacterInstance* character);

constexpr int32_t kCastAnimation = 30;
constexpr int32_t kCastTurnAnimation = 559;
constexpr int32_t kCastRunAnimation = 3;
constexpr int32_t kCastFlourishAnimation = 62;
constexpr uint32_t kActionTypeNoCast = 0x20;
constexpr uint16_t kCastTurnLimit = 0x1555;

// Per frame of a character, from its action step: the cast and turn animations, the levitation's feedback
// when the levitating action casts, the cast itself, the flourish's late cast and the recast.
void Spell_StepCast(CharacterInstance* character);
// Fires the character's chosen bolt (`castBolt`) and clears the choice. Returns the bolts fired.
int32_t Spell_StartCast(CharacterInstance* character);
