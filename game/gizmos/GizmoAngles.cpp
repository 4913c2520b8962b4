/*
 * Recovers the angles by peeling the rotation: y is read from the turned z axis and undone, then x
 * likewise, and z is read from what remains. The order is fixed, as each reading uses the matrix
 * the previous step left.
 */
#include "game/gizmos/GizmoAngles.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

namespace {
// 65536 units per turn over 2 pi.
constexpr float kUnitsPerRadian = 10430.378f;

uint16_t AngleOf(float a, float b)
{
    if (a == 0.0f)
        return b < 0.0f ? 32768 : 0;
    // Going through int32_t lets negative angles wrap: a quarter turn back, about -16384, becomes
    // about 49152.
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(a, b) * kUnitsPerRadian));
}
} // namespace

void Gizmo_AnglesFromMatrix(float* m, uint16_t* angleX, uint16_t* angleY, uint16_t* angleZ)
{
    if (!m)
        return;
    const float unitZ[3] = {0.0f, 0.0f, 1.0f};
    const float unitX[3] = {1.0f, 0.0f, 0.0f};
    float v[3];
    RyVecMtxRotate(v, unitZ, m);
    const uint16_t y = AngleOf(v[0], v[2]);
    if (angleY)
        *angleY = y;
    RyMtxRotateY(m, -static_cast<int32_t>(y));
    RyVecMtxRotate(v, unitZ, m);
    const uint16_t x = AngleOf(-v[1], v[2]);
    if (angleX)
        *angleX = x;
    RyMtxRotateX(m, -static_cast<int32_t>(x));
    RyVecMtxRotate(v, unitX, m);
    if (angleZ)
        *angleZ = AngleOf(v[1], v[0]);
}
