#pragma once

// Particle batches: a particle type's chain of particle blocks turned into
// one one-frame vertex buffer of quads (or trail ribbons) in the frame vertex
// pool, wrapped in a one-frame render mesh and appended to the material's
// display list under an identity matrix pair.

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

struct RYMTL;

// One particle: position and birth time, velocity and key rate (keys per
// unit of time).
struct RyPart {
    float position[3];
    float birthTime;
    float velocity[3];
    float keyRate;
};

constexpr uint8_t RY_PART_BLOCK_NEXT = 'N'; // another block follows
constexpr uint8_t RY_PART_BLOCK_LAST = 'R';
constexpr int RY_PART_BLOCK_PARTICLES = 32;
constexpr int RY_PART_MAX_BLOCKS = 257;

struct RyPartBlock {
    uint8_t tag;
    RyPartBlock* next;
    RyPart particles[RY_PART_BLOCK_PARTICLES];
};

// A key of a particle's life: three corners of its quad in facing space (A
// and B opposite, D = A + B - C) and its colour (r, g, b, a).
struct RyPartKey {
    float a[4];
    float c[4];
    float b[4];
    float colour[4];
};
constexpr int RY_PART_KEYS = 64;

// The prepared render data of a particle type.
struct RyPartRenderDef {
    float gravity;
    float lastDrawTime;
    float uv[4];          // r0, r1 (u), r2, r3 (v); with a sprite sheet, cell 0
    float frameCount;     // sprite-sheet cells over a life, used above 1.0
    float trailLength;
    float trailStep;
    float lightCentre[4]; // added to the emitter position for lit particles
    float lightScale[4];
    uint32_t flags;       // bit 0 lit; bits 1-3 options passed to the material
    RyPartKey keys[RY_PART_KEYS];
};

// Material classes with their own particle rules.
constexpr uint8_t RY_PART_CLASS_PLAIN = 151; // the whole texture, never lit, from shader level 2
constexpr uint8_t RY_PART_CLASS_TRAIL = 176; // trail ribbons, 40-byte vertices

// Vertex strides of a batch.
constexpr uint32_t RY_PART_VERTEX_BYTES = 28;
constexpr uint32_t RY_PART_TRAIL_VERTEX_BYTES = 40;

// The engine-wide draw state, rewritten by every batch. The lighting values
// and the wrap box the position and colour kernels read are the render
// core's ryParticleKernels.
struct RyPartDrawState {
    float facing[16];            // rows 0-2 the key offsets' axes, row 3 the particle
    const float* facingOverride; // RyPartSetFacingMatrix
    float wrapOrigin[4];         // the engine's wrap box (RyPartSetWrapBox)
    float wrapSize[4];
    float cameraPlane[4];        // n.p + w: a point's depth in front of the camera
};
extern RyPartDrawState ryPartDrawState;

// The facing matrix of the next batches instead of the camera axes; null
// returns to the camera axes. The matrix must stay valid until they are built.
void RyPartSetFacingMatrix(const float* matrix);
// Centres a box of the extent near the current camera as the wrap box of the
// next batches (position modes 6 and 7).
void RyPartSetWrapBox(const float extent[3]);

// Draws the chain as one batch into the material's display list.
void RyPartDraw(const RyPartBlock* first, RyPartRenderDef* def, RYMTL* material, float time, const float* emitter,
                int32_t positionMode, float unusedA, float unusedB, uint32_t unusedWord, float nearDistance);

// The texture rectangle and sprite-sheet values of a batch.
struct RyPartSheet {
    float rect[4];
    bool cells;        // a sprite sheet is used
    float du, dv;
    uint32_t perRow;   // cells per row
    float step;        // s = 1 / (floor(63 / F) + 1)
    float frames;      // F
};
RyPartSheet RyPartSheetSetup(const RyPartRenderDef* def, const RYMTL* material);
// The rectangle of the cell for key position k.
void RyPartSheetCell(const RyPartSheet& sheet, uint32_t k, float out[4]);
// Packs a colour (r, g, b, a) into 0xAARRGGBB: 255 from 1.0 up, trunc(x * 255)
// between, 0 at 0 or below.
uint32_t RyPartPackColour(const float colour[4]);
// The corners A, C, B of key position t placed by the facing matrix, and D.
void RyPartCorners(const RyPartRenderDef* def, uint32_t k, float frac, const float facing[16], float A[4], float B[4],
                   float C[4], float D[4]);
// The particle's position at its age (the render core's position kernel).
void RyPartPosition(float out[4], const RyPart* part, const RyPartRenderDef* def, float age, const float* emitter,
                    int32_t positionMode);

// Reserves n vertices of the buffer in the frame vertex pool (its count and
// size grow) and returns their address; null (nothing reserved) when the
// pool cannot grow.
uint8_t* RyPartReserve(RyVertexBuffer* vb, uint32_t n);

uint32_t RyPartWriteQuads(RyVertexBuffer* vb, RyPartRenderDef* def, const RyPartBlock* block, const float* timeVec,
                          const float* emitter, uint32_t* counter, const float* nearVec, const float* fadeVec,
                          int32_t positionMode, const RYMTL* material, int32_t lit);
// Corners A, B, C, D; rect (r0, r1, r2, r3). Return the vertices written (6, or 0).
uint32_t RyPartQuad(RyVertexBuffer* vb, const float* A, const float* B, const float* C, const float* D,
                    uint32_t colour, const float rect[4]);
uint32_t RyPartQuadShaded(RyVertexBuffer* vb, const float* A, const float* B, const float* C, const float* D,
                          const uint32_t colours[4], const float rect[4]);
void RyVec4StoreXYZ(const float* v, float* out);

// Trails (class 176): every live particle's motion replayed backwards at the
// trail step as a ribbon along its quad centres.
constexpr int RY_PART_TRAIL_ENTRIES = 500;
uint32_t RyPartWriteTrails(RyVertexBuffer* vb, RyPartRenderDef* def, const RyPartBlock* block, const float* timeVec,
                           const float* emitter, uint32_t* counter, const float* nearVec, const float* fadeVec,
                           int32_t positionMode, const RYMTL* material);
// Appends 6 n vertices (entries 0 .. n of each array are read); returns 6 n.
uint32_t RyPartTrailSegments(RyVertexBuffer* vb, const float (*P)[4], const float (*Q)[4], const uint32_t* C,
                             const float (*U)[4], const float (*V0)[4], const float (*V1)[4], const float (*W)[4],
                             int32_t n);
