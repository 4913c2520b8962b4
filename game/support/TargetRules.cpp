/*
 * Answers targeting questions with plain threshold tests. The screen and lock-on tests first go
 * through hooks in one shared table: without a projection hook a target counts as off screen,
 * while without a character test the candidate passes on to the distance check.
 */
#include "game/support/TargetRules.h"

#include "game/characters/CharacterInstance.h"

#include <cmath>

TargetServices gTargetServices;

bool Target_ProjectedOnScreen(const float screen[2])
{
    return std::fabs(screen[0]) <= kScreenEdge && std::fabs(screen[1]) <= kScreenEdge;
}

int32_t Target_IsOnScreen(const CharacterInstance* character, const float targetPosition[3])
{
    float screen[2];
    if (!targetPosition || !gTargetServices.project || !gTargetServices.project(character, targetPosition, screen))
        return 0;
    return Target_ProjectedOnScreen(screen) ? 1 : 0;
}

int32_t Target_CanLockOn(const CharacterInstance* caster, const CharacterInstance* candidate)
{
    if (!caster || !candidate)
        return 0;
    if (gTargetServices.lockable && !gTargetServices.lockable(caster, candidate))
        return 0;
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float e = candidate->position[i] - caster->position[i];
        d += e * e;
    }
    // Squared distances are compared, so no square root is needed; a candidate exactly 2.5 away
    // gives 6.25 and fails the strict test.
    return d < kLockOnDistanceSq ? 1 : 0;
}

ConeRanges Target_DefaultConeRanges(uint16_t coneAngle)
{
    ConeRanges r;
    r.angles[0] = coneAngle;
    return r;
}

bool Target_AimQualifies(float dx, float dy) { return std::fabs(dx) < 0.1f && std::fabs(dy) < 0.2f; }
