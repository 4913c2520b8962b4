/*
 * Turns two 16-bit angles into a throw direction and hands value, hearts, start point and
 * direction to Pickups_SpawnValue. With a templateGizmo, offset and direction are first turned by
 * the gizmo's own angles; the point itself is not. A null point spawns nothing, a null offset
 * counts as zero.
 */
#include "game/gizmos/GizmoValueSpill.h"

#include "game/gizmos/GizmoBase.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"

#include <cmath>

void Gizmo_SpawnValueAt(GizmoBase* gizmo, uint64_t value, int32_t hearts, const float* point, const float* offset,
                        uint16_t pitch, uint16_t yaw)
{
    if (!point)
        return;
    const float p = static_cast<float>(pitch) * (6.28318530718f / 65536.0f);
    const float y = static_cast<float>(yaw) * (6.28318530718f / 65536.0f);
    // Up, turned about X by the pitch, then about Y by the yaw.
    const float up[3] = {0.0f, std::cos(p), std::sin(p)};
    // Pitch 0 is straight up for any yaw; pitch 16384 and yaw 16384, a quarter turn each, give (1,
    // 0, 0).
    float direction[3] = {up[2] * std::sin(y), up[1], up[2] * std::cos(y)};
    float at[3] = {point[0], point[1], point[2]};
    float turned[3] = {offset ? offset[0] : 0.0f, offset ? offset[1] : 0.0f, offset ? offset[2] : 0.0f};
    if (gizmo && gizmo->templateGizmo) {
        float m[16];
        Gizmo_MatrixFromAngles(m, gizmo->angleX, gizmo->angleY, gizmo->AngleZ());
        // Copies are needed because the loop overwrites turned and direction while later axes
        // still read the old values.
        const float o[3] = {turned[0], turned[1], turned[2]};
        const float d[3] = {direction[0], direction[1], direction[2]};
        for (int i = 0; i < 3; ++i) {
            turned[i] = o[0] * m[i] + o[1] * m[4 + i] + o[2] * m[8 + i];
            direction[i] = d[0] * m[i] + d[1] * m[4 + i] + d[2] * m[8 + i];
        }
    }
    for (int i = 0; i < 3; ++i)
        at[i] += turned[i];
    Pickups_SpawnValue(value, hearts, 0, at, direction, -1, 1.0f, kPickupNoGround, nullptr, 0, 0);
}
