#pragma once

// The engine's ground light: a light under a model that the draws following
// it read (the vector, a colour word and two ranges).

#include <cstdint>

struct RyGroundLight {
    float vector[3] = {0.0f, -6.25f, 0.0f};
    uint32_t colour = 0;
    float ranges[2] = {};
};
extern RyGroundLight ryGroundLight;

void RySetGroundLight(const float vector[3], uint32_t colour, float range0, float range1);
