#pragma once

// The shared post-filter geometry and the render core's fixed screen
// programs, made once at engine start-up inside the post filters' creation.
// Program slots hold program handles (RyShaderProgramCreate); 0 = none.

#include <cstdint>

struct RyRenderMesh;

struct RyScreenPrograms {
    int32_t copy;           // stage 0 at the view's coordinate
    int32_t flatColour;
    int32_t boxAverage13;   // shader level above 1
    int32_t symmetric7;     // shader level above 1
    int32_t guardClear;     // shader level above 1
    int32_t tinted[5];      // 1 to 5 taps
    int32_t alphaWeighted5; // the chain blur: taps weighted by weight x alpha
    int32_t weighted7;
    int32_t brightPass2;
    int32_t brightPass4;
    int32_t volumeFlatColour[2]; // one pair in two slots
    int32_t fourTapSM1;
    int32_t guardClear2;
    int32_t depthLinear;       // shader level above 5
    int32_t packedDepthLinear; // shader level above 5
    // Slots of the family cleared at creation; other code fills them.
    int32_t cleared[6];
};
extern RyScreenPrograms ryScreenPrograms;

// The light-volume shapes and the pass meshes.
constexpr int32_t RY_POST_BOX_MESHES = 32;
struct RyPostFilterMeshes {
    RyRenderMesh* screenTriangles;
    RyRenderMesh* screenGrid;
    RyRenderMesh* jitterGrid;
    RyRenderMesh* cube;   // unit cube about the origin
    RyRenderMesh* sphere; // unit sphere, one strip of 32 bands
    RyRenderMesh* cone;   // 36 segments, apex at the origin, cap at z = 1
    // Boxes taken in turn (their user rewrites the eight positions), sharing
    // the cube's index list.
    RyRenderMesh* boxes[RY_POST_BOX_MESHES];
};
extern RyPostFilterMeshes ryPostFilterMeshes;

// Builds the geometry and creates the programs; called once.
void RyPostFilterGeometryCreate();
inline void RyScreenProgramsCreate() { RyPostFilterGeometryCreate(); }

RyRenderMesh* RyMeshCreateCube();
RyRenderMesh* RyMeshCreateSphere();
RyRenderMesh* RyMeshCreateCone(int32_t segments, float height);
void RyMeshCreateBoxSet();
// The six pairs of view polygon meshes of the view polygon writer.
void RyMeshCreateViewPolygonMeshes();
