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

struct DefenceServices {
    int32_t (*watches)(const CharacterInstance* c) = nullptr;     // weapon out and no transition running
    int32_t (*hasPlayerSlot)(const CharacterInstance* c) = nullptr;
    void (*takeOutBestItem)(CharacterInstance* c) = nullptr;       // class 16, unless the held one has flag 16
    int32_t (*deflectingItem)(const CharacterInstance* c) = nullptr; // held item flag 0x4000
    // Whether `other` threatens c as a combo attacker, puncher or thrower (its
    // action, target and classes against the abilities).
    int32_t (*comboThreat)(const CharacterInstance* other, const CharacterInstance* c) = nullptr;
    int32_t (*punchThreat)(const CharacterInstance* other, const CharacterInstance* c) = nullptr;
    int32_t (*throwThreat)(const CharacterInstance* other, const CharacterInstance* c) = nullptr;
    EffectPart* (*incomingPart)(CharacterInstance* c) = nullptr; // counting flag 32 and the class rule
    uint32_t* (*marks2)(CharacterInstance* c) = nullptr;          // the second mark word
    int32_t (*playerControlled)(const CharacterInstance* c) = nullptr;
    int32_t (*startBlock)(CharacterInstance* c) = nullptr;         // Character_StartBlock
    void (*startHold)(CharacterInstance* c) = nullptr;             // acts only with the hold hook
    int32_t (*stillOnHit)(const CharacterInstance* c) = nullptr;   // the blocked attacker is still on that hit
    int32_t (*recovering)(const CharacterInstance* c) = nullptr;   // hit recovery or hit immunity
    void (*endAction)(CharacterInstance* c) = nullptr;
    float (*maxSpeed)(const CharacterInstance* c) = nullptr;
    int32_t (*padNoMove)(const GamePadState* pad) = nullptr;       // bit 1 of its flag byte
};
extern DefenceServices gDefenceServices;

void CharAction_DefenceUpdate(CharacterInstance* character, int32_t attackPressed, int32_t attackHeld,
                              int32_t jumpPressed, int32_t itemBlocks);
// The handler of Block and Hold: a blocker steps along the stick only while it blocks a bolt.
uint32_t CharAction_BlockMove(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float stickAmount,
                              float blendRates[3]);
