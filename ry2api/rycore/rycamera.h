#pragma once

#include <cstdint>

// A camera record: game code fills the placement, field of view, aspect and
// clip distances; the engine derives the matrices and frustum planes from them.
// Plane sets are stored as four columns of four: the a components of the
// planes, then b, then c, then d. A point p is inside a plane when
// a p.x + b p.y + c p.z + d >= 0.
struct RYCAMERA {
    float world[16];        // rows: right, up, forward (unit length), position
    float fov;              // full vertical angle in radians
    float orthoWidth;       // 0: perspective; anything else: orthographic width
    float aspect;           // height / width; 0: the screen aspect mode's default
    float nearDist;
    float farDist;
    uint32_t spare0[3];
    float sidePlanes[16];   // right, left, top, bottom
    float depthPlanes[16];  // far, near, far absolute, near absolute
    uint32_t spare1[4];
    float absSidePlanes[12]; // |a|, |b|, |c| of the side planes
    uint32_t cleared[4];
    float viewSidePlanes[16]; // camera space, +Z forward: right, left, bottom, top
    float view[16];
    float viewProj[16];     // view x projection
    float screen[16];       // view x projection x viewport
    float projection[16];
    float projViewport[16]; // projection x viewport
    float viewport[16];     // copy of the render core's viewport matrix
    float viewProj2[16];    // view x second projection (depth -1..1)
    float viewProj3[16];    // view x third projection (scaled to the surface)
    float tangents[4];      // horizontal, vertical, and both per virtual unit
    float nearOverride;     // for the second and third projections; 0: nearDist
    float farOverride;      // 0: farDist
    uint32_t spare2;
};

// Default aspect when 0, the matrices, then the frustum unless skipPlanes.
void RyCameraUpdate(RYCAMERA* camera, uint8_t skipPlanes);
// view .. viewProj3 and nothing else.
void RyCameraUpdateMatrices(RYCAMERA* camera);
// The plane sets and the tangents.
void RyCameraUpdateFrustum(RYCAMERA* camera);

// Near-plane extents and clip distances of a perspective projection. Each out
// parameter may be null.
void RyMtxGetFrustum(const float* projection, float* left, float* right, float* bottom, float* top, float* nearDist,
                     float* farDist);
// Left-handed perspective with depth zmin at the near plane and zmax at the far.
void RyMtxPerspective(float* dst, float fov, float aspect, float nearDist, float farDist, float zmin, float zmax,
                      float sx, float sy);

// The camera's own tangent and arc tangent (single precision, the same bits
// everywhere).
float RyCameraTan(float x);
float RyCameraATan(float x);

// Names other callers use for the same services.
inline void RyCameraBuildMatrices(RYCAMERA* camera) { RyCameraUpdateMatrices(camera); }
inline void RyCameraBuildFrustum(RYCAMERA* camera) { RyCameraUpdateFrustum(camera); }
