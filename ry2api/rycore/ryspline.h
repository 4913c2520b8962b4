#pragma once

#include <cstdint>

// A named list of points of three floats (paths, camera tracks). The scene
// that holds it owns the storage.
struct RySpline {
    const char* name = nullptr;
    float* points = nullptr;
    int16_t pointCount = 0;
};

// Address of point n; n is not checked, callers keep it below pointCount.
inline float* RySplineGetPoint(const RySpline* spline, int32_t n) { return spline->points + 3 * static_cast<intptr_t>(n); }
