#pragma once

// A camera at the origin looking along +z, near 1 and far 100, with its
// matrices and planes brought up to date.

#include "ry2api/rycore/rycamera.h"

namespace ry::test {

inline void LookAlongZ(RYCAMERA& cam, float fov = 3.14159265f / 2.0f, float aspect = 1.0f)
{
    cam = RYCAMERA{};
    for (int i = 0; i < 16; ++i)
        cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    cam.fov = fov;
    cam.aspect = aspect;
    cam.nearDist = 1.0f;
    cam.farDist = 100.0f;
    RyCameraUpdate(&cam, 0);
}

} // namespace ry::test
