#pragma once

// Side walls of stencil shadow volumes: every silhouette edge of a caster's
// shape is extruded along the light direction into a quad of two triangles
// (six vertices of three f32) appended to the volume vertex buffer, with one
// batch entry (first vertex, edge count) per shape while fewer than 2000
// batches exist.

#include <cstdint>

constexpr uint32_t RY_SHADOW_BATCHES_MAX = 2000;

struct RyShadowBuild {
    float* vertices = nullptr; // three f32 per vertex
    uint32_t capacity = 0;     // vertices the buffer holds
    uint32_t vertexIndex = 0;  // the next free vertex
    uint32_t batchFirst[RY_SHADOW_BATCHES_MAX] = {};
    uint32_t batchEdges[RY_SHADOW_BATCHES_MAX] = {};
    uint32_t batchCount = 0;
    float extrusion = 5.0f;
    float circle[8][3] = {};    // unit vectors about the light direction
};
extern RyShadowBuild ryShadowBuild;

// Cylinder (flags bit 0 clear) or capsule (bit 0 set); the first axis is the
// long half-axis.
struct RyShadowCapsule {
    uint8_t flags;
    uint8_t spare[3];
    float centre[3];
    float axis[3][3];
    uint32_t word;
};
constexpr uint8_t RY_SHADOW_CAPSULE = 0x01;

struct RyShadowEllipsoid {
    float centre[3];
    float axis[3][3];
};

struct RyShadowFace {
    float normal[3];
    uint32_t vertexCount;
};
// The vertices of all faces in face order, four f32 each (the fourth ignored).
struct RyShadowMeshVertices {
    uint32_t header[3];
    int32_t faceCount;
    const float* vertices;
    uint32_t vertexCount; // vertices the array holds
};

// Starts a frame's volumes in a buffer of capacity vertices: vertex index and
// batch count 0. Shapes that do not fit whole are left out.
void RyShadowVolumeBegin(float* vertices, uint32_t capacity);
// Rebuilds dir (same length) from its yaw and pitch in 16-bit units and fills
// the circle table with the eight unit vectors perpendicular to it.
void RyShadowSetDirection(float* dir);
void RyShadowVolumeCapsule(const RyShadowCapsule* shape, const float* matrix, const float* dir);
// The faces lit by the light (n . d > 0) are skipped; each other face is one batch.
void RyShadowVolumeMesh(const float* matrix, const RyShadowFace* faces, const RyShadowMeshVertices* block,
                        const float* dir);
void RyShadowVolumeEllipsoid(const RyShadowEllipsoid* shape, const float* matrix, const float* dir);
