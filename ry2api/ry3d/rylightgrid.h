#pragma once

// Sampling of the baked lighting grids of a scene: boxes in the world whose
// cells hold four packed colours (u32, low byte first, c / 255). Each kernel
// maps the point into cell units, rejects it outside the grid, or blends the
// cells around it and writes the four colours.

#include <cstdint>

struct RyLightGridCell {
    uint32_t colour[4]; // A, B, C, D
    uint32_t spare;
};

// The fields the kernels read; the leading fields of the scene's grid records
// are not read here.
struct RyLightGrid {
    float worldToGrid[16]; // row vectors, world to cell units
    float extent[3];       // size in cell units
    int32_t step;          // flat kinds: index step from one x column to the next
    int32_t cellsY;        // volume kind: cells along y
    int32_t cellsZ;        // volume kind: cells along z
    const RyLightGridCell* cells;
    uint32_t cellCount;    // cells the array holds; a blend reaching past it rejects the point
};

// 1 when the point (x, y, z, w) lies in the grid and a, b, c, d (four f32
// each) were written; 0 otherwise, the outputs untouched.
// Flat grid over x and z; z is tested against the third extent, index x * extent z + z.
int32_t RyLightGridSampleXZ(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d);
// Flat grid over x and z; z is tested against the second extent, index x * extent y + z.
int32_t RyLightGridSampleXZ2(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d);
// Volume grid over x, y and z.
int32_t RyLightGridSampleXYZ(const RyLightGrid* grid, const float* point, float* a, float* b, float* c, float* d);
