#pragma once

// Whether a blow lands: one attacker against one victim (or, with no victim,
// the attacker's breakable target), the hit, the push and the hit streak.

#include <cstdint>

struct CharacterInstance;

// The attacker's pad press bit: the last contact test landed.
constexpr uint32_t kPadLastContactLanded = 0x40000;
// Action-type flags of the victim's action: cannot be hit; does not turn to the attacker.
constexpr uint32_t kActionUnhittable = 0x80;
constexpr uint32_t kActionNoTurnToAttacker = 0x80000000u;
// Hit-flag bits added to the attacker's target flags.
constexpr uint32_t kHitMelee = 0x40;
constexpr uint32_t kHitHeldItem = 0x1000100;

// The game-wide combat tuning values and hook slots.
struct CombatSettings {
    uint8_t tuning[7] = {0, 1, 1, 0, 0, 0, 0};
    float tuningFloats[3] = {1.25f, 0.3f, 0.3f};
    float tuningFloat = 5.0f;
    uint8_t option = 1;
};
extern CombatSettings gCombatSettings;

// The streak rules for heroes and villains, the multiplier's cap and time.
extern int32_t gMeleeHeroStreaks, gMeleeVillainStreaks;
constexpr int32_t kMultiplierCap = 10;
constexpr float kMultiplierTime = 2.0f;
// The longest streak so far (null until the game sets it); set to 1 when a
// contact plays the punch-hit sound.
extern uint8_t* gLongestStreak;
extern int32_t gPunchSoundPlayed;

// The contact point (the victim's or target's centre, or the victim's
// position for a held-item blow), or null when the blow misses.
const float* Character_MeleeContact(CharacterInstance* attacker, CharacterInstance* victim, float unused,
                                    float extraReach);

// The strike the weapon combo and the punch deliver: the contact test under
// their name.
inline const float* Character_MeleeStrike(CharacterInstance* attacker, CharacterInstance* target, float unused,
                                          float extraReach)
{
    return Character_MeleeContact(attacker, target, unused, extraReach);
}

// Turns the target yaw towards the point, or the action's live target character, or its
// target record's centre; found 0 when there is none.
struct ActionTargetYaw {
    int32_t found = 0;
    uint16_t yaw = 0;
};
ActionTargetYaw Character_ComputeActionTarget(CharacterInstance* character, const float* point);
// Starts a hit reaction for the current action and turns towards the point.
void Character_BeginActionAnim(CharacterInstance* character, const float* point);

// The centre of a target record that is a breakable of the current level; null for any other record.
const float* Combat_BreakableCentre(const void* targetRecord);
// The attacker type's punch-hit sound at the point (none when its type has no such sound).
void Combat_PlayPunchHit(const CharacterInstance* attacker, const float* at);
