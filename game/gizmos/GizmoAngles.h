#pragma once

// The inverse of Gizmo_MatrixFromAngles: the three 16-bit angles of a
// rotation composed about z, then x, then y.

#include <cstdint>

// Changes the matrix (it strips the y and then the x rotation): pass a scratch copy.
void Gizmo_AnglesFromMatrix(float* matrix, uint16_t* angleX, uint16_t* angleY, uint16_t* angleZ);
