#pragma once

// Ranged targeting: the game-wide settings, the pickers, the choice of the shooting body, the screen picker (the target
// nearest the aim cursor), the cone picker with its side-step fallbacks, and
// the start of a Shoot action at an acquired target.

#include "game/actions/TargetRecord.h"

#include <cstdint>

struct CharacterInstance;


CharacterInstance* Character_GetShooter(CharacterInstance* character);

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

CharacterInstance* Character_GetShooter(CharacterInstance* character);
CharacterInstance* Character_ShooterOf(CharacterInstance* character); // through the settings' hook
int32_t Character_SetTargetCharacter(CharacterInstance* shooter, CharacterInstance* target);
// The cursor is the shooter's action-block target point. 1 when a target was picked and can be shot.
int32_t Character_PickScreenTarget(void* world, CharacterInstance* shooter, const void* bolt, TargetRecord* out);
int32_t Character_AcquireRangedTarget(CharacterInstance* character, int32_t boltType, float range, int32_t flag,
                                      int32_t anyDirection, int16_t* outAnimation);
void Character_StartShotAtTarget(CharacterInstance* character, int32_t animation);
// Every gizmo type of the level offers its best target for a bolt aimed along the direction
// (its manager's target slot, or a data-only type's hook); the nearest of those with a target
// kind (breakable 5, obstacle 6, item 8, construction 11) wins. Out: the gizmo, its kind, the
// aim point as the position and the point's offset from the gizmo as the second point.
bool Gizmos_FindAimTarget(struct GizmoSys* gizmos, CharacterInstance* shooter, const float origin[3],
                          const float direction[3], float range, int32_t boltType, TargetRecord* out);

constexpr float kScreenPickHalfWidth = 0.1f;
constexpr float kScreenPickHalfHeight = 0.2f;
constexpr float kScreenPickRangeSquared = 400.0f;
