#pragma once

// Cameras of the tests: at the origin looking along +z, near 1 and far 100, or
// at a position, with their matrices and planes brought up to date.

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

// A camera of a quarter-turn field of view standing at (x, y, z), looking along +z (along -z when
// turned), near plane at nearDist and far 100, brought up to date.
inline RYCAMERA CameraAt(float x, float y, float z, float aspect, float nearDist, bool turned = false)
{
    RYCAMERA cam{};
    for (int i = 0; i < 16; ++i)
        cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (turned)
        cam.world[0] = cam.world[10] = -1.0f;
    cam.world[12] = x;
    cam.world[13] = y;
    cam.world[14] = z;
    cam.fov = 3.14159265f / 2.0f;
    cam.aspect = aspect;
    cam.nearDist = nearDist;
    cam.farDist = 100.0f;
    RyCameraUpdate(&cam, 0);
    return cam;
}

} // namespace ry::test
