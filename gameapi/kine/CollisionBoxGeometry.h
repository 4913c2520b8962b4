#pragma once

// A box tested against a small triangle geometry placed by a matrix.

#include <cstdint>

// Triangles in the geometry's own space.
struct CollisionGeometry {
    const float* vertices = nullptr; // x, y, z per vertex
    int32_t vertexCount = 0;
    const uint16_t* indices = nullptr; // three per triangle
    int32_t triangleCount = 0;
};

// Whether the box (min, max, world space) widened by margin touches the
// geometry placed by the matrix (rows, translation in the fourth); the
// contact point, in the geometry's space, is the triangle point nearest the
// box centre. 0 without contact or for bad input (an index past the vertices).
int32_t Collision_TestBoxAgainstGeometry(const float boxMin[3], const float boxMax[3], const CollisionGeometry* geometry,
                                         const float matrix[16], float margin, float contact[3]);
