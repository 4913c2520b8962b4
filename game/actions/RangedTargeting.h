#pragma once

// Ranged targeting: the game-wide settings, the neighbours the pickers ask,
// a bolt's range and aim origin, and the screen picker's window.

#include "game/actions/TargetRecord.h"

#include <cstdint>

struct CharacterInstance;

struct RangedTargetingSettings {
    uint8_t autoTarget = 1;
    uint8_t aiming = 1;
    uint8_t cursorFromAimOrigin = 0;
    uint8_t acquireWithoutFiring = 0;
    uint8_t faceOnly = 1; // passed inverted as the range picker's any-direction flag
    uint8_t boltFromAction = 0;
};
extern RangedTargetingSettings gRangedTargeting;

// A level object the screen picker may choose: its point, kind and id, and
// whether the line of sight is skipped (destroyables of type flag 0x40000).
struct ScreenCandidate {
    void* object = nullptr;
    int32_t kind = kTargetNone;
    float point[3] = {};
    int32_t id = -1;
    uint8_t noSightTest = 0;
};

// The neighbours the pickers ask; an empty entry finds nothing.
struct RangedServices {
    // The active, shootable obstacles then the destroyables the shooter may hit, in that order.
    int32_t (*objectCandidates)(const CharacterInstance* shooter, ScreenCandidate* out, int32_t max) = nullptr;
    uint8_t worldFrozen = 0;
    int32_t defaultBoltType = 0; // the bolt type acquired as when a bolt has no record
    int32_t combatRollFire = -1; // the "combatroll_fire" animation
};
extern RangedServices gRangedServices;
RangedServices RangedServices_Defaults();
// Its former entries, called directly: a bolt type's range (as far as it flies in its life) and
// the character's aim origin and direction for it (its muzzle and aim).
float Ranged_BoltRange(int32_t boltType);
void Ranged_AimOrigin(CharacterInstance* character, int32_t boltType, float origin[3], float direction[3]);
// Whether the character's type has the animation (side steps, shots), and its length in seconds
// (without its blend-out when asked), 0 without a type.
bool Ranged_HasAnim(const CharacterInstance* character, int32_t animation);
float Ranged_AnimLength(const CharacterInstance* character, int32_t animation, int32_t subtractBlend);

uint8_t Targeting_GetSkipCharacters();
void Targeting_SetSkipCharacters(uint8_t value);

constexpr float kScreenPickHalfWidth = 0.1f;
constexpr float kScreenPickHalfHeight = 0.2f;
constexpr float kScreenPickRangeSquared = 400.0f;
