/*
 * Stretches a random draw slightly past b, then clamps it into range.
 */
#include "gameapi/ai/AIRandomRange.h"

#include "ry2api/rycore/ryrandom.h"

#include <cmath>

float AI_RandomRange(float a, float b)
{
    float r = RyRandFloat();
    float v = a + r * (b - a + 0.1f);
    return std::fmin(b, std::fmax(a, v));
}
