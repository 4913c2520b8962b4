#pragma once

// 3-D utility drawing through the primitive batches (a strip of caller
// vertices, the axis cross, wire boxes, lines and line strips, the frame's
// billboards) and the textured quad objects.

#include <cstdint>

struct RYMTL;
struct RyRenderMesh;

// A caller vertex of RyPrimDrawPoly.
struct RyPolyVertex {
    float position[3];
    uint32_t unread[3];
    uint32_t colour;                 // caller form 0xAABBGGRR
    float uv[2];
};
static_assert(sizeof(RyPolyVertex) == 36);

// Draws n vertices as one triangle strip; nothing for n < 3. Returns 1.
int32_t RyPrimDrawPoly(const RyPolyVertex* vertices, int32_t n, const float* matrix, RYMTL* material);
int32_t RyPrimDrawPolyBody(const RyPolyVertex* vertices, RYMTL* material, const float* matrix, int32_t n);
void RyDrawAxes(const float* matrix, float length, RYMTL* material);
// Corners m and M; colour in caller form.
void RyDrawBox(const float m[3], const float M[3], const float* matrix, uint32_t colour);
inline void RyPrimDrawBox(const float m[3], const float M[3], const float* matrix, uint32_t colour)
{
    RyDrawBox(m, M, matrix, colour);
}
void RyDrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour);
// n points of three floats; with closed set the first point again at the end.
void RyDrawLineStrip3D(const float* points, int32_t n, uint32_t colour, int closed);
inline void RyPrimDrawLineLoop(const float* points, int32_t n, uint32_t colour, int closed)
{
    RyDrawLineStrip3D(points, n, colour, closed);
}
// Draws the frame's queued billboards and empties the queue.
void RyBillboardsDraw(RYMTL* material);

// A textured quad object.
struct RyQuad {
    uint32_t state[2];
    uint32_t stateCopy[2];
    float texRect[4];                // s0, t0, ds, dt
    uint8_t rotated;
    float window[4];                 // anchor a, b; scale c, d
    RYMTL* material;                 // null: the default 3-D material
    uint8_t drawable;
    float size[4];                   // w, h, ox, oy
    float matrix[16];
    float corners[4][4];
    float opacity;
    uint8_t mirror;
};

void RyQuadDrawCorners(RyQuad* quad, const float* matrix, const float corners[4][4], float opacity, uint8_t mirror);
RyRenderMesh* RyQuadDraw(RyQuad* quad, float opacity);
