#pragma once

// Mesh-system start-up, the built-in screen meshes and their writers, and the
// mesh lock view every writer addresses vertices through.

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

struct RyMeshLockView {
    RyRenderMesh* mesh = nullptr;
    uint8_t* element[32] = {};
    uint8_t elementStride[32] = {};
    uint32_t bits = 0;
    uint32_t totalStride = 0;
    uint32_t vertexCount = 0;
    uint32_t baseVertex = 0;

    void Open(RyRenderMesh* m);
    void Close();
    // Slot s of vertex v; null when no locked stream carries the slot or v is past the count.
    uint8_t* At(uint32_t slot, uint32_t v) const;
};

// The built-in screen meshes (the fourth slot stays clear).
extern RyRenderMesh* ryScreenTriangles;
extern RyRenderMesh* ryScreenGrid;
extern RyRenderMesh* ryScreenMeshSpare;
extern RyRenderMesh* ryJitterGrid;
// Sizes of the two reduced-size render targets.
extern int32_t ryReducedTargetWidth;
extern int32_t ryReducedTargetHeight;
// The two reduced-size render targets; the post filters' target code makes
// them and puts them here (null: none yet).
struct RyTexture;
extern RyTexture* ryReducedTargets[2];

// Start-up: frame pools, the dynamic-buffer registry, the vertex-format lock
// and the built-in meshes. Returns the jitter grid.
RyRenderMesh* RyMeshInit();
RyRenderMesh* RyMeshCreateScreenTriangles();
RyRenderMesh* RyMeshCreateScreenGrid();
RyRenderMesh* RyMeshCreateJitterGrid();
void RyMeshWriteScreenTriangles();
void RyMeshWriteScreenGrid();
void RyMeshWriteJitterGrid();
// Clamps to 512, rounds down to powers of two on devices that need them,
// makes the reduced-size targets again at that size and rewrites the
// built-in meshes.
void RyPostTargetsResize(int32_t width, int32_t height);

// The post filters' view polygon meshes: six pairs, the first of each pair
// with positions and texture coordinates (13 blocks of 9 vertices), the
// second with positions only (one block). Null entries are skipped.
extern RyRenderMesh* ryViewPolygonMeshes[6][2];
extern int32_t ryViewPolygonSlot;
extern uint8_t ryViewPolygonActive;
// Minimum u, minimum v, width and height of the polygon's screen coordinates.
extern float ryViewPolygonBounds[4];
// Screen pixels covered by the polygon shrunk halfway to its centroid.
extern uint32_t ryViewPolygonPixelArea;
// Points are four floats (x, y, z, unused) in the -1 to 1 square. A block
// holds three fan triangles: polygons of 6 to 9 points keep their first three.
void RyViewPolygonMeshesWrite(const float* points, uint32_t count);
