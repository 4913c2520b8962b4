#pragma once

#include "physics/Geom.h"

#include "ry2api/ry3d/ryprim.h"

// Geometry debug drawing: flat-shaded triangles through the render core's
// primitive batches.

// The render-core calls the drawing makes; tests install a recorder.
struct KineDebugPrims {
    RyMaterial* (*mtlCreateDefault)(int32_t count);
    void (*mtlUpdate)(RyMaterial* material);
    void (*primBegin)(int32_t type, int32_t format, RyMaterial* material, const float* world,
                      int32_t, int32_t, int32_t, int32_t);
    void (*primEnd)(int32_t context);
    int32_t (*primReserve)(int32_t context, int32_t count);
    void (*primVertex)(int32_t context, const float* position, uint32_t colour);
};

// Replaces the render-core calls (null restores the render core's own).
void KineDebugSetPrims(const KineDebugPrims* prims);

// The C library generator by default; tests may give a fixed one.
void KineDebugSetRandom(void (*seed)(unsigned), int (*next)());

struct KineDebugState {
    KineMatrix matrix;
    KineVec4 light = KineVec(0, 10, 0, 1);
    uint32_t colour = 0xFFFFFFFFu;
    KineVec4 colourScale = KineVec(1, 1, 1, 1);
    RyMaterial* material = nullptr;
    uint8_t wireframe = 0;
    uint16_t filterMask = 0xFFFF;
    uint8_t filterSense = 0;
    uint8_t alpha = 255;
    uint32_t colours[256];
};

KineDebugState& KineDebugGetState();

void DebugEnsureMaterial();
void DebugBegin(int32_t kind, const KineMatrix* matrix);
void DebugEnd();
uint32_t DebugShade(const KineVec4& normal, const KineVec4& point);
void DebugTriangle(const KineVec4& a, const KineVec4& b, const KineVec4& c);
void MakeDebugColours();
// Shaded capsule along the matrix's y axis.
void DebugCapsule(const KineMatrix& matrix, float radius, float halfHeight);
