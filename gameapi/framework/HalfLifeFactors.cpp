/*
 * Refills one shared table of smoothing factors in place from the frame time, so pointers to its
 * entries stay valid.
 */
#include "gameapi/framework/HalfLifeFactors.h"

#include "ry2api/rycore/rymaths.h"

const float kHalfLives[kHalfLifeFactorCount] = {0.0f, 0.01f, 0.025f, 0.05f, 0.075f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                                1.0f, 2.0f,  3.0f,   4.0f,  5.0f,   6.0f, 7.0f, 8.0f, 9.0f};
float gHalfLifeFactors[kHalfLifeFactorCount];

void HalfLifeFactors_Update(float frameTime)
{
    gHalfLifeFactors[0] = 0.0f;
    // Starts at 1 because entry 0 has a half-life of zero, which would be the divisor. A frame as
    // long as the half-life gives 0.5.
    for (int k = 1; k < kHalfLifeFactorCount; ++k)
        gHalfLifeFactors[k] = 1.0f - 1.0f / RyPowCached(2.0f, frameTime / kHalfLives[k]);
}
