#pragma once

// The engine's built-in shader programs as Direct3D 9 shader tokens.

#include <cstdint>

// The flat-colour batch: positions only, one uniform colour (c0 of the pixel shader).
// Screen space: c0 of the vertex shader holds the viewport scale (x, y) and bias (z, w).
extern const uint32_t kRyFlatScreenVS[];
// World space: c0-c3 the world matrix, c4-c7 the view-projection (one column a register).
extern const uint32_t kRyFlatWorldVS[];
extern const uint32_t kRyFlatColourPS[];
// The pass-through pair every other built-in program slot shares: position,
// colour and one pair of texture coordinates in, the colour out.
extern const uint32_t kRyPassThroughVS[];
extern const uint32_t kRyPassThroughPS[];

// Number of built-in programs for a shader level and render quality.
int32_t RyBuiltInProgramCount(int32_t shaderLevel, int32_t renderQuality);
