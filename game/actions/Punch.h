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

// The punch's rules of the game (animations, strikes, the hold and special
// moves are the combo's).
// Builder play mode or the type's "no_punch" flag refuses a punch.
int32_t Punch_Refused(const CharacterInstance* c);
// Another action that still lets a punch start: pushing an obstacle, using object 37.
int32_t Punch_ActionAllows(const CharacterInstance* c);
// A breakable whose type forbids punches.
int32_t Punch_ObjectForbids(const void* object);
// A hand free, or a type that punches with its item in hand.
int32_t Punch_CanPunch(const CharacterInstance* c);

void CharAction_PunchUpdate(CharacterInstance* character, int32_t attackPressed, int32_t attackHeld, int32_t autoFire,
                            int32_t endNow, int32_t rapid, float repeatGate);
