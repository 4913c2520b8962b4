#pragma once

// The stunned slide, the targeted death flight, and the per-frame hit step of
// the flinch, stun and death actions with the drop a dying computer character
// leaves.

#include "game/actions/ActionIds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

constexpr uint32_t kHitDelivered = 0x40; // the action flags' bit that stops a death flight

uint32_t CharAction_StunnedMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stick,
                                float rates[3]);
int32_t CharAction_DieTargetedUpdate(CharacterInstance* character);
void CharAction_HitStep(CharacterInstance* character);
