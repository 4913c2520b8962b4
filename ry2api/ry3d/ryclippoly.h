#pragma once

// Clipping of convex polygons in homogeneous clip space, one plane at a time
// or against the near plane and the four sides of the screen.

#include <cstdint>

struct RYCAMERA;

// Outcode bits: a point is outside a plane when the test holds (strictly).
enum : int32_t {
    RY_CLIP_RIGHT = 1,   // x > 1
    RY_CLIP_LEFT = 2,    // x < -1
    RY_CLIP_TOP = 4,     // y > 1
    RY_CLIP_BOTTOM = 8,  // y < -1
    RY_CLIP_FAR = 16,    // z > w
    RY_CLIP_NEAR = 32,   // z < -w
};

// The most points a polygon handed to the screen clip may have: each of the
// five passes adds at most one to a convex polygon, and a work list holds 32.
constexpr int32_t RY_CLIP_MAX_INPUT = 27;
constexpr int32_t RY_CLIP_WORK_POINTS = 32;

// One pass of the polygon against the plane of the given bit (32, 8, 4, 2 or
// 1); returns the output count, 0 when nothing remains.
int32_t RyClipPolygonToPlane(int32_t count, const float input[][4], int32_t* outCount, float output[][4],
                             int32_t planeBit);
// Transforms the polygon through the camera, shifts it by the offset (or
// none), clips it against the near plane, divides by w and clips against the
// screen square. 2 with the visible polygon in the output (room for 32
// points), 0 when nothing is on screen, the input has more than 27 points or
// a pass would need more than 32 (a polygon that is not convex).
uint32_t RyClipPolygonToScreen(int32_t count, const float input[][4], int32_t* outCount, float output[][4],
                               const RYCAMERA* camera, const float* offset);
