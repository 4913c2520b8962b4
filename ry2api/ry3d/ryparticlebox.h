#pragma once

// The box around the camera inside which wrapping particle layers (weather
// and the like) keep their particles, taken from the particle matrix.

#include <cstdint>

struct RyParticleCamera {
    float matrix[16]; // the particle matrix: camera to world
    uint8_t frozen;   // keeps the matrix while set
    float origin[3];  // the box
    float size[3];
    float reciprocal[3]; // 1 / size, 0 for a size of 0
};
extern RyParticleCamera ryParticleCamera;

// Unless the particle matrix is frozen it becomes the current camera's
// (camera to world, the inverse of the render state's view). The box of the
// size is centred on the bounds of eight points in front of the camera,
// (+-0.2 x, +-0.2 y, -0.05 z) and (+-0.5 x, +-0.5 y, 0.8 z), in that matrix.
void RyParticleCameraBox(const float* size);
