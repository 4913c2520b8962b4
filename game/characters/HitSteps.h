#pragma once

// The recoil start, the stunned slide, the targeted death flight, and the
// per-frame hit step of the flinch, stun and death actions with the drop a
// dying computer character leaves; the hover jump of hovering characters.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

constexpr uint32_t kRecoilFromGround = 0x8;
constexpr uint32_t kHitDelivered = 0x40; // the action flags' bit that stops a death flight

// A character killed while touching its killer breaks what stands round it
// in the killer's name.
void Character_HitBreakablesAround(CharacterInstance* killer, const float centre[3], float radius);

void Character_StartRecoil(CharacterInstance* character, const float direction[3], float verticalSpeed, float speed,
                           float time, uint32_t flags);
uint32_t CharAction_StunnedMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stick,
                                float rates[3]);
int32_t CharAction_DieTargetedUpdate(CharacterInstance* character);
void CharAction_HitStep(CharacterInstance* character);
void Character_DieTargetedArrive(CharacterInstance* character);
void Character_HoverJumpStep(CharacterInstance* character, int32_t jumpPressed, int32_t keepAnim);
// Out of the hover into a falling Jump with "hoverdown"; with clear, or
// without that animation, the action ends instead.
void Character_HoverDrop(CharacterInstance* character, int32_t clear);
// The same, leaving with the type's jump speed and its jump sound.
void Character_HoverJump(CharacterInstance* character, int32_t clear);
