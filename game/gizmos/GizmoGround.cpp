#include "game/gizmos/GizmoGround.h"

#include "game/characters/GroundProbe.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cmath>
#include <cstring>

float Gizmo_GroundBelow(const float* point, float probe, float* normal)
{
    const float height = Character_GetGroundHeight(nullptr, point, probe, 0xFF);
    if (height != kNoGroundHeight && normal)
        if (const GroundSlot* ground = Collision_GetGroundSlot(0))
            std::memcpy(normal, ground->normal, 3 * sizeof(float));
    return height;
}

void Gizmo_NormalAngles(const float* n, uint16_t* yaw, uint16_t* pitch)
{
    constexpr float kUnits = 32768.0f / 3.14159265f;
    *yaw = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(n[0], n[2]) * kUnits));
    *pitch = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(std::hypot(n[0], n[2]), n[1]) * kUnits));
}
