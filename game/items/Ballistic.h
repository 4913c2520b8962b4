#pragma once

// A throw velocity from start that meets the target moving at targetVelocity
// (may be null): flight time from the horizontal distance at that speed, the
// meeting point refined twice; gravity is the vertical acceleration.
void Ballistic_Aim(float* velocity, const float* start, const float* target, const float* targetVelocity,
                   float speed, float gravity);
