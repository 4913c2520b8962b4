#pragma once

// The blend of two placements that brick-moving gizmos share: the rotation
// interpolated along the shorter arc, the translation linear.

#include "ry2api/rycore/ryquat.h"

inline void Gizmo_BlendMatrix(const float* from, const float* to, float t, float* out)
{
    float a[4], b[4], q[4];
    RyMtxToQuat(from, a);
    RyMtxToQuat(to, b);
    RyQuatSlerp(q, a, b, t);
    RyQuatNormalise(q, q);
    float translation[3];
    for (int i = 0; i < 3; ++i)
        translation[i] = from[12 + i] + (to[12 + i] - from[12 + i]) * t;
    RyQuatToMtx(q, out);
    for (int i = 0; i < 3; ++i)
        out[12 + i] = translation[i];
    out[15] = 1.0f;
}
