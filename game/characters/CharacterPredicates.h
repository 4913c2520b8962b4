#pragma once

// The questions attacks, bolts, explosions and the character update ask of a
// character: may it be harmed, what kind of target is it, may it start using
// an object now, does a hit throw it into the air.

#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;

// Target category bits of Character_GetTargetFlags.
constexpr uint32_t kTargetNotPlayerLike = 0x2;
constexpr uint32_t kTargetPlayerLike = 0x4;
constexpr uint32_t kTargetFriendly = 0x8;
constexpr uint32_t kTargetEnemy = 0x10;
constexpr uint32_t kTargetNeutral = 0x20;
constexpr uint32_t kTargetPlayerOrStance27 = 0x800;

// 1 when the character may not be harmed now.
int32_t Character_TestExemptFlag(const CharacterInstance* character);
// 1 when killing water must not count against the character.
int32_t Character_IsKillWaterExempt(const CharacterInstance* character);
// The target category bits, 0 for null.
uint32_t Character_GetTargetFlags(const CharacterInstance* character);
// 1 when the hit throws the victim into the DieAir fall.
int32_t Character_RollDieAir(uint8_t hit, const CharacterInstance* victim, const CharacterInstance* attacker);
// 1 when the current action lets the character start using an object.
int32_t Character_ActionAllowsUse(const CharacterInstance* character);
// 1 in Turn, or in Float at its second sub-mode.
int32_t Character_IsTurningOrFloating(const CharacterInstance* character);
// 1 when the current action may turn into a fall.
int32_t Character_ActionCanFall(const CharacterInstance* character);

// Sets the vertical speed that lifts the body bottom to reference + height
// (reference: *referenceHeight, or the action's kept height when null); force
// sets it even when slower than the current speed, or 0 when already there.
// Returns reference + height.
float Character_JumpToHeight(CharacterInstance* character, float height, int32_t force, const float* referenceHeight);
// The point under the character that stands for its ground contact (and the
// second ground point when asked): the position, at the last ground height.
void Character_GetGroundPoints(const CharacterInstance* character, float* out, float* second);
// Once per frame: a hurt but live character, neither blocked nor protected,
// gets a hit point back at one per second on average.
void Character_RegenerateHitPoints(CharacterInstance* character);

// Whether a flag keyword of the type's text is on for the character (false without a type).
bool Character_HasKeyword(const CharacterInstance* character, const char* keyword);
// The type's body bottom below the position, unscaled (0 without a type).
float Character_TypeMinY(const CharacterInstance* character);
// The type's "air_gravity", negative (0 without a type).
float Character_AirGravity(const CharacterInstance* character);
// The player operating the character's object through a techno gizmo, or null.
const CharacterInstance* Character_TechnoOperator(const CharacterInstance* character);

// The game sound of a hit point coming back.
constexpr int32_t kSoundHitPointBack = 60;
