#pragma once

// The targeting rules the spell casts share: whether a target stands on
// screen, whether a caster may lock on a character, the cone search's
// ranges, and the aim-point window of the pointer aim.

#include <cstdint>

struct CharacterInstance;

struct TargetServices {
    // Projects a world point with the character's view (its split-screen view or the main
    // view) to screen coordinates; false without a view.
    bool (*project)(const CharacterInstance* character, const float point[3], float out[2]) = nullptr;
    // The character tests of a lock-on before the distance (actions, ghost, attributes, rides).
    int32_t (*lockable)(const CharacterInstance* caster, const CharacterInstance* candidate) = nullptr;
};
extern TargetServices gTargetServices;

constexpr float kScreenEdge = 1.2f;
constexpr float kLockOnDistanceSq = 6.25f;

// Both projected coordinates within -1.2..1.2.
bool Target_ProjectedOnScreen(const float screen[2]);
int32_t Target_IsOnScreen(const CharacterInstance* character, const float targetPosition[3]);
// 1 when the candidate passes the character tests and its centre is nearer than 2.5.
int32_t Target_CanLockOn(const CharacterInstance* caster, const CharacterInstance* candidate);

// The cone search's ranges and half-angles (a bolt type's, or these defaults without one).
struct ConeRanges {
    float nearRange = 6.25f;
    float farRange = 100.0f;
    uint16_t angles[3] = {0, 0x2000, 0x1555};
};
ConeRanges Target_DefaultConeRanges(uint16_t coneAngle);

// An aim candidate qualifies when |dx| < 0.1 and |dy| < 0.2 from the aim point.
bool Target_AimQualifies(float dx, float dy);
