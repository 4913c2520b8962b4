#pragma once

// Blending of GUI matrices (row vectors, translation in the fourth row).

// out = the rotation slerped from a's to b's by f, the translation
// a + f (b - a), the fourth column (0, 0, 0, 1); out may be a or b.
void GUIMatrix_Blend(float* out, const float* a, const float* b, float f);
