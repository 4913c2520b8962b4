#pragma once

// For tests and benchmarks: the part of the action update a movement test
// needs, turning the control request into velocity along the requested angle,
// with gravity while off the ground.

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"

#include <cmath>

namespace chartesting {

inline void RequestToVelocity(CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    const float radians = pad->stickAngle * (6.2831853f / 65536.0f);
    c->velocity[0] = std::sin(radians) * pad->stickMagnitude;
    c->velocity[2] = std::cos(radians) * pad->stickMagnitude;
    c->velocity[1] = c->onGround ? -1.0f : c->velocity[1] - 9.8f * Game_FrameTime;
}

} // namespace chartesting
