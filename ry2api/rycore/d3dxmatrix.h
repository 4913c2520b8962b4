#pragma once

// The D3DX 4x4 matrix product. The Direct3D emulation exports this function;
// it is defined once, here, so the engine's maths and the emulation share it.
// Matrices are sixteen floats in four rows (row vectors, p' = p x M).

// out = a x b over all sixteen terms. Both inputs are copied before out is
// written, so out may be a or b. Returns out.
float* D3DXMatrixMultiply(float* out, const float* a, const float* b);
