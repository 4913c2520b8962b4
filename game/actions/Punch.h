#pragma once

// The punch chain: up to three punches for a character without a melee item,
// started by the attack input and run every frame.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;

// Punch action bits.
constexpr uint32_t kPunchStepPattern = 0x1;
constexpr uint32_t kPunchHitDone = 0x40;
constexpr uint32_t kPunchNoChain = 0x80;
constexpr uint32_t kPunchBreakoutPassed = 0x40000000;
// The second action flag word's no-follow-up bit.
constexpr uint32_t kPunchNoFollowUp = 0x1;

// What the punch asks beyond the combo's services (animations, strikes, the
// hold and special moves come from there). Empty entries answer "no".
struct PunchServices {
    // Builder play mode, the definition's no-punch flag, item flags that forbid it.
    int32_t (*refused)(const CharacterInstance* c) = nullptr;
    // Another action that still lets a punch start (pushing an obstacle, using object 37).
    int32_t (*actionAllows)(const CharacterInstance* c) = nullptr;
    int32_t (*swimZone)(const CharacterInstance* c) = nullptr; // a swimming camera zone
    // Character_FindMeleeTarget with the hit and hold values; the object found goes to *object.
    CharacterInstance* (*findTarget)(CharacterInstance* c, int32_t rangeMode, void** object) = nullptr;
    int32_t (*objectNoPunch)(const void* object) = nullptr;
    int32_t (*behindAttack)(const CharacterInstance* c, const CharacterInstance* target, const void* object) = nullptr;
    int32_t (*canPunch)(const CharacterInstance* c) = nullptr; // a hand free and the melee switch on
    void (*attackVoice)(CharacterInstance* c) = nullptr;
    // Blends the default camera (a punch out of pushing an obstacle).
    void (*blendCamera)(float seconds) = nullptr;
};
extern PunchServices gPunchServices;
// The game's own neighbours, the table every run starts from.
PunchServices PunchServices_Defaults();

void CharAction_PunchUpdate(CharacterInstance* character, int32_t attackPressed, int32_t attackHeld, int32_t autoFire,
                            int32_t endNow, int32_t rapid, float repeatGate);
