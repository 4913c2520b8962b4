/*
 * Turns a ground direction into a 16-bit yaw, 0 along positive z.
 */
#include "game/actions/ActionYaw.h"

#include <cmath>

uint16_t Action_YawTowards(float dx, float dz)
{
    if (dx == 0.0f)
        return dz >= 0.0f ? 0 : 0x8000;
    // 10430.378 is 65536 / (2 * pi), yaw units per radian.
    const float yaw = std::atan2(dx, dz) * 10430.378f;
    // The signed step lets a negative yaw wrap: -16384 becomes 0xC000.
    return static_cast<uint16_t>(static_cast<int32_t>(yaw));
}
