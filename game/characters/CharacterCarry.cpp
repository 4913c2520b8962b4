/*
 * Moves characters that do not steer themselves, either blending them onto a mover's matrix or
 * easing them along a spline. Both work one frame at a time from Game_FrameTime and keep their
 * progress in the character: moverTime for the blend, pathDistance and the path offset for the
 * follower.
 */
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

} // namespace

void Character_BlendToTarget(CharacterInstance* c)
{
    if (!c)
        return;
    // The clock runs even when the mover gives no matrix, so moverTime must be zeroed on
    // attaching.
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
    // The model supplies the axes, but the blend's starting point is the centre.
    for (int32_t k = 0; k < 3; ++k)
        from[12 + k] = c->centre[k];
    // The share reaches 1 at kCarryBlendTime: 0.125 s gives 0.25, 0.5 s gives 1.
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
    // Moving backwards turns the heading half round, wrapping in 16 bits: 0x4000 becomes 0xC000.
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
    // The speed chases minus the offset, pulling x back to zero; y and z are kept.
    c->pathOffsetSpeed = Math_LerpFrameScaled(c->pathOffsetSpeed, -c->pathOffset[0], kPathOffsetRate);
    c->pathOffset[0] += c->pathOffsetSpeed * dt;
    if (c->pathOffset[0] != 0.0f || c->pathOffset[1] != 0.0f || c->pathOffset[2] != 0.0f) {
        float offset[3];
        // The offset is turned by the angles just eased, so it swings round with the body.
        RyVecRotateX(offset, c->pathOffset, c->pitch);
        RyVecRotateY(offset, offset, c->yaw);
        for (int32_t k = 0; k < 3; ++k)
            point[k] += offset[k];
    }
    float target[3];
    Vec3_LerpFrameScaled(target, c->position, point, kPathPositionRate);
    Character_Teleport(c, target);
    // Velocity comes from the distance really moved, and is zero when no time passed.
    for (int32_t k = 0; k < 3; ++k)
        c->velocity[k] = dt != 0.0f ? (c->position[k] - c->previousPosition[k]) / dt : 0.0f;
    c->placementByte = 0;
    c->horizontalSpeed = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
    Character_UpdateCentrePoint(c);
}
