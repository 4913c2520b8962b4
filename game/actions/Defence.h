#pragma once

// Watching for threats (bolts, combo attackers, punchers, throwers, flying
// parts) and the Block and Hold actions that answer them.

#include "game/actions/ActionIds.h"
#include "game/actions/DisabledStates.h"

#include <cstdint>

struct CharacterInstance;
struct EffectPart;
struct GamePadState;

constexpr uint16_t kDefenceThrown = 0x7;
constexpr uint16_t kDefenceCombo = 0x18;
constexpr uint16_t kDefenceParts = 0xE0;
constexpr uint16_t kDefencePunch = 0x100;
constexpr uint16_t kDefenceAnyBolt = 0x200;

// The blocked attacker is still on the hit the block answers.
int32_t Defence_StillOnHit(const CharacterInstance* character);

void CharAction_DefenceUpdate(CharacterInstance* character, int32_t attackPressed, int32_t attackHeld,
                              int32_t jumpPressed, int32_t itemBlocks);
// The handler of Block and Hold: a blocker steps along the stick only while it blocks a bolt.
uint32_t CharAction_BlockMove(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float stickAmount,
                              float blendRates[3]);
