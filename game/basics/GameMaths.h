#pragma once

// Frame-scaled approach and interpolation, small geometric tests and the
// byte fraction, over the game's frame time.

#include <cstdint>

// Seconds of the current frame (1/60 until the frame set-up says otherwise).
extern float Game_FrameTime;
// Frames per second, the reciprocal of the nominal frame time.
extern float Game_FrameRate;

float Math_Approach(float value, float target, float step);
float Math_LerpFrameScaled(float a, float b, float rate);
// out may be a or b.
void Vec3_LerpFrameScaled(float* out, const float* a, const float* b, float rate);

int32_t Math_SpheresOverlap(const float* c1, float r1, const float* c2, float r2);
// Vertical ellipsoids: centre, horizontal radius, half height.
int32_t Math_EllipsoidsOverlap(const float* c1, float r1, float h1, const float* c2, float r2, float h2);
int32_t Math_PointSide2D(float px, float py, float ax, float ay, float bx, float by);
int32_t Math_PointNearRay(const float* origin, const float* direction, const float* point, float maxSquared,
                          float* outSquared);
int32_t Math_PointNearRayXZ(const float* origin, const float* direction, const float* point, float maxSquared);

// A 0..1 fraction in a byte with 128 as one.
uint8_t Unit_ToByte128(float f);
float Byte128_ToUnit(uint8_t b);

// The height or coordinate that means "none".
constexpr float kNoCoordinate = 2000000.0f;
// The mirror-height hook of the axis-2 mirror (null: the alternative applies).
extern int32_t (*Matrix_MirrorHeightHook)();
// Mirrors a 4x4 matrix in the plane across axis 1 (x), 2 (y) or 3 (z) at the
// coordinate; 0 for any other axis (destination untouched).
int32_t Matrix_MirrorAxis(const float* source, int32_t axis, float coordinate, float alternative, float* destination);
int32_t Matrix_MirrorY(const float* source, float coordinate, float alternative, float* destination);

// Moves a cursor over count items laid out row by row; exactly one direction
// is honoured (up, down, left, right); 1 when the cursor moved.
int32_t Grid_MoveCursor(int32_t* index, int32_t count, int32_t rows, int32_t columns, int32_t up, int32_t down,
                        int32_t left, int32_t right);

// The fixed time step (1 / the display's refresh rate), set at start-up.
extern float gGameFixedTimeStep;

// The rotation of a and b as quaternions, interpolated along the shorter arc
// by t; out's translation is zero.
void Matrix_SlerpRotation(float* out, const float* a, const float* b, float t);
// out = a blended towards b by t (0..1): rotations slerped, translations lerped.
void Matrix_SlerpBlend(const float* a, const float* b, float t, float* out);
