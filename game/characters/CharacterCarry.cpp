#include "game/characters/CharacterCarry.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterServices.h"
#include "game/front-end/CustomiserServices.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/PathGeometry.h"

#include <cmath>

namespace {

// Frame-scaled rates of the path follower.
constexpr float kPathTurnRate = 10.0f;
constexpr float kPathOffsetRate = 4.0f;
constexpr float kPathPositionRate = 10.0f;

struct Quat {
    float x, y, z, w;
};

// The rotation of the matrix's upper 3x3 (its rows normalised first).
Quat FromMatrix(const float* m)
{
    float r[9];
    for (int32_t row = 0; row < 3; ++row) {
        const float* v = m + row * 4;
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int32_t k = 0; k < 3; ++k)
            r[row * 3 + k] = len > 0.0f ? v[k] / len : 0.0f;
    }
    Quat q;
    const float trace = r[0] + r[4] + r[8];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r[5] - r[7]) / s, (r[6] - r[2]) / s, (r[1] - r[3]) / s, 0.25f * s};
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const float s = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        q = {0.25f * s, (r[1] + r[3]) / s, (r[2] + r[6]) / s, (r[5] - r[7]) / s};
    } else if (r[4] > r[8]) {
        const float s = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        q = {(r[1] + r[3]) / s, 0.25f * s, (r[5] + r[7]) / s, (r[6] - r[2]) / s};
    } else {
        const float s = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        q = {(r[2] + r[6]) / s, (r[5] + r[7]) / s, 0.25f * s, (r[1] - r[3]) / s};
    }
    return q;
}

void ToMatrix(const Quat& q, float* m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + z * w);
    m[2] = 2 * (x * z - y * w);
    m[4] = 2 * (x * y - z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + x * w);
    m[8] = 2 * (x * z + y * w);
    m[9] = 2 * (y * z - x * w);
    m[10] = 1 - 2 * (x * x + y * y);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

Quat Slerp(Quat a, Quat b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0f) { // the shorter way round
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t, wb = t;
    if (d < 0.9995f) {
        const float angle = std::acos(d), s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    Quat q = {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0.0f)
        q = {q.x / len, q.y / len, q.z / len, q.w / len};
    return q;
}

} // namespace

void Matrix_SlerpBlend(const float* a, const float* b, float t, float* out)
{
    float m[16];
    ToMatrix(Slerp(FromMatrix(a), FromMatrix(b), t), m);
    for (int32_t k = 0; k < 3; ++k)
        m[12 + k] = a[12 + k] + (b[12 + k] - a[12 + k]) * t;
    for (int32_t i = 0; i < 16; ++i)
        out[i] = m[i];
}

void Character_BlendToTarget(CharacterInstance* c)
{
    if (!c)
        return;
    c->moverTime += Game_FrameTime;
    float target[16];
    if (!Customiser_MoverMatrix(c->mover, target))
        return;
    if (c->moverTime >= kCarryBlendTime) {
        // Settled: exactly the mover's matrix, no blend rounding.
        Character_SetFromMatrix(c, target, 0);
        return;
    }
    float from[16];
    for (int32_t i = 0; i < 16; ++i)
        from[i] = c->model[i];
    for (int32_t k = 0; k < 3; ++k)
        from[12 + k] = c->centre[k];
    const float t = std::fmin(1.0f, std::fmax(0.0f, 2.0f * c->moverTime));
    float blended[16];
    Matrix_SlerpBlend(from, target, t, blended);
    Character_SetFromMatrix(c, blended, 0);
}

void Character_FollowPath(CharacterInstance* c)
{
    if (!c || !c->path)
        return;
    const float dt = Game_FrameTime;
    Character_FrameBookkeeping(c);
    const float step = Character_RunSpeed(c) * dt;
    c->pathDistance += step;
    float point[3] = {c->position[0], c->position[1], c->position[2]};
    uint16_t yaw = c->yaw, pitch = c->pitch;
    if (Spline_GetPosAndAngles(c->path, c->pathDistance, point, &yaw, &pitch, c->pathLooping))
        c->pathFinished = 1;
    if (step < 0.0f) {
        yaw = static_cast<uint16_t>(yaw + 0x8000);
        pitch = static_cast<uint16_t>(-pitch);
    }
    // The body turns, tilts and returns to the path smoothly, not in one frame.
    if (!(c->sideFlags & kCharInert))
        c->bodyYaw = yaw;
    c->creationYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->creationYaw, c->bodyYaw, kPathTurnRate));
    c->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->yaw, c->bodyYaw, kPathTurnRate));
    c->pitch = static_cast<uint16_t>(
        Angle_LerpFrameScaled(c->pitch, static_cast<uint16_t>(-static_cast<int32_t>(pitch)), kPathTurnRate));
    c->pathOffsetSpeed = Math_LerpFrameScaled(c->pathOffsetSpeed, -c->pathOffset[0], kPathOffsetRate);
    c->pathOffset[0] += c->pathOffsetSpeed * dt;
    if (c->pathOffset[0] != 0.0f || c->pathOffset[1] != 0.0f || c->pathOffset[2] != 0.0f) {
        float offset[3];
        RyVecRotateX(offset, c->pathOffset, c->pitch);
        RyVecRotateY(offset, offset, c->yaw);
        for (int32_t k = 0; k < 3; ++k)
            point[k] += offset[k];
    }
    float target[3];
    Vec3_LerpFrameScaled(target, c->position, point, kPathPositionRate);
    Character_Teleport(c, target);
    for (int32_t k = 0; k < 3; ++k)
        c->velocity[k] = dt != 0.0f ? (c->position[k] - c->previousPosition[k]) / dt : 0.0f;
    c->placementByte = 0;
    c->horizontalSpeed = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
    Character_UpdateCentrePoint(c);
}
