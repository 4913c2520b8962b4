#pragma once

// The recoil start, the end of the targeted death flight, and the hover jump
// of hovering characters.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kRecoilFromGround = 0x8;

// A character killed while touching its killer breaks what stands round it
// in the killer's name.
void Character_HitBreakablesAround(CharacterInstance* killer, const float centre[3], float radius);

void Character_StartRecoil(CharacterInstance* character, const float direction[3], float verticalSpeed, float speed,
                           float time, uint32_t flags);
void Character_DieTargetedArrive(CharacterInstance* character);
void Character_HoverJumpStep(CharacterInstance* character, int32_t jumpPressed, int32_t keepAnim);
// Out of the hover into a falling Jump with "hoverdown"; with clear, or
// without that animation, the action ends instead.
void Character_HoverDrop(CharacterInstance* character, int32_t clear);
// The same, leaving with the type's jump speed and its jump sound.
void Character_HoverJump(CharacterInstance* character, int32_t clear);
