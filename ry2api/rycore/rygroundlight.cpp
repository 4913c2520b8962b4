/*
 * Keeps one global ground light, which RySetGroundLight overwrites whole; its vector argument must
 * point to three floats.
 */
#include "ry2api/rycore/rygroundlight.h"

RyGroundLight ryGroundLight;

void RySetGroundLight(const float vector[3], uint32_t colour, float range0, float range1)
{
    for (int i = 0; i < 3; ++i)
        ryGroundLight.vector[i] = vector[i];
    ryGroundLight.colour = colour;
    ryGroundLight.ranges[0] = range0;
    ryGroundLight.ranges[1] = range1;
}
