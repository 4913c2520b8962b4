/*
 * Blends two transforms by slerping rotation and interpolating translation, with the inputs read
 * into locals before out is written, which is what permits aliasing.
 */
#include "gameapi/gui/GUIMatrix.h"

#include "ry2api/rycore/ryquat.h"

void GUIMatrix_Blend(float* out, const float* a, const float* b, float f)
{
    float qa[4], qb[4], q[4], t[3];
    RyMtxToQuat(a, qa);
    RyMtxToQuat(b, qb);
    RyQuatSlerp(q, qa, qb, f);
    for (int i = 0; i < 3; ++i)
        t[i] = a[12 + i] + f * (b[12 + i] - a[12 + i]);
    RyQuatToMtx(q, out);
    out[3] = out[7] = out[11] = 0.0f;
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    out[15] = 1.0f;
}
