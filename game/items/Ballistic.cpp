/*
 * Finds the launch velocity that brings a projectile to a target under constant gravity, leading a
 * moving target by refining the flight time.
 */
#include "game/items/Ballistic.h"

#include <cmath>

void Ballistic_Aim(float* velocity, const float* start, const float* target, const float* targetVelocity,
                   float speed, float gravity)
{
    float aim[3] = {target[0], target[1], target[2]};
    float t = 0.0f;
    // The first pass aims at the target itself, two more at where it will be.
    for (int pass = 0; pass < 3; ++pass) {
        const float dx = aim[0] - start[0], dz = aim[2] - start[2];
        const float flat = std::sqrt(dx * dx + dz * dz);
        t = speed > 0.0f ? flat / speed : 0.0f;
        // Keeps the divisions by t finite when start and target coincide or speed is zero.
        if (t < 0.01f)
            t = 0.01f;
        if (!targetVelocity)
            break;
        for (int k = 0; k < 3; ++k)
            aim[k] = target[k] + targetVelocity[k] * t;
    }
    velocity[0] = (aim[0] - start[0]) / t;
    velocity[2] = (aim[2] - start[2]) / t;
    // Solves dy = vy * t + 0.5 * gravity * t * t, so downward gravity is negative.
    velocity[1] = (aim[1] - start[1]) / t - 0.5f * gravity * t;
}
