#include "ry2api/rycore/d3dxmatrix.h"

float* D3DXMatrixMultiply(float* out, const float* a, const float* b)
{
    float x[16];
    float y[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = a[i];
        y[i] = b[i];
    }
    // Summed in column order 0..3 so every build gives the same bits.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r * 4 + c] = x[r * 4 + 0] * y[0 * 4 + c] + x[r * 4 + 1] * y[1 * 4 + c] +
                             x[r * 4 + 2] * y[2 * 4 + c] + x[r * 4 + 3] * y[3 * 4 + c];
        }
    }
    return out;
}
