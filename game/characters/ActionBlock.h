#pragma once

// Entering and leaving actions, and the Waiting action: play one animation,
// optionally turn towards a point, end by itself after a time.

#include "game/characters/CharacterAnimation.h"

#include <cstdint>

struct CharActionBlock;
struct CharacterInstance;

// Wipes the block and stores the new action id (-1 for none); the partner
// player index reads -1 afterwards. Nothing for a null block.
void Character_SetAction(CharActionBlock* block, int16_t actionId);

// Waiting option bits.
constexpr uint8_t kWaitFaceCamera = 0x1;
constexpr uint8_t kWaitFacePoint = 0x2;
constexpr uint8_t kWaitEndWithAnim = 0x4;
constexpr uint8_t kWaitEndWithTime = 0x8;
constexpr uint8_t kWaitStartNow = 0x20;

// Enters Waiting (nothing while the Waiting id is unknown). point may be null.
void Character_StartWaiting(CharacterInstance* character, int32_t animation, uint8_t options,
                            const float* point, float time);
// The Waiting action's frame: only while the character is in Waiting.
void Character_UpdateWaiting(CharacterInstance* character, void* a, void* b, void* c, void* d);
